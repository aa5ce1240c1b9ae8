/*
 * Checks a text escape and its inverse, a month date builder and two small lookups. The escape is
 * tested alone and then through round trips.
 */
#include "common/GlobalFunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeSubmitterArg, EncodesBlanksAndSingleQuotes)
{
    // A blank becomes %sb and a single quote %q; tabs and percent signs pass unchanged.
    EXPECT_EQ(EscapeSubmitterArg(QStringLiteral("a b'c d")), QStringLiteral("a%sbb%qc%sbd"));
    EXPECT_EQ(EscapeSubmitterArg(QStringLiteral("http://proxy:8080")), QStringLiteral("http://proxy:8080"));
    EXPECT_EQ(EscapeSubmitterArg(QString()), QString());
    EXPECT_EQ(EscapeSubmitterArg(QStringLiteral("\t%")), QStringLiteral("\t%"));
}

TEST(UnescapeSubmitterArg, UndoesTheEscapeLeftToRight)
{
    // "% b" escapes to "%%sbb": the scan must keep the first percent sign and still find %sb at
    // the second.
    const char* texts[] = {"a b'c d", "'sb", "% b", "%%", "x'", " ", "' '", "100%", "http://proxy:8080", ""};
    for (const char* text : texts)
        EXPECT_EQ(UnescapeSubmitterArg(EscapeSubmitterArg(QString::fromLatin1(text))), QString::fromLatin1(text)) << text;
    // %q is decoded, while the incomplete %s and the last % stay as they are.
    EXPECT_EQ(UnescapeSubmitterArg(QStringLiteral("%qsb%s%")), QStringLiteral("'sb%s%"));
}

TEST(MakeMonthDate, DayZeroIsTheLastDayOfTheMonth)
{
    EXPECT_EQ(MakeMonthDate(2, 2024, 0), QDate(2024, 2, 29));
    EXPECT_EQ(MakeMonthDate(2, 2023, 0), QDate(2023, 2, 28));
    EXPECT_EQ(MakeMonthDate(4, 2022, 15), QDate(2022, 4, 15));
    EXPECT_FALSE(MakeMonthDate(13, 2022, 0).isValid());
    EXPECT_FALSE(MakeMonthDate(4, 2022, 31).isValid());
}

TEST(SmallServices, RightsAndPrinterName)
{
    EXPECT_TRUE(UserHasRight(QStringLiteral("ANY"), QStringLiteral("X")));
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Default"));
}

}  // namespace
