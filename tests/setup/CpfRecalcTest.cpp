// The CPF recalculation over one employee's small payroll, with the demo company's 2022 rate rows.
#include "engine/CpfInputs.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "setup/CpfRecalcRun.h"
#include "support/DemoCompany.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

using namespace setup;

namespace {

// Keeps the demo data small. The tests work on employee E001, whom SetUp adds to these two.
struct SmallDemo {
    static payroll::DemoOptions options()
    {
        payroll::DemoOptions o;
        o.employees = 2;
        return o;
    }
};

// Keeps a null apart from a zero, as "null" against "0.00". Counts read through it also come out
// with two decimals, so an empty count is "0.00".
QString amountText(const QVariant& v) { return v.isNull() ? QStringLiteral("null") : Currency::fromVariant(v).toString(2); }

// A test builds E001's payroll with header, item and ytd, runs the recalculation and reads the
// outcome with ytdValue and split. The employee's CPF is stored as a negative amount and the
// employer's as a positive one. NSPRATE holds what the employer paid beyond the computed CPF and
// NSPDAILY what the employee paid beyond it: recorded -3010/2560 against computed -3000/2550 gives
// 10.00 and -10.00.
class CpfRecalcTest : public testing_support::RolledBackDemoTest<SmallDemo> {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be tested here before any statement uses the connection.
        RolledBackDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        // Emptied so that the rows a test writes itself are the whole payroll the recalculation
        // finds.
        for (const char* table : {"P_HTRX", "P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "P_DTRXRD", "YTDEMPL", "EMPBONUS",
                                  "CPFTRX", "MEMO", "EMPVOL"})
            exec(QStringLiteral("DELETE FROM ") + table);
        // Born in March 1982, so 40 years old in most of 2022. CLASS1 is looked up in the rate
        // tables as class "S", and CATEGORY is left unset, so no differing actual class is named.
        exec("INSERT INTO EMPLOYEE (EMP_NO, DOB, HIRED_DATE, FUND_LEVY, PAY_GROUP) "
             "VALUES ('E001', '1982-03-15', '2015-01-01', 'CLASS1', 'MTHLY')");
        exec("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, DESC, IS_FUND) VALUES ('BONUSP', '2022', 'Bonus paid late', 'A')");
    }
    void exec(const QString& sql, const QVariantMap& binds = {}) { testing_support::exec(*conn, sql, binds); }
    void exec(const char* sql) { exec(QString::fromLatin1(sql)); }
    // The text goes straight into the SET clause, so string values need their own SQL quotes.
    void employee(const QString& assignments) { exec(QStringLiteral("UPDATE EMPLOYEE SET %1 WHERE EMP_NO = 'E001'").arg(assignments)); }

    // Writes the pay header of one period and cycle. The basic wage is placed in the SQL as a
    // literal, and "more" holds further assignments, applied by a second statement to the row just
    // inserted.
    void header(const QString& period, const QString& cycle, const char* basic, const QString& more = {})
    {
        exec(QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, BASIC) VALUES ('E001', :P, :C, %1)").arg(basic),
             {{"P", period}, {"C", cycle}});
        if (!more.isEmpty())
            exec(QStringLiteral("UPDATE P_HTRX SET %1 WHERE EMPCODE = 'E001' AND PERIOD = :P AND CYCLE = :C").arg(more),
                 {{"P", period}, {"C", cycle}});
    }
    // Adds one pay item to a cycle. The tests pay additional wages this way, as BONUS or BONUSP,
    // and ordinary wages as the header's basic.
    void item(const QString& period, const QString& cycle, const QString& code, const char* amount)
    {
        exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('E001', :P, :C, :CODE, %1)")
                 .arg(amount),
             {{"P", period}, {"C", cycle}, {"CODE", code}});
    }
    // A year-to-date row: ordinary and additional wages, additional wages paid, recorded CPF.
    void ytd(const QString& period, const QString& cycle, const char* ow, const char* aw, const char* paid, const char* ee,
             const char* er)
    {
        // The amounts are written with the signs the table keeps, so ee is passed as zero or
        // negative. NSPRATE, NSPDAILY and the split columns are not set, which leaves them to the
        // run.
        exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID, EMPLOYEECPF, "
                            "EMPLOYERCPF) VALUES ('E001', :P, :C, %1, %2, %3, %4, %5)")
                 .arg(ow, aw, paid, ee, er),
             {{"P", period}, {"C", cycle}});
    }

    // Recalculates E001 alone, with 2022 as the income year. A run year left at 0 becomes 2022;
    // the tests of a bonus paid in the following year set 2023 themselves.
    CpfRecalcResult run(const std::vector<CpfRecalcStep>& steps, CpfRecalcOptions options = {})
    {
        options.incomeYear = 2022;
        if (options.runYear == 0)
            options.runYear = 2022;
        return RecalculateCpf(*conn, options, {QStringLiteral("E001")}, steps);
    }
    // Uses a non-fatal check, so after a failed run the caller's checks still report what the rows
    // contain.
    void runOk(const std::vector<CpfRecalcStep>& steps, CpfRecalcOptions options = {})
    {
        const CpfRecalcResult result = run(steps, options);
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
    }

    QString value(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(*conn);
        q.setSql(sql);
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        return q.first() ? amountText(q.value(0)) : QStringLiteral("<none>");
    }
    // The column text is placed in the SQL unchanged, so an expression works as well as a name;
    // split passes COALESCE(...) this way.
    QString ytdValue(const QString& period, const QString& cycle, const QString& column)
    {
        return value(QStringLiteral("SELECT %1 FROM YTDEMPL WHERE EMPCODE = 'E001' AND PERIOD = :P AND CYCLE = :C").arg(column),
                     {{"P", period}, {"C", cycle}});
    }
    // OWCPFEMPEE, OWCPFEMPER, AWCPFEMPEE, AWCPFEMPER of a row, a null read as 0.
    QString split(const QString& period, const QString& cycle)
    {
        QStringList parts;
        for (const char* c : {"OWCPFEMPEE", "OWCPFEMPER", "AWCPFEMPEE", "AWCPFEMPER"})
            parts << ytdValue(period, cycle, QStringLiteral("COALESCE(%1, 0)").arg(c));
        return parts.join(' ');
    }
    // Every stored value of the employee's payroll and result rows.
    QStringList dump()
    {
        // Taken before and after a run, two equal dumps show that the run changed none of these
        // rows. Nulls are spelled out, so a null overwritten with an empty text would show as a
        // difference.
        QStringList out;
        for (const char* table : {"YTDEMPL", "EMPBONUS", "P_HTRX", "MEMO"}) {
            db::Query q(*conn);
            q.setSql(QStringLiteral("SELECT * FROM %1 WHERE EMPCODE = 'E001' ORDER BY 1, 2").arg(table));
            EXPECT_TRUE(q.open()) << q.lastError().toStdString();
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                QStringList row;
                for (int i = 0; i < q.fieldNames().size(); ++i)
                    row << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
                out << QString::fromLatin1(table) + ": " + row.join('|');
            }
        }
        return out;
    }

    void nextYearBonusp();

};

