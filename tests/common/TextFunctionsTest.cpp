/*
 * Checks text helpers for trimming, cutting, padding, repeating, replacing and scanning, and a
 * file copy. Three conventions recur and are pinned by edge cases: several functions take counts
 * and widths modulo 256, a character of code 0 ends the text in trimming, cutting and filling, and
 * a replacement cannot make the text longer. Callers that pass 256 or more therefore get short
 * results rather than an error.
 */
#include "common/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// fromLatin1 on a char pointer stops at the first zero, so the zero is added as a separate QChar.
QString withNul(const char* before, const char* after)
{
    return QString::fromLatin1(before) + QChar(u'\0') + QString::fromLatin1(after);
}

TEST(TrimFunctions, TrimBlanksOnlyAndStopAtCharacterZero)
{
    EXPECT_EQ(TrimStr(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Only blanks are trimmed, so the tab protects what follows it.
    EXPECT_EQ(TrimStr(QStringLiteral("\tx ")), QStringLiteral("\tx"));
    EXPECT_EQ(TrimLeftStr(QStringLiteral("  x  ")), QStringLiteral("x  "));
    EXPECT_EQ(TrimRightStr(QStringLiteral("  x \n ")), QStringLiteral("  x \n"));
    EXPECT_EQ(TrimStr(QStringLiteral("    ")), QString());
    // The text is first ended at the zero, which makes the blank after "ab" a trailing one that is
    // trimmed as well.
    EXPECT_EQ(TrimStr(withNul(" ab ", "cd")), QStringLiteral("ab"));
}

TEST(SubStr, CountsStartAndCountInEightBits)
{
    // Start and count are taken modulo 256: 257 acts as 1, 258 as 2 and 256 as 0. Positions count
    // from 1, and a start of 0 acts like 1. A count past the end gives what is left, and a start
    // past the end gives an empty text.
    struct Case {
        const char* s;
        int start;
        int count;
        const char* expected;
    } cases[] = {
        {"ABCDEF", 0, 3, "ABC"}, {"ABCDEF", 1, 3, "ABC"}, {"ABCDEF", 3, 2, "CD"}, {"ABCDEF", 5, 10, "EF"},
        {"ABC", 4, 1, ""},       {"ABC", 3, 0, ""},       {"ABCDEF", 257, 3, "ABC"}, {"ABCDEF", 258, 3, "BCD"},
        {"ABCDEF", 2, 258, "BC"}, {"ABCDEF", 2, 256, ""}, {"", 1, 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubStr(QString::fromLatin1(c.s), c.start, c.count), QString::fromLatin1(c.expected))
            << c.s << " " << c.start << " " << c.count;
    EXPECT_EQ(SubStr(withNul("AB", "CD"), 1, 5), QStringLiteral("AB"));
    EXPECT_EQ(SubText(QStringLiteral("ABCDEF"), 257, 3), QStringLiteral("ABC"));
}

TEST(LeftAndRightText, TakeAtMostTheEightBitCount)
{
    EXPECT_EQ(LeftText(QStringLiteral("ABCDEF"), 2), QStringLiteral("AB"));
    EXPECT_EQ(LeftText(QStringLiteral("AB"), 5), QStringLiteral("AB"));
    // 256 becomes 0, so nothing is taken although the text is shorter than the count.
    EXPECT_EQ(LeftText(QStringLiteral("ABCDEF"), 256), QString());
    EXPECT_EQ(RightText(QStringLiteral("ABCDEF"), 2), QStringLiteral("EF"));
    EXPECT_EQ(RightText(QStringLiteral("AB"), 5), QStringLiteral("AB"));
    EXPECT_EQ(RightText(QStringLiteral("ABC"), 0), QString());
    EXPECT_EQ(RightText(QString(), 3), QString());
    EXPECT_EQ(RightText(QStringLiteral("ABCDEF"), 258), QStringLiteral("EF"));
}

TEST(PadFunctions, FillUpToAnEightBitWidthAndNeverCut)
{
    EXPECT_EQ(PadLeftStr(QStringLiteral("12345"), 3, u'0'), QStringLiteral("12345"));
    EXPECT_EQ(PadLeftStr(QStringLiteral("7"), 3, u'0'), QStringLiteral("007"));
    EXPECT_EQ(PadRightStr(QStringLiteral("7"), 3, u' '), QStringLiteral("7  "));
    // 300 mod 256 is 44, which leaves 43 zeros before the 7.
    EXPECT_EQ(PadLeftStr(QStringLiteral("7"), 300, u'0'), QString(43, u'0') + u'7');
    EXPECT_EQ(PadRightStr(QStringLiteral("7"), 300, u'*').size(), 44);
    // The width becomes 0, less than the length, and the text stays whole.
    EXPECT_EQ(PadLeftStr(QStringLiteral("7"), 256, u'0'), QStringLiteral("7"));
    // A fill of character code 0 ends the text where it is written.
    EXPECT_EQ(PadLeftStr(QStringLiteral("7"), 3, QChar(u'\0')), QString());
    EXPECT_EQ(PadRightStr(QStringLiteral("7"), 3, QChar(u'\0')), QStringLiteral("7"));
    EXPECT_EQ(PadLeftText(QStringLiteral("7"), 3, u'0'), QStringLiteral("007"));
    EXPECT_EQ(PadRightText(QStringLiteral("7"), 2, u'0'), QStringLiteral("70"));

    EXPECT_EQ(PadLeftChar(QStringLiteral("7"), u'0', 5), QStringLiteral("00007"));
    EXPECT_EQ(PadLeftChar(QStringLiteral("123456"), u'0', 5), QStringLiteral("123456"));
    // Here the width is not reduced to eight bits: 300 stays 300.
    EXPECT_EQ(PadLeftChar(QStringLiteral("x"), u'-', 300).size(), 300);
}

TEST(RepeatFunctions, BuildRunsOfCharactersAndTexts)
{
    EXPECT_EQ(FillCharStr(3, u'x'), QStringLiteral("xxx"));
    // 300 becomes 44 here too.
    EXPECT_EQ(FillCharStr(300, u'x'), QString(44, u'x'));
    EXPECT_EQ(FillCharStr(3, QChar(u'\0')), QString());
    EXPECT_EQ(CharRun(u'-', 4), QStringLiteral("----"));
    EXPECT_EQ(CharRun(u'-', 0), QString());
    // A negative count gives an empty text.
    EXPECT_EQ(CharRun(u'-', -2), QString());
    EXPECT_EQ(SpaceStr(3), QStringLiteral("   "));
    EXPECT_EQ(RepeatStr(3, QStringLiteral("ab")), QStringLiteral("ababab"));
    EXPECT_EQ(RepeatStr(0, QStringLiteral("ab")), QString());
    // This count wraps at 65536, not 256: 65538 leaves two copies. The -1 below gives none rather
    // than 65535.
    EXPECT_EQ(RepeatStr(65536 + 2, QStringLiteral("ab")), QStringLiteral("abab"));
    EXPECT_EQ(RepeatStr(-1, QStringLiteral("ab")), QString());
    EXPECT_EQ(ReplicateStr(QStringLiteral("xy"), 2), QStringLiteral("xyxy"));
    EXPECT_EQ(ReplicateStr(QStringLiteral("xy"), -1), QString());
}

TEST(ReplaceAllStr, ReplacesLeftToRightAndCutsToTheOriginalLength)
{
    // The result is cut to the original length: "a'b'c" grows to "a''b''c", and five characters
    // remain. A shorter result is not filled up, as "AAAA" to "BB" shows. Inserted text is not
    // searched again, or "a" to "aa" would never end. An empty search text changes nothing, and
    // neither does a text of one character.
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"A-B", "-", "--", "A--"},   {"A--B", "--", "-", "A-B"}, {"-", "-", "+", "-"},
        {"", "-", "+", ""},          {"ABAB", "", "x", "ABAB"},  {"AAAA", "AA", "B", "BB"},
        {"a'b'c", "'", "''", "a''b'"}, {"XYZ", "Q", "R", "XYZ"}, {"aaa", "a", "aa", "aaa"},
        {"abcabc", "bc", "", "aa"},  {"ab", "b", "xyz", "ax"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAllStr(QString::fromLatin1(c.s), QString::fromLatin1(c.from), QString::fromLatin1(c.to)),
                  QString::fromLatin1(c.expected))
            << c.s << " " << c.from << " -> " << c.to;
    EXPECT_EQ(ReplaceAllText(QStringLiteral("A-B"), QStringLiteral("-"), QStringLiteral("--")), QStringLiteral("A--"));
}

TEST(WholeDollarText, KeepsTheTextBeforeThePoint)
{
    // The cents are replaced, not rounded: 1234.56 keeps 1234. Without a point nothing is added,
    // and with several the first one decides.
    EXPECT_EQ(WholeDollarText(QStringLiteral("1234.56")), QStringLiteral("1234.00"));
    EXPECT_EQ(WholeDollarText(QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(WholeDollarText(QStringLiteral("-0.5")), QStringLiteral("-0.00"));
    EXPECT_EQ(WholeDollarText(QStringLiteral("1.2.3")), QStringLiteral("1.00"));
}

TEST(CountOccurrences, CountsNonOverlappingFromTheLeft)
{
    // The search goes on after a whole match, so "AAAA" holds two and not three.
    EXPECT_EQ(CountOccurrences(QStringLiteral("AAAA"), QStringLiteral("AA")), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("AAA"), QStringLiteral("AA")), 1);
    EXPECT_EQ(CountOccurrences(QStringLiteral("a,b,,c"), QStringLiteral(",")), 3);
    // An empty search text counts as 0 instead of matching at each position.
    EXPECT_EQ(CountOccurrences(QStringLiteral("abc"), QString()), 0);
    EXPECT_EQ(CountOccurrences(QString(), QStringLiteral("a")), 0);
}

TEST(CheckSpecialChars, ReportsCharactersOutsidePrintableAscii)
{
    // Blank and tilde, the ends of the printable range, are accepted.
    EXPECT_EQ(CheckSpecialChars(QStringLiteral("E1"), QStringLiteral("NAME"), QStringLiteral("Tan Ah Kow ~!")), QString());
    const QString expectedStart = QStringLiteral("Employee : E1 Fieldname : NAME Value : ");
    for (const QString& value : {QStringLiteral("Tan\tAh"), QStringLiteral("Caf\u00e9"), QString(QChar(127)),
                                 withNul("a", "b"), QStringLiteral("\u4e2d")}) {
        // The message repeats the value in full, so the text with a zero inside must not be cut
        // there.
        EXPECT_EQ(CheckSpecialChars(QStringLiteral("E1"), QStringLiteral("NAME"), value),
                  expectedStart + value + QStringLiteral(" - Invalid special character found!"));
    }
}

TEST(ControlCharacters, AreTheCodesBelow32AndFrom127To159)
{
    // 31, 127 and 159 are the edges of the two ranges; 32, 126 and 160 below lie just outside
    // them.
    for (const char16_t c : {u'\0', u'\t', u'\n', u'\r', char16_t(31), char16_t(127), char16_t(0x85), char16_t(159)})
        EXPECT_TRUE(IsControlCharacter(QChar(c))) << int(c);
    for (const char16_t c : {u' ', u'~', char16_t(160), char16_t(0xE9), char16_t(0x20AC)})
        EXPECT_FALSE(IsControlCharacter(QChar(c))) << int(c);
    EXPECT_TRUE(HasControlCharacter(QStringLiteral("Tan\nAh")));
    EXPECT_TRUE(HasControlCharacter(withNul("a", "b")));
    // Accented letters pass here, although CheckSpecialChars reports them.
    EXPECT_FALSE(HasControlCharacter(QStringLiteral("Caf\u00e9 #05-11")));
    EXPECT_FALSE(HasControlCharacter(QString()));
}

TEST(ShiftColumnLetters, StepsThroughSpreadsheetColumnNames)
{
    // Column names count in base 26 without a zero: Z is 26 and AA is 27, so A plus 27 is 28, AB.
    // Falling to 0 gives an empty text, and an empty text counts as 0, so adding 1 gives A. A
    // shift of 0 returns the input with its blanks, while any other shift here drops them.
    struct Case {
        const char* letters;
        int delta;
        const char* expected;
    } cases[] = {
        {"A", 1, "B"},   {"Z", 1, "AA"},  {"AZ", 1, "BA"},  {"ZZ", 1, "AAA"}, {"A", 27, "AB"},
        {"BA", -1, "AZ"}, {"AA", -1, "Z"}, {"A", -1, ""},    {"AAA", -1, "ZZ"}, {"C", -2, "A"},
        {" C ", 0, " C "}, {" C ", 1, "D"}, {"", 1, "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftColumnLetters(QString::fromLatin1(c.letters), c.delta), QString::fromLatin1(c.expected))
            << c.letters << " " << c.delta;
}

TEST(IIfVariant, ChoosesByTheCondition)
{
    EXPECT_EQ(IIfVariant(true, 1, QStringLiteral("b")), QVariant(1));
    EXPECT_EQ(IIfVariant(false, 1, QStringLiteral("b")), QVariant(QStringLiteral("b")));
}

TEST(CopyFileByStream, CopiesWholeFilesAndReportsEmptyOrMissingSources)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("in.bin");
    const QString target = dir.filePath("out.bin");
    QByteArray content(200000, 'x');
    // A zero byte in the middle shows that the copy goes by size and does not stop there as text
    // would.
    content[12345] = '\0';
    {
        // The block destroys the QFile, which flushes and closes it before the copy reads it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    {
        // The target starts out 100000 bytes longer than the source. If the copy did not truncate
        // it, the y bytes would remain at the end.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300000, 'y'));
    }
    EXPECT_TRUE(CopyFileByStream(source, target));
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), content);

    const QString empty = dir.filePath("empty.bin");
    // Opening for writing creates the file, and the temporary closes it at the end of the
    // statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // An empty source counts as a failure, the same as a missing one; only the missing one is also
    // required to leave no target behind.
    EXPECT_FALSE(CopyFileByStream(empty, dir.filePath("out2.bin")));
    EXPECT_FALSE(CopyFileByStream(dir.filePath("missing.bin"), dir.filePath("out3.bin")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out3.bin")));
}

}  // namespace
