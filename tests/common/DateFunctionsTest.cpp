/*
 * Checks calendar helpers and a floating-point day count whose whole part is a date and whose
 * fraction is a time of day. Most expected values are literals, while the month-end and round-trip
 * cases feed one conversion into another, so a change in ToDateTimeValue shows there too. Where
 * twenty-fourths of a day come in, EXPECT_DOUBLE_EQ allows for the binary rounding.
 */
#include "common/DateFunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(LeapYear, FollowsTheGregorianRule)
{
    EXPECT_TRUE(LeapYear(2000));
    EXPECT_FALSE(LeapYear(1900));
    EXPECT_TRUE(LeapYear(2024));
    EXPECT_FALSE(LeapYear(2023));
    // 2100 divides by 100 but not by 400; this line only requires both functions to agree on it.
    EXPECT_EQ(YearIsLeap(2100), LeapYear(2100));
}

TEST(MonthLengths, GiveTheCalendarDaysAndZeroOutOfRange)
{
    EXPECT_EQ(MonthLength(2000, 2), 29);
    EXPECT_EQ(MonthLength(1900, 2), 28);
    EXPECT_EQ(MonthLength(2022, 4), 30);
    EXPECT_EQ(MonthLength(2022, 12), 31);
    EXPECT_EQ(DaysOfMonth(2, 2024), 29);
    EXPECT_EQ(DaysOfMonth(13, 2022), 0);
    EXPECT_EQ(DaysOfMonth(0, 2022), 0);
    int total = 0;
    for (int m = 1; m <= 12; ++m)
        total += MonthLength(2024, m);
    EXPECT_EQ(total, 366);
}

TEST(EnglishMonthName, NamesMonthsOneToTwelve)
{
    EXPECT_EQ(EnglishMonthName(1), QStringLiteral("January"));
    EXPECT_EQ(EnglishMonthName(9), QStringLiteral("September"));
    EXPECT_EQ(EnglishMonthName(12), QStringLiteral("December"));
    EXPECT_EQ(EnglishMonthName(0), QString());
    EXPECT_EQ(EnglishMonthName(13), QString());
}

TEST(DateTimeValue, CountsDaysFromThirtiethDecember1899)
{
    EXPECT_EQ(ToDateTimeValue(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(ToDateTimeValue(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(ToDateTimeValue(QDate(2000, 1, 1)), 36526.0);
    EXPECT_EQ(ToDateTimeValue(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
    // Before the epoch the fraction still counts from midnight.
    EXPECT_EQ(ToDateTimeValue(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // Day -1 is 29 December and 0.25 runs forward to 06:00. Plain arithmetic, 1.25 days back,
    // would give 28 December 18:00.
    EXPECT_EQ(FromDateTimeValue(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(FromDateTimeValue(36526.5), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    // The time is dropped, not rounded: 44927 would already be 1 January 2023.
    EXPECT_EQ(DateFromValue(44926.9), QDate(2022, 12, 31));

    const QDateTime t(QDate(2022, 7, 15), QTime(13, 45, 30, 250));
    EXPECT_EQ(FromDateTimeValue(ToDateTimeValue(t)), t);
}

TEST(DateParts, YearAndMonthEnd)
{
    const DateTimeValue v = ToDateTimeValue(QDateTime(QDate(2024, 2, 10), QTime(13, 30)));
    EXPECT_EQ(DateYear(v), 2024);
    // The 13:30 in v must vanish, as the expected value is midnight of the 29th.
    EXPECT_EQ(MonthEndDate(v), ToDateTimeValue(QDate(2024, 2, 29)));
    EXPECT_EQ(MonthEndDate(QDate(2022, 11, 1)), QDate(2022, 11, 30));
    EXPECT_EQ(DateYear(QDate(2022, 12, 31)), 2022);
}

TEST(ShiftTime, MovesWholeDaysThenTheRemainingTime)
{
    EXPECT_DOUBLE_EQ(ShiftTime(25, 0, 0, 0, 10.0), 11.0 + 1.0 / 24);
    EXPECT_DOUBLE_EQ(ShiftTime(0, 90, 0, 0, 0.0), 0.0625);
    // 25 hours back is one day and one hour: 10 - 1 - 1/24.
    EXPECT_DOUBLE_EQ(ShiftTime(-25, 0, 0, 0, 10.0), 9.0 - 1.0 / 24);
    EXPECT_DOUBLE_EQ(ShiftTime(0, 0, 0, 43'200'000, 1.0), 1.5);
    EXPECT_EQ(AddSeconds(86400, 5.0), 6.0);
    EXPECT_DOUBLE_EQ(AddSeconds(-3600, 1.0), 1.0 - 1.0 / 24);
    const QDateTime t(QDate(2022, 12, 31), QTime(23, 59, 30));
    EXPECT_EQ(AddSeconds(45, t), QDateTime(QDate(2023, 1, 1), QTime(0, 0, 15)));
}

}  // namespace
