// Pay-history runs over the demo company of each kind: the lines of a small employee of the test's
// own (its pay rows as each case needs them) compared as whole P_HIST1 rows, the choice of
// employees and pay rows, what a stop, bad input or a failing statement leaves, and the demo's
// own year against independent sums.
#include "distribution/DM_Report.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/DemoCompany.h"
#include "support/GoldenFile.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <memory>
#include <tuple>
#include <ostream>

// Googletest finds this overload through argument-dependent lookup, so it has to be in the global
// namespace where QString lives, not in the unnamed one below. It makes failed row comparisons
// readable.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using testing_support::column;
using testing_support::exec;

// P_HIST1 keeps its lines per user, so a user of its own separates these lines from those the demo
// tests build as MASTER.
const char* const User = "PHTEST";

// One row of pay for T001. The company comes last so that the usual three-value form gets the
// default.
struct Pay {
    const char* period;
    const char* cycle;
    const char* basic;
    const char* company = "KVA";
};

// Gives each test the employee T001 without any pay rows and a module run over just that employee.
// Tests add pay, change the context or dialog, call run and compare rows. Since run builds a new
// module each time, changes made between two runs take effect in the second.
class PayHistoryRun : public testing_support::RolledBackDemoTest<> {
protected:
    void SetUp() override
    {
        RolledBackDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = QString::fromLatin1(User);
        context.QueryName = QStringLiteral("ALL");
        context.PayHistoryKind = QStringLiteral("Pay-History-ByEmp");
        // Read from the demo rather than written out, because the bonus tests update IR8APARA by
        // this registration and would otherwise match no row.
        context.CoReg = column(*conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
        exec(*conn, QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('T001', 'Test Employee')"));
        exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('T001', :U)"), {{"U", User}});
        dialog.FromPeriod = QStringLiteral("202201");
        dialog.ToPeriod = QStringLiteral("202212");
        dialog.FromEmployee = QStringLiteral("T001");
        dialog.ToEmployee = QStringLiteral("T001");
    }
    // The one amount goes into both basic and nett pay. Gross wage stays unset, so a test that
    // expects employee counts by department has to fill it in itself.
    void pay(std::initializer_list<Pay> rows)
    {
        for (const Pay& p : rows)
            exec(*conn,
                 QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY, BASIC, NETT_WAGE) VALUES "
                                "('T001', :P, :C, :CO, :B, :B)"),
                 {{"P", p.period}, {"C", p.cycle}, {"CO", p.company}, {"B", p.basic}});
    }

    // If creation fails, only the base part of the result is copied: the caller sees the message
    // and status, while the employee and line counts keep their defaults.
    PayHistoryResult run()
    {
        TDM_Report module(*conn, context, dialog, feedback);
        const RunResult created = module.DM_ReportCreate();
        if (!created.IsOk()) {
            PayHistoryResult failed;
            static_cast<RunResult&>(failed) = created;
            return failed;
        }
        return module.ProcessHistoryFile();
    }

    // The user's rows of a line (all lines when `code` is null), each as its non-empty columns.
    QStringList rows(const char* code = nullptr, const QString& user = QString::fromLatin1(User), int decimals = 2)
    {
        db::Query q(*conn);
        q.setSql(QStringLiteral("SELECT * FROM P_HIST1 WHERE USERID = :U") +
                 (code ? QStringLiteral(" AND ALW_CODE = :C") : QString()) +
                 QStringLiteral(" ORDER BY EMPCODE, ID, ALW_CODE, DESC01"));
        q.bind(QStringLiteral("U"), user);
        if (code)
            q.bind(QStringLiteral("C"), QString::fromLatin1(code));
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        // The columns are read in a fixed order, not in the table's own, so an expected row stays
        // valid if the table is rearranged. DEC comes last, which lets a test take a landscape
        // row's total from its last part.
        QStringList order = {QStringLiteral("EMPCODE"), QStringLiteral("ID"), QStringLiteral("ALW_CODE"),
                             QStringLiteral("ALW_DESC")};
        for (const char* prefix : {"DESC", "YTD"})
            for (int m = 1; m <= 12; ++m)
                order << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(m, 2, 10, QLatin1Char('0'));
        order << QStringList{"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        QStringList out;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            QStringList parts;
            for (const QString& name : order) {
                // A NULL column is left out while a stored 0 prints as 0.00, so the expected rows
                // also tell which months were written and which were not touched.
                if (q.isNull(name))
                    continue;
                // The prefix DESC catches the label columns without catching DEC, which is an
                // amount and must go through Currency.
                const bool text = name.startsWith(QLatin1String("DESC")) || name == QLatin1String("EMPCODE") ||
                                  name == QLatin1String("ID") || name.startsWith(QLatin1String("ALW"));
                parts << name + '=' + (text ? q.asString(name) : Currency::fromVariant(q.value(name)).toString(decimals));
            }
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }

    shell::WorkingContext context;
    PayHistoryOptions dialog;
    RecordingRunFeedback feedback;
};

// Joins with the same bar as rows, so an expected row can be listed column by column.
QString line(std::initializer_list<const char*> parts)
{
    QStringList out;
    for (const char* p : parts)
        out << QString::fromLatin1(p);
    return out.join(QLatin1Char('|'));
}

::testing::AssertionResult ok(const RunResult& result)
{
    // Returning an assertion result puts the run's own message into the failure output, where a
    // plain bool would only say false. PayHistoryResult is accepted through its base class.
    if (result.IsOk())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.Message.toStdString();
}

} // namespace