TEST(CpfRecalcRules, CeilingsAndRateClasses)
{
    // The government ceiling is 8000 and the general one 6000 for the same month. A name that is
    // not known yields no value at all, with the reason in error, so callers must test value
    // before using it.
    EXPECT_EQ(GetCpfCeiling("OWLIMITGOV", "202201").value, Currency::fromWhole(8000));
    EXPECT_EQ(GetCpfCeiling("OWLIMIT", "202201").value, Currency::fromWhole(6000));
    const CeilingResult unknown = GetCpfCeiling("FOO", "202201");
    EXPECT_FALSE(unknown.value);
    EXPECT_EQ(unknown.error, "Invalid Parameter : FOO");

    // With approval in May 2021, May 2022 still counts as the first year and June 2022 opens the
    // second. April 2021 lies before the approval: the monthly class is then NONE, while the
    // actual class already reads PR1.
    const QDate approved(2021, 5, 20);
    const struct {
        const char* period;
        const char* pr;
        const char* prEr;
        const char* actual;
    } cases[] = {
        {"202205", "PR1", "PR1_ER", "PR1"},
        {"202206", "PR2", "PR2_ER", "PR2"},
        {"202306", "PR3", "PR3", "PR3"},
        {"202104", "NONE", "NONE", "PR1"},
    };
    for (const auto& c : cases) {
        const Currency years = YearsAtPeriod(c.period, approved);
        // For PR_ER the monthly class adds "_ER" to the year's class in the first two years, and
        // from the third year both kinds share PR3.
        EXPECT_EQ(MonthlyRateClass("PR", years), c.pr) << c.period;
        EXPECT_EQ(MonthlyRateClass("PR_ER", years), c.prEr) << c.period;
        EXPECT_EQ(ActualRateClass("PR", years), c.actual) << c.period;
    }
    // Three years would turn a PR into PR3, so the classes below that come back without a year
    // show that the years do not matter to them. ActualRateClass hands MPF and PR_ER back
    // unchanged, and MonthlyRateClass has no class for MPF. The last argument of
    // AllocationRateClass is what NONE falls back on, while PR_ER ignores it.
    const Currency anyYears = Currency::fromWhole(3);
    EXPECT_EQ(MonthlyRateClass("CLASS1", anyYears), "S");
    EXPECT_EQ(MonthlyRateClass("MPF", anyYears), "");
    EXPECT_EQ(ActualRateClass("MPF", anyYears), "MPF");
    EXPECT_EQ(ActualRateClass("PR_ER", anyYears), "PR_ER");
    EXPECT_EQ(AllocationRateClass("PR_ER", anyYears, "S"), "PR3");
    EXPECT_EQ(AllocationRateClass("NONE", anyYears, "COW"), "COW");
}

TEST_P(CpfRecalcTest, MonthlyBandsOfTheDemoRates)
{
    CpfRateTables rates;
    QString error;
    ASSERT_TRUE(LoadCpfRateTables(*conn, rates, &error)) << error.toStdString();
    // Fatal when missing, because the row is dereferenced in every case below.
    const CpfRateRow* row = rates.findRateRow(CpfRateTableName::CPFNEW2, 2022, "S", 4000);
    ASSERT_TRUE(row);
    const struct {
        const char* wage;
        int band;  // -1: no band applies
    } cases[] = {{"49", 0}, {"50", -1}, {"50.01", 1}, {"500", 1}, {"500.01", 2}, {"750", 2}, {"750.01", 5}};
    // The upper limits 500 and 750 belong to the band below them, but exactly 50 belongs to none:
    // 49 is under the first limit, 50.01 is in band 1, and 50 itself gives an empty result, shown
    // here as -1. Above 750 the choice goes straight to band 5.
    for (const auto& c : cases) {
        const auto band = SelectMonthlyBand(*row, *Currency::parse(QString::fromLatin1(c.wage)));
        EXPECT_EQ(band ? band->band : -1, c.band) << c.wage;
    }
    // bandColumns counts from 0, so index 1 is band 2. Without an employer rate there,
    // SelectMonthlyBand drops to band 1 for a wage of 600, whereas SelectWageBand goes by the wage
    // and stays in band 2. The employee then owes 0.6 x (600 - 500) = 60, stored as -60.
    CpfRateRow noBand2Employer = *row;
    noBand2Employer.bandColumns[1].employerRate = {};
    const Currency wage = Currency::fromWhole(600);
    EXPECT_EQ(SelectMonthlyBand(noBand2Employer, wage)->band, 1);
    EXPECT_EQ(SelectWageBand(noBand2Employer, wage).band, 2);
    EXPECT_EQ(ComputeBandContribution(SelectWageBand(noBand2Employer, wage), wage).employee, Currency::fromWhole(-60));
}

