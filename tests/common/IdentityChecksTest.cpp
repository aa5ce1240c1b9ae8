/*
 * Checks NRIC and FIN numbers and the Section 45 indicator through tables of cases. CheckNric and
 * CheckFin work out the check character from the digits and hand it back through out parameters.
 * Their result tells whether the number has a usable form, not whether its last letter is right,
 * so a caller has to compare the letter itself.
 */
#include "common/IdentityChecks.h"

#include <gtest/gtest.h>

namespace {

// Weighted sums below use the weights 2 7 6 5 4 3 2; check value v = 11 - (sum + offset) mod 11.
TEST(CheckNric, GivesTheCheckLetterAndItsDigitForm)
{
    // digit writes the check value after a dot: 4 is ".4", 10 is ".-" and 11 is ".0". For 1234567
    // the sum is 2+14+18+20+20+18+14 = 106, 106 mod 11 is 7, and 11 - 7 gives 4.
    struct Case {
        const char* number;
        const char* letter;
        const char* digit;
        const char* cleaned;
    } cases[] = {
        {"S1234567D", ".D", ".4", "S1234567"},   // sum 106, v 4
        {"T1234567J", ".J", ".0", "T1234567"},   // 106 + 4 = 110, v 11
        {"t1234567", ".D", ".4", "t1234567"},    // lower-case t has no offset
        {"S0101000", ".Z", ".-", "S0101000"},    // 7 + 5 = 12, v 10
        {"S0000001", ".I", ".9", "S0000001"},    // 2, v 9
        {"S1234567XYZ", ".D", ".4", "S1234567"}, // nothing after the seventh digit is looked at
        {"s7654321", ".F", ".6", "s7654321"},    // 14+42+30+20+12+6+2 = 126, v 6
    };
    for (const auto& c : cases) {
        QString digit, letter, cleaned;
        // ASSERT leaves the test at the first refused number, since the texts below would then
        // have nothing to compare.
        ASSERT_TRUE(CheckNric(QString::fromLatin1(c.number), digit, letter, cleaned)) << c.number;
        EXPECT_EQ(letter, QString::fromLatin1(c.letter)) << c.number;
        EXPECT_EQ(digit, QString::fromLatin1(c.digit)) << c.number;
        EXPECT_EQ(cleaned, QString::fromLatin1(c.cleaned)) << c.number;
    }
}

TEST(CheckNric, RefusesNumbersWithoutTheNricForm)
{
    // The slash is the character just before '0', so "S123456/" probes the lower edge of the digit
    // check.
    for (const char* number : {"", "F1234567N", "S12A4567", "S123456/", "S123456", "S 1234567", "1234567"}) {
        // The texts start as "x" to prove that a refusal clears them instead of leaving old
        // content.
        QString digit = QStringLiteral("x"), letter = QStringLiteral("x"), cleaned = QStringLiteral("x");
        EXPECT_FALSE(CheckNric(QString::fromLatin1(number), digit, letter, cleaned)) << number;
        EXPECT_TRUE(digit.isEmpty() && letter.isEmpty() && cleaned.isEmpty()) << number;
    }
}

TEST(CheckFin, GivesTheExpectedFullNumber)
{
    // The prefix sets both the offset and the letter table: G adds 4, M adds 3, and v 3 is "M"
    // after F but "J" after M. After "8/0 " the value itself is appended in decimal, so a sum of 0
    // gives v 11 and adds two characters.
    struct Case {
        const char* number;
        const char* expected;
    } cases[] = {
        {"F1234567N", "F1234567N"},  // 106, v 4
        {"G1234567X", "G1234567X"},  // 106 + 4 = 110, v 11
        {"M1234567K", "M1234567K"},  // 106 + 3 = 109, v 1
        {"F0000200", "F0000200M"},   // 8, v 3
        {"M0001000", "M0001000J"},   // 5 + 3 = 8, v 3: "J" instead of "M"
        {"G0001000", "G0001000L"},   // 5 + 4 = 9, v 2
        {"g1234567", "g1234567N"},   // lower-case g has no offset
        {"F1234567A", "F1234567N"},  // a wrong letter still gives the expected number
        {"8/0 1234567", "8/0 12345674"},
        {"8/0 0000000", "8/0 000000011"},
    };
    for (const auto& c : cases) {
        QString expected;
        QString reason;
        ASSERT_TRUE(CheckFin(QString::fromLatin1(c.number), expected, &reason)) << c.number;
        EXPECT_EQ(expected, QString::fromLatin1(c.expected)) << c.number;
        EXPECT_TRUE(reason.isEmpty()) << c.number;
    }
}

TEST(CheckFin, RefusesOtherFormsAndSaysSoForStrayCharacters)
{
    // message marks the refusals that explain themselves. An X among the digits does; a slash
    // there, too few digits or another prefix give an empty reason.
    struct Case {
        const char* number;
        bool message;
    } cases[] = {
        {"", false},          {"S1234567D", false}, {"F123456", false}, {"F123/4567", false},
        {"F12X4567", true},   {"8/0 12X4567", true}, {"8/0 123", false}, {"8/0 ", false},
    };
    for (const auto& c : cases) {
        QString expected;
        // The old text must be gone even after a refusal that gives no message.
        QString reason = QStringLiteral("stale");
        EXPECT_FALSE(CheckFin(QString::fromLatin1(c.number), expected, &reason)) << c.number;
        EXPECT_EQ(reason, c.message ? QStringLiteral("Invalid Fin Number") : QString()) << c.number;
    }
}

TEST(NeedsSection45Indicator, DependsOnDirectorshipIdentityNationalityAndFee)
{
    const Currency none;
    const Currency fee = *Currency::parse(u"100");
    // The rows show how the conditions interact. S1234567D as managing director with 301 turns
    // from false to true once a fee is present, yet F1234567N as director with 301 and a fee is
    // false. The lower-case s row expects false where the upper-case number with a fee expects
    // true. Fees of 0.01 and -5 both appear in rows that expect true for other occupations.
    struct Case {
        const char* id;
        const char* passport;
        const char* occupation;
        Currency fee;
        const char* nationality;
        bool expected;
    } cases[] = {
        {"", "E1234567", "DIRECTOR", none, "301", true},
        {"", "", "DIRECTOR", fee, "302", false},
        {"S1234567D", "", "Managing Director", none, "301", false},
        {"S1234567D", "", "Managing Director", fee, "301", true},
        {"T1234567J", "", "director", none, "302", true},
        {"F1234567N", "", "DIRECTOR", fee, "301", false},
        {"F1234567N", "", "DIRECTOR", none, "302", true},
        {"s1234567d", "", "DIRECTOR", fee, "301", false},
        {"S1234567D", "", "ENGINEER", none, "302", false},
        {"S1234567D", "", "ENGINEER", *Currency::parse(u"0.01"), "301", true},
        {"F1234567N", "", "CLERK", *Currency::parse(u"-5"), "302", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NeedsSection45Indicator(QString::fromLatin1(c.id), QString::fromLatin1(c.passport),
                                          QString::fromLatin1(c.occupation), c.fee, QString::fromLatin1(c.nationality)),
                  c.expected)
            << c.id << " " << c.occupation << " " << c.nationality;
}

}  // namespace
