// The cell rules of Form IR8A, case by case.
#include "forms/Ir8aCellRules.h"

#include <gtest/gtest.h>

using namespace ir8a;

namespace {
// Checks the cell rules as plain function calls, with no form or database behind them: literal
// inputs go in, and the returned text, amount or flag is compared with a literal. Rules with many
// branches are driven from tables of cases, the others by single expectations. Amounts enter
// through money(), which takes decimal text and needs text that parses, since the parsed result is
// unwrapped unchecked. The tests share no state, so their order does not matter.
Currency money(const char* text) {
    return Currency::parse(QString::fromLatin1(text)).value();
}
} // namespace

// An NRIC wins even when a tax number is present, and comes back as typed, with its lower case or
// leading space. Otherwise the first non-blank value of tax number, pass and passport is taken:
// the tax number of two spaces is passed over and EP77 is used.
TEST(Ir8aCellRules, TaxReferenceTakesTheNricThenTheTaxPassAndPassportNumbers) {
    const struct {
        const char* newIc;
        const char* incomeTax;
        const char* empPass;
        const char* passport;
        const char* expected;
        bool nric;
    } cases[] = {
        {"S1234567D", "X1", "", "", "S1234567D", true},
        {"s1234567d", "X1", "", "", "s1234567d", true},
        {" T0123456A", "", "", "", " T0123456A", true},
        {"G1234567N", "G1234567N-TAX", "EP1", "P1", "G1234567N-TAX", false},
        {"G1234567N", "  ", "EP77", "P1", "EP77", false},
        {"", "", "", "K9988776", "K9988776", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmployeeTaxReference(c.newIc, c.incomeTax, c.empPass, c.passport),
                  QString::fromLatin1(c.expected))
            << c.newIc;
        EXPECT_EQ(IsNricNumber(c.newIc), c.nric) << c.newIc;
    }
}

