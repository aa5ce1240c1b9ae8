/*
 * Checks the path from a pay period to a CPF contribution. The period gives the rate year and the
 * rate table, category and age pick a row in it, the wage picks a band of that row, and the band
 * gives the employee's and employer's amounts. Each step is tested alone, mostly at the values
 * where its answer changes, with rows from the shared 2022 fixture or bands filled in by hand.
 * Employee amounts come out negative and employer amounts positive.
 */
#include "CpfRateFixture.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

namespace {

using cpf_fixture::dollars;
using cpf_fixture::rate;

// The cases sit in pairs on both sides of a change, such as 201108 with 2012 and 201109 with 2013.
// The rate year can differ from the calendar year: 201401 uses 2015. From 201901 the income year
// passed in, here 2022, is returned.
TEST(CpfRateTable, RateYearFollowsTheMonthsHistoryAndElseTheIncomeYear)
{
    const struct {
        const char* period;
        int year;
    } cases[] = {
        {"200512", 2011}, {"201102", 2011}, {"201103", 2012}, {"201108", 2012}, {"201109", 2013},
        {"201112", 2013}, {"201201", 2013}, {"201208", 2013}, {"201209", 2014}, {"201312", 2014},
        {"201401", 2015}, {"201412", 2015}, {"201501", 2016}, {"201512", 2016}, {"201601", 2017},
        {"201712", 2017}, {"201801", 2018}, {"201812", 2018}, {"201901", 2022}, {"202212", 2022},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpfRateYear(QString::fromLatin1(c.period), 2022), c.year) << c.period;
}

// Each pair holds the last month of one table and the first month of the next.
TEST(CpfRateTable, TableSwitchesInJuly2007AndSeptember2010)
{
    EXPECT_EQ(CpfRateTableForPeriod(QStringLiteral("200706")), CpfRateTableName::CPF);
    EXPECT_EQ(CpfRateTableForPeriod(QStringLiteral("200707")), CpfRateTableName::CPFNEW);
    EXPECT_EQ(CpfRateTableForPeriod(QStringLiteral("201008")), CpfRateTableName::CPFNEW);
    EXPECT_EQ(CpfRateTableForPeriod(QStringLiteral("201009")), CpfRateTableName::CPFNEW2);
    EXPECT_EQ(SqlTableName(CpfRateTableName::CPFNEW2), QStringLiteral("CPFNEW2"));
}

// Ages are in hundredths of a year and both limits belong to the range: 5500 still gets 17, and
// 5508 falls in the row from 5501 to 6000. A year, table, category or age without a row gives a
// null pointer; a PR1 employee aged 5600 does not fall back to the S row.
TEST(CpfRateTable, FirstRowWhoseAgeRangeHoldsWins)
{
    const CpfRateTables t = cpf_fixture::rates2022();
    // The mantissa holds the digits without the decimal point, so 7.5 reads as 75. A missing row
    // becomes "none", so a failed lookup shows up as a text mismatch instead of a crash.
    const auto employerRateAt = [&](int age) -> QString {
        const CpfRateRow* row = t.findRateRow(CpfRateTableName::CPFNEW2, 2022, QStringLiteral("S"), age);
        return row ? QString::number(row->S5_ER_OW.mantissa) : QStringLiteral("none");
    };
    EXPECT_EQ(employerRateAt(3000), QStringLiteral("17"));
    EXPECT_EQ(employerRateAt(5500), QStringLiteral("17"));
    EXPECT_EQ(employerRateAt(5508), QStringLiteral("14"));
    EXPECT_EQ(employerRateAt(6500), QStringLiteral("10"));
    EXPECT_EQ(employerRateAt(9000), QStringLiteral("75"));  // "7.5": an Age_to of 0 has no upper limit
    EXPECT_EQ(t.findRateRow(CpfRateTableName::CPFNEW2, 2021, QStringLiteral("S"), 3000), nullptr);
    EXPECT_EQ(t.findRateRow(CpfRateTableName::CPFNEW, 2022, QStringLiteral("S"), 3000), nullptr);
    EXPECT_EQ(t.findRateRow(CpfRateTableName::CPFNEW2, 2022, QStringLiteral("PR2"), 3000), nullptr);
    EXPECT_EQ(t.findRateRow(CpfRateTableName::CPFNEW2, 2022, QStringLiteral("PR1"), 5600), nullptr);
}

// Half a hundredth rounds up: 0.005 becomes 1. Cutting instead would give 0.
TEST(CpfRateTable, AgesFromNumbersAreHundredthsOfAYear)
{
    EXPECT_EQ(YearsInHundredths(55), 5500);
    EXPECT_EQ(YearsInHundredths(55.01), 5501);
    EXPECT_EQ(YearsInHundredths(0.005), 1);
}

// Each limit belongs to the band below it: 50 is still band 0 and 50.01 is band 1. The fixture
// ends bands 2, 3 and 4 all at 750, so any wage above that goes straight to band 5.
TEST(CpfRateTable, WageBandIsChosenFromTheTopDown)
{
    const CpfRateRow row = cpf_fixture::row2022("S", 0, 5500, "17", "20", "0.6");
    const struct {
        double wage;
        int band;
    } cases[] = {{0, 0}, {49.99, 0}, {50, 0}, {50.01, 1}, {500, 1}, {500.01, 2}, {750, 2}, {750.01, 5}, {6000, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(SelectWageBand(row, dollars(c.wage)).band, c.band) << c.wage;
}

// Without an employer rate, bands 3 and 4 are passed over and the wage drops to band 2, even
// though 900 and 1200 lie above its limit of 750.
TEST(CpfRateTable, BandsThreeAndFourNeedAnEmployerRate)
{
    CpfRateRow row = cpf_fixture::row2022("S", 0, 0, "17", "20", "0.6");
    row.SALARY_TO = {dollars(50), dollars(500), dollars(750), dollars(1000), dollars(1500)};
    EXPECT_EQ(SelectWageBand(row, dollars(1200)).band, 2);
    EXPECT_EQ(SelectWageBand(row, dollars(900)).band, 2);
    // The columns count from 0, so index 3 belongs to band 4 and index 2 to band 3.
    row.bandColumns[3].employerRate = rate("10");
    row.bandColumns[2].employerRate = rate("12");
    EXPECT_EQ(SelectWageBand(row, dollars(1200)).band, 4);
    EXPECT_EQ(SelectWageBand(row, dollars(900)).band, 3);
}

// The row mixes both notations on purpose: 17 must become 0.17, while 0.2 and 0.6 must not be
// divided again.
TEST(CpfRateTable, PercentRatesBecomeFractionsAndFractionsStay)
{
    const CpfRateRow row = cpf_fixture::row2022("S", 0, 0, "17", "0.2", "0.6");
    const CpfWageBand band = SelectWageBand(row, dollars(1000));
    // Multiplying 100 by the rate shows it as a percentage, so the check does not depend on how
    // the rate is stored.
    EXPECT_EQ(dollars(100).multiplied(band.employerRate, 4, RoundingMode::HalfAwayFromZero), dollars(17));
    EXPECT_EQ(dollars(100).multiplied(band.employeeRate, 4, RoundingMode::HalfAwayFromZero), dollars(20));
    const CpfWageBand phaseIn = SelectWageBand(row, dollars(600));
    EXPECT_EQ(dollars(100).multiplied(phaseIn.employeeRate, 4, RoundingMode::HalfAwayFromZero), dollars(60));
}

// The first voluntary rate is the employee's: 0.20 + 0.05 on 1000 gives 250, and 0.17 + 0.03 gives
// 200. At 600 the wage is in band 2, where the same voluntary rates change nothing.
TEST(CpfRateTable, VoluntaryRatesAddToTheTopBandOnly)
{
    const CpfRateRow row = cpf_fixture::row2022("S", 0, 0, "17", "20", "0.6");
    const CpfVoluntaryRate vol{rate("0.05"), rate("0.03")};
    const CpfContribution top = ComputeBandContribution(SelectWageBand(row, dollars(1000), vol), dollars(1000));
    EXPECT_EQ(top.employee, dollars(-250));
    EXPECT_EQ(top.employer, dollars(200));
    const CpfContribution statutory = ComputeBandContribution(SelectWageBand(row, dollars(1000)), dollars(1000));
    EXPECT_EQ(statutory.employee, dollars(-200));
    EXPECT_EQ(statutory.employer, dollars(170));
    const CpfContribution phaseIn = ComputeBandContribution(SelectWageBand(row, dollars(600), vol), dollars(600));
    EXPECT_EQ(phaseIn.employee, dollars(-60));
    EXPECT_EQ(phaseIn.employer, dollars(102));
}

// Expected amounts carry the sign of the result, so the employee's is negative although the labels
// show it as positive.
struct ContributionCase {
    const char* label;
    double amount;
    double employee;
    double employer;
};

// The total is rounded from the uncut shares, the employee's share is cut to whole dollars, and
// the employer pays the difference. For 655.55 the shares are 93.33 and 111.4435, together
// 204.7735, so 205 less 93 leaves 112. Adding after the cut would give 204.4435 and leave only
// 111.
TEST(CpfRateTable, BandContributionRoundsTheTotalAndCutsTheEmployeesShare)
{
    CpfWageBand top;
    top.band = 5;
    top.employeeRate = rate("0.20");
    top.employerRate = rate("0.17");
    const ContributionCase topCases[] = {
        {"999.99: 199.998 cut to 199, total 370", 999.99, -199, 171},
        {"1000", 1000, -200, 170},
        {"1001.35: total 370.4995 rounds down", 1001.35, -200, 170},
        {"1001.36: total 370.5032 rounds up", 1001.36, -200, 171},
        {"0", 0, 0, 0},
    };
    for (const ContributionCase& c : topCases) {
        const CpfContribution r = ComputeBandContribution(top, dollars(c.amount));
        EXPECT_EQ(r.employee, dollars(c.employee)) << c.label;
        EXPECT_EQ(r.employer, dollars(c.employer)) << c.label;
    }

    CpfWageBand phaseIn;
    phaseIn.band = 2;
    phaseIn.employeeRate = rate("0.6");
    phaseIn.employeeDeduction = dollars(500);
    phaseIn.employerRate = rate("0.17");
    const ContributionCase phaseCases[] = {
        {"600: 60 and 102", 600, -60, 102},
        {"655.55: 93.33 cut to 93, total 204.77 to 205", 655.55, -93, 112},
        {"501: 0.60 cut to 0, total 85.77 to 86", 501, 0, 86},
    };
    for (const ContributionCase& c : phaseCases) {
        const CpfContribution r = ComputeBandContribution(phaseIn, dollars(c.amount));
        EXPECT_EQ(r.employee, dollars(c.employee)) << c.label;
        EXPECT_EQ(r.employer, dollars(c.employer)) << c.label;
    }

    // Deductions come off the wage before the rate is applied, and additions are added afterwards:
    // the employer's part is (600 - 100) x 0.17 + 5 = 90.
    phaseIn.employeeAddition = dollars(10);
    phaseIn.employerAddition = dollars(5);
    phaseIn.employerDeduction = dollars(100);
    const CpfContribution withAdditions = ComputeBandContribution(phaseIn, dollars(600));
    EXPECT_EQ(withAdditions.employee, dollars(-70));   // 60 + 10
    EXPECT_EQ(withAdditions.employer, dollars(90));    // 70 + 85 + 5 = 160, less 70

    CpfWageBand noEmployeeRate = phaseIn;
    noEmployeeRate.employeeRate = {};
    const CpfContribution employerOnly = ComputeBandContribution(noEmployeeRate, dollars(600));
    EXPECT_EQ(employerOnly.employee, Currency());   // the addition needs a rate
    EXPECT_EQ(employerOnly.employer, dollars(90));  // 500 * 0.17 + 5

    // Band 1 charges the employer only: (300 - 10) x 0.17 = 49.30, rounded to 49. Without an
    // employer rate nothing is due.
    CpfWageBand low;
    low.band = 1;
    low.employerRate = rate("0.17");
    low.employerDeduction = dollars(10);
    EXPECT_EQ(ComputeBandContribution(low, dollars(300)).employer, dollars(49));  // 49.30
    EXPECT_EQ(ComputeBandContribution(low, dollars(300)).employee, Currency());
    low.employerRate = {};
    EXPECT_EQ(ComputeBandContribution(low, dollars(300)).employer, Currency());

    // The band number is left at its default here, and a rate alone then yields no contribution.
    CpfWageBand none;
    none.employerRate = rate("0.17");
    EXPECT_EQ(ComputeBandContribution(none, dollars(300)).employer, Currency());
}

// The two rates have different numbers of decimals, so they must be aligned before adding: 0.170 +
// 0.035 = 0.205, which gives 205 on 1000.
TEST(CpfRateTable, AddRatesIsExactAcrossScales)
{
    const Currency::Rate sum = AddRates(rate("0.17"), rate("0.035"));
    EXPECT_EQ(dollars(1000).multiplied(sum, 4, RoundingMode::HalfAwayFromZero), dollars(205));
}

}  // namespace
