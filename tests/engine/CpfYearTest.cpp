/*
 * Feeds hand-made months, rates and employees to the yearly CPF computation and compares the
 * figures, or the issues, that come back. Many tests start from a year whose contributions are
 * right, disturb one thing and work out by hand what must follow. In the results a negative wage
 * variance means CPF was paid on too much, and the contribution variances are then positive; for a
 * shortfall the signs are the other way round. The plain tests check the helpers for periods,
 * categories and ceilings without the fixture.
 */
#include "CpfRateFixture.h"
#include "engine/CpfPeriod.h"
#include "engine/CpfYear.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using cpf_fixture::dollars;

// The employee's contribution has to be passed negative, as a deduction, and the employer's
// positive: a right month of 5000 ends in -1000, 850.
CpfMonth month(const QString& period, double ow, double aw, double paid, double employeeCpf, double employerCpf)
{
    return {period, dollars(ow), dollars(aw), dollars(paid), dollars(employeeCpf), dollars(employerCpf)};
}

QString period2022(int m) { return QStringLiteral("2022%1").arg(m, 2, 10, QLatin1Char('0')); }

// Supplies an employee whose class leads to category S and whose age stays in one rate band all
// year. GoogleTest builds a new fixture for each test, so a test may change the employee freely.
class CpfYearTest : public ::testing::Test {
protected:
    CpfYearTest()
    {
        employee.EMP_NO = QStringLiteral("E001");
        employee.EMP_NAME = QStringLiteral("TAN AH KOW");
        employee.DOB = QDate(1980, 3, 10);
        employee.FUND_LEVY = QStringLiteral("CLASS1");
    }

    // Twelve months of ordinary wages with the CPF the payroll deducts on the capped wage plus the
    // additional wages paid; bonuses maps a month to its additional wages and the part CPF was paid on.
    std::vector<CpfMonth> year(double ordinary, const std::map<int, std::pair<double, double>>& bonuses = {}) const
    {
        std::vector<CpfMonth> out;
        const auto percent = [](Currency base, const char* rate) {
            return base.multiplied(cpf_fixture::rate(rate), 4, RoundingMode::HalfAwayFromZero);
        };
        for (int m = 1; m <= 12; ++m) {
            // The map is const, so [] cannot be used on it; a month without an entry gets zero
            // additional wages and zero paid.
            const auto b = bonuses.count(m) ? bonuses.at(m) : std::pair<double, double>{0, 0};
            // The wages here are round enough that 20 and 37 per cent of them are whole dollars.
            const Currency base = std::min(dollars(ordinary), dollars(6000)) + dollars(b.second);
            const Currency employeeShare = percent(base, "0.20");
            const Currency total = percent(base, "0.37");
            // The employer's share is the total less the employee's, not a rate of its own: on
            // 5000 the total is 1850, the employee's 1000 is stored as -1000 and 850 is left.
            out.push_back({period2022(m), dollars(ordinary), dollars(b.first), dollars(b.second), -employeeShare, total - employeeShare});
        }
        return out;
    }

    // An issue fails the test with its message, but blank figures are returned so that the
    // caller's comparisons still run instead of reading an empty optional. Tests that expect
    // issues have to call ComputeEmployeeCpfYear directly.
    CpfYearFigures compute(const std::vector<CpfMonth>& months, CpfModuleKind kind = CpfModuleKind::Current,
                           CpfSameAccountSums same = {})
    {
        const CpfYearResult r = ComputeEmployeeCpfYear(employee, months, {2022, &rates, kind, same});
        EXPECT_TRUE(r.issues.isEmpty()) << (r.issues.isEmpty() ? std::string() : r.issues.first().messageLine().toStdString());
        return r.figures.value_or(CpfYearFigures{});
    }

    CpfRateTables rates = cpf_fixture::rates2022();
    CpfEmployee employee;
};

