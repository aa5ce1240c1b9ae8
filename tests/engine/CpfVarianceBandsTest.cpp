// The current CPF module's variances over the demo company with additional wages planted short of CPF
// or paid above the ceiling, for part-timers in the 500-750 phase-in band, an employee aged 60 to 65
// and the employee with voluntary CPF; and that employee's own figures as the demo records them.
//
// Expected figures are worked by hand from the public 2022 CPF rules: ordinary-wage ceiling 6,000 a
// month; additional-wage ceiling 102,000 less the year's ordinary wages subject to CPF; rates
// (employer / employee) 17 % / 20 % at 55 and below, 10 % / 8.5 % above 60 to 65; total wages above
// 50 to 500 employer only, above 500 to 750 the employee pays 3 x rate x (wages - 500); the total is
// rounded to the dollar (50 cents up), the employee's share cut to the dollar, the employer pays the
// rest. A month's variance is C(wages with the wrong part) - C(wages without it).
#include "CpfDemoFixture.h"
#include "CurrencyPrinter.h"
#include "engine/CpfInputs.h"
#include "engine/DataModuleCPFMAX.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Transaction.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <functional>

using cpf_demo::contextFor;

namespace {

using testing_support::column;
using testing_support::exec;

Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// The cast member the predicate picks, so the cases name people by what they are.
QString castMember(const std::function<bool(const payroll::StaffMember&)>& pick)
{
    QStringList found;
    for (const payroll::StaffMember& s : payroll::DemoStaff::build({payroll::DemoStaff::castSize(), {}, 20221231}))
        if (pick(s))
            found << s.empNo;
    EXPECT_EQ(found.size(), 1) << found.join(' ').toStdString();
    return found.value(0);
}

QString partTimerAt(int monthly)
{
    return castMember([monthly](const payroll::StaffMember& s) {
        return s.occupation == QLatin1String("PT") && s.terms.salary == Currency::fromWhole(monthly);
    });
}

QString agedSixtyToSixtyFive()
{
    // Born November 1959: 62 to 63 all through 2022.
    return castMember([](const payroll::StaffMember& s) { return s.terms.dob == QDate(1959, 11, 2); });
}

QString voluntaryEmployee() { return payroll::DemoStaff::withRole(payroll::CastRole::VoluntaryCpf).empNo; }

// An additional-wage run: the wages, those CPF was paid on and the CPF the payroll recorded for it.
struct AdditionalRun {
    const char* period;
    const char* wages;
    const char* paid;
    const char* employeeCpf;  // negative, as stored
    const char* employerCpf;
};

struct Case {
    const char* label;
    std::function<QString()> empNo;
    std::vector<AdditionalRun> runs;
    const char* employeeVariance;
    const char* employerVariance;
};

class CpfVarianceBands : public cpf_demo::DemoCompanyBothKinds {
protected:
    const CpfYearFigures* figuresWith(const QString& empNo, const std::vector<AdditionalRun>& runs)
    {
        for (const AdditionalRun& r : runs)
            exec(*conn,
                 QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID, "
                                "EMPLOYEECPF, EMPLOYERCPF) VALUES (:E, :P, 'B', 0, :AW, :PAID, :EE, :ER)"),
                 {{"E", empNo},
                  {"P", QString::fromLatin1(r.period)},
                  {"AW", money(r.wages).toVariant()},
                  {"PAID", money(r.paid).toVariant()},
                  {"EE", money(r.employeeCpf).toVariant()},
                  {"ER", money(r.employerCpf).toVariant()}});
        module.reset();
        module = std::make_unique<TDataModuleCPFMAX>(*conn, context);
        feedback.ClearMessages();
        const CpfMaxResult opened = module->DataModule2Create(feedback);
        EXPECT_TRUE(opened.IsOk()) << opened.Message.toStdString();
        const CpfMaxRow* row = module->Locate(empNo);
        return row && row->figures ? &*row->figures : nullptr;
    }

    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    std::unique_ptr<TDataModuleCPFMAX> module;
    RecordingRunFeedback feedback;
};

} // namespace

