// The CPF modules' months as read from the pay-to-date rows: rows stored in any order, two employees'
// rows mixed, come out one month a period in period order, a period's payroll cycles added up and an
// amount missing on one of them missing for the month.
#include "CpfDemoFixture.h"
#include "engine/CpfInputs.h"
#include "engine/DataModuleCPFMAX.h"
#include "payroll/DemoStaff.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QStringList>
#include <algorithm>

namespace {

using testing_support::exec;

// Turns each month into one line of text, so that whole histories compare in a single check and a
// failure shows the differing month.
QStringList describe(const std::vector<CpfMonth>& months)
{
    // A missing amount prints as "-", which keeps it apart from a real 0.00.
    const auto text = [](const std::optional<Currency>& a) { return a ? a->toString(2) : QStringLiteral("-"); };
    QStringList out;
    for (const CpfMonth& m : months)
        out << QStringList{m.PERIOD, text(m.CPFOWWAGE), text(m.CPFAWWAGE), text(m.PAID), text(m.EMPLOYEECPF),
                           text(m.EMPLOYERCPF)}
                   .join(QLatin1Char(' '));
    return out;
}

// Gives two demo employees a known set of pay-to-date rows, stored out of order and mixed
// together, with the months expected from them. Every test reads the same rows by a different
// route, so the routes can be checked against one expectation.
class CpfInputMonths : public cpf_demo::SuiteDemoTest {
protected:
    void SetUp() override
    {
        SuiteDemoTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the code below would go on with a connection that may not be open.
        if (HasFatalFailure())
            return;
        // The suite shares one database, so rows from the demo or from an earlier test must go
        // first; otherwise they would be added into the expected sums.
        for (const QString& e : {first, second})
            exec(*conn, QStringLiteral("DELETE FROM YTDEMPL WHERE EMPCODE = :E"), {{"E", e}});
        // Inserted out of period order and mixed: the table gives them back as stored.
        const struct {
            // Refers to the fixture's own members, which outlive this array.
            const QString& empNo;
            const char* period;
            const char* cycle;
            // The empty QVariant in the first employee's second cycle of 202203 stands for a
            // missing employer CPF. The 202301 row lies outside the income year, so its 7777 must
            // not turn up in any result.
            QVariant ow, aw, paid, ee, er;
        } rows[] = {
            {first, "202203", "1", 1000, 0, 0, -200, 170},
            {second, "202202", "1", 300, 0, 0, -60, 51},
            {first, "202201", "1", 900, 0, 0, -180, 153},
            {first, "202212", "1", 50, 0, 0, -10, 8},
            {second, "202202", "2", 200, 40, 40, -40, 34},
            {first, "202203", "2", 500, 100, 100, -120, QVariant()},
            {first, "202301", "1", 7777, 0, 0, -1, 1},
            {first, "202201", "2", 100, 0, 0, -20, 17},
        };
        for (const auto& r : rows)
            exec(*conn,
                 QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID, "
                                "EMPLOYEECPF, EMPLOYERCPF) VALUES (:E, :P, :C, :OW, :AW, :PAID, :EE, :ER)"),
                 {{"E", r.empNo},
                  {"P", QString::fromLatin1(r.period)},
                  {"C", QString::fromLatin1(r.cycle)},
                  {"OW", r.ow},
                  {"AW", r.aw},
                  {"PAID", r.paid},
                  {"EE", r.ee},
                  {"ER", r.er}});
    }

    const QString first = payroll::DemoStaff::withRole(payroll::CastRole::VoluntaryCpf).empNo;
    const QString second = payroll::DemoStaff::withRole(payroll::CastRole::Commission).empNo;
    // For 202203 the two cycles give 1000 + 500 = 1500 of ordinary wage and -200 - 120 = -320 of
    // employee CPF. The employer CPF is missing although the first cycle has 170, because one
    // missing part makes the month's figure missing.
    const QStringList firstMonths{"202201 1000.00 0.00 0.00 -200.00 170.00", "202203 1500.00 100.00 100.00 -320.00 -",
                                  "202212 50.00 0.00 0.00 -10.00 8.00"};
    // Two cycles of one period make a single month: 300 + 200 = 500, -60 - 40 = -100 and 51 + 34 =
    // 85.
    const QStringList secondMonths{"202202 500.00 40.00 40.00 -100.00 85.00"};
};