TEST_P(CpfRecalcTest, MonthContributionsBySplitColumns)
{
    // 7000 is capped at the ceiling of 6000, giving 1200 and 1020. For 850 the employee's share is
    // 170 and the total of 314.50 rounds to 315, which leaves the employer 145. For 650 the
    // employee pays 0.6 x 150 = 90, the total of 200.50 rounds to 201 and the employer gets 111.
    // At 300 the employer pays alone.
    const struct {
        const char* ow;
        const char* ee;
        const char* er;
    } cases[] = {{"5000", "-1000.00", "850.00"}, {"7000", "-1200.00", "1020.00"}, {"850", "-170.00", "145.00"},
                 {"650", "-90.00", "111.00"},    {"300", "0.00", "51.00"}};
    for (const auto& c : cases) {
        // The cases share one period and cycle, so the previous case's rows must go before new
        // ones are written.
        exec("DELETE FROM P_HTRX");
        exec("DELETE FROM YTDEMPL");
        header("202203", "E", c.ow);
        ytd("202203", "E", c.ow, "0", "0", c.ee, c.er);
        runOk({{"202203", "E", 2022}});
        // The recorded CPF equals the computed one in these cases. The same figures therefore
        // return as the ordinary wages' split, with nothing for additional wages and nothing
        // voluntary.
        EXPECT_EQ(split("202203", "E"), QStringLiteral("%1 %2 0.00 0.00").arg(c.ee, c.er)) << c.ow;
        EXPECT_EQ(ytdValue("202203", "E", "NSPRATE"), "0.00") << c.ow;
        EXPECT_EQ(ytdValue("202203", "E", "NSPDAILY"), "0.00") << c.ow;
    }
}

TEST_P(CpfRecalcTest, OrdinaryAndAdditionalWagesOfJuneAreSplit)
{
    // Computed -3000/2550; recorded as computed, then 10 more each way.
    const struct {
        const char* ee;
        const char* er;
        const char* voluntary;
        const char* split;
    } cases[] = {{"-3000", "2550", "0.00 0.00", "-1000.00 850.00 -2000.00 1700.00"},
                 {"-3010", "2560", "10.00 -10.00", "-1000.00 850.00 -2010.00 1710.00"}};
    for (const auto& c : cases) {
        exec("DELETE FROM P_HTRX");
        exec("DELETE FROM P_DTRXAW");
        exec("DELETE FROM YTDEMPL");
        header("202206", "E", "5000");
        item("202206", "E", "BONUS", "10000");
        ytd("202206", "E", "5000", "10000", "10000", c.ee, c.er);
        runOk({{"202206", "E", 2022}});
        // The ordinary 5000 gives -1000/850 and the bonus of 10000 gives -2000/1700. In the second
        // case the extra 10 appears in the voluntary columns and also in the additional wages'
        // part of the split, while the ordinary wages' part stays as computed.
        EXPECT_EQ(ytdValue("202206", "E", "NSPRATE") + ' ' + ytdValue("202206", "E", "NSPDAILY"), c.voluntary) << c.er;
        EXPECT_EQ(split("202206", "E"), c.split) << c.er;
    }
}

TEST_P(CpfRecalcTest, ExcessAdditionalWagesAreChargedToEarlierMonthsWithRoom)
{
    // March has 20000 of additional wages but 15000 of them paid, which leaves room for 5000.
    // December has paid 5000 with no additional wages of its own, so that excess is charged to
    // March. The two computed amounts add up to -2200/1870, which is 10 less each way than
    // December records.
    ytd("202203", "E", "3000", "20000", "15000", "-10600", "9010");
    header("202212", "E", "6000");
    ytd("202212", "E", "6000", "0", "5000", "-2210", "1880");
    runOk({{"202212", "E", 2022}});
    // Computed -1200/1020 on December's wages and -1000/850 on March's 5000 of room.
    EXPECT_EQ(ytdValue("202212", "E", "NSPRATE"), "10.00");
    EXPECT_EQ(ytdValue("202212", "E", "NSPDAILY"), "-10.00");

    // A permanent resident in his second year in March and third in December, without second-year
    // rates: March charges nothing.
    employee("FUND_LEVY = 'PR', PR_APPROVE_DATE = '2020-06-01'");
    // Without a rate row for the second year March drops out, and December is measured against its
    // own -1200/1020: 1880 - 1020 = 860 for the employer and -2210 + 1200 = -1010 for the
    // employee.
    exec("DELETE FROM CPFNEW2 WHERE CPF_CAT = 'PR2'");
    // Cleared so that the values read below come from this run and not from the one above.
    exec("UPDATE YTDEMPL SET NSPRATE = 0, NSPDAILY = 0");
    const CpfRecalcResult result = run({{"202212", "E", 2022}});
    ASSERT_TRUE(result.IsOk());
    // The missing rate is told in one notice naming March, and the run as a whole still succeeds.
    EXPECT_EQ(result.Notices.filter("202203").size(), 1) << result.Notices.join('\n').toStdString();
    EXPECT_EQ(ytdValue("202212", "E", "NSPRATE"), "860.00");
    EXPECT_EQ(ytdValue("202212", "E", "NSPDAILY"), "-1010.00");
}

TEST_P(CpfRecalcTest, MidMonthCycleContributesOnlyForLeavers)
{
    // The month's wages are 4000 over both cycles, and the CPF of -800/680 on them is recorded in
    // the "E" row. The "M" step is the one run, yet its outcome is read from the "E" row.
    header("202203", "M", "2000");
    header("202203", "E", "2000");
    ytd("202203", "M", "2000", "0", "0", "0", "0");
    ytd("202203", "E", "2000", "0", "0", "-800", "680");
    runOk({{"202203", "M", 2022}});
    // Nothing computed: the month's recorded CPF reads as paid beyond it.
    EXPECT_EQ(ytdValue("202203", "E", "NSPRATE"), "680.00");
    EXPECT_EQ(ytdValue("202203", "E", "NSPDAILY"), "-800.00");
    EXPECT_EQ(split("202203", "E"), "0.00 0.00 0.00 0.00");

    exec("UPDATE YTDEMPL SET NSPRATE = 0, NSPDAILY = 0");
    // With a termination date in March the mid-month cycle does contribute. The computed -800/680
    // then matches what was recorded, so the voluntary columns become zero and the split is
    // filled.
    employee("TERMINATION_DATE = '2022-03-15'");
    runOk({{"202203", "M", 2022}});
    EXPECT_EQ(ytdValue("202203", "E", "NSPRATE"), "0.00");
    EXPECT_EQ(ytdValue("202203", "E", "NSPDAILY"), "0.00");
    EXPECT_EQ(split("202203", "E"), "-800.00 680.00 0.00 0.00");

    // A pay group without dates falls back on "STD"; without either the leaver is no leaver.
    exec("UPDATE YTDEMPL SET NSPRATE = 0, NSPDAILY = 0");
    // NIGHT has no dates of its own and STD is not defined yet, so the termination cannot be
    // placed within the month. The run warns and treats the employee as staying, which brings the
    // 680 back.
    employee("PAY_GROUP = 'NIGHT'");
    const CpfRecalcResult withoutDates = run({{"202203", "M", 2022}});
    ASSERT_TRUE(withoutDates.IsOk());
    EXPECT_EQ(withoutDates.Notices, QStringList{"Employee#E001 Warning , Pay Group STD not defined !"});
    EXPECT_EQ(ytdValue("202203", "E", "NSPRATE"), "680.00");

    exec("UPDATE YTDEMPL SET NSPRATE = 0, NSPDAILY = 0");
    // Gives STD the same dates as MTHLY. The fallback now finds them, so the leaver is recognised
    // again and the warning is gone.
    exec("INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, START_DATE, MID_DATE, END_DATE) "
         "SELECT 'STD', PERIOD, START_DATE, MID_DATE, END_DATE FROM PGRP_TRX WHERE PAY_GROUP = 'MTHLY'");
    const CpfRecalcResult withStandardDates = run({{"202203", "M", 2022}});
    ASSERT_TRUE(withStandardDates.IsOk());
    EXPECT_EQ(withStandardDates.Notices, QStringList{});
    EXPECT_EQ(ytdValue("202203", "E", "NSPRATE"), "0.00");
}