// Landscape gives one row with twelve month columns and the total in DEC. Portrait splits the
// range into two rows, ID 1 for the first six months and ID 2 for the rest, each with its months
// in YTD01 to YTD06 and a running total in YTD07.
TEST_P(PayHistoryRun, MonthsLandInTheirSlotsAndRowsOfBothLayouts)
{
    struct Case {
        const char* name;
        int format;  // 0 portrait, 1 landscape
        const char* from;
        const char* to;
        std::vector<Pay> pay;
        QStringList basicRows;
    };
    // Two January cycles of 1500 add up to 3000. With 3000 in January and 3200 in August, the
    // second portrait row totals 6200 because it carries on from the first. August alone builds no
    // first row, while nine months with pay up to June still build a second one that repeats the
    // 1500. Columns count from the start of the range: from April, 202209 is the sixth month and
    // lands in YTD06, and 202210 opens the second row.
    const Case cases[] = {
        {"two cycles, landscape", 1, "202201", "202212", {{"202201", "E", "1500"}, {"202201", "M", "1500"}},
         {line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "YTD01=3000.00", "YTD02=0.00",
                "YTD03=0.00", "YTD04=0.00", "YTD05=0.00", "YTD06=0.00", "YTD07=0.00", "YTD08=0.00", "YTD09=0.00",
                "YTD10=0.00", "YTD11=0.00", "YTD12=0.00", "DEC=3000.00"})}},
        {"portrait, January and August", 0, "202201", "202212", {{"202201", "E", "3000"}, {"202208", "E", "3200"}},
         {line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=FEB", "DESC03=MAR",
                "DESC04=APR", "DESC05=MAY", "DESC06=JUN", "DESC07=Y-T-D", "YTD01=3000.00", "YTD02=0.00",
                "YTD07=3000.00"}),
          line({"EMPCODE=T001", "ID=2", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=AUG", "DESC03=SEP",
                "DESC04=OCT", "DESC05=NOV", "DESC06=DEC", "DESC07=Y-T-D", "YTD01=0.00", "YTD02=3200.00",
                "YTD07=6200.00"})}},
        {"portrait, August alone", 0, "202201", "202212", {{"202208", "E", "3200"}},
         {line({"EMPCODE=T001", "ID=2", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=AUG", "DESC07=Y-T-D",
                "YTD01=0.00", "YTD02=3200.00", "YTD07=3200.00"})}},
        {"portrait, nine months", 0, "202201", "202209", {{"202201", "E", "1000"}, {"202206", "E", "500"}},
         {line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=FEB", "DESC03=MAR",
                "DESC04=APR", "DESC05=MAY", "DESC06=JUN", "DESC07=Y-T-D", "YTD01=1000.00", "YTD02=0.00",
                "YTD06=500.00", "YTD07=1500.00"}),
          line({"EMPCODE=T001", "ID=2", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=AUG", "DESC03=SEP",
                "DESC07=Y-T-D", "YTD07=1500.00"})}},
        {"portrait, five months", 0, "202201", "202205", {{"202201", "E", "1000"}},
         {line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=FEB", "DESC03=MAR",
                "DESC04=APR", "DESC05=MAY", "DESC07=Y-T-D", "YTD01=1000.00", "YTD02=0.00", "YTD07=1000.00"})}},
        {"portrait from April", 0, "202204", "202303",
         {{"202204", "E", "100"}, {"202209", "E", "200"}, {"202210", "E", "300"}},
         {line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=FEB", "DESC03=MAR",
                "DESC04=APR", "DESC05=MAY", "DESC06=JUN", "DESC07=Y-T-D", "YTD01=100.00", "YTD02=0.00",
                "YTD06=200.00", "YTD07=300.00"}),
          line({"EMPCODE=T001", "ID=2", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "DESC02=AUG", "DESC03=SEP",
                "DESC04=OCT", "DESC05=NOV", "DESC06=DEC", "DESC07=Y-T-D", "YTD01=300.00", "YTD02=0.00",
                "YTD07=600.00"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pay rows of the previous case would otherwise be added to this one.
        exec(*conn, QStringLiteral("DELETE FROM P_HTRX WHERE EMPCODE = 'T001'"));
        // A vector does not convert to an initializer list, so the rows go in one by one.
        for (const Pay& p : c.pay)
            pay({p});
        dialog.PrintFormat = c.format;
        dialog.FromPeriod = QString::fromLatin1(c.from);
        dialog.ToPeriod = QString::fromLatin1(c.to);
        const PayHistoryResult result = run();
        ASSERT_TRUE(ok(result));
        EXPECT_EQ(rows(" 1"), c.basicRows);
    }
}

// Works from one pay row holding an amount for each column, so that a wrong code, text or sign
// shows up in a single comparison.
TEST_P(PayHistoryRun, EveryPayRowLineHasItsCodeTextAndSignedTotal)
{
    // The figures agree with each other: 2000 - 100 + 1 + 2 + 3 is the gross 1906, less 381.20 and
    // 4 gives the nett 1520.80, and 381.20 + 324.02 is the total of 705.22. Deductions are stored
    // negative and must come out negative.
    exec(*conn, QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY, BASIC, TOTAL_NPL, OTAMT, SHIFTAMT, "
                               "RESTAMT, GROSS_WAGE, CPF_WAGE, CPFEMPEE, VOLCPFEE, NETT_WAGE, CPFEMPER, VOLCPFER, "
                               "TOTAL_CPF, FWL, SDF) VALUES ('T001', '202203', 'E', 'KVA', 2000, -100, 1, 2, 3, 1906, "
                               "1906, -381.2, -4, 1520.8, 324.02, 5, 705.22, 6, 7)"));
    ASSERT_TRUE(ok(run()));
    QStringList codes;
    for (const QString& row : rows()) {
        const QStringList parts = row.split(QLatin1Char('|'));
        // Cuts off the column names: nine characters for "ALW_CODE=" and "ALW_DESC=", four for
        // "DEC=". This relies on the total being the last part of the row.
        codes << parts.value(2).mid(9) + ':' + parts.value(3).mid(9) + ':' + parts.last().mid(4);
    }
    EXPECT_EQ(codes, QStringList({" 1:Basic Salary:2000.00", " 2:Total No Pay Leave:-100.00", " 4:Total OT:1.00",
                                  " 5:Tot. Shift Prem.:2.00", " 6:Total RestDay:3.00", "z00:Gross Wages:1906.00",
                                  "z01:CPF Wages:1906.00", "z02:Employee CPF:-381.20", "z03:Vol Employee CPF:-4.00",
                                  "zzz:Nett Pay:1520.80", "zzz1:Employer CPF:324.02", "zzz2:VOL Employer CPF:5.00",
                                  "zzz21:FWL:6.00", "zzz22:SDF:7.00", "zzz4:Total CPF:705.22"}));
}

// A line held in memory, in the form of PayHistoryRun::rows.
QString render(const PayHistoryLine& l)
{
    // Must keep the column order and number format of rows, since the expected lines are written
    // in the same form.
    QStringList parts = {"EMPCODE=" + l.EMPCODE, "ID=" + l.ID, "ALW_CODE=" + l.ALW_CODE, "ALW_DESC=" + l.ALW_DESC};
    if (!l.DESC01.isEmpty())
        parts << "DESC01=" + l.DESC01;
    for (int column = 2; column <= 7; ++column)
        if (!l.Label(column).isEmpty())
            parts << QStringLiteral("DESC%1=").arg(column, 2, 10, QLatin1Char('0')) + l.Label(column);
    // Asks whether the column was written, not whether it is zero, so a written 0.00 is printed
    // and an untouched column is skipped.
    for (int column = 1; column <= 12; ++column)
        if (l.HasYtd(column))
            parts << QStringLiteral("YTD%1=").arg(column, 2, 10, QLatin1Char('0')) + l.Ytd(column).toString(2);
    if (l.HasDec())
        parts << "DEC=" + l.Dec().toString(2);
    return parts.join(QLatin1Char('|'));
}

