// The 2022 CPF rules of the demo payroll: wage bands, age bands, permanent residents' years and the
// ceilings, against hand-checked figures.
#include "support/IndependentCpf.h"
#include "payroll/Cpf2022.h"

#include <gtest/gtest.h>

using namespace payroll;
using cpf::Rates;
using cpf::Scheme;

namespace {

// Parses the amount from decimal text, so a case's cents never pass through a binary fraction. The
// text must be a valid amount, because the parse result is dereferenced at once.
Currency amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// One row worked by hand: the month's wages, the rates to apply and the two shares in whole
// dollars. The last field only labels the trace when a row fails.
struct Case {
    const char* wages;
    Rates rates;
    int employee;  // dollars
    int employer;
    const char* why;
};

// The employer's rate comes first, the employee's second, both in tenths of a percent: {170, 200}
// is 17 % from the employer and 20 % from the employee. Swapping the two would still compile.
const Rates upTo55{170, 200}, upTo60{140, 140}, upTo65{100, 85}, upTo70{80, 60}, above70{75, 50};
const Rates prFirst{40, 50}, prSecond{90, 150};
// The employer's full share with the employee's graduated one.
const Rates prFirstFull{170, 50}, prSecondFull{170, 150};

// Worked by hand from the rules: total rounded to the dollar (50 cents up), employee cut down.
const Case cases[] = {
    {"50.00", upTo55, 0, 0, "50.00 and below: nothing"},
    {"50.01", upTo55, 0, 9, "just above 50: employer only, 8.5017 rounds to 9"},
    {"300.00", upTo55, 0, 51, "employer only"},
    {"500.00", upTo55, 0, 85, "500.00 is still employer only"},
    {"500.01", upTo55, 0, 85, "phase-in starts: the employee's 0.006 is cut to 0"},
    {"600.00", upTo55, 60, 102, "employee 0.6 x 100"},
    {"750.00", upTo55, 150, 128, "total 277.50 rounds up to 278"},
    {"750.01", upTo55, 150, 128, "full rates from here"},
    {"1001.32", upTo55, 200, 170, "total 370.4884 rounds down"},
    {"6000.00", upTo55, 1200, 1020, "the ordinary wage ceiling"},
    {"36000.00", upTo55, 7200, 6120, "ordinary wages plus additional wages in one month"},
    {"1000.00", upTo60, 140, 140, "above 55 to 60"},
    {"600.00", upTo60, 42, 84, "phase-in at three times 14 %"},
    {"1234.56", upTo65, 104, 124, "above 60 to 65: 104.9376 cut, total 228.3936 rounded"},
    {"1000.00", upTo70, 60, 80, "above 65 to 70"},
    {"1000.00", above70, 50, 75, "above 70"},
    {"999.99", above70, 49, 76, "employee 49.9995 cut, total 124.99875 rounds to 125"},
    {"2000.00", prFirst, 100, 80, "permanent resident, first year"},
    {"600.00", prFirst, 15, 24, "first year phase-in at three times 5 %"},
    {"2000.00", prSecond, 300, 180, "permanent resident, second year"},
    {"700.00", prSecond, 90, 63, "second year phase-in at three times 15 %"},
    {"4800.00", prFirstFull, 240, 816, "first year, full employer share: 22 % in all"},
    {"300.00", prFirstFull, 0, 51, "employer only below 500, at the full rate"},
    {"600.00", prFirstFull, 15, 102, "phase-in at three times 5 %, the employer at 17 %"},
    {"2000.00", prSecondFull, 300, 340, "second year, full employer share"},
};

} // namespace