TEST_P(CpfRecalcTest, ConvertedYearUsesHeaderTotalsUpToTheConversion)
{
    // June 2022 is the last converted period, so the two months run below lie on either side of
    // the boundary.
    exec("UPDATE IR8APARA SET IS_CONVERTED = 'T', CONVERTPERIOD = '202206' WHERE YEAR = '2022'");
    for (const char* period : {"202206", "202207"}) {
        // The header's overtime total of 500 differs from the detail row's 300, so the resulting
        // wage tells which of the two was read.
        header(period, "E", "3000", "OTAMT = 500");
        exec("INSERT INTO P_DTRXOT (EMPCODE, PERIOD, CYCLE, OTTYPE, OTAMT) VALUES ('E001', :P, 'E', 'OT15', 300)",
             {{"P", period}});
        ytd(period, "E", "3500", "0", "0", "-700", "595");
    }
    CpfRecalcOptions options;
    // Without this option the test would say nothing about where the wages come from, since both
    // months already record 3500.
    options.recalculateWages = true;
    runOk({{"202206", "E", 2022}, {"202207", "E", 2022}}, options);
    // June takes the header total, 3000 + 500. July is past the conversion and takes the detail
    // row, 3000 + 300, which replaces the recorded 3500.
    EXPECT_EQ(ytdValue("202206", "E", "CPFOWWAGE"), "3500.00");
    EXPECT_EQ(ytdValue("202207", "E", "CPFOWWAGE"), "3300.00");
}

TEST_P(CpfRecalcTest, VoluntaryContributionsAreWhatWasPaidBeyondTheComputed)
{
    // On 2235.30 the employee owes 447.06, cut to 447, and the total of 827.061 rounds to 827,
    // which leaves the employer 380. Paying 400 is therefore 20 beyond, and an employee's 467 is
    // 20 beyond on the other side. The middle case pays the employer's share one dollar high, and
    // a difference that small is not booked as voluntary.
    const struct {
        const char* ee;
        const char* er;
        const char* nsprate;
        const char* nspdaily;
    } cases[] = {{"-447", "400", "20.00", "0.00"}, {"-447", "381", "0.00", "0.00"}, {"-467", "380", "0.00", "-20.00"}};
    for (const auto& c : cases) {
        exec("DELETE FROM P_HTRX");
        exec("DELETE FROM YTDEMPL");
        header("202203", "E", "2235.30");
        ytd("202203", "E", "2235.30", "0", "0", c.ee, c.er);
        runOk({{"202203", "E", 2022}});
        EXPECT_EQ(ytdValue("202203", "E", "NSPRATE"), c.nsprate) << c.er;
        EXPECT_EQ(ytdValue("202203", "E", "NSPDAILY"), c.nspdaily) << c.ee;
    }
}

TEST_P(CpfRecalcTest, TheMonthsSplitGoesIntoTheEndOfMonthRow)
{
    // One month is spread over two cycles: 3000 of ordinary wages in "E" with -600/510, and a
    // bonus of 2000 in "B" with -400/340. Both shares must end up in the "E" row, with the "B" row
    // at zero, or the month would be counted twice.
    header("202203", "E", "3000");
    header("202203", "B", "0");
    item("202203", "B", "BONUS", "2000");
    ytd("202203", "E", "3000", "0", "0", "-600", "510");
    ytd("202203", "B", "0", "2000", "2000", "-400", "340");
    runOk({{"202203", "E", 2022}, {"202203", "B", 2022}});
    EXPECT_EQ(split("202203", "E"), "-600.00 510.00 -400.00 340.00");
    EXPECT_EQ(split("202203", "B"), "0.00 0.00 0.00 0.00");
    EXPECT_EQ(ytdValue("202203", "E", "NSPRATE"), "0.00");
}