// Calls the builder directly instead of a whole run, which allows periods outside the chosen range
// to be tried one at a time and the lines to be read from memory.
TEST_P(PayHistoryRun, EmployeeLinesPutLaterPeriodsIntoTheLastMonth)
{
    struct Case {
        const char* name;
        int format;
        const char* period;
        bool earlierGroupLine;  // a line of group "A" written first by the pay-row writer in August
        QStringList lines;
    };
    // With a range ending in 202212, a bonus of 202303 goes into the last month: column 6 of the
    // second portrait row, or YTD12 in landscape. One of 202112 lies before the range and builds
    // no line. When a line with the same code exists under group "A", the bonus joins it although
    // its own group is empty, so 100 + 8000 gives 8100 in YTD07.
    const Case cases[] = {
        {"portrait, next year", 0, "202303", false,
         {line({"EMPCODE=T001", "ID=2", "ALW_CODE=zzzz25", "ALW_DESC=BONUSP 2023", "DESC06=DEC", "DESC07=Y-T-D",
                "YTD06=8000.00", "YTD07=8000.00"})}},
        {"portrait, joins the line of any group", 0, "202303", true,
         {line({"EMPCODE=T001", "ID=2", "ALW_CODE=zzzz25", "ALW_DESC=BONUSP 2023", "DESC01=A", "DESC02=AUG",
                "DESC06=DEC", "DESC07=Y-T-D", "YTD01=0.00", "YTD02=100.00", "YTD06=8000.00", "YTD07=8100.00"})}},
        {"portrait, March", 0, "202203", false,
         {line({"EMPCODE=T001", "ID=1", "ALW_CODE=zzzz25", "ALW_DESC=BONUSP 2023", "DESC03=MAR", "DESC07=Y-T-D",
                "YTD03=8000.00", "YTD07=8000.00"})}},
        {"landscape, next year", 1, "202303", false,
         {line({"EMPCODE=T001", "ID=1", "ALW_CODE=zzzz25", "ALW_DESC=BONUSP 2023", "YTD01=0.00", "YTD02=0.00",
                "YTD03=0.00", "YTD04=0.00", "YTD05=0.00", "YTD06=0.00", "YTD07=0.00", "YTD08=0.00", "YTD09=0.00",
                "YTD10=0.00", "YTD11=0.00", "YTD12=8000.00", "DEC=8000.00"})}},
        {"before the range", 1, "202112", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.PrintFormat = c.format;
        TDM_Report module(*conn, context, dialog, feedback);
        ASSERT_TRUE(ok(module.DM_ReportCreate()));
        // Done by hand because ProcessHistoryFile is not called here. The range, slot periods and
        // queries are set up before the builder is used, as its lines depend on them.
        module.FromEmployee = module.ToEmployee = QStringLiteral("T001");
        module.BuildSlotPeriods();
        ASSERT_TRUE(ok(module.BuildPayHistoryQueries()));
        TPayHistoryBuilder& builder = module.Builder();
        builder.LineCode = QStringLiteral("zzzz25");
        builder.LineText = QStringLiteral("BONUSP 2023");
        if (c.earlierGroupLine) {
            db::Query pay(*conn);
            // A query without a table plays the part of a pay row, giving the writer just the
            // employee, period and amount it needs.
            pay.setSql(QStringLiteral("SELECT 'T001' AS EMPCODE, '202208' AS PERIOD, 100 AS AMOUNT"));
            ASSERT_TRUE(pay.open());
            builder.ResetMonthSlots();
            builder.LineGroup = QStringLiteral("A");
            builder.AddPayColumnToSlots(QStringLiteral("AMOUNT"), pay);
            builder.WritePayRowLine(pay);
            // Cleared so that the bonus line starts without a group; otherwise it would match
            // group "A" directly and the case would prove nothing.
            builder.LineGroup.clear();
        }
        db::Query bonus(*conn);
        bonus.setSql(QStringLiteral("SELECT :P AS PERIOD, 8000 AS BONUS"));
        bonus.bind(QStringLiteral("P"), QString::fromLatin1(c.period));
        ASSERT_TRUE(bonus.open());
        // Empties the twelve months again; the 100 of August would otherwise be written a second
        // time with the bonus.
        builder.ResetMonthSlots();
        builder.AddPayColumnToSlots(QStringLiteral("BONUS"), bonus);
        builder.WriteEmployeeLine(bonus);
        QStringList lines;
        // Reads the lines held in memory, without a trip through P_HIST1.
        module.TableP_Hist1.ForEach([&](PayHistoryLine& l) { lines << render(l); });
        EXPECT_EQ(lines, c.lines);
    }
}

// Looks at the month slots themselves, before any line is written, so the placing and the cap can
// be checked apart from the layouts.
TEST_P(PayHistoryRun, SlotRulesCapOrdinaryWagesAndPlaceEachPeriod)
{
    TDM_Report module(*conn, context, dialog, feedback);
    ASSERT_TRUE(ok(module.DM_ReportCreate()));
    module.BuildSlotPeriods();
    TPayHistoryBuilder& builder = module.Builder();
    // The order of the cases matters. The first one caps 7000.12345 at 6000 and sets the cap
    // period, which must then stay at 202203 through all the others, as neither an uncapped column
    // nor a reset changes it. The last one has to fill July, because the four-decimal check after
    // the loop reads that slot. Period 202305 goes to slot 12 through the pay-column call but is
    // dropped by the detail call.
    const struct {
        const char* column;
        const char* period;
        bool detail;  // AddFieldToSlots: no later-period rule
        int slot;     // 1-based; 0: dropped
        const char* amount;
        const char* capPeriod;
    } cases[] = {
        {"CPFOWWAGE", "202203", false, 3, "6000.00", "202203"},
        {"CPFOWWAGE_1", "202204", false, 4, "7000.12", "202203"},
        {"AMOUNT", "202305", false, 12, "7000.12", "202203"},
        {"AMOUNT", "202112", false, 0, "", "202203"},
        {"AMOUNT", "202305", true, 0, "", "202203"},
        {"AMOUNT", "202207", true, 7, "7000.12", "202203"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.period);
        db::Query source(*conn);
        source.setSql(QStringLiteral("SELECT :P AS PERIOD, 7000.12345 AS CPFOWWAGE, 7000.12345 AS AMOUNT"));
        source.bind(QStringLiteral("P"), QString::fromLatin1(c.period));
        ASSERT_TRUE(source.open());
        builder.ResetMonthSlots();
        if (c.detail)
            builder.AddFieldToSlots(source, QString::fromLatin1(c.column));
        else
            builder.AddPayColumnToSlots(QString::fromLatin1(c.column), source);
        // Slots are numbered from 1 in the table and from 0 in the array. A case with slot 0
        // matches no month, so all twelve must be zero.
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(builder.MonthSlots[k - 1].toString(2), k == c.slot ? QString::fromLatin1(c.amount) : "0.00") << k;
        EXPECT_EQ(builder.CapPeriod, QString::fromLatin1(c.capPeriod));
    }
    // Amounts are taken to four decimals.
    EXPECT_EQ(builder.MonthSlots[6].toString(4), QStringLiteral("7000.1235"));
}

// Three filters are tried in turn on one employee, each run replacing the lines of the run before.
TEST_P(PayHistoryRun, Ir21EmployeesAndOtherCompaniesRowsAreLeftOut)
{
    // Without a company choice both rows count: 1000 + 400 = 1400. They differ in cycle as well as
    // in company.
    pay({{"202201", "E", "1000", "KVA"}, {"202201", "B", "400", "KVB"}});
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT printf('%.2f', DEC) FROM P_HIST1 WHERE USERID = :U AND ALW_CODE = ' 1'"),
                     {{"U", User}}),
              QStringList{"1400.00"});

    // The company is tested per pay row: the employee's own company condition is not applied.
    context.MultiCompany = true;
    // The chosen company and the filter text contradict each other on purpose. The result of 1000
    // shows that the KVA pay row was taken and the KVB condition ignored.
    context.SelectedCompany = QStringLiteral("KVA");
    context.SelectionFilter = QStringLiteral(" and EMPSERV.\"COMPANY\" = 'KVB'");
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT printf('%.2f', DEC) FROM P_HIST1 WHERE USERID = :U AND ALW_CODE = ' 1'"),
                     {{"U", User}}),
              QStringList{"1000.00"});

    // With the mark set, the run still succeeds but finds no employee, and the user's earlier
    // lines are removed.
    exec(*conn, QStringLiteral("INSERT INTO EMPMISC (EMP_NO, IR21) VALUES ('T001', 'T')"));
    const PayHistoryResult excluded = run();
    ASSERT_TRUE(ok(excluded));
    EXPECT_EQ(excluded.Employees, 0);
    EXPECT_EQ(rows(), QStringList());
    // Switching this option off brings the marked employee back, so the exclusion depends on the
    // option and not on the mark alone.
    dialog.CheckBoxZero = false;
    ASSERT_TRUE(ok(run()));
    EXPECT_FALSE(rows(" 1").isEmpty());
}