TEST_F(CpfYearTest, RecordedContributionsThatMatchGiveNoVariance)
{
    const CpfYearFigures f = compute(year(5000));
    EXPECT_EQ(f.CPFOWWAGE, dollars(60000));
    EXPECT_EQ(f.SUMOFEMPLOYEECPF, dollars(-12000));
    EXPECT_EQ(f.SUMOFEMPLOYERCPF, dollars(10200));
    EXPECT_EQ(f.OWAW, dollars(102000));
    EXPECT_EQ(f.EARNED_ORD_WAGES, dollars(60000));
    // OWAW is the limit for the whole year, and CPFMAX is what the capped ordinary wages leave of
    // it: 102000 - 60000 = 42000.
    EXPECT_EQ(f.CPFMAX, dollars(42000));
    EXPECT_EQ(f.EARNED_WAGES, dollars(60000));
    EXPECT_EQ(f.CPFWAGE_VARIANCE, Currency());
    EXPECT_EQ(f.variance, Currency());
    EXPECT_EQ(f.empeeVariance, Currency());
    EXPECT_EQ(f.EmperVariance, Currency());
}

TEST_F(CpfYearTest, BonusPaidAboveTheAdditionalWageCeilingIsAnExcess)
{
    // Ordinary wages of 8000 count 6000 a month, so 30000 of additional wages are left; CPF was paid
    // on the whole 40000 bonus, 10000 too much: 20 per cent employee, 17 per cent employer.
    const CpfYearFigures f = compute(year(8000, {{12, {40000, 40000}}}));
    EXPECT_EQ(f.CPFOWWAGE, dollars(96000));
    EXPECT_EQ(f.CPFAWWAGE, dollars(40000));
    EXPECT_EQ(f.EARNED_ORD_WAGES, dollars(72000));
    EXPECT_EQ(f.CPFMAX, dollars(30000));
    EXPECT_EQ(f.EARNED_WAGES, dollars(112000));
    // The wage variance is the additional wages CPF was due on less those it was paid on, 30000 -
    // 40000; the contribution variances carry the opposite sign.
    EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(-10000));
    EXPECT_EQ(f.empeeVariance, dollars(2000));
    EXPECT_EQ(f.EmperVariance, dollars(1700));
    EXPECT_EQ(f.variance, dollars(3700));
}

TEST_F(CpfYearTest, MonthCrossingTheCeilingCountsItsExcessAndLaterMonthsTheirWholePayment)
{
    // 20000 in June fits; September crosses 30000 by 10000; December is all excess.
    std::vector<CpfMonth> months = year(8000, {{6, {20000, 20000}}, {9, {20000, 20000}}, {12, {20000, 20000}}});
    std::reverse(months.begin(), months.end());  // the order of the rows read does not matter
    const CpfYearFigures f = compute(months);
    EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(-30000));
    EXPECT_EQ(f.empeeVariance, dollars(6000));
    EXPECT_EQ(f.EmperVariance, dollars(5100));
    EXPECT_EQ(f.variance, dollars(11100));
}

TEST_F(CpfYearTest, AdditionalWagesShortOfCpfGiveNegativeVariances)
{
    // 20000 bonus, CPF paid on 15000 only: 5000 short.
    const CpfYearFigures f = compute(year(5000, {{12, {20000, 15000}}}));
    EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(5000));
    EXPECT_EQ(f.empeeVariance, dollars(-1000));
    EXPECT_EQ(f.EmperVariance, dollars(-850));
    // For a shortfall this holds the 5000 of wages, not the sum of the two shares, which would be
    // -1850. For an excess, as in the tests above, it is the sum of the shares.
    EXPECT_EQ(f.variance, dollars(5000));
}

