/*
 * Checks decimal rounding of doubles and Currency, rounding to whole numbers, integer powers and
 * the near-zero test. Doubles are compared exactly, so a result must be the very double that the
 * expected literal denotes, not merely close to it.
 */
#include "common/RoundingFunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundDecimals, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    // 0.49999999999999994 is the largest double below one half. Adding 0.5 to it yields 1.0, so a
    // plain floor(x + 0.5) would return 1 here instead of 0.
    struct Case {
        int decimals;
        double x;
        double expected;
    } cases[] = {
        // Values whose binary form lies just below the half still round up.
        {2, 1.005, 1.01},     {2, 0.285, 0.29},       {2, 1.255, 1.26},      {2, 10.075, 10.08},
        {2, 2.675, 2.68},     {2, -2.675, -2.68},     {2, -1.005, -1.01},    {2, -0.285, -0.29},
        {2, -10.075, -10.08}, {2, 0.005, 0.01},       {2, -0.005, -0.01},    {2, 1.004999, 1.0},
        {0, 2.5, 3.0},        {0, -2.5, -3.0},        {0, 0.49999999999999994, 0.0},
        {4, 1.23455, 1.2346}, {3, 1234567.8915, 1234567.892},                {1, 0.05, 0.1},
        {2, 12345.6, 12345.6}, {5, 0.000015, 0.00002},
        // A negative count of decimals rounds to whole numbers.
        {-1, 2.5, 3.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundDecimals(c.decimals, c.x), c.expected) << c.x << " to " << c.decimals;
}

TEST(RoundDecimals, ResultsNearZeroBecomeZeroAndHugeValuesStay)
{
    EXPECT_EQ(RoundDecimals(0, 0.000000001), 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the result is plain zero.
    EXPECT_FALSE(std::signbit(RoundDecimals(2, -0.001)));
    EXPECT_EQ(RoundDecimals(12, 0.000000000001), 0.0);  // 1e-12 is below the near-zero bound
    // Doubles of this size are whole numbers already and must come back unchanged.
    EXPECT_EQ(RoundDecimals(2, 1e20), 1e20);
    EXPECT_EQ(RoundDecimals(2, -1e300), -1e300);
    // NaN is unequal even to itself, hence isnan.
    EXPECT_TRUE(std::isnan(RoundDecimals(2, std::nan(""))));
}

TEST(RoundDecimals, RoundsCurrencyExactly)
{
    // Parsing from text keeps the decimal value from passing through a double first.
    EXPECT_EQ(RoundDecimals(2, *Currency::parse(u"1.005")), *Currency::parse(u"1.01"));
    EXPECT_EQ(RoundDecimals(2, *Currency::parse(u"-0.285")), *Currency::parse(u"-0.29"));
    EXPECT_EQ(RoundDecimals(0, *Currency::parse(u"-2.5")), *Currency::parse(u"-3"));
    EXPECT_EQ(RoundDecimals(3, *Currency::parse(u"10.0745")), *Currency::parse(u"10.075"));
}

TEST(WholeNumberRounding, RoundByFormatAndRoundUpWhole)
{
    EXPECT_EQ(RoundByFormat(2.5), 3.0);
    EXPECT_EQ(RoundByFormat(-2.5), -3.0);
    EXPECT_EQ(RoundByFormat(1.49), 1.0);
    EXPECT_EQ(RoundByFormat(-0.4), 0.0);

    // Rounding goes toward plus infinity: -2.5 becomes -2, and a whole number stays.
    EXPECT_EQ(RoundUpWhole(2.0001), 3.0);
    EXPECT_EQ(RoundUpWhole(2.0), 2.0);
    EXPECT_EQ(RoundUpWhole(-2.5), -2.0);
    EXPECT_EQ(RoundUpWhole(-0.1), 0.0);
}

TEST(IntegerPowers, MultiplyIn32Bits)
{
    EXPECT_EQ(PowerOfInt(2, 10), 1024);
    EXPECT_EQ(PowerOfInt(7, 0), 1);
    EXPECT_EQ(PowerOfInt(-3, 3), -27);
    EXPECT_EQ(PowerOfTen(4), 10000);
    EXPECT_EQ(PowerOfTen(0), 1);
    // 10000000000 - 2 * 4294967296 = 1410065408.
    EXPECT_EQ(PowerOfTen(10), 1410065408);  // 10^10 mod 2^32
}

TEST(IsNearZero, UsesTheOneHundredMillionthBound)
{
    EXPECT_TRUE(IsNearZero(0.0));
    EXPECT_TRUE(IsNearZero(0.000000009));
    EXPECT_TRUE(IsNearZero(-0.000000009));
    // The bound itself no longer counts as near zero.
    EXPECT_FALSE(IsNearZero(0.00000001));
    EXPECT_FALSE(IsNearZero(-0.00000001));
}

}  // namespace
