// The gateway files' field encoders and checks, with the rows they log.
#include "engine/CurrencyPrinter.h"
#include "gateway/IraslineFields.h"
#include "submission/ErrorLogDatabase.h"
#include "submission/IncomeTaxFields.h"
#include "platform/db/Transaction.h"

namespace {

// The parse result is unwrapped unchecked, so a case may pass only text that is a valid amount.
Currency Money(const char* text) { return Currency::parse(QString::fromLatin1(text)).value(); }

// Adds nothing to its base. It gives the database tests here a suite name of their own, and conn,
// log and loggedRows() come from the base.
class IraslineFields : public ErrorLogDatabase {};

} // namespace

TEST(IraslineWidths, FixedWidthsFillOrKeepTheFirstCharactersWithoutTrimming)
{
    struct Case {
        bool right;
        const char* text;
        int width;
        char fill;
        const char* expected;
    };
    // Both directions keep the first characters when the text is too long: "1234" in 3 gives "123"
    // even for the right variant, not "234". They differ only in where the fill goes, so "12" in 5
    // becomes "00012" on the right. Blanks count as text, hence " ab " in 6 keeps its four
    // characters and gains two zeros.
    const Case cases[] = {
        {true, "1234", 3, ' ', "123"},   {true, "12", 5, '0', "00012"}, {true, "abc", 3, ' ', "abc"},
        {false, "1234", 3, ' ', "123"},  {false, " ab ", 6, '0', " ab 00"}, {false, "", 4, ' ', "    "},
        {false, "x", 0, ' ', ""},        {true, " 7", 4, ' ', "   7"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString got = c.right ? gateway::FixWidthRight(text, c.width, QLatin1Char(c.fill))
                                    : gateway::FixWidthLeft(text, c.width, QLatin1Char(c.fill));
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << (c.right ? "right " : "left ") << c.text << " in " << c.width;
    }
    EXPECT_EQ(gateway::StripCommas(QStringLiteral("1,234,567.50")), QStringLiteral("1234567.50"));
}

TEST(IraslineAmounts, TwoDecimalsHalfAwayFromZeroWithTheBatchsSignRule)
{
    struct Case {
        const char* mask;
        const char* amount;
        const char* batch;
        const char* expected;
    };
    // Batch "O" drops the minus sign and batch "A" keeps it. The 1.005 case needs exact decimal
    // amounts: as a binary double it lies just under the half and would give 1.00 instead of 1.01.
    // Mask "0" rounds to whole units, where 2.5 gives 3 and half-to-even rounding would give 2.
    const Case cases[] = {
        {"0.00", "-1234.5", "O", "1234.50"}, {"0.00", "-1234.5", "A", "-1234.50"}, {"0.00", "1.005", "O", "1.01"},
        {"0.00", "0.125", "A", "0.13"},      {"0.00", "-0.125", "A", "-0.13"},     {"0.00", "0", "O", "0.00"},
        {"0.00", "1234567.891", "O", "1234567.89"}, {"0", "2.5", "O", "3"},       {"0", "-2.5", "A", "-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gateway::FormatSubmissionAmount(QString::fromLatin1(c.mask), Money(c.amount), QString::fromLatin1(c.batch)),
                  QString::fromLatin1(c.expected))
            << c.mask << " " << c.amount << " " << c.batch;

    QString dollars;
    // The cents are cut, not rounded, and the cut goes toward zero: 1234.99 gives 1234 and -99.99
    // gives -99.
    EXPECT_TRUE(gateway::WholeDollarsFromText(QStringLiteral("1234.99"), dollars));
    EXPECT_EQ(dollars, "1234");
    EXPECT_TRUE(gateway::WholeDollarsFromText(QStringLiteral("-99.99"), dollars));
    EXPECT_EQ(dollars, "-99");
    // Null text counts as success. The variable still holds "-99" from the call before, so the
    // empty result shows that it is overwritten.
    EXPECT_TRUE(gateway::WholeDollarsFromText(QString(), dollars));
    EXPECT_EQ(dollars, "");
    EXPECT_FALSE(gateway::WholeDollarsFromText(QStringLiteral("12a"), dollars));
}

TEST(IraslineCodes, RegistrationNumberAndBankCharacter)
{
    // The dot is dropped and ten characters are kept, so "201912345.KX9" loses its dot and then
    // "X9".
    EXPECT_EQ(CompactRegistrationNo(QStringLiteral("201912345.KX9")), "201912345K");
    EXPECT_EQ(CompactRegistrationNo(QStringLiteral("201912345K")), "201912345K");
    EXPECT_EQ(CompactRegistrationNo(QStringLiteral("T08LL1234.A")), "T08LL1234A");
    // Two codes share AWE1, while an empty and an unknown code both fall back to AWE4. The two
    // trailing blanks belong to the expected six-character value.
    const std::pair<const char*, const char*> banks[] = {
        {"9812", "AWE1  "}, {"7171", "AWE1  "}, {"7621", "AWEQ  "}, {"", "AWE4  "}, {"1234", "AWE4  "}};
    for (const auto& [bank, expected] : banks)
        EXPECT_EQ(gateway::BankCodeToIrasChar(QString::fromLatin1(bank)), QString::fromLatin1(expected)) << bank;
}

TEST_F(IraslineFields, PayeeIdsPassportsAndOverflowsLogTheirRows)
{
    struct Case {
        const char* id;
        const char* expected;
        const char* logged;  // null: nothing logged
    };
    // The first row shows the order of the steps: the first ten characters of "S123.4567/D" are
    // "S123.4567/", and without the dot and slash "S1234567" remains, so the D is lost and a row
    // is logged. The id beginning "8/0 " keeps both its slash and its eleven characters.
    const Case cases[] = {
        {"S123.4567/D", "S1234567", "Employee # E001 Invalid payee ID : S1234567"},
        {"S1234567D", "S1234567D", nullptr},
        {"8/0 1234567", "8/0 1234567", nullptr},
        {"F1234567N/", "F1234567N", nullptr},
        {"S1234567DXYZ", "S1234567DX", "Employee # E001 Invalid payee ID : S1234567DX"},
        {"W 1234567", "W 1234567", nullptr},
    };
    for (const Case& c : cases) {
        // Undoes the rows logged by this case, so that the next one compares loggedRows() with its
        // own row alone.
        db::Transaction undo(*conn);
        EXPECT_EQ(gateway::NormalisePayeeId(QString::fromLatin1(c.id), QStringLiteral("E001"), *log),
                  QString::fromLatin1(c.expected))
            << c.id;
        EXPECT_EQ(loggedRows(), c.logged ? QStringList{QString::fromLatin1(c.logged)} : QStringList()) << c.id;
    }

    // No transaction covers the calls from here on. Their rows pile up and are compared together
    // at the end, in call order.
    EXPECT_EQ(gateway::CheckPassportNo(QStringLiteral("E1234567X"), QStringLiteral("E005"), *log), "E1234567X");
    EXPECT_EQ(gateway::CheckPassportNo(QString(), QStringLiteral("E005"), *log), "");
    // Exactly 13 characters still fit and log nothing; the next call has 14 and loses its last
    // digit.
    EXPECT_EQ(gateway::NumberFieldLeft(QStringLiteral("1234567890123"), 13, QStringLiteral("Employee E001 MOA 128"), *log),
              "1234567890123");
    EXPECT_EQ(gateway::NumberFieldLeft(QStringLiteral("12345678901234"), 13, QStringLiteral("Employee E001 MOA 128"), *log),
              "1234567890123");
    // The minus sign takes up one of the 13 characters, so a 13-digit negative number is already
    // too long.
    EXPECT_EQ(gateway::NumberFieldLeft(QStringLiteral("-1234567890123"), 13, QStringLiteral("IR8A trailer MOA 353"), *log),
              "-123456789012");
    // Only decimals lost: cut without a row.
    EXPECT_EQ(gateway::NumberFieldLeft(QStringLiteral("12345678901.25"), 13, QStringLiteral("Employee E001 MOA 265"), *log),
              "12345678901.2");
    // The whole list is compared, so this also proves that the valid passport, the number that
    // fits and the cut decimals logged nothing.
    EXPECT_EQ(loggedRows(), (QStringList{"Employee E005 passport cannot be blank !",
                                         "Employee E001 MOA 128 : 12345678901234 exceeds 13 characters!",
                                         "IR8A trailer MOA 353 : -1234567890123 exceeds 13 characters!"}));
}
