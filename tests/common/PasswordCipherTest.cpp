/*
 * Checks a reversible password encoding with two layers: a running 16-bit key alters the bytes,
 * and groups of six bits write them in a 64-character alphabet. To decipher, the text is first
 * decoded to bytes and the key is then run over them, both steps using the same CipherConstants.
 * The layers are checked against values worked by hand, the whole by round trips, and the last
 * tests cover building the constants from setting texts.
 */
#include "common/PasswordCipher.h"

#include <gtest/gtest.h>

namespace {

// A character's position is its six-bit value: A is 0, B is 1 and / is 63.
const QString TestAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// EXPECT is used because ASSERT cannot return from a function with a result; value_or then avoids
// reading an empty optional if make refuses the values.
CipherConstants constants(std::uint16_t startKey = 0x1234, std::uint16_t multiplier = 52845, std::uint16_t addend = 22719)
{
    auto c = CipherConstants::make(TestAlphabet, startKey, multiplier, addend);
    EXPECT_TRUE(c.has_value());
    return c.value_or(CipherConstants{});
}

// Taking int allows values such as 0xFF, which a braced list of signed char would reject as
// narrowing.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(DecodeSixBitGroup, CombinesSixBitValuesLowFirst)
{
    const auto c = constants();
    // B C D E have the values 1 2 3 4: 1 + 64*2 + 4096*3 + 262144*4 = 0x103081.
    EXPECT_EQ(DecodeSixBitGroup("BCDE", c), bytes({0x81, 0x30, 0x10}));
    // n characters yield n - 1 bytes. Three carry 18 bits, enough for two bytes: 1 + 128 + 12288 =
    // 0x3081, low byte first. A single character has six bits and yields none.
    EXPECT_EQ(DecodeSixBitGroup("BCD", c), bytes({0x81, 0x30}));
    EXPECT_EQ(DecodeSixBitGroup("BC", c), bytes({0x81}));
    EXPECT_EQ(DecodeSixBitGroup("B", c), QByteArray());
    EXPECT_EQ(DecodeSixBitGroup("", c), QByteArray());
    EXPECT_EQ(DecodeSixBitGroup("////", c), bytes({0xFF, 0xFF, 0xFF}));
}

TEST(DecodeSixBitText, JoinsGroupsAndDropsALoneLastCharacter)
{
    const auto c = constants();
    EXPECT_EQ(DecodeSixBitText("BCDEBC", c), bytes({0x81, 0x30, 0x10, 0x81}));
    EXPECT_EQ(DecodeSixBitText("BCDEB", c), DecodeSixBitText("BCDE", c));
    EXPECT_EQ(DecodeSixBitText("", c), QByteArray());
}

// A byte is XORed with the high byte of the key, and the enciphered byte, not the plain one, moves
// the key on. The second byte shows it: 0x80 under FF00 gives 0x7F, and the key becomes FF80.
TEST(RunningKeyDecipher, AdvancesTheKeyWithTheEncipheredByte)
{
    // Multiplier 1 and addend 0 make the key the running sum of the enciphered bytes.
    const auto c = constants(0, 1, 0);
    // key FF00: FF; key FF00: 80^FF; key FF80: 80^FF; key 10000 wraps to 0000: 41 stays.
    EXPECT_EQ(RunningKeyDecipher(bytes({0x00, 0x80, 0x80, 0x41}), 0xFF00, c), bytes({0xFF, 0x7F, 0x7F, 0x41}));
    EXPECT_EQ(RunningKeyDecipher(QByteArray(), 0xFF00, c), QByteArray());
}

TEST(RunningKeyDecipher, EachByteDependsOnAllEarlierEncipheredBytes)
{
    const auto c = constants();
    const QByteArray a = RunningKeyDecipher(bytes({1, 2, 3, 4, 5}), c.startKey, c);
    // Only the first byte differs. The change must spread through the key to the outputs of the
    // four equal bytes that follow; with multiplier 1 a difference of 8 would seldom reach the
    // high byte.
    const QByteArray b = RunningKeyDecipher(bytes({9, 2, 3, 4, 5}), c.startKey, c);
    EXPECT_NE(a[0], b[0]);
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(a[i], b[i]) << i;
    // A second call with the same input gives the same bytes, so no key state may survive between
    // calls.
    EXPECT_EQ(a, RunningKeyDecipher(bytes({1, 2, 3, 4, 5}), c.startKey, c));
}

TEST(PasswordCipher, EncipheredPasswordsDecipherToTheText)
{
    const auto c = constants();
    // Lengths 0 to 4 cover the possible remainders of a group of three, and \xe9 brings in bytes
    // above 127.
    for (const char* password : {"", "a", "ab", "abc", "abcd", "SECRET1", "pass word!", "\xe9t\xe9"}) {
        const QString plain = QString::fromLatin1(password);
        const QString stored = EncipherPassword(plain, c.startKey, c);
        // Three characters take four, and a remainder of r takes r + 1: "SECRET1" has 7, so 2 * 4
        // + 2 = 10.
        EXPECT_EQ(stored.size(), (plain.size() / 3) * 4 + (plain.size() % 3 ? plain.size() % 3 + 1 : 0)) << password;
        for (const QChar ch : stored)
            EXPECT_TRUE(TestAlphabet.contains(ch)) << password;
        EXPECT_EQ(DecipherPassword(QStringLiteral("Cryptograph"), stored, c.startKey, c), plain) << password;
    }
}

TEST(PasswordCipher, OnlyTheExactMethodNameDeciphers)
{
    const auto c = constants();
    const QString stored = EncipherPassword(QStringLiteral("SECRET"), c.startKey, c);
    // Any other method name, even one differing only in case, returns the stored text unchanged
    // and without an error.
    EXPECT_EQ(DecipherPassword(QStringLiteral("cryptograph"), stored, c.startKey, c), stored);
    EXPECT_EQ(DecipherPassword(QString(), stored, c.startKey, c), stored);
    EXPECT_EQ(DecipherPassword(QStringLiteral("Cryptograph"), QString(), c.startKey, c), QString());
    // Another start key gives another text.
    EXPECT_NE(DecipherPassword(QStringLiteral("Cryptograph"), stored, c.startKey + 1, c), QStringLiteral("SECRET"));
}

TEST(PasswordCipher, AStoredTextWithALoneLastCharacterLosesIt)
{
    const auto c = constants();
    const QString stored = EncipherPassword(QStringLiteral("ABC"), c.startKey, c);  // one full group
    // The text must be exactly one group, or the Q added below would not stand alone.
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(DecipherPassword(QStringLiteral("Cryptograph"), stored + u'Q', c.startKey, c), QStringLiteral("ABC"));
}

TEST(CipherConstants, RefuseAnAlphabetThatIsNotSixtyFourDistinctBytes)
{
    QString error;
    EXPECT_FALSE(CipherConstants::make(TestAlphabet.left(63), 1, 2, 3, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // A second A would stand for both 0 and 63, so decoding would be ambiguous; the next character
    // does not fit in one byte.
    EXPECT_FALSE(CipherConstants::make(TestAlphabet.left(63) + u'A', 1, 2, 3, &error).has_value());
    EXPECT_FALSE(CipherConstants::make(TestAlphabet.left(63) + QChar(0x4e2d), 1, 2, 3, &error).has_value());
}

TEST(ParseCipherConstants, ReadsTheSettingTexts)
{
    QString error;
    // Hexadecimal with 0x and decimal with surrounding blanks are both accepted.
    const auto parsed = ParseCipherConstants({TestAlphabet, QStringLiteral("0x1234"), QStringLiteral(" 52845 "),
                                              QStringLiteral("22719")},
                                             &error);
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    EXPECT_EQ(parsed->startKey, 0x1234);
    EXPECT_EQ(parsed->multiplier, 52845);
    EXPECT_EQ(parsed->addend, 22719);
    const auto c = constants();
    // Enciphering with the constants built directly and deciphering with the parsed ones shows
    // that the alphabet was taken over as well.
    EXPECT_EQ(DecipherPassword(QStringLiteral("Cryptograph"), EncipherPassword(QStringLiteral("pw"), c.startKey, c),
                               parsed->startKey, *parsed),
              QStringLiteral("pw"));
}

TEST(ParseCipherConstants, NamesTheMalformedSetting)
{
    // Each row spoils one text and keeps the others valid, so the message must name that setting.
    // The wording is compared in full.
    struct Case {
        CipherSettingTexts texts;
        const char* message;
    };
    const Case cases[] = {
        {{TestAlphabet, "70000", "1", "1"},
         "The password cipher start key in kovra-private.ini is not a number from 0 to 65535."},
        {{TestAlphabet, "1", "x1", "1"},
         "The password cipher multiplier in kovra-private.ini is not a number from 0 to 65535."},
        {{TestAlphabet, "1", "1", ""},
         "The password cipher addend in kovra-private.ini is not a number from 0 to 65535."},
        {{"ABC", "1", "1", "1"},
         "The password cipher settings in kovra-private.ini are not valid: the cipher alphabet must have 64 characters."},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ParseCipherConstants(c.texts, &error).has_value()) << c.message;
        EXPECT_EQ(error, QString::fromLatin1(c.message));
    }
}

}  // namespace
