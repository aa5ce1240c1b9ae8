// The rows Period Initialize rewrites over the demo company, against reviewed files, and every month of
// them against the independent 2022 CPF rules of tests/support.
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "setup/PeriodInitialize.h"
#include "support/GoldenFile.h"
#include "support/IndependentCpf.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"
#include "../payroll/DemoInstall.h"

#include <gtest/gtest.h>

using namespace setup;

namespace {

// The raw value counts ten-thousandths, so dividing by 100 gives whole cents: 100.00 is 1,000,000
// raw and 10,000 cents. Integers let the tests compare exactly, and anything below a cent is cut
// off, not rounded.
qint64 cents(const QVariant& v) { return Currency::fromVariant(v).raw() / 100; }

// Gives an SQL expression that keeps NULL apart from 0.00 in the dump, so a column the run should
// have filled cannot pass as a zero. The "%.2f" belongs to SQLite's printf. QString::arg leaves it
// alone because no digit follows the percent sign.
QString amountOrNull(const char* column)
{
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 'null' ELSE printf('%.2f', %1) END").arg(QLatin1String(column));
}

// One line per row: the key, then every column the run writes, by name.
QByteArray dump(db::Connection& conn, const char* table, const QStringList& key, const QStringList& columns,
                const QString& where)
{
    // The whole line is put together inside the query, so one text column comes back per row, for
    // example "E00001|202201|1|CPFOWWAGE=0.00|...". Joining NULL with || makes the whole result
    // NULL, which is why the key columns go through COALESCE.
    QStringList parts;
    for (const QString& k : key)
        parts << QStringLiteral("COALESCE(%1, 'null')").arg(k);
    for (const QString& c : columns)
        parts << QStringLiteral("'%1=' || %2").arg(c, amountOrNull(c.toLatin1().constData()));
    // All four parts go into one arg call, which replaces the markers in a single pass. Chained
    // calls would search the text already inserted for further markers. Sorting by the key keeps
    // the file stable from run to run, provided the key tells the rows apart.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %4")
                            .arg(parts.join(QStringLiteral(" || '|' || ")), QLatin1String(table), where, key.join(','));
    QByteArray out;
    for (const QString& line : testing_support::column(conn, sql))
        out += line.toUtf8() + '\n';
    return out;
}

const QStringList YtdColumns = {"CPFOWWAGE", "CPFAWWAGE", "ACTUAL_AW_PAID", "EMPLOYEECPF", "EMPLOYERCPF",
                                "OWCPFEMPEE", "AWCPFEMPEE", "OWCPFEMPER", "AWCPFEMPER", "NSPDAILY", "NSPRATE",
                                "BONUSPEE", "BONUSPER", "BONUSP"};

// Runs Period Initialize once for the suite and lets its tests read the outcome. They must not
// change the database, because the next test sees the same one.
class PeriodInitializeGolden : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install = new testing_payroll::DemoInstall();
        // When the install fails, the connection stays null and nothing is run. SetUp then reports
        // the reason for each test.
        if (!install->ok())
            return;
        // The static pointer takes over ownership here, and TearDownTestSuite has to delete it.
        conn = install->openAsAdmin(QStringLiteral("DEMO")).release();
        shell::WorkingContext ctx;
        ctx.IncomeYear = QStringLiteral("2022");
        ctx.UserId = QStringLiteral("MASTER");
        ctx.CoReg = QStringLiteral("199901234K");
        RecordingRunFeedback feedback;
        const PeriodInitializeResult result = RunPeriodInitialize(*conn, ctx, {}, feedback);
        // The outcome is kept in plain statics so that SetUp can put the run's own message into
        // each test's failure.
        runOk = result.IsOk();
        runMessage = result.Message + result.Notices.join('\n');
    }
    static void TearDownTestSuite()
    {
        // The connection goes first, since it is open on the database the install provides.
        delete conn;
        delete install;
        conn = nullptr;
        install = nullptr;
    }
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the bodies may dereference
        // conn without a check.
        ASSERT_TRUE(install->ok()) << install->error().toStdString();
        ASSERT_TRUE(runOk) << runMessage.toStdString();
    }

    static inline testing_payroll::DemoInstall* install = nullptr;
    static inline db::Connection* conn = nullptr;
    static inline bool runOk = false;
    static inline QString runMessage;
};

} // namespace

