/*
 * Checks a character buffer of fixed capacity and the functions that edit it in place. The
 * capacity includes the terminator, so the text holds at most one character less, and padding or
 * filling stops there. Several tests reuse one buffer: assign() renews the text, while the
 * capacity from the constructor stays.
 */
#include "common/PCharBuffer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

TEST(PCharBuffer, KeepsTextUpToCharacterZeroAndWithinCapacity)
{
    // The sv literal carries its length, so the zero and "def" reach the constructor; a plain char
    // pointer would end at "abc" beforehand.
    PCharBuffer b("abc\0def"sv, 16);
    EXPECT_EQ(b.text(), "abc");
    b.assign("0123456789ABCDEFGHIJ");
    EXPECT_EQ(b.text(), "0123456789ABCDE");  // capacity 16 keeps 15 characters and the terminator
    EXPECT_EQ(b.length(), 15u);
    EXPECT_EQ(b.c_str()[15], '\0');

    PCharBuffer none(0);
    // A capacity of 0 is raised to 1, which leaves room for the terminator alone.
    EXPECT_EQ(none.capacity(), 1u);
    none.assign("x");
    EXPECT_EQ(none.text(), "");
}

TEST(PCharBuffer, PadsAndFillsNoFurtherThanTheCapacity)
{
    PCharBuffer b("ab", 6);
    // Width 10 is limited to 5, so only three fill characters follow "ab".
    PCharPadRight(b, 10, '*');
    EXPECT_EQ(b.text(), "ab***");
    b.assign("ab");
    PCharPadLeft(b, 10, '0');
    EXPECT_EQ(b.text(), "000ab");
    b.assign("ab");
    PCharPadLeft(b, 4, '0');
    EXPECT_EQ(b.text(), "00ab");
    b.assign("abcd");
    PCharPadRight(b, 2, '*');
    EXPECT_EQ(b.text(), "abcd");

    PCharBuffer record(1201);
    PCharFill(record, 1200, ' ');
    EXPECT_EQ(record.length(), 1200u);
    PCharFill(record, 5000, '9');
    EXPECT_EQ(record.length(), 1200u);
    PCharFill(b, 0, 'x');
    EXPECT_EQ(b.text(), "");

    b.assign("7");
    // Zeros written in front end the text at once; on the right they come after the 7, which
    // survives.
    PCharPadLeft(b, 3, '\0');
    EXPECT_EQ(b.text(), "");
    b.assign("7");
    PCharPadRight(b, 3, '\0');
    EXPECT_EQ(b.text(), "7");
}

TEST(PCharBuffer, CutsAndFindsPositions)
{
    PCharBuffer b("  abc  ", 32);
    EXPECT_EQ(PCharSkipBlanks(b), 2u);
    PCharTrimRight(b);
    EXPECT_EQ(b.text(), "  abc");
    PCharTruncate(b, 3);
    EXPECT_EQ(b.text(), "  a");
    PCharTruncate(b, 10);
    EXPECT_EQ(b.text(), "  a");

    PCharBuffer blanks("   ", 8);
    // With blanks only, the position is the length, 3.
    EXPECT_EQ(PCharSkipBlanks(blanks), 3u);
    PCharTrimRight(blanks);
    EXPECT_EQ(blanks.text(), "");

    PCharBuffer r("ABCDEF", 8);
    EXPECT_EQ(PCharRightPart(r, 2), 4u);
    EXPECT_EQ(PCharRightPart(r, 6), 0u);
    // A count beyond the length gives position 0 and must not wrap below zero.
    EXPECT_EQ(PCharRightPart(r, 60), 0u);
}

TEST(PCharBuffer, SubStrKeepsTheRequestedPart)
{
    // Positions count from 1, and a start of 0 acts like 1.
    struct Case {
        std::size_t start;
        std::size_t count;
        const char* expected;
    } cases[] = {{0, 3, "ABC"}, {1, 3, "ABC"}, {4, 10, "DEF"}, {6, 1, "F"}, {7, 1, ""}, {2, 0, ""}};
    for (const auto& c : cases) {
        PCharBuffer b("ABCDEF", 8);
        PCharSubStr(b, c.start, c.count);
        EXPECT_EQ(b.text(), c.expected) << c.start << " " << c.count;
    }
}

TEST(PCharBuffer, ReplaceAllCutsToTheFormerLength)
{
    PCharBuffer b("A-B", 8);
    PCharReplaceAll(b, "-", "--");
    EXPECT_EQ(b.text(), "A--");
    b.assign("A--B");
    PCharReplaceAll(b, "--", "-");
    EXPECT_EQ(b.text(), "A-B");
    b.assign("-");
    // A text of one character stays as it is, even when the replacement has the same length.
    PCharReplaceAll(b, "-", "+");
    EXPECT_EQ(b.text(), "-");
    // The replacement never grows past the buffer, however long it is.
    b.assign("a-b-c");
    PCharReplaceAll(b, "-", std::string(1000, 'x'));
    EXPECT_EQ(b.text(), "axxxx");
}

}  // namespace