// Part-timers paid their ordinary wages in cycle "E" and additional wages in cycle "B" of May 2022,
// both cycles recomputed. The payroll recorded the CPF on the ordinary wages alone in "E" and the rest
// of the month's CPF in "B". The 2022 rates of these bands: up to 50.00 nothing; to 500.00 the
// employer alone (17 % up to age 55, 10 % above 60 to 65); to 750.00 the employee pays 0.6 (0.255)
// times the wages above 500.00; above 750.00 the full rates (20 % and 17 % up to age 55); the total is
// rounded to the dollar, the employee's share cut to it.
// The ordinary wages' shares are the CPF on the ordinary wages alone, the additional wages' shares
// the rest of the month's CPF.
TEST_P(CpfRecalcTest, LowWagesSplitIntoTheOrdinaryWagesOwnCpfAndTheRest)
{
    const struct {
        const char* dob;
        const char* ow;
        const char* aw;
        const char* eRecorded[2];  // employee, employer
        const char* bRecorded[2];
        const char* split;  // OWCPFEMPEE OWCPFEMPER AWCPFEMPEE AWCPFEMPER
        // When this is set, bRecorded is left as {}, two null pointers, and the branch that reads
        // them is not taken.
        bool oneCycle = false;  // both wages in "E", recorded there together
    } cases[] = {
        // Age 18. Month 426.91: employer round(72.5747) = 73; 300 alone: 51.
        {"2004-03-15", "300", "126.91", {"0", "51"}, {"0", "22"}, "0.00 51.00 0.00 22.00"},
        // Month 739: employee cut(0.6 x 239 = 143.4) = 143, total round(143.4 + 125.63) = 269,
        // employer 126; 500 alone is employer-only: 85.
        {"2004-03-15", "500", "239", {"0", "85"}, {"-143", "41"}, "0.00 85.00 -143.00 41.00"},
        // Month 700: employee 0.6 x 200 = 120, total 120 + 119 = 239; 600 alone: employee
        // 0.6 x 100 = 60, total 60 + 102 = 162.
        {"2004-03-15", "600", "100", {"-60", "102"}, {"-60", "17"}, "-60.00 102.00 -60.00 17.00"},
        // Month 240: employer round(40.8) = 41; 40 alone owes nothing.
        {"2004-03-15", "40", "200", {"0", "0"}, {"0", "41"}, "0.00 0.00 0.00 41.00"},
        // Age 62. Month 700: employee 0.255 x 200 = 51, total 51 + 70 = 121; 550 alone: employee
        // cut(0.255 x 50 = 12.75) = 12, total round(12.75 + 55) = 68, employer 56.
        {"1960-02-10", "550", "150", {"-12", "56"}, {"-39", "14"}, "-12.00 56.00 -39.00 14.00"},
        // Months above 750 whose ordinary wages alone owe the employer's share only. Age 18.
        // Month 889.52: employee cut(0.2 x 889.52 = 177.904) = 177, total round(329.1224) = 329,
        // employer 152; 300 alone: employer 51.
        {"2004-03-15", "300", "589.52", {"0", "51"}, {"-177", "101"}, "0.00 51.00 -177.00 101.00"},
        {"2004-03-15", "300", "589.52", {"-177", "152"}, {}, "0.00 51.00 -177.00 101.00", true},
        // Month 758.30: employee cut(151.66) = 151, total round(280.571) = 281, employer 130; 500
        // alone: employer 85.
        {"2004-03-15", "500", "258.30", {"0", "85"}, {"-151", "45"}, "0.00 85.00 -151.00 45.00"},
        {"2004-03-15", "500", "258.30", {"-151", "130"}, {}, "0.00 85.00 -151.00 45.00", true},
    };
    for (const auto& c : cases) {
        // Bonus rows are cleared along with the payroll, so no case starts with what the one
        // before it produced.
        for (const char* table : {"P_HTRX", "P_DTRXAW", "YTDEMPL", "EMPBONUS"})
            exec(QStringLiteral("DELETE FROM ") + table);
        employee(QStringLiteral("DOB = '%1'").arg(c.dob));
        header("202205", "E", c.ow);
        // The same wages must give the same split whether they are paid in one cycle or in two, so
        // the last wage pairs are run both ways.
        if (c.oneCycle) {
            item("202205", "E", "BONUS", c.aw);
            ytd("202205", "E", c.ow, c.aw, c.aw, c.eRecorded[0], c.eRecorded[1]);
            runOk({{"202205", "E", 2022}});
        } else {
            header("202205", "B", "0");
            item("202205", "B", "BONUS", c.aw);
            ytd("202205", "E", c.ow, "0", "0", c.eRecorded[0], c.eRecorded[1]);
            ytd("202205", "B", "0", c.aw, c.aw, c.bRecorded[0], c.bRecorded[1]);
            runOk({{"202205", "E", 2022}, {"202205", "B", 2022}});
        }
        // Names the case in a failure message, since two cases can differ in nothing but the
        // number of cycles.
        const QString which = QStringLiteral("%1 + %2 at %3%4").arg(c.ow, c.aw, c.dob, c.oneCycle ? " in one cycle" : "");
        EXPECT_EQ(split("202205", "E").toStdString(), c.split) << which.toStdString();
        if (!c.oneCycle) {
            EXPECT_EQ(split("202205", "B"), "0.00 0.00 0.00 0.00") << which.toStdString();
        }
        // The month's recorded CPF equals the computed CPF in all the cases, so dividing it
        // between the two kinds of wages must not create a voluntary amount.
        EXPECT_EQ(ytdValue("202205", "E", "NSPRATE") + ' ' + ytdValue("202205", "E", "NSPDAILY"), "0.00 0.00")
            << which.toStdString();
    }
}

TEST_P(CpfRecalcTest, BonusWithoutRecordedCpfIsKeptWithoutCpfAndWarnedOnce)
{
    // Two bonus cycles have wages liable to CPF but a recorded CPF of zero. Using two periods
    // shows that the warning is given for the first one and not repeated for the second.
    for (const char* period : {"202203", "202204"}) {
        header(period, "B", "0", "CPF_WAGE = 1000");
        item(period, "B", "BONUSP", "1000");
        ytd(period, "B", "0", "1000", "1000", "0", "0");
    }
    runOk({{"202203", "B", 2022}, {"202204", "B", 2022}});
    // The bonus itself is still kept in full, while its CPF share in BONUSPER is zero.
    EXPECT_EQ(value("SELECT BONUS FROM EMPBONUS WHERE EMPCODE = 'E001' AND PERIOD = '202203' AND CYCLE = 'B'"), "1000.00");
    EXPECT_EQ(value("SELECT BONUSPER FROM YTDEMPL WHERE EMPCODE = 'E001' AND PERIOD = '202203' AND CYCLE = 'B'"), "0.00");
    EXPECT_EQ(testing_support::column(*conn, "SELECT MEMO FROM MEMO WHERE EMPCODE = 'E001'"),
              QStringList{"Period : 202203. Unable to locate CPF Contribution in YTDEMPL !,Employee : E001 !"});

    // The old memo has to go, or it would be counted below. With CPF_WAGE at zero no contribution
    // was due, so the missing CPF is no longer worth a warning.
    exec("DELETE FROM MEMO");
    exec("UPDATE P_HTRX SET CPF_WAGE = 0");
    runOk({{"202203", "B", 2022}});
    EXPECT_EQ(value("SELECT COUNT(*) FROM MEMO"), "0.00");
}