TEST_F(PeriodInitializeGolden, RewrittenRowsAreTheReviewedOnes)
{
    EXPECT_TRUE(testing_support::matchesGoldenFile(
        QStringLiteral("setup/period-initialize-ytdempl.txt"),
        dump(*conn, "YTDEMPL", {"EMPCODE", "PERIOD", "CYCLE"}, YtdColumns, QStringLiteral("WHERE PERIOD LIKE '2022%'"))));
    // BONUSP is part of the key here as well as a stored value, so rows that share employee,
    // period and cycle still have a fixed order. There is no period filter, so a row left in
    // another year would show up too.
    EXPECT_TRUE(testing_support::matchesGoldenFile(
        QStringLiteral("setup/period-initialize-empbonus.txt"),
        dump(*conn, "EMPBONUS", {"EMPCODE", "PERIOD", "CYCLE", "BONUSP"}, {"BONUS", "ACT_AWCPFEMPEE", "ACT_AWCPFEMPER"},
             {})));
    QByteArray memo;
    for (const QString& line : testing_support::column(*conn, QStringLiteral("SELECT EMPCODE || '|' || MEMO FROM MEMO "
                                                                             "ORDER BY EMPCODE")))
        memo += line.toUtf8() + '\n';
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("setup/period-initialize-memo.txt"), memo));
}

TEST_F(PeriodInitializeGolden, EveryMonthAgreesWithTheIndependentRules)
{
    db::Query q(*conn);
    // The CPF rules work on whole months while YTDEMPL holds a row per cycle, so the cycles are
    // summed for each employee and period before anything is compared.
    q.setSql(QStringLiteral(
        "SELECT E.EMP_NO, E.DOB, E.PR_APPROVE_DATE, E.FUND_LEVY, COALESCE(E.CATEGORY, '') AS ACTUAL, Y.PERIOD, "
        "SUM(Y.CPFOWWAGE) AS OW, SUM(Y.ACTUAL_AW_PAID) AS AWPAID, SUM(Y.EMPLOYEECPF) AS EE, SUM(Y.EMPLOYERCPF) AS ER, "
        "SUM(Y.OWCPFEMPEE) AS OWEE, SUM(Y.AWCPFEMPEE) AS AWEE, SUM(Y.OWCPFEMPER) AS OWER, SUM(Y.AWCPFEMPER) AS AWER, "
        "SUM(Y.NSPDAILY) AS VOLEE, SUM(Y.NSPRATE) AS VOLER FROM EMPLOYEE E JOIN YTDEMPL Y ON Y.EMPCODE = E.EMP_NO "
        "WHERE Y.PERIOD LIKE '2022%' GROUP BY E.EMP_NO, Y.PERIOD ORDER BY E.EMP_NO, Y.PERIOD"));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    const QString voluntary = payroll::DemoStaff::castMember(payroll::CastRole::VoluntaryCpf);
    const QString fullEmployer = payroll::DemoStaff::castMember(payroll::CastRole::PrFullEmployerShare);
    int months = 0;
    int voluntaryMonths = 0;
    int fullEmployerMonths = 0;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString empNo = q.asString("EMP_NO");
        const QString period = q.asString("PERIOD");
        SCOPED_TRACE((empNo + QLatin1Char(' ') + period).toStdString());
        const QString paidClass = q.asString("FUND_LEVY");
        // CATEGORY holds the actual class only where it differs from the one paid under. An empty
        // one falls back to FUND_LEVY, and both sets of rates below are then the same.
        const QString actualClass = q.asString("ACTUAL").isEmpty() ? paidClass : q.asString("ACTUAL");
        const int age = independent::monthsBetween(q.asDate("DOB"), period);
        // An employee without an approval date counts as approved 1000 months ago, over 83 years,
        // so no graduated rate of the first years can apply.
        const int prMonths = q.isNull("PR_APPROVE_DATE") ? 1000 : independent::monthsBetween(q.asDate("PR_APPROVE_DATE"), period);
        // The month's totals are split again from scratch, using the rates of the class paid under
        // and those of the actual class. What exceeds the actual class's share comes out as
        // voluntary.
        const independent::RecalculatedMonth expected = independent::recalculatedMonth(
            cents(q.value("OW")), cents(q.value("AWPAID")), cents(q.value("EE")), cents(q.value("ER")),
            independent::rates(paidClass, age, prMonths), independent::rates(actualClass, age, prMonths));
        EXPECT_EQ(cents(q.value("OWEE")), expected.ordinaryEmployee);
        EXPECT_EQ(cents(q.value("OWER")), expected.ordinaryEmployer);
        EXPECT_EQ(cents(q.value("AWEE")), expected.additionalEmployee);
        EXPECT_EQ(cents(q.value("AWER")), expected.additionalEmployer);
        EXPECT_EQ(cents(q.value("VOLEE")), expected.voluntaryEmployee);
        EXPECT_EQ(cents(q.value("VOLER")), expected.voluntaryEmployer);
        ++months;
        // The fixed amounts below test the independent rules themselves. Without them, an error
        // made in both places, such as a voluntary part that is always zero, would still agree.
        if (empNo == voluntary) {
            // 5,000.00 a month: 2 % and 3 % of it.
            EXPECT_EQ(expected.voluntaryEmployee, -100 * 100);
            // In cents: 3 % of 5,000.00 is 150.00, or 15,000.
            EXPECT_EQ(expected.voluntaryEmployer, 150 * 100);
            ++voluntaryMonths;
        } else if (empNo == fullEmployer) {
            // 4,800.00 a month: 17 % is 816, the graduated 4 % (total 9 % = 432 less the employee's 240) 192.
            EXPECT_EQ(expected.voluntaryEmployee, 0);
            EXPECT_EQ(expected.voluntaryEmployer, (816 - 192) * 100);
            ++fullEmployerMonths;
        } else {
            EXPECT_EQ(expected.voluntaryEmployee, 0);
            EXPECT_EQ(expected.voluntaryEmployer, 0);
        }
    }
    // The counters guard against a loop that passes because it met no rows. Both cast members must
    // turn up in each of the 12 months, and more than 300 months in total means more than 25
    // employees' full years.
    EXPECT_EQ(voluntaryMonths, 12);
    EXPECT_EQ(fullEmployerMonths, 12);
    EXPECT_GT(months, 300);
}