TEST_F(CpfInputMonths, TheSelectedEmployeesMonthsComeInPeriodOrderOneAPeriod)
{
    CpfSelection selection;
    selection.context = cpf_demo::contextFor(QStringLiteral("MASTER"));
    selection.incomeYear = 2022;
    std::vector<CpfEmployeeYear> employees;
    QString error;
    ASSERT_TRUE(LoadSelectedCpfEmployees(*conn, selection, false, employees, &error)) << error.toStdString();
    // Keyed by employee number, because the selection is not narrowed to the fixture's two
    // employees.
    QHash<QString, QStringList> read;
    for (const CpfEmployeeYear& e : employees)
        read.insert(e.employee.EMP_NO, describe(e.months));
    ASSERT_TRUE(read.contains(first) && read.contains(second));
    EXPECT_EQ(read.value(first), firstMonths);
    EXPECT_EQ(read.value(second), secondMonths);
}

TEST_F(CpfInputMonths, TheCompanysAccountRecordsReadTheSameMonths)
{
    std::vector<CpfAccountRecord> records;
    QString error;
    ASSERT_TRUE(LoadCompanyAccountRecords(*conn, 2022, records, &error)) << error.toStdString();
    QHash<QString, QStringList> read;
    for (const CpfAccountRecord& r : records)
        read.insert(r.EMP_NO, describe(r.months));
    // An employee who was not read gives an empty list here, which fails the comparison, so no
    // separate check for presence is needed.
    EXPECT_EQ(read.value(first), firstMonths);
    EXPECT_EQ(read.value(second), secondMonths);
}

// The current module computes each employee as the months are read: an employee whose rows lie
// apart in the table (both of the fixture's) must still be computed from all her months, with her
// messages given once.
TEST_F(CpfInputMonths, TheCurrentModuleComputesEmployeesWhoseRowsLieApartFromAllTheirMonths)
{
    const shell::WorkingContext context = cpf_demo::contextFor(QStringLiteral("MASTER"));
    CpfSelection selection;
    selection.context = context;
    selection.incomeYear = 2022;
    selection.hideWage = true;
    std::vector<CpfEmployeeYear> employees;
    CpfRateTables rates;
    QString error;
    // The tables are loaded before the expected figures are computed, and the input below only
    // points to them, so they must stay alive until the last computation.
    ASSERT_TRUE(LoadCpfRateTables(*conn, rates, &error)) << error.toStdString();
    ASSERT_TRUE(LoadSelectedCpfEmployees(*conn, selection, false, employees, &error)) << error.toStdString();
    CpfYearInput input;
    input.incomeYear = 2022;
    input.rates = &rates;
    input.kind = CpfModuleKind::Current;

    RecordingRunFeedback feedback;
    TDataModuleCPFMAX module(*conn, context);
    // Opening does the reading and computing; the rows and messages looked up below come from this
    // call, so it must succeed first.
    const CpfMaxResult opened = module.OpenCpfQueries(feedback);
    ASSERT_TRUE(opened.IsOk()) << opened.Message.toStdString();
    // Hides the month version of the same name within this test. An employee without figures
    // becomes "none", so a missing result cannot pass for a row of zeros.
    const auto describe = [](const std::optional<CpfYearFigures>& f) {
        if (!f)
            return QStringLiteral("none");
        return QStringList{f->CPFOWWAGE.toString(2), f->CPFAWWAGE.toString(2), f->SUMOFEMPLOYEECPF.toString(2),
                           f->SUMOFEMPLOYERCPF.toString(2), f->PAID.toString(2), f->CPFMAX.toString(2),
                           f->empeeVariance.toString(2), f->EmperVariance.toString(2)}
            .join(QLatin1Char(' '));
    };
    for (const QString& empNo : {first, second}) {
        SCOPED_TRACE(empNo.toStdString());
        const auto all = std::find_if(employees.begin(), employees.end(),
                                      [&](const CpfEmployeeYear& e) { return e.employee.EMP_NO == empNo; });
        ASSERT_NE(all, employees.end());
        // The expected side is computed from the complete list of months in one go. The module
        // reads scattered rows, so equal figures show that it did not settle for an employee's
        // first run of rows.
        const CpfYearResult expected = ComputeEmployeeCpfYear(all->employee, all->months, input);
        const CpfMaxRow* row = module.Locate(empNo);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(describe(row->figures), describe(expected.figures));
        EXPECT_EQ(module.FindAwPeriod(empNo), FindAwPeriod(all->months));
        for (const EngineIssue& issue : expected.issues)
            EXPECT_EQ(opened.Lines.count(issue.messageLine()), 1) << issue.messageLine().toStdString();
        // The loop above finds lost or repeated messages; comparing the counts also finds extra
        // issues on the row.
        EXPECT_EQ(row->issues.size(), expected.issues.size());
    }
    // Read alone, the second employee's first run holds one payroll cycle of her two.
    EXPECT_EQ(describe(module.Locate(second)->figures).section(QLatin1Char(' '), 0, 0), QStringLiteral("500.00"));
    // 202203 is the only month of the first employee with an additional wage, 100 from its second
    // cycle.
    EXPECT_EQ(module.FindAwPeriod(first), QStringLiteral("202203"));
}

} // namespace