TEST_P(CpfRecalcTest, BonuspShareOfASmallBonusCycleFollowsTheBand5EmployeeRate)
{
    // The share is the employee's full rate on the bonus of 500: 20 % gives 100.00 for the younger
    // employee, and 30.00 for the one born in 1956 works out to 6 %. The cycle's own wages of 700
    // are below 750, where the graduated rate would apply, but that rate is not used here.
    for (const auto& [dob, share] : {std::pair{"1982-03-15", "100.00"}, std::pair{"1956-01-10", "30.00"}}) {
        exec("DELETE FROM P_HTRX");
        exec("DELETE FROM P_DTRXAW");
        exec("DELETE FROM YTDEMPL");
        employee(QStringLiteral("DOB = '%1'").arg(dob));
        header("202203", "E", "3000");
        header("202203", "B", "200");
        item("202203", "B", "BONUSP", "500");
        ytd("202203", "E", "3000", "0", "0", "-600", "510");
        ytd("202203", "B", "200", "500", "500", "-140", "119");
        runOk({{"202203", "E", 2022}, {"202203", "B", 2022}});
        EXPECT_EQ(ytdValue("202203", "B", "BONUSPER"), share) << dob;
    }
}

// The 2022 rates again for 2023, and a BONUSP of 10000 paid in the bonus cycle of March 2023 for a
// December whose employer CPF beyond the computed stands at 50.
void CpfRecalcTest::nextYearBonusp()
{
    // The values are inserted by position, so the SELECT has to list them in the table's own
    // column order, with the year first. March 2023 needs rate rows of its own year.
    exec("INSERT INTO CPFNEW2 SELECT '2023', CPF_CAT, CPF_AGE_TYPE, AGE_FROM, AGE_TO, SALARY_TO1, SALARY_TO2, SALARY_TO3, "
         "SALARY_TO4, SALARY_TO5, \"S1_ER%\", \"S1_EE%\", S1_ADD_ER, S1_ADD_EE, S1_MINUS_ER, S1_MINUS_EE, \"S2_ER%\", "
         "\"S2_EE%\", S2_ADD_ER, S2_ADD_EE, S2_MINUS_ER, S2_MINUS_EE, \"S3_ER%\", \"S3_EE%\", S3_ADD_ER, S3_ADD_EE, "
         "S3_MINUS_ER, S3_MINUS_EE, \"S4_ER%\", \"S4_EE%\", S4_ADD_ER, S4_ADD_EE, S4_MINUS_ER, S4_MINUS_EE, S5_ER_OW, "
         "S5_AW_EE, S5_MAXWAGE_ER, S5_MAXWAGE_EE FROM CPFNEW2 WHERE YEAR = '2022'");
    exec("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, DESC, IS_FUND) VALUES ('BONUSP', '2023', 'Bonus paid late', 'A')");
    exec("INSERT INTO PAYPARA1 (YEAR, RESTDAY_FUND, Deduct_MID_CPF) VALUES ('2023', 'O', 'F')");
    header("202303", "B", "0");
    item("202303", "B", "BONUSP", "10000");
    // Recorded as -1500/1700, the result of a class whose employee share is 15 % and whose
    // employer share is the full 17 %.
    ytd("202303", "B", "0", "10000", "10000", "-1500", "1700");
    ytd("202212", "E", "5000", "0", "0", "-750", "450");
    // Starting from 50 and not from 0 shows whether the run adds its difference to December's
    // value or overwrites it.
    exec("UPDATE YTDEMPL SET NSPRATE = 50, NSPDAILY = 0 WHERE PERIOD = '202212'");
}

TEST_P(CpfRecalcTest, NextYearBonuspUnderTheActualClassBooksTheDifferenceInDecember)
{
    // The employee is paid under PR_ER while the actual class is PR. Approved in June 2021, the
    // employee is in the second year both in December 2022 and in March 2023.
    employee("FUND_LEVY = 'PR_ER', CATEGORY = 'PR', PR_APPROVE_DATE = '2021-06-01'");
    nextYearBonusp();
    // Employer at the full rate, employee graduated: the second-year class of a PR paying "PR_ER"
    // (the demo's own row, copied above, replaced by one written out here).
    exec("INSERT OR REPLACE INTO CPFNEW2 (YEAR, CPF_CAT, CPF_AGE_TYPE, AGE_FROM, AGE_TO, SALARY_TO1, SALARY_TO2, SALARY_TO3, "
         "SALARY_TO4, SALARY_TO5, \"S1_ER%\", \"S2_ER%\", \"S2_EE%\", S2_MINUS_EE, S5_ER_OW, S5_AW_EE) "
         "VALUES ('2023', 'PR2_ER', 1, 0, 0, 50, 500, 750, 750, 750, 17, 17, 45, 500, 17, 15)");
    CpfRecalcOptions options;
    // The run belongs to 2023, where the bonus is paid, while the income year stays 2022, the year
    // whose December row takes the difference.
    options.runYear = 2023;
    const CpfRecalcResult result = run({{"202303", "B", 2023}}, options);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.Notices.filter("not recalculated").isEmpty()) << result.Notices.join('\n').toStdString();
    // The amounts under the actual class are 15 % and 9 % of 10000.
    EXPECT_EQ(value("SELECT ACT_AWCPFEMPEE FROM EMPBONUS WHERE PERIOD = '202303' AND CYCLE = 'B'"), "-1500.00");
    EXPECT_EQ(value("SELECT ACT_AWCPFEMPER FROM EMPBONUS WHERE PERIOD = '202303' AND CYCLE = 'B'"), "900.00");
    // The employer paid 1700 where the actual class asks for 900, so 800 is added to the 50
    // already there. The employee's share is the same under both classes and adds nothing.
    EXPECT_EQ(ytdValue("202212", "E", "NSPRATE"), "850.00");
    EXPECT_EQ(ytdValue("202212", "E", "NSPDAILY"), "0.00");
}

TEST_P(CpfRecalcTest, NextYearBonuspOfAnEmployeeWhoseActualClassPaysNoCpf)
{
    // FUND_LEVY stays CLASS1, so the bonus is paid at the citizen's rates, whereas the actual
    // class NONE owes nothing.
    employee("CATEGORY = 'NONE'");
    nextYearBonusp();
    CpfRecalcOptions options;
    options.runYear = 2023;
    const CpfRecalcResult result = run({{"202303", "B", 2023}}, options);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.Notices.filter("not recalculated").isEmpty()) << result.Notices.join('\n').toStdString();
    EXPECT_EQ(value("SELECT ACT_AWCPFEMPEE FROM EMPBONUS WHERE PERIOD = '202303' AND CYCLE = 'B'"), "0.00");
    // The citizen's -2000/1700 paid on the bonus are all beyond what was due.
    EXPECT_EQ(ytdValue("202212", "E", "NSPRATE"), "1750.00");
    // The booked amount is 20 % of 10000, not the 1500 recorded for the cycle, so the paid side is
    // worked out from the rates of the class paid under. The employer's 1750 is 1700 on top of the
    // 50 that stood there.
    EXPECT_EQ(ytdValue("202212", "E", "NSPDAILY"), "-2000.00");
}