TEST_P(CpfVarianceBands, EachMonthIsPricedWithAndWithoutItsWrongAdditionalWages)
{
    const Case cases[] = {
        // 600 a month, 17 % / 20 %. Ordinary 7,200, ceiling 94,800. December's 600 bonus left without
        // CPF. Without it: ee 0.6 x 100 = 60, total 102 + 60 = 162, er 102. With it (1,200, full
        // rates): ee 240, total 444, er 204. Short 180 / 102.
        {"600 short", [] { return partTimerAt(600); }, {{"202212", "600", "0", "0", "0"}}, "-180", "-102"},
        // 600 a month: March's 100,000 bonus paid on 95,000, 200 above the ceiling; recorded on 95,600
        // (ee 19,120, total 35,372, er 16,252) less March's ordinary run (60 / 102). December's 100
        // bonus paid in full, all of it above the ceiling now; recorded on 700 (ee 0.6 x 200 = 120,
        // total 119 + 120 = 239, er 119) less 60 / 102.
        // March: C(95,600) - C(95,400) = ee 19,120 - 19,080 = 40, er 16,252 - 16,218 = 34.
        // December, in the phase-in band: C(700) - C(600) = ee 120 - 60 = 60, er 119 - 102 = 17.
        // Excess 100 / 51.
        {"600 excess",
         [] { return partTimerAt(600); },
         {{"202203", "100000", "95000", "-19060", "16150"}, {"202212", "100", "100", "-60", "17"}},
         "100",
         "51"},
        // 750 a month. December's 100 left without CPF. Without it: ee 0.6 x 250 = 150, total
        // 127.50 + 150 = 277.50 -> 278, er 128. With it (850): ee 170, total 314.50 -> 315, er 145.
        // Short 20 / 17.
        {"750 short", [] { return partTimerAt(750); }, {{"202212", "100", "0", "0", "0"}}, "-20", "-17"},
        // 750 a month: ordinary 9,000, ceiling 93,000. March's bonus paid on 93,200; recorded on
        // 93,950 (ee 18,790, total 34,761.50 -> 34,762, er 15,972) less 150 / 128.
        // C(93,950) - C(93,750) = ee 18,790 - 18,750 = 40, er 15,972 - 15,938 = 34. Excess 40 / 34.
        {"750 excess", [] { return partTimerAt(750); }, {{"202203", "100000", "93200", "-18640", "15844"}}, "40", "34"},
        // 3,800 a month at 10 % / 8.5 %. December's 1,000.50 left without CPF. Without it: ee 323,
        // total 703, er 380. With it (4,800.50): ee 408.04 -> 408, total 888.09 -> 888, er 480.
        // Short 85 / 100.
        {"60 to 65 short", agedSixtyToSixtyFive, {{"202212", "1000.50", "0", "0", "0"}}, "-85", "-100"},
        // 3,800 a month: ordinary 45,600, ceiling 56,400. March's 60,000 paid on 56,650.50; recorded on
        // 60,450.50 (ee 5,138.29 -> 5,138, total 11,183.34 -> 11,183, er 6,045) less 323 / 380.
        // C(60,450.50) - C(60,200) = ee 5,138 - 5,117 = 21, er 6,045 - 6,020 = 25. Excess 21 / 25.
        {"60 to 65 excess", agedSixtyToSixtyFive, {{"202203", "60000", "56650.50", "-4815", "5665"}}, "21", "25"},
        // 5,000 a month with voluntary 3 % (employer) and 2 % (employee) on top: 20 % / 22 %.
        // December's 1,000 left without CPF. Without it: ee 1,100, total 2,100, er 1,000. With it
        // (6,000): ee 1,320, total 2,520, er 1,200. Short 220 / 200.
        {"voluntary short", voluntaryEmployee, {{"202212", "1000", "0", "0", "0"}}, "-220", "-200"},
        // 5,000 a month: ordinary 60,000, ceiling 42,000. March's 50,000 paid on 42,500; recorded on
        // 47,500 (ee 10,450, total 19,950, er 9,500) less 1,100 / 1,000.
        // C(47,500) - C(47,000) = ee 10,450 - 10,340 = 110, er 9,500 - 9,400 = 100. Excess 110 / 100.
        {"voluntary excess", voluntaryEmployee, {{"202203", "50000", "42500", "-9350", "8500"}}, "110", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        db::Transaction undo(*conn);
        const QString empNo = c.empNo();
        ASSERT_FALSE(empNo.isEmpty());
        const CpfYearFigures* f = figuresWith(empNo, c.runs);
        ASSERT_NE(f, nullptr) << feedback.Messages().join('\n').toStdString();
        EXPECT_EQ(f->empeeVariance, money(c.employeeVariance));
        EXPECT_EQ(f->EmperVariance, money(c.employerVariance));
    }
}

TEST_P(CpfVarianceBands, AVarianceOfOneToThreeDollarsIsStillDropped)
{
    // 600 a month (C(600): ee 60, total 162, er 102). December's 3.00 left without CPF would cost
    // C(603) - C(600): ee 61.80 -> 61, total 102.51 + 61.80 = 164.31 -> 164, er 103; 1 / 1. A CPF-wage
    // variance of 3 is ignored. 3.50 is not: C(603.50): ee 62.10 -> 62, total 102.595 + 62.10 = 164.695
    // -> 165, er 103; short 2 / 1.
    db::Transaction undo(*conn);
    const QString empNo = partTimerAt(600);
    const CpfYearFigures* f = figuresWith(empNo, {{"202212", "3", "0", "0", "0"}});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CPFWAGE_VARIANCE, money("3"));
    EXPECT_EQ(f->empeeVariance, Currency());
    EXPECT_EQ(f->EmperVariance, Currency());

    exec(*conn, QStringLiteral("UPDATE YTDEMPL SET CPFAWWAGE = 3.5 WHERE EMPCODE = :E AND CYCLE = 'B'"), {{"E", empNo}});
    f = figuresWith(empNo, {});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->empeeVariance, money("-2"));
    EXPECT_EQ(f->EmperVariance, money("-1"));
}