TEST_P(PayHistoryRun, RunsRepeatAndLeaveOtherUsersAlone)
{
    pay({{"202201", "E", "1000"}, {"202205", "E", "1200"}});
    // Same employee, ID and code as a line the run builds, so only the user tells them apart. A
    // delete or update that forgot the user would touch the 99.
    exec(*conn, QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ID, ALW_CODE, ALW_DESC, YTD01) VALUES "
                               "('OTHER', 'T001', '1', ' 1', 'Basic Salary', 99)"));
    dialog.PrintFormat = 0;
    ASSERT_TRUE(ok(run()));
    const QStringList first = rows();
    ASSERT_FALSE(first.isEmpty());
    const PayHistoryResult again = run();
    ASSERT_TRUE(ok(again));
    // Equal rows mean the second run replaced the first one's lines instead of adding to them, and
    // the reported count must match what is in the table.
    EXPECT_EQ(rows(), first);
    EXPECT_EQ(again.Lines, first.size());
    EXPECT_EQ(rows(nullptr, QStringLiteral("OTHER")),
              QStringList{line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary", "YTD01=99.00"})});
    // The feedback collects the texts of both runs; the first six come from the start of the first
    // one.
    EXPECT_EQ(feedback.progressTexts.mid(0, 6),
              QStringList({"Opening Table TableEmpBank", "release Datasource", "binding Datasource",
                           "Process History file", "Process Trx Record : T001", "Processing Period History"}));
}

// Separates two outcomes: a malformed range is refused and keeps the old lines, while a valid
// range that matches nobody succeeds and clears them.
TEST_P(PayHistoryRun, BadRangesAreRefusedOrSelectNothing)
{
    pay({{"202201", "E", "1000"}});
    ASSERT_TRUE(ok(run()));
    const QStringList built = rows();
    ASSERT_FALSE(built.isEmpty());
    // The bad ranges are a month 13, an end without a month, a start after the end, and a period
    // of six characters that are not all digits.
    for (const auto& [from, to] : {std::pair{"202213", "202212"}, std::pair{"202201", "2022"},
                                    std::pair{"202206", "202201"}, std::pair{"2022-1", "202212"}}) {
        dialog.FromPeriod = QString::fromLatin1(from);
        dialog.ToPeriod = QString::fromLatin1(to);
        const PayHistoryResult refused = run();
        EXPECT_TRUE(refused.IsError());
        EXPECT_EQ(refused.Message, QStringLiteral("Invalid Period Range ! "));
        EXPECT_EQ(rows(), built) << from << " " << to;
    }
    dialog.FromPeriod = QStringLiteral("202201");
    dialog.ToPeriod = QStringLiteral("202212");
    // The quote must reach the database as part of the value. If it ended the string early, the
    // statement would fail; instead the run succeeds with no employee.
    dialog.FromEmployee = dialog.ToEmployee = QStringLiteral("A'1");
    const PayHistoryResult quoted = run();
    ASSERT_TRUE(ok(quoted));
    EXPECT_EQ(quoted.Employees, 0);
    EXPECT_EQ(rows(), QStringList());
}

// An error must leave the user's earlier lines as they were, whichever statement fails.
TEST_P(PayHistoryRun, AFailingStatementKeepsThePreviousLines)
{
    pay({{"202201", "E", "1000"}});
    ASSERT_TRUE(ok(run()));
    const QStringList built = rows();

    // The filter is added to the query as text, so an unknown column makes the statement itself
    // fail. The message has to quote that text, so that the faulty condition can be found.
    context.AccessFilter = QStringLiteral(" AND NO_SUCH_COLUMN = 1");
    const PayHistoryResult badFilter = run();
    ASSERT_TRUE(badFilter.IsError());
    EXPECT_TRUE(badFilter.Message.startsWith(QStringLiteral("Invalid Query String Found ! ")));
    EXPECT_TRUE(badFilter.Message.contains(QStringLiteral("NO_SUCH_COLUMN = 1")));
    EXPECT_EQ(rows(), built);

    context.AccessFilter.clear();
    // Takes away a table the run reads, to make a different statement fail than the filter case
    // did. The rename is undone with the test's other changes.
    exec(*conn, QStringLiteral("ALTER TABLE YTDEMPL RENAME TO YTDEMPL_GONE"));
    const PayHistoryResult noTable = run();
    ASSERT_TRUE(noTable.IsError());
    EXPECT_TRUE(noTable.Message.contains(QStringLiteral("YTDEMPL"))) << noTable.Message.toStdString();
    EXPECT_EQ(rows(), built);
}

// Unlike an error, a stop keeps finished work: T001 was complete when the run was stopped at step
// 2, so its lines remain, and T002 has none.
TEST_P(PayHistoryRun, AStopKeepsTheEmployeesBuiltBeforeIt)
{
    exec(*conn, QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('T002', 'Second')"));
    exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('T002', :U)"), {{"U", User}});
    pay({{"202201", "E", "1000"}});
    // Written out because pay only adds rows for T001. The second employee needs pay of its own,
    // or the missing lines would prove nothing.
    exec(*conn, QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY, BASIC) VALUES "
                               "('T002', '202201', 'E', 'KVA', 500)"));
    dialog.ToEmployee = QStringLiteral("T002");
    feedback.stopAtStep = 2;
    const PayHistoryResult stopped = run();
    EXPECT_TRUE(stopped.IsCancelled());
    EXPECT_EQ(stopped.Employees, 1);
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT DISTINCT EMPCODE FROM P_HIST1 WHERE USERID = :U"), {{"U", User}}),
              QStringList{"T001"});
}