TEST_F(CpfYearTest, ShortAmountsAreTakenUntilTheyReachTheVarianceTheLastOneCut)
{
    // Ceiling 30000 left; 40000 unpaid, of which only 30000 is owed: 20000 from March, 10000 of
    // September's 20000.
    const CpfYearFigures f = compute(year(6000, {{3, {20000, 0}}, {9, {20000, 0}}}));
    EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(30000));
    EXPECT_EQ(f.empeeVariance, dollars(-6000));
    EXPECT_EQ(f.EmperVariance, dollars(-5100));
}

TEST_F(CpfYearTest, MonthsWithoutAdditionalWagesAddNoVarianceInThePhaseInBand)
{
    // 600 a month lies in the band where the employee's share is 60 per cent of the wage above 500;
    // only December's 1000 of unpaid additional wages is short: what 1,600 would have paid (ee 320,
    // total 592, er 272) less what 600 paid (ee 60, er 102).
    std::vector<CpfMonth> months;
    for (int m = 1; m <= 12; ++m)
        months.push_back(month(period2022(m), 600, m == 12 ? 1000 : 0, 0, -60, 102));
    const CpfYearFigures f = compute(months);
    // A month's shortfall is the difference between two computations on whole monthly wages: 320 -
    // 60 = 260 and 272 - 102 = 170. A flat 20 per cent of the missing 1000 would give only 200,
    // because the employee's share is not proportional to the wage in this band.
    EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(1000));
    EXPECT_EQ(f.empeeVariance, dollars(-260));
    EXPECT_EQ(f.EmperVariance, dollars(-170));
}

TEST_F(CpfYearTest, RecordedTotalThatCoversTheVarianceClearsIt)
{
    // CPF paid on 15000 of a 20000 bonus, yet the contributions recorded are those on all of it.
    std::vector<CpfMonth> months = year(5000, {{12, {20000, 15000}}});
    // Index 11 is December: 5000 + 20000 makes 25000, of which 20 per cent is 5000 and 17 per cent
    // is 4250.
    months[11].EMPLOYEECPF = dollars(-5000);
    months[11].EMPLOYERCPF = dollars(4250);
    const CpfYearFigures f = compute(months);
    EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(5000));
    EXPECT_EQ(f.variance, Currency());
    EXPECT_EQ(f.empeeVariance, Currency());
    EXPECT_EQ(f.EmperVariance, Currency());
}

TEST_F(CpfYearTest, RecordedShareDifferingFromTheRecomputationAdjustsAnExcess)
{
    // December's wage with CPF is 6000 + 40000 = 46000, so the right amounts are -9200 and 7820.
    // What was recorded short of them is taken off the excess, 2000 - 100 = 1900. With 4200 less
    // the result would be -2200 and is reported as 2200. The last column is the sum of the two
    // shares.
    const struct {
        const char* label;
        double decemberEmployee;
        double decemberEmployer;
        double employeeVariance;
        double employerVariance;
        double variance;
    } cases[] = {
        {"as recomputed", -9200, 7820, 2000, 1700, 3700},
        {"employee deducted 100 less", -9100, 7820, 1900, 1700, 3600},
        {"employee deducted 4200 less: taken as a positive", -5000, 7820, 2200, 1700, 3900},
        {"employer paid 100 less", -9200, 7720, 2000, 1600, 3600},
    };
    for (const auto& c : cases) {
        std::vector<CpfMonth> months = year(8000, {{12, {40000, 40000}}});
        months[11].EMPLOYEECPF = dollars(c.decemberEmployee);
        months[11].EMPLOYERCPF = dollars(c.decemberEmployer);
        const CpfYearFigures f = compute(months);
        EXPECT_EQ(f.empeeVariance, dollars(c.employeeVariance)) << c.label;
        EXPECT_EQ(f.EmperVariance, dollars(c.employerVariance)) << c.label;
        EXPECT_EQ(f.variance, dollars(c.variance)) << c.label;
    }
}

