/*
 * Checks the residence value arithmetic on plain values, without a database. The helpers are
 * tested first, for the share of the annual value, the cut to a number of decimals and the rent
 * paid by the employee; the full computation that combines them follows. Cases stand in constant
 * tables with amounts as decimal text, so the expected cents are exact. The tests share no
 * changing state and can run in any order.
 */
#include "engine/ResidenceValue.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

namespace {

Currency Amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Expected is annual x days / daysInYear / sharers: 12000 x 183 / 365 / 2 = 3008.219..., cut to
// 3008.21. The days are text because they may be fractional.
struct ApportionCase {
    const char* days;
    int daysInYear;
    const char* annual;
    int sharers;
    const char* expected;
};

// The order is four decimals first, then the cut to cents. Both halfway cases end on an even
// fourth digit, 0.00995 on 0.0100 and 0.00985 on 0.0098. A zero or negative factor or divisor
// gives zero, so no division by zero takes place.
const ApportionCase kApportion[] = {
    {"100", 365, "10000", 3, "913.24"},     // 913.2420...
    {"100", 366, "10000", 3, "910.74"},     // 910.7468... cut, not rounded
    {"100", 365, "10000", 1, "2739.72"},    // 2739.7260...
    {"3", 365, "36500", 1, "300.00"},       // exactly 300: no binary quotient just below it
    {"183", 365, "12000", 2, "3008.21"},
    {"365", 365, "36000", 2, "18000.00"},
    // 0.00995 exactly: rounded to four decimals first it is 0.0100, so a cent survives the cut.
    {"1", 10000, "199", 2, "0.01"},
    {"1", 10000, "197", 2, "0.00"},  // 0.00985 rounds to 0.0098 and stays below a cent
    {"0", 365, "10000", 1, "0.00"},
    {"100", 365, "10000", 0, "0.00"},
    {"100", 365, "10000", -2, "0.00"},
    {"100", 365, "0", 1, "0.00"},
    {"100", 365, "-10000", 1, "0.00"},
    {"100", 0, "10000", 1, "0.00"},
    {"100.5", 365, "10000", 1, "2753.42"},  // fractional days: 2753.4246...
};

TEST(ResidenceValue, ApportionedAnnualValueIsTheExactQuotientCutToCents)
{
    for (const ApportionCase& c : kApportion) {
        SCOPED_TRACE(std::string(c.days) + " / " + std::to_string(c.daysInYear) + " x " + c.annual + " / " +
                     std::to_string(c.sharers));
        EXPECT_EQ(ApportionedAnnualValue(Amount(c.days), c.daysInYear, Amount(c.annual), c.sharers), Amount(c.expected));
    }
}

TEST(ResidenceValue, ApportionedAnnualValueSurvivesTheLargestAmounts)
{
    // The product of two such amounts is far beyond the range of Currency. A full year must still
    // return the amount itself, cut to cents, and a quotient that is too large must stop at the
    // largest amount instead of wrapping round.
    const Currency huge = Currency::fromRaw(Currency::MaxRaw);
    EXPECT_EQ(ApportionedAnnualValue(Amount("365"), 365, huge, 1), TruncateCurrency(100, huge));
    EXPECT_EQ(ApportionedAnnualValue(huge, 1, huge, 1), huge.rounded(2, RoundingMode::TruncateTowardZero));
}

// The first argument is the scale: 100 keeps two decimals, 1 keeps whole units, and 3 leaves the
// amount as it is. Negative amounts move up, to -12345.67 and not to -12345.68.
TEST(ResidenceValue, TruncateCurrencyCutsTowardZero)
{
    EXPECT_EQ(TruncateCurrency(100, Amount("12345.6789")), Amount("12345.67"));
    EXPECT_EQ(TruncateCurrency(100, Amount("-12345.6789")), Amount("-12345.67"));
    EXPECT_EQ(TruncateCurrency(1, Amount("-2499.99")), Amount("-2499"));
    EXPECT_EQ(TruncateCurrency(3, Amount("1.2345")), Amount("1.2345"));
}

TEST(ResidenceValue, EmployeeRentPaidAddsTheAbsoluteGeneratedPartToTheEnteredPart)
{
    // Rent paid is rounded, not cut, and a half cent goes away from zero: 100.125 becomes 100.13
    // and -100.125 becomes -100.13.
    const struct {
        const char* generated;
        const char* entered;
        const char* expected;
    } cases[] = {
        {"0", "100.125", "100.13"},
        {"-50", "100.125", "150.13"},
        {"50", "100.125", "150.13"},
        {"0", "-100.125", "-100.13"},  // a negative entry lowers the rent paid
        {"6000", "0", "6000.00"},
    };
    for (const auto& c : cases) {
        ResidenceRow row;
        row.AvRentEmployee = Amount(c.generated);
        row.AvRentEmployee1 = Amount(c.entered);
        EXPECT_EQ(EmployeeRentPaid(row), Amount(c.expected)) << c.generated << " + " << c.entered;
    }
}

struct ResidenceCase {
    const char* name;
    const char* days;
    int daysInYear;
    const char* employerRent;
    int sharers;
    const char* furniture;
    const char* furnitureRent;
    const char* generatedRentPaid;
    const char* enteredRentPaid;
    ResidenceBranch branch;
    const char* annualValue;
    const char* furnitureValue;
    const char* residenceValue;
    bool sharersMissing;
};

// The residence value is the annual value or landlord rent, plus furniture, less the rent paid,
// and may be negative. Furniture is 40 % for "P" and 50 % for "F", cut to cents: 910.74 x 0.4 =
// 364.296 gives 364.29. With 100.125 paid, 910.74 + 364.29 - 100.13 = 1174.90. The last flag is
// true only when there is an employer rent but no positive number of sharers.
const ResidenceCase kResidence[] = {
    {"partly furnished, shared by two", "365", 365, "36000", 2, "P", "0", "0", "6000",
     ResidenceBranch::AnnualValueShare, "18000", "7200", "19200", false},
    {"fully furnished, alone", "100", 365, "10000", 1, "F", "0", "0", "0",
     ResidenceBranch::AnnualValueShare, "2739.72", "1369.86", "4109.58", false},
    {"leap year, partly furnished, three sharers", "100", 366, "10000", 3, "P", "0", "0", "0",
     ResidenceBranch::AnnualValueShare, "910.74", "364.29", "1275.03", false},
    {"leap year with an entered rent of 100.125", "100", 366, "10000", 3, "P", "0", "0", "100.125",
     ResidenceBranch::AnnualValueShare, "910.74", "364.29", "1174.90", false},
    {"leap year with both parts of the rent", "100", 366, "10000", 3, "P", "0", "-50", "100.125",
     ResidenceBranch::AnnualValueShare, "910.74", "364.29", "1124.90", false},
    {"fully furnished, no rent paid", "365", 365, "24000", 1, "F", "0", "0", "0",
     ResidenceBranch::AnnualValueShare, "24000", "12000", "36000", false},
    {"unfurnished; the furniture rent is ignored", "365", 365, "24000", 1, "", "5000", "0", "0",
     ResidenceBranch::AnnualValueShare, "24000", "0", "24000", false},
    {"an unknown furniture letter counts as none", "365", 365, "24000", 1, "f", "0", "0", "0",
     ResidenceBranch::AnnualValueShare, "24000", "0", "24000", false},
    {"landlord rent less a larger rent paid", "365", 365, "0", 1, "F", "1200", "0", "1500",
     ResidenceBranch::FurnitureRent, "0", "0", "-300", false},
    {"landlord rent is cut to cents", "365", 365, "0", 0, "", "1200.0099", "0", "0",
     ResidenceBranch::FurnitureRent, "0", "0", "1200.00", false},
    {"employer rent without sharers falls back to the landlord rent", "365", 365, "36000", -1, "P", "18000",
     "0", "0", ResidenceBranch::FurnitureRent, "0", "0", "18000", true},
    {"employer rent without sharers or landlord rent", "365", 365, "36000", 0, "P", "0", "0", "250",
     ResidenceBranch::NoValue, "0", "0", "-250", true},
    {"nothing at all", "0", 365, "0", 0, "", "0", "0", "0", ResidenceBranch::NoValue, "0", "0", "0", false},
};

TEST(ResidenceValue, ComputeResidenceValueTakesTheRightBranch)
{
    for (const ResidenceCase& c : kResidence) {
        SCOPED_TRACE(c.name);
        ResidenceRow row;
        row.NoOfDay = Amount(c.days);
        row.AvRentEmployer = Amount(c.employerRent);
        row.NoOfEmpShare = c.sharers;
        row.FurnitureIndicator = QString::fromLatin1(c.furniture);
        row.FurnitureRent = Amount(c.furnitureRent);
        row.AvRentEmployee = Amount(c.generatedRentPaid);
        row.AvRentEmployee1 = Amount(c.enteredRentPaid);
        const ResidenceValueResult r = ComputeResidenceValue(row, c.daysInYear);
        EXPECT_EQ(r.branch, c.branch);
        EXPECT_EQ(r.annualValue, Amount(c.annualValue));
        EXPECT_EQ(r.furnitureValue, Amount(c.furnitureValue));
        EXPECT_EQ(r.residenceValue, Amount(c.residenceValue));
        // The table has no column for the rent paid; its figures are checked in the test of
        // EmployeeRentPaid.
        EXPECT_EQ(r.rentPaid, EmployeeRentPaid(row));
        EXPECT_EQ(r.sharersMissing, c.sharersMissing);
    }
}

}  // namespace