// Checks the built totals against sums taken straight from the pay rows in SQL, for the basic and
// the nett line.
TEST_P(PayHistoryRun, TheDemoYearAddsUpToThePayRows)
{
    context.UserId = QStringLiteral("MASTER");
    // The bounds compare as text, and from "0" to "ZZZZZZZZ" they take in the demo's employee
    // codes.
    dialog.FromEmployee = QStringLiteral("0");
    dialog.ToEmployee = QStringLiteral("ZZZZZZZZ");
    const PayHistoryResult result = run();
    ASSERT_TRUE(ok(result));
    for (const auto& [code, amount] : {std::pair{" 1", "BASIC"}, std::pair{"zzz", "NETT_WAGE"}}) {
        // Follows the run's own selection: the user's employees, the twelve periods, and nobody
        // with the IR21 mark. Sums that round to 0 are left out, as they are not expected to have
        // a line.
        const QStringList expected = column(
            *conn,
            QStringLiteral("SELECT H.EMPCODE || ' ' || printf('%.2f', SUM(H.%1)) FROM P_HTRX H JOIN EMPSERV S ON "
                           "S.EMP_NO = H.EMPCODE AND S.USERID = 'MASTER' WHERE H.PERIOD BETWEEN '202201' AND '202212' "
                           "AND NOT EXISTS (SELECT 1 FROM EMPMISC M WHERE M.EMP_NO = H.EMPCODE AND M.IR21 = 'T') "
                           "GROUP BY H.EMPCODE HAVING ROUND(SUM(H.%1), 4) <> 0 ORDER BY H.EMPCODE")
                .arg(QLatin1String(amount)));
        // Guards against two empty lists that would compare as equal.
        ASSERT_GT(expected.size(), 20);
        EXPECT_EQ(column(*conn,
                         QStringLiteral("SELECT EMPCODE || ' ' || printf('%.2f', DEC) FROM P_HIST1 WHERE USERID = "
                                        "'MASTER' AND ID = '1' AND ALW_CODE = :C ORDER BY EMPCODE"),
                         {{"C", code}}),
                  expected)
            << code;
    }
    // Every employee with pay rows has a nett-pay line, and none of the IR21 employees has lines.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM P_HIST1 P JOIN EMPMISC M ON M.EMP_NO = P.EMPCODE "
                                           "WHERE P.USERID = 'MASTER' AND M.IR21 = 'T'")),
              QStringList{"0"});
    // Shows that the demo does have marked employees; without any, the count of 0 above would hold
    // for no reason.
    EXPECT_GT(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPMISC WHERE IR21 = 'T'")).value(0).toInt(), 0);
}

TEST_P(PayHistoryRun, ThreeDemoEmployeesGiveTheReviewedLinesInBothLayouts)
{
    context.UserId = QStringLiteral("MASTER");
    dialog.FromEmployee = QStringLiteral("0");
    dialog.ToEmployee = QStringLiteral("ZZZZZZZZ");
    // Both flags are switched on so that the bonus of the next year and its CPF appear in the
    // lines.
    exec(*conn,
         QStringLiteral("UPDATE IR8APARA SET BONUS_PAID_1999 = 'T', INCLUDE2 = 'T' WHERE \"YEAR\" = '2022' AND CO_REG = :R"),
         {{"R", context.CoReg}});
    // E00002: ordinary wages above the ceiling, a bonus cycle in December and a bonus of the next year;
    // E00020: January paid in two cycles, the loan, claim, subsidy and ISP items, absences and no-pay
    // hours; E00027: overtime, shifts, rest days and no-pay days. The golden file holds their lines
    // only, so staff added to the demo do not change it.
    const QStringList chosen = {"E00002", "E00020", "E00027"};
    const auto has = [&](const char* sql) { return column(*conn, QString::fromLatin1(sql)); };
    // These checks confirm that the demo still has the features the three employees were chosen
    // for. If the demo data changes, the test stops here with a clear cause instead of a long
    // difference in the golden file.
    ASSERT_EQ(has("SELECT DISTINCT EMPCODE FROM YTDEMPL WHERE CPFOWWAGE > 6000 AND EMPCODE = 'E00002' UNION ALL "
                  "SELECT DISTINCT EMPCODE FROM EMPBONUS WHERE PERIOD LIKE '2023%' AND EMPCODE = 'E00002'"),
              (QStringList{"E00002", "E00002"}));
    ASSERT_EQ(has("SELECT EMPCODE FROM P_HTRX WHERE EMPCODE = 'E00020' AND PERIOD = '202201' ORDER BY CYCLE"),
              (QStringList{"E00020", "E00020"}));
    ASSERT_EQ(has("SELECT COUNT(*) FROM P_DTRXOT WHERE EMPCODE = 'E00027'"), QStringList{"12"});

    QByteArray out;
    // Landscape comes first because the golden file has its sections in that order. The second run
    // replaces the first one's lines, so each format is read right after its run.
    for (const int format : {1, 0}) {
        dialog.PrintFormat = format;
        ASSERT_TRUE(ok(run()));
        out += format == 1 ? "Landscape Format\n" : "Portrait Format\n";
        // Four decimals, so that differences hidden by rounding to cents show up.
        for (const QString& row : rows(nullptr, QStringLiteral("MASTER"), 4)) {
            // The first part of a row is "EMPCODE=" and the number; dropping eight characters
            // leaves the number.
            if (chosen.contains(row.section(QLatin1Char('|'), 0, 0).mid(8)))
                out += row.toUtf8() + '\n';
        }
    }
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("distribution/pay-history-demo.txt"), out));
}