TEST_F(CpfYearTest, CpfWageVarianceOfOneToThreeDollarsIsIgnored)
{
    // Recorded contributions are left at zero so that only the ignore rule decides the variances.
    // Above 3 the wages of December with the variance (6,000: ee 1,200, total 2,220) against those
    // without (5,996.99: ee 1,199.39 -> 1,199, total 2,218.89 -> 2,219; 5,996: 1,199.20 -> 1,199,
    // 2,218.52 -> 2,219): the employee one dollar short, the employer nothing.
    const struct {
        double v;
        double employeeVariance;
        // The employer's share is the total less the employee's, 2,220 - 1,200 and 2,219 - 1,199,
        // which is 1,020 both times; hence the zeros.
        double employerVariance;
    } cases[] = {{1, 0, 0}, {2.5, 0, 0}, {3, 0, 0}, {3.01, -1, 0}, {4, -1, 0}};
    for (const auto& c : cases) {
        std::vector<CpfMonth> months;
        for (int m = 1; m <= 12; ++m)
            months.push_back(month(period2022(m), 5000, m == 12 ? 1000 : 0, m == 12 ? 1000 - c.v : 0, 0, 0));
        const CpfYearFigures f = compute(months);
        // The wage variance is still reported as it is when it is small enough to be ignored for
        // the contributions.
        EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(c.v)) << c.v;
        EXPECT_EQ(f.empeeVariance, dollars(c.employeeVariance)) << c.v;
        EXPECT_EQ(f.EmperVariance, dollars(c.employerVariance)) << c.v;
    }
}

TEST_F(CpfYearTest, MonthsOfOnePeriodAddUpAndOtherYearsAreLeftOut)
{
    std::vector<CpfMonth> months = year(8000, {{12, {40000, 40000}}});
    // December paid in two cycles, and a row of the year before.
    months[11] = month(period2022(12), 8000, 30000, 30000, -7200, 6120);
    months.push_back(month(period2022(12), 0, 10000, 10000, -2000, 1700));
    months.push_back(month(QStringLiteral("202112"), 8000, 50000, 50000, -11200, 9520));
    const CpfYearFigures f = compute(months);
    EXPECT_EQ(f.CPFAWWAGE, dollars(40000));
    EXPECT_EQ(f.empeeVariance, dollars(2000));
    EXPECT_EQ(f.EmperVariance, dollars(1700));
}

TEST_F(CpfYearTest, ClassThatPaysNoCpfGivesNoContribution)
{
    employee.FUND_LEVY = QStringLiteral("FOREIGN");
    std::vector<CpfMonth> months;
    for (int m = 1; m <= 12; ++m)
        months.push_back(month(period2022(m), 5000, 0, 0, 0, 0));
    // Not paying CPF is different from missing data: figures come back without an issue, and both
    // variances are zero. The request leaves out the module kind and the account sums, so their
    // defaults apply.
    const CpfYearResult r = ComputeEmployeeCpfYear(employee, months, {2022, &rates});
    ASSERT_TRUE(r.figures.has_value());
    EXPECT_TRUE(r.issues.isEmpty());
    EXPECT_EQ(r.figures->empeeVariance, Currency());
    EXPECT_EQ(r.figures->EmperVariance, Currency());
}

TEST_F(CpfYearTest, OlderModuleCountsTheOtherRecordsOfTheAccount)
{
    const std::vector<CpfMonth> months = year(5000, {{12, {35000, 35000}}});
    const CpfYearFigures current = compute(months);
    EXPECT_EQ(current.CPFMAX, dollars(42000));
    EXPECT_EQ(current.empeeVariance, Currency());

    // Another record of the same account earned 12000 of capped ordinary wages: only 30000 is left.
    const CpfYearFigures older = compute(months, CpfModuleKind::Older, {dollars(12000), Currency()});
    // The limit is now shared: 102000 - 60000 - 12000 = 30000. Of the 35000 bonus 5000 is too
    // much, which is 1000 and 850 in contributions.
    EXPECT_EQ(older.CPFMAX, dollars(30000));
    EXPECT_EQ(older.CPFWAGE_VARIANCE, dollars(-5000));
    EXPECT_EQ(older.empeeVariance, dollars(1000));
    EXPECT_EQ(older.EmperVariance, dollars(850));

    // Additional wages the other record was paid count against this one.
    const CpfYearFigures paidElsewhere = compute(year(5000, {{12, {35000, 30000}}}), CpfModuleKind::Older, {Currency(), dollars(5000)});
    // The 30000 paid here and the 5000 paid elsewhere cover the bonus of 35000; without the other
    // record 5000 would show as a shortfall.
    EXPECT_EQ(paidElsewhere.CPFWAGE_VARIANCE, Currency());
}