TEST_P(CpfRecalcTest, WhatCannotBeRecomputedStaysAsItIs)
{
    // Three reasons for skipping an employee, each paired with words its notice must contain.
    for (const auto& [assignments, problem] :
         {std::pair{"DOB = NULL", "no date of birth"}, std::pair{"FUND_LEVY = 'COW'", "no CPF rate row for class COW"},
          std::pair{"FUND_LEVY = NULL", "no fund class"}}) {
        exec("DELETE FROM P_HTRX");
        exec("DELETE FROM YTDEMPL");
        exec("DELETE FROM EMPBONUS");
        // Undoes the previous case first, so that exactly one thing is wrong with the employee at
        // a time.
        exec("UPDATE EMPLOYEE SET DOB = '1982-03-15', FUND_LEVY = 'CLASS1' WHERE EMP_NO = 'E001'");
        employee(QString::fromLatin1(assignments));
        for (const char* period : {"202203", "202204"}) {
            header(period, "E", "3000", "CPF_WAGE = 3000");
            // Recorded as -650/560 where the rates would give -600/510, so a recalculation that
            // went ahead would show up in the dump.
            ytd(period, "E", "3000", "0", "0", "-650", "560");
            exec("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('E001', :P, 'E', 100)", {{"P", period}});
        }
        const QStringList before = dump();
        CpfRecalcOptions options;
        options.recalculateWages = true;
        const CpfRecalcResult result = run({{"202203", "E", 2022}, {"202204", "E", 2022}}, options);
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(dump(), before) << assignments;
        // Both months fail for the same reason, but the employee is named once, with the first
        // period that failed.
        const QStringList named = result.Notices.filter("E001");
        ASSERT_EQ(named.size(), 1) << result.Notices.join('\n').toStdString();
        EXPECT_TRUE(named.front().contains("202203")) << named.front().toStdString();
        EXPECT_TRUE(named.front().contains(QString::fromLatin1(problem))) << named.front().toStdString();
    }
}

TEST_P(CpfRecalcTest, MissingIrasParametersEndTheRunWithoutWriting)
{
    header("202203", "E", "5000");
    // Differs from the computed -1000/850, so any writing before the error would be seen in the
    // dump.
    ytd("202203", "E", "5000", "0", "0", "-900", "800");
    exec("DELETE FROM IR8APARA WHERE YEAR = '2022'");
    const QStringList before = dump();
    const CpfRecalcResult result = run({{"202203", "E", 2022}});
    // Missing year parameters end the whole run with an error, unlike an employee's missing data,
    // which the run skips with a notice.
    EXPECT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.startsWith("2022 Parameters not defined !")) << result.Message.toStdString();
    EXPECT_EQ(dump(), before);
}

// The demo payroll's year recomputed with its own pay items and rate rows: the payroll recorded
// every CPF member's wages and contributions as the rules give them, so nothing but the split
// columns changes, and the split with the voluntary columns adds up to what was recorded. The member
// paid under another class than its actual one is left to the Period Initialize golden files.
class CpfRecalcDemoYear : public testing_support::DemoCompanyTest<> {};

TEST_P(CpfRecalcDemoYear, TheRecordedYearStandsAndItsSplitAddsUp)
{
    auto conn = demo().connectToWork();
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    // The run below writes within this transaction, and the test never commits it.
    db::Transaction tx(*conn);
    // One text line per year-to-date row with the columns that must not change. The split columns
    // are left out because the run is expected to fill them. The voluntary columns and BONUSPER
    // are read with null as 0, so a null replaced by a zero does not count as a change. The
    // conditions keep employees with some recorded CPF whose actual class is empty or equal to the
    // paid one.
    const QString members = QStringLiteral(
        "SELECT EMPCODE || ' ' || PERIOD || ' ' || CYCLE || ' ' || CPFOWWAGE || ' ' || CPFAWWAGE || ' ' || EMPLOYEECPF || ' ' || "
        "EMPLOYERCPF || ' ' || COALESCE(NSPRATE, 0) || ' ' || COALESCE(NSPDAILY, 0) || ' ' || COALESCE(BONUSPER, 0) FROM YTDEMPL "
        "WHERE EMPCODE IN (SELECT EMPCODE FROM YTDEMPL WHERE EMPLOYEECPF <> 0 OR EMPLOYERCPF <> 0) "
        "AND EMPCODE IN (SELECT EMP_NO FROM EMPLOYEE WHERE COALESCE(CATEGORY, '') IN ('', FUND_LEVY)) ORDER BY 1");
    const QStringList before = testing_support::column(*conn, members);
    // Guards against a query that finds next to nothing, in which case the comparison further down
    // would pass without proving much.
    ASSERT_GT(before.size(), 100);

    std::vector<CpfRecalcStep> steps;
    // Periods run in calendar order with the nine cycles inside each, 108 steps in all. The month
    // is padded to two digits, so March becomes "202203".
    for (int m = 1; m <= 12; ++m)
        for (const char* cycle : {"M", "E", "B", "S", "1", "2", "3", "4", "5"})
            steps.push_back({QStringLiteral("2022%1").arg(m, 2, 10, QLatin1Char('0')), QString::fromLatin1(cycle), 2022});
    CpfRecalcOptions options;
    options.runYear = options.incomeYear = 2022;
    options.recalculateWages = true;
    const CpfRecalcResult result = RecalculateCpf(
        *conn, options, testing_support::column(*conn, "SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"), steps);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // Each paid employee's line once, however many steps computed it.
    EXPECT_EQ(result.Lines.size(),
              testing_support::column(*conn, "SELECT DISTINCT EMPCODE FROM P_HTRX WHERE PERIOD LIKE '2022%'").size());
    EXPECT_TRUE(result.Notices.isEmpty()) << result.Notices.join('\n').toStdString();
    // The one warning: the standing employer rate that no period's voluntary rates back.
    EXPECT_EQ(testing_support::column(*conn, "SELECT MEMO FROM MEMO"),
              QStringList{QStringLiteral("Warning !,Employee : %1 Voluntary not defined !")
                              .arg(payroll::DemoStaff::castMember(payroll::CastRole::StandingEmployerRate))});

    EXPECT_EQ(testing_support::column(*conn, members), before);
    // The split follows the paid class and the voluntary part the actual one, so they add up to the
    // recorded CPF where the two classes are the same.
    EXPECT_EQ(testing_support::column(*conn,
                                      "SELECT EMPCODE || ' ' || PERIOD FROM YTDEMPL WHERE EMPCODE IN (SELECT EMP_NO FROM "
                                      "EMPLOYEE WHERE COALESCE(CATEGORY, '') IN ('', FUND_LEVY)) GROUP BY EMPCODE, PERIOD HAVING "
                                      "SUM(COALESCE(OWCPFEMPEE, 0) + COALESCE(AWCPFEMPEE, 0) + COALESCE(NSPDAILY, 0)) <> SUM(EMPLOYEECPF) "
                                      "OR SUM(COALESCE(OWCPFEMPER, 0) + COALESCE(AWCPFEMPER, 0) + COALESCE(NSPRATE, 0)) <> SUM(EMPLOYERCPF)"),
              QStringList{});
    // Makes sure the year really contains additional wages that received a share of their own, so
    // that part of the split has been exercised.
    EXPECT_NE(testing_support::column(*conn, "SELECT EMPCODE FROM YTDEMPL WHERE AWCPFEMPER > 0"), QStringList{});
}