// Each row goes through two calculations, the payroll's own and the independent one, and both must
// give the figures worked by hand.
TEST(CpfRules, MonthlyContributionMatchesHandCheckedCases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wages) + ": " + c.why);
        const cpf::Contribution got = cpf::monthlyContribution(amount(c.wages), c.rates);
        // The employee's share is cut to whole dollars on its own. For 1001.32 at 20 % it is
        // 200.264, which becomes 200.
        EXPECT_EQ(got.employee, Currency::fromWhole(c.employee));
        // The employer's share is what remains of the rounded total, not its own rate rounded. At
        // 999.99 above 70 the total is 125 and the employee pays 49, so the employer pays 76,
        // although 7.5 % alone would round to 75.
        EXPECT_EQ(got.employer, Currency::fromWhole(c.employer));
        // The check used on the demo data agrees with the same figures.
        const independent::Share again =
            independent::share(amount(c.wages).raw() / 100, {c.rates.employer, c.rates.employee});
        // The independent calculation returns plain dollar counts, so these compare integers
        // directly. A row failing only here puts the two calculations at odds, with the payroll's
        // own still matching the figures.
        EXPECT_EQ(again.employeeDollars, c.employee);
        EXPECT_EQ(again.employerDollars, c.employer);
    }
}

TEST(CpfRules, AgeBandsChangeTheMonthAfterTheBirthdayMonth)
{
    // Ages are in completed months, and each limit belongs to the younger band: 55 years are 660
    // months and still take the first rates, 661 take the next. The limits at 720, 780 and 840 are
    // tried on both sides in the same way.
    const struct {
        int ageMonths;
        Rates expected;
    } ages[] = {{0, upTo55},      {660, upTo55},  {661, upTo60}, {720, upTo60},  {721, upTo65},
                {780, upTo65},    {781, upTo70},  {840, upTo70}, {841, above70}, {1000, above70}};
    for (const auto& a : ages) {
        SCOPED_TRACE(a.ageMonths);
        EXPECT_EQ(cpf::rates2022(Scheme::Full, a.ageMonths), a.expected);
    }
    // 400 months are 33 years and 4 months, inside the first age band, so the full employer share
    // in these checks is 17 %.
    EXPECT_EQ(cpf::rates2022(Scheme::PrFirstYear, 400), prFirst);
    EXPECT_EQ(cpf::rates2022(Scheme::PrSecondYear, 400), prSecond);
    EXPECT_EQ(cpf::rates2022(Scheme::PrFirstYearFullEmployer, 400), prFirstFull);
    EXPECT_EQ(cpf::rates2022(Scheme::PrSecondYearFullEmployer, 400), prSecondFull);
    // Above 55 the employer pays the full share of the age band, the employee still the graduated one.
    EXPECT_EQ(cpf::rates2022(Scheme::PrFirstYearFullEmployer, 700), (Rates{140, 50}));
    // 770 months lie between 721 and 780, so the employer pays that band's 10 %. The employee's
    // graduated rate falls with age too: 7.5 % here against 15 % in the first band.
    EXPECT_EQ(cpf::rates2022(Scheme::PrSecondYearFullEmployer, 770), (Rates{100, 75}));
    EXPECT_EQ(cpf::rates2022(Scheme::None, 400), Rates{});
    // Born in June 1967: 55 in completed months through June 2022, older from July.
    EXPECT_EQ(cpf::completedMonths(QDate(1967, 6, 20), 2022, 6), 660);
    // The count is the difference in months: 55 x 12 + (7 - 6) = 661, the first value of the next
    // band.
    EXPECT_EQ(cpf::completedMonths(QDate(1967, 6, 20), 2022, 7), 661);
}