TEST_P(CpfVarianceBands, TheVoluntaryEmployeesRecordedCpfAgreesWithTheRecomputation)
{
    // 5,000 a month, no additional wages: 12 x (ee 1,100, er 1,000), of which voluntary 12 x (100, 150).
    const QString empNo = voluntaryEmployee();
    ASSERT_FALSE(empNo.isEmpty());
    const CpfYearFigures* f = figuresWith(empNo, {});
    ASSERT_NE(f, nullptr) << feedback.Messages().join('\n').toStdString();
    EXPECT_EQ(f->CPFOWWAGE, money("60000"));
    EXPECT_EQ(f->EARNED_ORD_WAGES, money("60000"));
    EXPECT_EQ(f->CPFMAX, money("42000"));
    EXPECT_EQ(f->SUMOFEMPLOYEECPF, money("-13200"));
    EXPECT_EQ(f->SUMOFEMPLOYERCPF, money("12000"));
    EXPECT_EQ(f->empeeVariance, Currency());
    EXPECT_EQ(f->EmperVariance, Currency());
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT printf('%.2f %.2f', SUM(NSPDAILY), SUM(NSPRATE)) FROM YTDEMPL "
                                           "WHERE EMPCODE = :E AND PERIOD LIKE '2022%'"),
                     {{"E", empNo}}),
              QStringList{"-1200.00 1800.00"});
}

TEST_P(CpfVarianceBands, VoluntaryRatesStoredInPercentAddTheirShareOnTop)
{
    // EMPVOL holds 2 (employee) and 3 (employer) per cent. On 6,000: full rates ee 1,200, total 2,220,
    // er 1,020; with the voluntary rates ee 1,320, total 2,520, er 1,200: 120.00 and 180.00 more.
    const QString empNo = voluntaryEmployee();
    CpfRateTables rates;
    QString error;
    ASSERT_TRUE(LoadCpfRateTables(*conn, rates, &error)) << error.toStdString();
    std::vector<CpfEmployeeYear> employees;
    CpfSelection selection;
    selection.context = contextFor(QStringLiteral("MASTER"));
    selection.incomeYear = 2022;
    selection.empNo = empNo;
    ASSERT_TRUE(LoadSelectedCpfEmployees(*conn, selection, false, employees, &error)) << error.toStdString();
    ASSERT_EQ(employees.size(), 1u);
    const auto& voluntary = employees[0].employee.voluntaryRates;
    ASSERT_EQ(voluntary.size(), 12u) << "the income year's periods";
    const CpfVoluntaryRate december = voluntary.at(QStringLiteral("202212"));

    const CpfRateRow* row = rates.findRateRow(CpfRateTableName::CPFNEW2, 2022, QStringLiteral("S"), 4000);
    ASSERT_NE(row, nullptr);
    const Currency wage = money("6000");
    const CpfContribution statutory = ComputeBandContribution(SelectWageBand(*row, wage), wage);
    const CpfContribution withVoluntary = ComputeBandContribution(SelectWageBand(*row, wage, december), wage);
    EXPECT_EQ(withVoluntary.employee - statutory.employee, money("-120"));
    EXPECT_EQ(withVoluntary.employer - statutory.employer, money("180"));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CpfVarianceBands, KOVRA_BOTH_DEMO_KINDS);