TEST(PeriodInitializeGoldenBonus, WithBonusesDeclaredEveryBonusCodedBonusGetsItsRow)
{
    // The year's parameters as a company that declares its bonuses: items whose code begins with
    // "BONU" up to December are bonuses, so each gets its EMPBONUS row ("AWS" does not).
    testing_payroll::DemoInstall install;
    // This test has an install of its own because it changes the parameters, which would spoil the
    // run shared by the suite above.
    ASSERT_TRUE(install.ok()) << install.error().toStdString();
    auto conn = install.openAsAdmin(QStringLiteral("DEMO"));
    // The parameters have to be changed before the run, which reads them to decide which items
    // count as bonuses.
    testing_support::exec(*conn, QStringLiteral("UPDATE IR8APARA SET PAID_1997_1998 = 'T', BONUS_PERIOD = '202212' "
                                                "WHERE YEAR = '2022'"));
    shell::WorkingContext ctx;
    ctx.IncomeYear = QStringLiteral("2022");
    ctx.UserId = QStringLiteral("MASTER");
    ctx.CoReg = QStringLiteral("199901234K");
    RecordingRunFeedback feedback;
    const PeriodInitializeResult result = RunPeriodInitialize(*conn, ctx, {}, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    const QByteArray rows = dump(*conn, "EMPBONUS", {"EMPCODE", "PERIOD", "CYCLE", "BONUSP"},
                                 {"BONUS", "ACT_AWCPFEMPEE", "ACT_AWCPFEMPER"}, {});
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("setup/period-initialize-empbonus-declared.txt"), rows));
    // One row per 2022 item of the code "BONUS", with its amount.
    EXPECT_EQ(testing_support::column(*conn, QStringLiteral(
                  "SELECT COUNT(*) FROM P_DTRXAW A WHERE A.ALLW_DED_CODE = 'BONUS' AND A.PERIOD LIKE '2022%' AND NOT EXISTS "
                  "(SELECT 1 FROM EMPBONUS B WHERE B.EMPCODE = A.EMPCODE AND B.PERIOD = A.PERIOD AND B.CYCLE = A.CYCLE "
                  "AND ROUND(B.BONUS - A.AMOUNT, 2) = 0)")),
              QStringList{"0"});
    // The query above finds items without a matching row but would not notice surplus rows. Equal
    // totals close that gap: with 0 items unmatched and as many rows as items, nothing extra was
    // written.
    EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPBONUS WHERE PERIOD LIKE '2022%'")),
              testing_support::column(*conn, QStringLiteral("SELECT COUNT(*) FROM P_DTRXAW WHERE ALLW_DED_CODE = 'BONUS' "
                                                            "AND PERIOD LIKE '2022%'")));
}