namespace {

// The amounts of a line's month columns 1 to 12 that are not 0, as "month=amount", with its text.
QString months(db::Connection& conn, const char* code)
{
    // With several groups the lines follow each other in group order, each opened by its text in
    // brackets. A missing line gives an empty string, which is how tests check that nothing was
    // built. Only ID 1 is read, so in portrait the second half would not be seen.
    QStringList parts;
    db::Query q(conn);
    q.setSql(
        QStringLiteral("SELECT * FROM P_HIST1 WHERE USERID = :U AND ALW_CODE = :C AND ID = '1' ORDER BY DESC01"));
    q.bind(QStringLiteral("U"), QString::fromLatin1(User));
    q.bind(QStringLiteral("C"), QString::fromLatin1(code));
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        parts << QLatin1Char('[') + q.asString(QStringLiteral("ALW_DESC")) + QLatin1Char(']');
        for (int m = 1; m <= 12; ++m) {
            const QString name = QStringLiteral("YTD%1").arg(m, 2, 10, QLatin1Char('0'));
            const Currency amount = Currency::fromVariant(q.value(name));
            // Zero months are left out to keep the expected texts short, so this helper cannot
            // tell a stored 0 from a NULL.
            if (!amount.isZero())
                parts << QStringLiteral("%1=%2").arg(m).arg(amount.toString(2));
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// April has two cycles, which shows whether the ceiling is applied per month or per row.
TEST_P(PayHistoryRun, CpfWageLinesCapEachMonthOnceAndKeepTheCycleValues)
{
    pay({{"202203", "E", "3000"}, {"202204", "E", "2000"}, {"202204", "M", "2000"}, {"202205", "E", "0"}});
    // The balance is put on March, which has a YTDEMPL row, and on May, which has none, so that
    // only one of them may appear.
    exec(*conn, QStringLiteral("UPDATE P_HTRX SET ANLV_BAL = 12.5 WHERE EMPCODE = 'T001' AND PERIOD = '202203'"));
    exec(*conn, QStringLiteral("UPDATE P_HTRX SET ANLV_BAL = 3 WHERE EMPCODE = 'T001' AND PERIOD = '202205'"));
    for (const char* values : {"'202203', 'E', 7000, 0, 1000, 4", "'202204', 'E', 4000, 0, 0, 0",
                               "'202204', 'M', 4000, 200, 0, 0"})
        exec(*conn, QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID, "
                                   "NSPRATE) VALUES ('T001', %1)")
                        .arg(QLatin1String(values)));
    ASSERT_TRUE(ok(run()));
    // This line is not capped: March shows its 7000, and April adds its two cycles, 4000 + 4000 =
    // 8000.
    EXPECT_EQ(months(*conn, "zzz201"), "[CPF Ordinary Wages] 3=7000.00 4=8000.00");
    EXPECT_EQ(months(*conn, "zzz202"), "[CPF Additional Wages] 4=200.00");
    EXPECT_EQ(months(*conn, "zzz203"), "[Actual Additional Wages] 3=1000.00");
    EXPECT_EQ(months(*conn, "zzz904"), "[Ee.CPF borned by Employer] 3=4.00");
    // May has no YTDEMPL row: its annual-leave balance builds no line.
    EXPECT_EQ(months(*conn, "zzz205"), "[MediSave] 3=12.50");
    // Here the cap applies to the month's sum, so April's 8000 becomes 6000. Capping each cycle
    // separately would leave both at 4000 and give 8000.
    EXPECT_EQ(months(*conn, "zzz250"), "[Earned CPF Ord Wages] 3=6000.00 4=6000.00");
    // March is the capped 6000 plus the 1000 actually paid as additional wages. April stays at
    // 6000 although 200 of additional wages is recorded, because no actual payment stands against
    // it.
    EXPECT_EQ(months(*conn, "zzz251"), "[CPF Wages (OW+AW)] 3=7000.00 4=6000.00");

    // A chosen cycle takes only its own YTDEMPL rows for the month's capped wage.
    dialog.CycleSelection = QStringLiteral("M");
    // Only April has a row in cycle M, so March disappears, and April's single 4000 is below the
    // ceiling and passes whole.
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "zzz201"), "[CPF Ordinary Wages] 4=4000.00");
    EXPECT_EQ(months(*conn, "zzz250"), "[Earned CPF Ord Wages] 4=4000.00");
    EXPECT_EQ(months(*conn, "zzz251"), "[CPF Wages (OW+AW)] 4=4000.00");
}

// T001 has no pay rows here, so each line must come from the bonus and YTDEMPL tables alone.
TEST_P(PayHistoryRun, BonusLinesPutNextYearIntoDecemberAndNeedNoPayRows)
{
    // 5000 belongs to the year itself. The 500 and 700 of the next year together make the 1200
    // expected in December, and the 9 of 2024 lies too far ahead to be counted anywhere.
    for (const char* values : {"'202212', 'B', 5000", "'202301', 'B', 500", "'202305', 'B', 700", "'202401', 'B', 9"})
        exec(*conn, QStringLiteral("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('T001', %1)")
                        .arg(QLatin1String(values)));
    for (const char* values : {"'202212', 'B', 1000", "'202302', 'B', 140"})
        exec(*conn, QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSPEE) VALUES ('T001', %1)")
                        .arg(QLatin1String(values)));
    const QString flags = QStringLiteral("UPDATE IR8APARA SET BONUS_PAID_1999 = :B, INCLUDE2 = :I WHERE \"YEAR\" = "
                                         "'2022' AND CO_REG = :R");
    // With both flags off only the year's own bonus and its CPF remain, and the two next-year
    // lines are absent.
    exec(*conn, flags, {{"B", "F"}, {"I", "F"}, {"R", context.CoReg}});
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "zzzz925"), "[BONU 2022] 12=5000.00");
    EXPECT_EQ(months(*conn, "zzzz927"), "[BONUSP CPF EMPLOYEE ] 12=1000.00");
    EXPECT_EQ(months(*conn, "zzzz25"), "");
    EXPECT_EQ(months(*conn, "zzzz826"), "");
    // The YTDEMPL rows hold only a bonus contribution, so they must not start any ordinary-wage
    // line.
    EXPECT_EQ(months(*conn, "zzz250") + months(*conn, "zzz251"), "");

    // Switching both flags on adds the next-year lines and leaves the 5000 of the year's own bonus
    // unchanged.
    exec(*conn, flags, {{"B", "T"}, {"I", "T"}, {"R", context.CoReg}});
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(rows("zzzz25"),
              QStringList{line({"EMPCODE=T001", "ID=1", "ALW_CODE=zzzz25", "ALW_DESC=BONUSP 2023", "YTD01=0.00",
                                "YTD02=0.00", "YTD03=0.00", "YTD04=0.00", "YTD05=0.00", "YTD06=0.00", "YTD07=0.00",
                                "YTD08=0.00", "YTD09=0.00", "YTD10=0.00", "YTD11=0.00", "YTD12=1200.00",
                                "DEC=1200.00"})});
    EXPECT_EQ(months(*conn, "zzzz826"), "[BONUSP CPF EMPLOYEE ] 12=140.00");
    EXPECT_EQ(months(*conn, "zzzz925"), "[BONU 2022] 12=5000.00");
}