TEST(CpfCappedOrdinaryWages, CurrentModuleCapsEveryMonthWithTheFirstPeriodsCeiling)
{
    std::vector<CpfMonth> months;
    for (int m = 1; m <= 12; ++m)
        months.push_back({QStringLiteral("2011%1").arg(m, 2, 10, QLatin1Char('0')), dollars(5200), dollars(0), dollars(0), dollars(-1), dollars(1)});
    months.push_back({QStringLiteral("201112"), dollars(0), dollars(900), dollars(900), dollars(0), dollars(0)});  // AW only
    // Current applies January's 4500 to all twelve months, while Older uses 4500 for eight months
    // and 5000 for four. The extra December row has no ordinary wages, so that month adds one
    // ceiling, not two.
    EXPECT_EQ(GetCappedAnnualOW(months, QStringLiteral("201101"), CpfModuleKind::Current), dollars(12 * 4500));
    EXPECT_EQ(GetCappedAnnualOW(months, QStringLiteral("201101"), CpfModuleKind::Older), dollars(8 * 4500 + 4 * 5000));
}

TEST(CpfPrCategory, PrYearsAtTheMonthChooseTheGraduatedCategory)
{
    // The limits are inclusive: exactly 1.00 year is still PR1 and exactly 2.00 still PR2. The day
    // of the month does not count, so 20 June 2021 is a full year by June 2022. PR_ER has
    // categories of its own for the first two steps only, and the class is matched with its case,
    // so class1 gives no category.
    const struct {
        const char* fundClass;
        QDate approved;
        const char* period;
        const char* category;
    } cases[] = {
        {"PR", QDate(2021, 6, 20), "202206", "PR1"},     // 1.00 year
        {"PR", QDate(2021, 5, 1), "202206", "PR2"},      // 1.08
        {"PR", QDate(2020, 6, 1), "202206", "PR2"},      // 2.00
        {"PR", QDate(2020, 5, 1), "202206", "PR3"},      // 2.08
        {"PR_ER", QDate(2021, 6, 20), "202206", "PR1_ER"},
        {"PR_ER", QDate(2020, 6, 1), "202206", "PR2_ER"},
        {"PR_ER", QDate(2020, 5, 1), "202206", "PR3"},
        {"PR", QDate(), "202206", "PR3"},                // no approval date: counted from 1899
        {"CLASS1", QDate(), "202206", "S"},
        {"COW", QDate(), "202206", "COW"},
        {"PEN", QDate(), "202206", "PEN"},
        {"", QDate(), "202206", ""},
        {"class1", QDate(), "202206", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpfCategoryFor(QString::fromLatin1(c.fundClass), GetPrYears(c.approved, QString::fromLatin1(c.period))),
                  QString::fromLatin1(c.category))
            << c.fundClass << " " << c.approved.toString().toStdString();
}

TEST(CpfPeriod, YearsToPeriodCountsWholeMonthsInHundredths)
{
    // The result is months x 100 / 12, rounded to the nearest whole number: 618 x 100 / 12 = 5150.
    // The day is ignored, so 31 July counts like 1 July, and a date after the period gives a
    // negative result.
    EXPECT_EQ(YearsToPeriod(QDate(1970, 7, 31), QStringLiteral("202201")), 5150);  // 618 months
    EXPECT_EQ(YearsToPeriod(QDate(1967, 1, 1), QStringLiteral("202201")), 5500);
    EXPECT_EQ(YearsToPeriod(QDate(1967, 1, 1), QStringLiteral("202202")), 5508);   // 5508.33
    EXPECT_EQ(YearsToPeriod(QDate(2021, 12, 1), QStringLiteral("202201")), 8);     // 8.33
    EXPECT_EQ(YearsToPeriod(QDate(2022, 3, 1), QStringLiteral("202201")), -17);    // -16.67
    EXPECT_TRUE(IsValidPeriod(QStringLiteral("202212")));
    EXPECT_FALSE(IsValidPeriod(QStringLiteral("202213")));
    EXPECT_FALSE(IsValidPeriod(QStringLiteral("2022-1")));
}

TEST_F(CpfYearTest, AgeBandOfTheMonthChoosesTheRates)
{
    // 55 in January 2022, past 55 from February: 14 and 15 per cent from then on.
    employee.DOB = QDate(1967, 1, 15);
    std::vector<CpfMonth> months;
    for (int m = 1; m <= 12; ++m) {
        const bool older = m > 1;
        months.push_back(month(period2022(m), 5000, m == 12 ? 10000 : 0, 0, older ? -750 : -1000, older ? 700 : 850));
    }
    const CpfYearFigures f = compute(months);
    EXPECT_EQ(f.CPFWAGE_VARIANCE, dollars(10000));
    // The unpaid bonus falls in December, so that month's rates decide: 15 per cent of 10000 is
    // 1500 and 14 per cent is 1400. January's rates would give 2000 and 1700.
    EXPECT_EQ(f.empeeVariance, dollars(-1500));
    EXPECT_EQ(f.EmperVariance, dollars(-1400));
}

// One fault to plant and the issue it must lead to. The period is blank when the issue concerns
// the employee as a whole or when the period itself cannot be read; inLine need only be a part of
// the message.
struct MissingCase {
    const char* label;
    std::function<void(CpfEmployee&, std::vector<CpfMonth>&)> plant;
    EngineIssueKind kind;
    const char* period;
    const char* inLine;
};

TEST_F(CpfYearTest, MissingDataIsReportedAndNoFiguresAreGiven)
{
    // A class of one blank counts as missing. Ages in the rate messages come from whole months:
    // March 1980 to January 2022 is 502 months, or 41.83 years. A null PAID is named
    // ACTUAL_AW_PAID in the message.
    const MissingCase cases[] = {
        {"no date of birth", [](CpfEmployee& e, auto&) { e.DOB = {}; }, EngineIssueKind::MissingDateOfBirth, "", "no date of birth"},
        {"no CPF class", [](CpfEmployee& e, auto&) { e.FUND_LEVY = QStringLiteral(" "); }, EngineIssueKind::MissingCpfClass, "",
         "no CPF class"},
        {"null employer CPF", [](CpfEmployee&, std::vector<CpfMonth>& m) { m[4].EMPLOYERCPF.reset(); }, EngineIssueKind::NullAmount,
         "202205", "empty amount in EMPLOYERCPF"},
        {"null additional wages paid", [](CpfEmployee&, std::vector<CpfMonth>& m) { m[0].PAID.reset(); }, EngineIssueKind::NullAmount,
         "202201", "empty amount in ACTUAL_AW_PAID"},
        {"no rate row for the category", [](CpfEmployee& e, auto&) { e.FUND_LEVY = QStringLiteral("COW"); },
         EngineIssueKind::MissingRateRow, "202201", "no CPF rate row for CPFNEW2 year 2022, category COW, age 41.83"},
        {"no rate row for the age", [](CpfEmployee& e, auto&) {
             e.FUND_LEVY = QStringLiteral("PR");
             e.PR_APPROVE_DATE = QDate(2021, 12, 1);
             e.DOB = QDate(1960, 1, 1);
         },
         EngineIssueKind::MissingRateRow, "202201", "category PR1, age 62.00"},
        {"malformed period", [](CpfEmployee&, std::vector<CpfMonth>& m) { m[2].PERIOD = QStringLiteral("2022-3"); },
         EngineIssueKind::MalformedPeriod, "", "invalid period \"2022-3\""},
    };
    for (const MissingCase& c : cases) {
        CpfEmployee e = employee;
        std::vector<CpfMonth> months = year(5000);
        c.plant(e, months);
        const CpfYearResult r = ComputeEmployeeCpfYear(e, months, {2022, &rates});
        EXPECT_FALSE(r.figures.has_value()) << c.label;
        ASSERT_FALSE(r.issues.isEmpty()) << c.label;
        // Only the first issue is compared, since one fault can raise an issue for each paid
        // month, as a missing rate row does.
        const EngineIssue& issue = r.issues.first();
        EXPECT_EQ(issue.kind, c.kind) << c.label;
        EXPECT_EQ(issue.period, QString::fromLatin1(c.period)) << c.label;
        const QString line = issue.messageLine();
        EXPECT_TRUE(line.startsWith(QStringLiteral("Employee# E001"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.inLine))) << line.toStdString();
    }
}

TEST_F(CpfYearTest, EmployeeWithoutPayNeedsNoClassOrBirthDate)
{
    employee.FUND_LEVY.clear();
    employee.DOB = {};
    std::vector<CpfMonth> months;
    for (int m = 1; m <= 12; ++m)
        months.push_back(month(period2022(m), 0, 0, 0, 0, 0));
    const CpfYearResult r = ComputeEmployeeCpfYear(employee, months, {2022, &rates});
    EXPECT_TRUE(r.issues.isEmpty());
    ASSERT_TRUE(r.figures.has_value());
    // No ordinary wages have used up the yearly limit, so all of it is left for additional wages.
    EXPECT_EQ(r.figures->CPFMAX, dollars(102000));
}

TEST_F(CpfYearTest, MissingRateRowIsReportedForEveryMonthThatCounts)
{
    employee.FUND_LEVY = QStringLiteral("NPE");
    std::vector<CpfMonth> months = year(5000);
    months[3] = month(period2022(4), 0, 0, 0, 0, 0);  // an unpaid month needs no rates
    const CpfYearResult r = ComputeEmployeeCpfYear(employee, months, {2022, &rates});
    // Twelve months less the unpaid April: the computation goes on after a missing row, so the
    // user sees all the gaps at once.
    EXPECT_EQ(r.issues.size(), 11);
}

TEST(CpfAwPeriod, FirstMonthWithAdditionalWagesNotFullyPaidElseTheFirstWithAny)
{
    const auto m = [](const char* period, double aw, double paid) {
        return CpfMonth{QString::fromLatin1(period), dollars(0), dollars(aw), dollars(paid), dollars(0), dollars(0)};
    };
    EXPECT_EQ(FindAwPeriod({m("202203", 1000, 1000), m("202206", 500, 200), m("202212", 800, 0)}), QStringLiteral("202206"));
    EXPECT_EQ(FindAwPeriod({m("202201", 0, 0), m("202203", 1000, 1000), m("202212", 800, 800)}), QStringLiteral("202203"));
    // A month in which more was paid than its additional wages is neither short nor taken as the
    // fallback, so December is chosen.
    EXPECT_EQ(FindAwPeriod({m("202203", 1000, 1200), m("202212", 800, 800)}), QStringLiteral("202212"));
    // A payment without additional wages does not make a month count, and no match gives an empty
    // string.
    EXPECT_EQ(FindAwPeriod({m("202201", 0, 0), m("202202", 0, 50)}), QString());
    EXPECT_EQ(FindAwPeriod({}), QString());
}

}  // namespace