// Employees read a range at a time: whatever the range's size, the run writes the same rows and
// tells the same lines and notices, in the same order, as a run that reads them all at once. Every
// employee's rows are first spoiled, so that each range's rows must be read to be rewritten, and a
// few employees lose their date of birth, so that notices come from several ranges.
TEST_P(CpfRecalcDemoYear, ReadingARangeOfEmployeesAtATimeChangesNothingInTheRun)
{
    auto conn = demo().connectToWork();
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    db::Transaction tx(*conn);
    testing_support::exec(*conn, "UPDATE YTDEMPL SET OWCPFEMPEE = 1, AWCPFEMPER = 1, CPFOWWAGE = 1");
    testing_support::exec(*conn, "UPDATE P_HTRX SET CPF_WAGE = 1");
    // Clears the date of birth of the fifth to seventh employees in number order and of the last
    // one, four in all. These are four different people as long as there are more than seven
    // employees, which the size check below ensures.
    testing_support::exec(*conn, "UPDATE EMPLOYEE SET DOB = NULL WHERE EMP_NO IN (SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO "
                                 "LIMIT 3 OFFSET 4) OR EMP_NO = (SELECT MAX(EMP_NO) FROM EMPLOYEE)");
    const QStringList employees = testing_support::column(*conn, "SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO");
    ASSERT_GT(employees.size(), 10);
    std::vector<CpfRecalcStep> steps;
    for (int m = 1; m <= 12; ++m)
        for (const char* cycle : {"M", "E", "B", "S"})
            steps.push_back({QStringLiteral("2022%1").arg(m, 2, 10, QLatin1Char('0')), QString::fromLatin1(cycle), 2022});

    // The lines, the notices and every row of the tables the run writes, in key order.
    const auto runReading = [&](std::size_t employeesPerRead) {
        // Opened inside tx and rolled back at the end of the call, so each call starts from the
        // same spoiled rows whatever the previous one wrote.
        db::Transaction run(*conn);
        CpfRecalcOptions options;
        options.runYear = options.incomeYear = 2022;
        options.recalculateWages = true;
        options.employeesPerRead = employeesPerRead;
        const CpfRecalcResult result = RecalculateCpf(*conn, options, employees, steps);
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        // The separator marks where the lines end and the notices begin, so a text that moved from
        // one list to the other would not go unnoticed.
        QStringList told = result.Lines + QStringList{"--"} + result.Notices;
        for (const char* table : {"YTDEMPL", "EMPBONUS", "MEMO", "P_HTRX"}) {
            db::Query q(*conn);
            // MEMO is sorted by employee alone, while the other tables are also sorted by period
            // and cycle. Comparing with a std::string compares the characters; two plain char
            // pointers would be compared by address.
            q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY EMPCODE%2")
                         .arg(QLatin1String(table), QLatin1String(table == std::string("MEMO") ? "" : ", PERIOD, CYCLE")));
            EXPECT_TRUE(q.open()) << q.lastError().toStdString();
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                QStringList row{QString::fromLatin1(table)};
                for (const QString& field : q.fieldNames())
                    row << (q.isNull(field) ? QStringLiteral("null") : q.asString(field));
                told << row.join(QLatin1Char('|'));
            }
        }
        run.rollback();
        return told;
    };
    // A range as large as the list reads everybody in one go, and this result is the measure for
    // the smaller ranges.
    const QStringList atOnce = runReading(employees.size());
    // The three neighbours and the last employee are each reported once. Without such notices, the
    // comparison below could not show that their order survives the splitting.
    EXPECT_EQ(atOnce.filter(QStringLiteral("CPF not recalculated: no date of birth")).size(), 4) << atOnce.join('\n').toStdString();
    EXPECT_EQ(atOnce.filter(QStringLiteral("Employee : %1,").arg(employees.back())).size(), 1);
    // Ranges of 5 put the border between the fifth and sixth employees, so neighbouring notices
    // come from different ranges. One less than all leaves the last employee, who also lacks a
    // date of birth, alone in a final range.
    for (const std::size_t perRead : {std::size_t{1}, std::size_t{2}, std::size_t{5}, static_cast<std::size_t>(employees.size() - 1)}) {
        // Adds the range size to any failure message below, as the comparison itself would not
        // tell which size failed.
        SCOPED_TRACE(perRead);
        EXPECT_EQ(runReading(perRead), atOnce);
    }
}

// Tests written with TEST_P run only through such an instantiation, here once for each demo kind.
INSTANTIATE_TEST_SUITE_P(BothKinds, CpfRecalcTest, KOVRA_BOTH_DEMO_KINDS);
INSTANTIATE_TEST_SUITE_P(BothKinds, CpfRecalcDemoYear, KOVRA_BOTH_DEMO_KINDS);

} // namespace