// Fills the detail tables for two months and checks the code, text and month of each line, then
// the complete list of codes, so that an extra line is noticed too.
TEST_P(PayHistoryRun, DetailLinesTakeTheirCodesTextsAndPositions)
{
    pay({{"202201", "E", "1000"}, {"202202", "E", "1000"}});
    // The codes cover the prefixes with their own treatment: a leading minus becomes an underscore
    // in the line code, while "$" and "@$" stay and are also put before the text. The last one
    // carries the mark that the non-payroll option looks at.
    for (const auto& [code, desc, absent] :
         {std::tuple{"-LOAN123", "Staff Loan", ""}, std::tuple{"$ADV", "Advance", ""}, std::tuple{"@$MEAL", "Meal", ""},
          std::tuple{"XGIFT", "Festive Gift", "X"}})
        exec(*conn, QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\", IS_ABSENT) VALUES "
                                   "(:C, '2022', :D, :X)"),
             {{"C", code}, {"D", desc}, {"X", absent}});
    int no = 0;
    // The two meal rows of January add up to 50. XYZ is not among the year's codes and gets a text
    // that says so. The ISP pair of -50 and 50 totals 100, not 0, so the employee's part counts as
    // a positive amount. The running number keeps rows with the same code and period distinct.
    for (const auto& [period, code, amount] :
         {std::tuple{"202201", "-LOAN123", "-100"}, std::tuple{"202201", "$ADV", "200"},
          std::tuple{"202201", "@$MEAL", "30"}, std::tuple{"202201", "@$MEAL", "20"},
          std::tuple{"202202", "@$MEAL", "25"}, std::tuple{"202201", "XYZ", "10"}, std::tuple{"202201", "XGIFT", "70"},
          std::tuple{"202201", "ISPEE", "-50"}, std::tuple{"202201", "ISPER", "50"}})
        exec(*conn, QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT, NO) VALUES "
                                   "('T001', :P, 'E', :C, :A, :N)"),
             {{"P", period}, {"C", code}, {"A", amount}, {"N", ++no}});
    for (const auto& [period, type, hours] :
         {std::tuple{"202201", "A", "10"}, std::tuple{"202201", "B", "5"}, std::tuple{"202202", "B", "3"}})
        exec(*conn, QStringLiteral("INSERT INTO P_DTRXOT (EMPCODE, PERIOD, CYCLE, OT_DESC, OTHRS) VALUES "
                                   "('T001', :P, 'E', :T, :H)"),
             {{"P", period}, {"T", type}, {"H", hours}});
    // A row with nothing in it still takes its number.
    for (const auto& [type, days] : {std::pair{"SICK", "0"}, std::pair{"CHILD", "2"}})
        exec(*conn, QStringLiteral("INSERT INTO P_DTRXAS (EMPCODE, PERIOD, CYCLE, ABSENT_TYPE, FREQUENCY) VALUES "
                                   "('T001', '202202', 'E', :T, :D)"),
             {{"T", type}, {"D", days}});
    // Four tables with the same shape, so one insert and one check serve them all. Each marker
    // doubles as the type text, and the line code is the marker followed by the row's position,
    // here 1.
    const struct {
        const char* table;
        const char* columns;
        const char* marker;
    } numbered[] = {{"P_DTRXND", "NPL_DAY_TYPE, FREQUENCY", "zzz3"},
                    {"P_DTRXNH", "NPL_HOUR_TYPE, FREQUENCY", "zzz4"},
                    {"P_DTRXSF", "SHIFT_DESC, SHIFT_NO", "~SF"},
                    {"P_DTRXRD", "RESTDAY_TYPE, FREQUENCY", "~RD"}};
    for (const auto& n : numbered)
        exec(*conn,
             QStringLiteral("INSERT INTO %1 (EMPCODE, PERIOD, CYCLE, %2) VALUES ('T001', '202201', 'E', '%3', 1.5)")
                 .arg(QLatin1String(n.table), QLatin1String(n.columns), QLatin1String(n.marker)));

    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "_LOAN123"), "[Staff Loan] 1=-100.00");
    EXPECT_EQ(months(*conn, "$ADV"), "[$Advance] 1=200.00");
    EXPECT_EQ(months(*conn, "@$MEAL"), "[@$Meal] 1=50.00 2=25.00");
    EXPECT_EQ(months(*conn, "XYZ"), "[XYZ Code Not found] 1=10.00");
    EXPECT_EQ(months(*conn, "XGIFT"), "[Festive Gift] 1=70.00");
    EXPECT_EQ(months(*conn, "zzz30"), "[Total ISP ] 1=100.00");
    EXPECT_EQ(months(*conn, "~OT1"), "[B] 1=10.00 2=3.00");
    EXPECT_EQ(months(*conn, "~OT2"), "[B] 1=5.00");
    EXPECT_EQ(months(*conn, "~AS1"), "");
    EXPECT_EQ(months(*conn, "~AS2"), "[CHILD] 2=2.00");
    // The joined string is a temporary that lives until the end of the full expression, so the
    // pointer stays valid during the call.
    for (const auto& n : numbered)
        EXPECT_EQ(months(*conn, (std::string(n.marker) + "1").c_str()), QStringLiteral("[%1] 1=1.50").arg(n.marker));
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT ALW_CODE FROM P_HIST1 WHERE USERID = :U ORDER BY ALW_CODE"),
                     {{"U", User}}),
              (QStringList{" 1", "$ADV", "@$MEAL", "ISPEE", "ISPER", "XGIFT", "XYZ", "_LOAN123", "zzz", "zzz30",
                           "zzz31", "zzz41", "~AS2", "~OT1", "~OT2", "~RD1", "~SF1"}));

    // Leaving out the non-payroll items cannot leave out a code the year does not know.
    dialog.BoxNonPayroll = true;
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "XGIFT"), "");
    EXPECT_EQ(months(*conn, "XYZ"), "[XYZ Code Not found] 1=10.00");
}

// January has two pay cycles, so a plain join of leave to pay rows would count its days twice.
TEST_P(PayHistoryRun, LeaveLinesCountApprovedDaysOncePerMonth)
{
    dialog.chkSection = false;
    pay({{"202201", "E", "1000"}, {"202201", "M", "1000"}, {"202202", "E", "1000"}});
    // January sick leave is 1 + 0.5 = 1.50; the 2 days not approved are left out. The last day of
    // January and the first of February fall into their own months. Annual leave in March has no
    // pay row in that month and so does not appear.
    for (const auto& [code, date, days, approved] :
         {std::tuple{"SICK", "2022-01-31", "1", 1}, std::tuple{"SICK", "2022-01-10", "0.5", 1},
          std::tuple{"SICK", "2022-01-12", "2", 0}, std::tuple{"SICK", "2022-02-01", "3", 1},
          std::tuple{"ANNU", "2022-02-03", "1", 1}, std::tuple{"ANNU", "2022-03-03", "4", 1}})
        exec(*conn, QStringLiteral("INSERT INTO LEAV_TRX (EMPCODE, LEAVE_CODE, \"DATE\", \"DAY\", APPROVED) VALUES "
                                   "('T001', :C, :D, :N, :A)"),
             {{"C", code}, {"D", date}, {"N", days}, {"A", approved}});
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "zzz23"), "[Sick leave taken ] 1=1.50 2=3.00");
    EXPECT_EQ(months(*conn, "zzz24"), "[Annual leave taken ] 2=1.00");

    // The lines are built only while this option is off; nothing else changes before the second
    // run.
    dialog.chkSection = true;
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "zzz23") + months(*conn, "zzz24"), "");
}