TEST(CpfRules, PermanentResidentYearsCountFromTheApprovalMonth)
{
    using cpf::Residency;
    // Counting months from the approval month to the wage month, 0 to 12 are the first year, 13 to
    // 24 the second, and later ones take the full rates. Approval in June 2021 gives 12 for June
    // 2022 and 13 for July; approval in June 2020 gives 25 for July 2022.
    const struct {
        QDate approved;
        int month;
        Scheme expected;
    } cases[] = {
        {QDate(2022, 1, 20), 1, Scheme::PrFirstYear},  {QDate(2021, 12, 1), 12, Scheme::PrFirstYear},
        {QDate(2021, 6, 10), 6, Scheme::PrFirstYear},  {QDate(2021, 6, 10), 7, Scheme::PrSecondYear},
        {QDate(2020, 12, 15), 12, Scheme::PrSecondYear}, {QDate(2020, 12, 15), 1, Scheme::PrSecondYear},
        {QDate(2020, 6, 1), 7, Scheme::Full},          {QDate(2015, 3, 1), 1, Scheme::Full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.approved.toString(Qt::ISODate).toStdString() + " month " + std::to_string(c.month));
        EXPECT_EQ(cpf::schemeFor(Residency::PermanentResident, c.approved, 2022, c.month), c.expected);
    }
    EXPECT_EQ(cpf::schemeFor(Residency::PermanentResident, QDate(2021, 12, 6), 2022, 12, true),
              Scheme::PrFirstYearFullEmployer);
    EXPECT_EQ(cpf::schemeFor(Residency::PermanentResident, QDate(2021, 6, 10), 2022, 7, true),
              Scheme::PrSecondYearFullEmployer);
    // The last argument asks for the employer's full share. After the second year it makes no
    // difference, since the full scheme applies anyway.
    EXPECT_EQ(cpf::schemeFor(Residency::PermanentResident, QDate(2020, 6, 1), 2022, 7, true), Scheme::Full);
    // Citizens and foreigners have no approval date, so a null date must be accepted for them.
    EXPECT_EQ(cpf::schemeFor(Residency::Citizen, {}, 2022, 5), Scheme::Full);
    EXPECT_EQ(cpf::schemeFor(Residency::Foreigner, {}, 2022, 5), Scheme::None);
}

TEST(CpfRules, CeilingsCapOrdinaryAndAdditionalWages)
{
    // A wage one cent below the ceiling passes unchanged, and one a cent above comes back as the
    // ceiling itself.
    EXPECT_EQ(cpf::capOrdinaryWage(amount("5999.99")), amount("5999.99"));
    EXPECT_EQ(cpf::capOrdinaryWage(amount("6000.01")), amount("6000.00"));
    // The ceiling for additional wages is 102000 less the year's ordinary wages: 102000 - 72000 =
    // 30000.
    EXPECT_EQ(cpf::additionalWageCeiling(amount("72000")), amount("30000"));
    EXPECT_EQ(cpf::additionalWageCeiling(amount("45000")), amount("57000"));
    // Ordinary wages that use up the whole 102000 leave a ceiling of exactly zero.
    EXPECT_EQ(cpf::additionalWageCeiling(amount("102000")), Currency());
    EXPECT_EQ(cpf::additionalWageCeiling(Currency()), amount("102000"));
}

TEST(CpfRules, RateTableHoldsEveryCategoryAndAgeBandOfBothRateYears)
{
    // The table is walked once for each pair of year and category, and the matching rows must form
    // one unbroken chain of ages.
    for (const int year : {2018, 2022}) {
        for (const char* category : {"S", "PR1", "PR2", "PR3", "PR1_ER", "PR2_ER"}) {
            int bands = 0;
            int lastAgeTo = 0;
            for (const cpf::RateBand& b : cpf::cpfRateBands()) {
                if (b.year != year || b.category != QLatin1String(category))
                    continue;
                ++bands;
                // Band numbers start at 1 and rise by one in table order, so this also fixes the
                // order of the rows within a category.
                EXPECT_EQ(b.ageType, bands);
                // Each band starts at the age where the one before ended, the first at 0. A gap,
                // an overlap or a row out of place fails here.
                EXPECT_EQ(b.ageFrom, lastAgeTo) << category << " " << year;
                lastAgeTo = b.ageTo;
            }
            EXPECT_EQ(bands, 5) << category << " " << year;
            EXPECT_EQ(lastAgeTo, 0) << "the last band has no upper age";
        }
    }
    // The older module reads 2018, whose rates above 55 differ from 2022's.
    EXPECT_EQ(cpf::ratesFor(2018, Scheme::Full, 700), (Rates{130, 130}));
    // The same 700 months fall in the band above 55 in both years, but give 13 % for each side in
    // 2018 and 14 % in 2022.
    EXPECT_EQ(cpf::ratesFor(2022, Scheme::Full, 700), upTo60);
}