// With no termination date the service runs to the end of the income year, so 1 Jan 2020 to the
// end of 2022 gives 3. Half a year shows as a decimal, as in 3.5. Hiring after the year, or a
// termination before the hire date, gives 0 and not a negative number.
TEST(Ir8aCellRules, ServiceYears) {
    const struct {
        QDate hired;
        QDate termination;
        const char* years;
    } cases[] = {
        {QDate(2020, 1, 1), QDate(), "3"},
        {QDate(2018, 1, 1), QDate(), "5"},
        {QDate(2019, 7, 1), QDate(2022, 12, 31), "3.5"},
        {QDate(2023, 3, 1), QDate(), "0"},
        {QDate(2022, 6, 1), QDate(2022, 5, 1), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceYearsText(c.hired, c.termination, 2022), QString::fromLatin1(c.years))
            << c.hired.toString().toStdString();
}

TEST(Ir8aCellRules, DatesOfCommencementAndCessation) {
    EXPECT_EQ(CommencementText(QDate(2022, 3, 1), 2022), QStringLiteral("01/03/2022"));
    EXPECT_EQ(CommencementText(QDate(2015, 3, 1), 2022), QString());
    // A very early date prints although it lies outside the income year, unlike the one of 2015
    // above.
    EXPECT_EQ(CommencementText(QDate(1965, 3, 1), 2022), QStringLiteral("01/03/1965"));
    EXPECT_EQ(CommencementText(QDate(), 2022), QString());
    EXPECT_EQ(CessationText(QDate(2022, 8, 31), QDate(2022, 8, 31), 2022), QStringLiteral("31/08/2022"));
    // The first date is the one printed. It may lie in the next year when the second date falls in
    // the income year; without a first date the cell stays blank.
    EXPECT_EQ(CessationText(QDate(2023, 1, 15), QDate(2022, 12, 31), 2022), QStringLiteral("15/01/2023"));
    EXPECT_EQ(CessationText(QDate(2022, 12, 31), QDate(), 2022), QStringLiteral("31/12/2022"));
    EXPECT_EQ(CessationText(QDate(2021, 5, 1), QDate(2021, 5, 1), 2022), QString());
    EXPECT_EQ(CessationText(QDate(), QDate(2022, 5, 1), 2022), QString());
}

TEST(Ir8aCellRules, PostalSuffixes) {
    const struct {
        const char* addr3;
        const char* postal;
        bool caption;
        const char* expected;
    } cases[] = {
        {"SINGAPORE", "123456", true, "SINGAPORE  Postal Code (123456)"},
        {"SINGAPORE", "123456", false, "SINGAPORE  (123456)"},
        {"", "123456", true, "Postal Code (123456)"},
        {"", "123456", false, "(123456)"},
        {"SINGAPORE", "", true, "SINGAPORE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressLineWithPostal(c.addr3, c.postal, c.caption), QString::fromLatin1(c.expected));
    EXPECT_EQ(EmployerAddress("1 Road", "#01-01", "Singapore", "111111", false),
              QStringLiteral("1 Road #01-01 Singapore (111111)"));
    EXPECT_EQ(EmployerAddress("1 Road", "#01-01", "Singapore", "111111", true),
              QStringLiteral("1 Road #01-01 SingaporePOSTAL CODE (111111)"));
    for (const bool caption : {false, true}) {
        EXPECT_EQ(EmployerAddress("1 Road", "#01-01", "Singapore", "", caption),
                  QStringLiteral("1 Road #01-01 Singapore"));
        // A postal code of a single space counts as none.
        EXPECT_EQ(EmployerPostalSuffix(" ", caption), QString());
    }
}

TEST(Ir8aCellRules, AmountsAndNotes) {
    EXPECT_EQ(GetValue(money("12.34"), false), money("12"));
    // Cents are cut towards zero; rounding down would give -13.
    EXPECT_EQ(GetValue(money("-12.34"), false), money("-12"));
    EXPECT_EQ(GetValue(money("12.34"), true), money("12.34"));
    EXPECT_EQ(NaRule(Currency(), QStringLiteral("##,##0.00")), QStringLiteral("NA"));
    EXPECT_EQ(NaRule(money("45000"), QStringLiteral("#,##0.00")), QStringLiteral("45,000.00"));
    EXPECT_EQ(NspNote(money("-150.50"), false), QStringLiteral("(Less NSP 150.50)"));
    EXPECT_EQ(NspNote(money("150.50"), true), QString());
    EXPECT_EQ(NspNote(Currency(), false), QString());
    EXPECT_EQ(SexText("M"), QStringLiteral("Male"));
    EXPECT_EQ(SexText("F"), QStringLiteral("Female"));
    EXPECT_EQ(SexText(""), QString());
    EXPECT_EQ(BatchMark("R"), QStringLiteral("(A)"));
    EXPECT_EQ(BatchMark("O"), QString());
}

// The employee's own record decides first: F gives YES even against a parameter of F, and N gives
// NO against T. An empty record falls back to the parameter, while P and H leave the cell blank.
TEST(Ir8aCellRules, TaxBorneByEmployer) {
    const struct {
        const char* record;
        const char* parameter;
        const char* expected;
    } cases[] = {{"F", "F", "YES"}, {"P", "T", ""},   {"H", "T", ""},
                 {"N", "T", "NO"},  {"", "T", "YES"}, {"", "F", "NO"}};
    for (const auto& c : cases)
        EXPECT_EQ(TaxBorneText(c.record, c.parameter), QString::fromLatin1(c.expected))
            << c.record << c.parameter;
}

TEST(Ir8aCellRules, DonationAndCommissionStrikes) {
    EXPECT_FALSE(DonationStrikeShown("X", "120.00"));
    EXPECT_TRUE(DonationStrikeShown("X", "NA"));
    EXPECT_TRUE(DonationStrikeShown("", "120.00"));
    EXPECT_FALSE(OtherFundStrikeShown(money("5"), "120.00"));
    EXPECT_TRUE(OtherFundStrikeShown(Currency(), "120.00"));
    EXPECT_TRUE(OtherFundStrikeShown(money("5"), "NA"));

    const Currency commission = money("300");
    // A commission kind is struck when there is an amount, the flag is false and the two codes
    // differ, whichever way round they are.
    EXPECT_TRUE(CommissionStruckOut(commission, false, "O", "M"));
    EXPECT_FALSE(CommissionStruckOut(commission, false, "M", "M"));
    EXPECT_FALSE(CommissionStruckOut(commission, true, "O", "M"));
    EXPECT_FALSE(CommissionStruckOut(Currency(), false, "O", "M"));
    EXPECT_TRUE(CommissionStruckOut(commission, false, "M", "O"));
}