// July is the seventh month, so a range up to 202207 writes both rows. Up to 202205 only the first
// is written, although slot 7 is filled, which shows that the range decides and not the amounts.
TEST_P(PayHistoryRun, RangeLinesWriteTheSecondHalfOnlyForSixMonthsApart)
{
    dialog.PrintFormat = 0;
    for (const auto& [to, ids] : {std::pair{"202207", QStringList{"1", "2"}}, std::pair{"202205", QStringList{"1"}}}) {
        SCOPED_TRACE(to);
        dialog.ToPeriod = QString::fromLatin1(to);
        TDM_Report module(*conn, context, dialog, feedback);
        ASSERT_TRUE(ok(module.DM_ReportCreate()));
        // Set by hand because the test skips ProcessHistoryFile, and needed before the slot
        // periods are built from them.
        module.FromPeriod = dialog.FromPeriod;
        module.ToPeriod = dialog.ToPeriod;
        module.BuildSlotPeriods();
        TPayHistoryBuilder& builder = module.Builder();
        builder.ResetMonthSlots();
        builder.LineCode = QStringLiteral("zzz23");
        builder.LineText = QStringLiteral("Sick leave taken ");
        // One amount in each half of the year, at array positions 0 and 6 for months 1 and 7.
        builder.MonthSlots[0] = Currency::fromWhole(1);
        builder.MonthSlots[6] = Currency::fromWhole(2);
        builder.WriteRangeLine();
        QStringList written;
        module.TableP_Hist1.ForEach([&](PayHistoryLine& l) { written << l.ID; });
        EXPECT_EQ(written, ids);
    }
}

// These kinds compare the first and last period of the range only, putting them into YTD01 and
// YTD02.
TEST_P(PayHistoryRun, ComparisonKindsPutTheTwoPeriodsSideBySide)
{
    context.PayHistoryKind = QStringLiteral("VAR-BYEMP");
    dialog.ToPeriod = QStringLiteral("202206");
    // The 500 of March lies between the two periods and must not be added to either column.
    pay({{"202201", "E", "1000"}, {"202203", "E", "500"}, {"202206", "E", "1200"}});
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(rows(" 1"), QStringList{line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary",
                                            "YTD01=1000.00", "YTD02=1200.00"})});

    // By department at the period's end: the career row in force then names the line group.
    context.PayHistoryKind = QStringLiteral("VAR-BYDEPT");
    dialog.ToPeriod = QStringLiteral("202207");
    pay({{"202207", "E", "1300"}});
    // The career row of 2021 is the one in force in January and the row of 1 July in force in
    // July. The employee therefore gets two lines, A with 1000 in the first column and B with 1300
    // in the second.
    for (const auto& [date, department] : {std::pair{"2021-01-01", "A"}, std::pair{"2022-07-01", "B"}})
        exec(*conn, QStringLiteral("INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, ID, DEPARTMENT) VALUES "
                                   "('T001', :D, 1, :G)"),
             {{"D", date}, {"G", department}});
    // Gross wage is not set by pay and is filled in here, ahead of the employee count lines that
    // follow.
    exec(*conn, QStringLiteral("UPDATE P_HTRX SET GROSS_WAGE = BASIC WHERE EMPCODE = 'T001'"));
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(rows(" 1"), (QStringList{line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary",
                                             "DESC01=A", "YTD01=1000.00", "YTD02=0.00"}),
                                       line({"EMPCODE=T001", "ID=1", "ALW_CODE= 1", "ALW_DESC=Basic Salary",
                                             "DESC01=B", "YTD01=0.00", "YTD02=1300.00"})}));
    // One person moved between departments, so each group counts 1 in just one of the two columns.
    EXPECT_EQ(rows("~ZZ1"), (QStringList{line({"EMPCODE=T001", "ID=1", "ALW_CODE=~ZZ1", "ALW_DESC=Total Employee : ",
                                               "DESC01=A", "DESC07=Y-T-D", "YTD01=1.00", "YTD07=1.00"}),
                                         line({"EMPCODE=T001", "ID=1", "ALW_CODE=~ZZ1", "ALW_DESC=Total Employee : ",
                                               "DESC01=B", "DESC07=Y-T-D", "YTD02=1.00", "YTD07=1.00"})}));
}

// In contrast to the comparison kinds, the group comes from the department on each pay row, so the
// test sets it there.
TEST_P(PayHistoryRun, DepartmentKindsSplitTheLinesAndCountEachMonthOnce)
{
    context.PayHistoryKind = QStringLiteral("Pay-History-ByDept");
    // April is split over two cycles, 400 + 600, which must give 1000 in pay but only one
    // employee. September has a row with no money, and must add neither pay nor a count.
    pay({{"202203", "E", "1000"}, {"202204", "E", "400"}, {"202204", "M", "600"}, {"202208", "E", "2000"},
         {"202209", "E", "0"}, {"202210", "M", "300"}});
    // October is paid only in cycle "M", with no department.
    exec(*conn, QStringLiteral("UPDATE P_HTRX SET GROSS_WAGE = BASIC, DEPARTMENT = CASE WHEN PERIOD < '202207' THEN "
                               "'A' WHEN PERIOD < '202210' THEN 'B' END WHERE EMPCODE = 'T001'"));
    ASSERT_TRUE(ok(run()));
    // The helper orders lines by group, so the three brackets are A, B and then NONE, the name
    // given to a pay row without a department.
    EXPECT_EQ(months(*conn, "zzz"), "[Nett Pay] 3=1000.00 4=1000.00 [Nett Pay] 8=2000.00 [Nett Pay] 10=300.00");
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT DESC01 FROM P_HIST1 WHERE USERID = :U AND ALW_CODE = 'zzz' ORDER "
                                           "BY DESC01"),
                     {{"U", User}}),
              (QStringList{"A", "B", "NONE"}));
    // September has no figures; April's two cycles are one month.
    EXPECT_EQ(months(*conn, "~ZZ1"),
              "[Total Employee : ] 3=1.00 4=1.00 [Total Employee : ] 8=1.00 [Total Employee : ] 10=1.00");
}

// The two extra allowances are set before both runs, and the first still gives 1000. Only with
// this client code are they taken off: 1000 - 100 - 30 = 870. The 7 belongs to a code that neither
// setting names and stays in.
TEST_P(PayHistoryRun, TheNettPayVariantTakesOffTheExtraAllowances)
{
    pay({{"202201", "E", "1000"}});
    for (const auto& [code, amount] : {std::pair{"MEAL", "100"}, std::pair{"TRANS", "30"}, std::pair{"BONUS", "7"}})
        exec(*conn, QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                                   "('T001', '202201', 'E', :C, :A)"),
             {{"C", code}, {"A", amount}});
    context.ExtraAllowance1 = QStringLiteral("MEAL");
    context.ExtraAllowance2 = QStringLiteral("TRANS");
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "zzz"), "[Nett Pay] 1=1000.00");
    context.ClientCode = QStringLiteral("XKT");
    ASSERT_TRUE(ok(run()));
    EXPECT_EQ(months(*conn, "zzz"), "[Nett Pay] 1=870.00");
}

// Applies to the whole suite, including the tests defined in the earlier parts, and runs each once
// per demo kind.
INSTANTIATE_TEST_SUITE_P(BothKinds, PayHistoryRun, KOVRA_BOTH_DEMO_KINDS);
