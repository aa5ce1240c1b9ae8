/*
 * Pins down a decimal amount held as a 64-bit count of ten-thousandths, so 1.5 is raw 15000. The
 * tests follow an amount from text, variant or double into that raw form, through arithmetic,
 * rounding and multiplication by a rate, and back out to text or double. Two rules run through
 * them: a digit beyond the fourth decimal is rounded half away from zero on entry, and a result
 * outside the range is either clamped to the nearest limit or, in parsing and the checked
 * operations, refused. Most expected values are built by parsing text, so the parsing tests
 * underpin the others.
 */
#include "common/Currency.h"

#include <gtest/gtest.h>

namespace {

// Builds an amount from literal text for the other tests. Text that does not parse records a
// failure but does not stop the test, which goes on with a zero amount.
Currency money(const char* text)
{
    auto c = Currency::parse(QString::fromLatin1(text));
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(Currency{});
}

TEST(CurrencyParse, AcceptsPlainAndGroupedDecimalText)
{
    // The raw column counts ten-thousandths: 1,234.5678 becomes 12345678. The fifth decimal
    // decides the rounding, so 0.00005 gives 1 while 0.00004999 gives 0. The last case is the
    // largest amount that fits.
    struct Case {
        const char* text;
        std::int64_t raw;
    } cases[] = {
        {"1,234.5678", 12345678},   {"-0.5", -5000},      {"12", 120000},
        {" 7.25 ", 72500},          {".5", 5000},         {"5.", 50000},
        {"+3", 30000},              {"0.00005", 1},       {"-0.00005", -1},
        {"0.00004999", 0},          {"1,234,567.1", 12345671000}, {"-0", 0},
        {"000123.4500", 1234500},   {"922337203685477.5807", INT64_MAX},
    };
    for (const auto& c : cases) {
        QString error;
        const auto v = Currency::parse(QString::fromLatin1(c.text), &error);
        ASSERT_TRUE(v.has_value()) << c.text << ": " << error.toStdString();
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
}

TEST(CurrencyParse, RejectsMalformedTextWithAReason)
{
    // Commas must split the whole part into groups of exactly three after a first group of one to
    // three digits. That rules out 1,23 and 12,3456 as well as a comma after the decimal point.
    // Signs without digits, exponents and hexadecimal are refused too.
    const char* bad[] = {"", "   ", "abc", "1,23", "12,3456", "1.2.3", "-", "+.", "1e5",
                         "1,234,56", ",123", "1 234", "--1", "1.000,5", "12a", "0x10", "1,234.5,6"};
    for (const char* text : bad) {
        QString error;
        EXPECT_FALSE(Currency::parse(QString::fromLatin1(text), &error).has_value()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(CurrencyParse, RejectsAmountsBeyondTheRange)
{
    QString error;
    // One ten-thousandth above the largest amount, so this checks the exact edge of the range,
    // while the next two lie far beyond it.
    EXPECT_FALSE(Currency::parse(u"922337203685477.5808", &error).has_value());
    EXPECT_FALSE(Currency::parse(u"1000000000000000", &error).has_value());
    EXPECT_FALSE(Currency::parse(u"-99999999999999999999999999999999999999999", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// Rounding can carry into a new digit, as 999.995 becomes 1000.00, and a negative amount that
// rounds to nothing loses its sign, as -0.004 becomes 0.00.
TEST(CurrencyFormat, FixedDecimalsRoundHalfAwayAndGroupThousands)
{
    struct Case {
        const char* value;
        int decimals;
        bool grouped;
        const char* text;
    } cases[] = {
        {"1234.5", 2, true, "1,234.50"},
        {"-1234567.8912", 4, true, "-1,234,567.8912"},
        {"1234567", 0, true, "1,234,567"},
        {"123", 2, true, "123.00"},
        {"123456", 1, true, "123,456.0"},
        {"1234.5", 2, false, "1234.50"},
        {"0.005", 2, false, "0.01"},
        {"-0.005", 2, false, "-0.01"},
        {"999.995", 2, false, "1000.00"},
        {"0.4999", 0, false, "0"},
        {"-0.004", 2, false, "0.00"},
        {"0.0001", 4, false, "0.0001"},
        {"-12.3456", 3, false, "-12.346"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(money(c.value).toString(c.decimals, c.grouped), QString::fromLatin1(c.text)) << c.value;
}

TEST(CurrencyFormat, FormattedTextParsesBackToTheSameAmount)
{
    // Four decimals are all an amount holds, so text at that precision loses nothing. The last
    // case is the lower limit of the range, with and without grouping.
    for (const char* text : {"0", "-0.0001", "1,000,000.9999", "-922,337,203,685,477.5807"}) {
        const Currency c = money(text);
        EXPECT_EQ(money(c.toString(4, true).toLatin1().constData()), c) << text;
        EXPECT_EQ(money(c.toString(4, false).toLatin1().constData()), c) << text;
    }
}

// Doubles are read through their shortest decimal text: 0.1 + 0.2 is slightly more than 0.3 in
// binary but must still give 0.3. Blank text counts as zero and not as null.
TEST(CurrencyFromVariant, RoundsTheShortestDecimalFormAndTellsNullApart)
{
    struct Case {
        QVariant value;
        const char* expected;
    } cases[] = {
        {QVariant(1.005), "1.005"},
        {QVariant(0.1 + 0.2), "0.3"},
        {QVariant(2.00005), "2.0001"},
        {QVariant(-2.00005), "-2.0001"},
        {QVariant(1234.56789), "1234.5679"},
        {QVariant(5), "5"},
        {QVariant(qlonglong(-7)), "-7"},
        {QVariant(QStringLiteral("12.5")), "12.5"},
        {QVariant(QStringLiteral("  ")), "0"},
    };
    for (const auto& c : cases) {
        // Both flags start at the opposite of what is expected, so a conversion that left them
        // untouched would fail.
        bool wasNull = true;
        bool ok = false;
        EXPECT_EQ(Currency::fromVariant(c.value, &wasNull, &ok), money(c.expected)) << c.expected;
        EXPECT_FALSE(wasNull);
        EXPECT_TRUE(ok);
    }

    // An empty variant and typed nulls are treated alike: the amount is zero, the null flag is
    // set, and the conversion still counts as successful.
    for (const QVariant& null : {QVariant(), QVariant(QMetaType(QMetaType::Double)), QVariant(QMetaType(QMetaType::QString))}) {
        bool wasNull = false;
        bool ok = false;
        EXPECT_EQ(Currency::fromVariant(null, &wasNull, &ok), Currency{});
        EXPECT_TRUE(wasNull);
        EXPECT_TRUE(ok);
    }

    // Text that is not a number also gives zero, so only the success flag tells it from a real
    // zero. The null flag may be left out by passing a null pointer.
    bool ok = true;
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("twelve")), nullptr, &ok), Currency{});
    EXPECT_FALSE(ok);
}

TEST(CurrencyFromDouble, SaturatesHugeValuesAndRefusesNaN)
{
    // NaN has no nearest limit to clamp to, so it yields no value, whereas huge and infinite
    // doubles end at the limit on their side.
    EXPECT_FALSE(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_EQ(Currency::fromDouble(1e300)->raw(), Currency::MaxRaw);
    EXPECT_EQ(Currency::fromDouble(-std::numeric_limits<double>::infinity())->raw(), Currency::MinRaw);
}

TEST(CurrencyFromDouble, TakesTheShortestDecimalOfTheDoubleRoundedToFourPlaces)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.1 + 0.2, "0.3000"},          {1234.5678, "1234.5678"},       {-1234.5678, "-1234.5678"},
        {0.00005, "0.0001"},            {-0.00005, "-0.0001"},          {2.675, "2.6750"},
        {99999999999.9999, "99999999999.9999"}, {123456789012.34567, "123456789012.3457"}, {-0.0, "0.0000"},
    };
    // Comparing text at four decimals also shows the sign, so negative zero must come out as plain
    // 0.0000.
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromDouble(c.value)->toString(4), QString::fromLatin1(c.expected)) << c.value;
}

TEST(CurrencyToDouble, GivesTheNearestDoubleOfTheDecimalValue)
{
    EXPECT_EQ(money("0.1").toDouble(), 0.1);
    EXPECT_EQ(money("-1234.5678").toDouble(), -1234.5678);
    EXPECT_EQ(money("0").toDouble(), 0.0);
    // Beyond 2^53 ten-thousandths the text decides.
    EXPECT_EQ(money("900000000000000.1234").toDouble(), 900000000000000.1234);
}

TEST(CurrencyArithmetic, AddsSubtractsNegatesAndCompares)
{
    // Sums are exact in ten-thousandths: adding 0.1 ten times gives exactly 1, which the same sum
    // in doubles misses.
    EXPECT_EQ(money("0.1") + money("0.2"), money("0.3"));
    EXPECT_EQ(money("10") - money("10.0001"), money("-0.0001"));
    EXPECT_EQ(-money("5.5"), money("-5.5"));
    EXPECT_EQ(money("2.5").times(3), money("7.5"));
    Currency total;
    for (int i = 0; i < 10; ++i)
        total += money("0.1");
    EXPECT_EQ(total, money("1"));
    total -= money("0.25");
    EXPECT_EQ(total, money("0.75"));

    EXPECT_LT(money("-1"), money("0"));
    EXPECT_GT(money("0.0001"), money("0"));
    EXPECT_EQ(money("3").sign(), 1);
    EXPECT_EQ(money("-3").abs(), money("3"));
    EXPECT_TRUE(Currency{}.isZero());
    EXPECT_EQ(Currency::fromWhole(42), money("42"));
}

TEST(CurrencyArithmetic, SaturatesInsteadOfWrapping)
{
    const Currency max = Currency::fromRaw(Currency::MaxRaw);
    const Currency min = Currency::fromRaw(Currency::MinRaw);
    EXPECT_EQ((max + Currency::fromRaw(1)).raw(), Currency::MaxRaw);
    EXPECT_EQ((min - Currency::fromRaw(1)).raw(), Currency::MinRaw);
    // The range is symmetric, so negating the lower limit gives the upper one. The lowest 64-bit
    // integer has no positive counterpart and is therefore clamped to the lower limit on entry.
    EXPECT_EQ((-min).raw(), Currency::MaxRaw);
    EXPECT_EQ(Currency::fromRaw(INT64_MIN).raw(), Currency::MinRaw);
    EXPECT_EQ(Currency::fromWhole(INT64_MAX).raw(), Currency::MaxRaw);
    EXPECT_EQ(max.times(-2).raw(), Currency::MinRaw);
    EXPECT_EQ(max.multiplied(2.0, 2, RoundingMode::HalfAwayFromZero).raw(), Currency::MaxRaw);
    EXPECT_EQ(max.multiplied(-2.0, 2, RoundingMode::HalfAwayFromZero).raw(), Currency::MinRaw);
    // The upper limit ends in .5807, so rounding to whole units would go up past the range, and
    // the result stays at the limit.
    EXPECT_EQ(max.rounded(0).raw(), Currency::MaxRaw);
}

TEST(CurrencyArithmetic, CheckedOperationsRefuseWhatDoesNotFit)
{
    const Currency max = Currency::fromRaw(Currency::MaxRaw);
    const Currency min = Currency::fromRaw(Currency::MinRaw);
    const Currency one = Currency::fromRaw(1);
    // An operation that would leave the range returns no value here, where the plain operators
    // clamp. Results that land just inside a limit must still come back exactly.
    EXPECT_FALSE(Currency::checkedAdd(max, one));
    EXPECT_FALSE(Currency::checkedSubtract(min, one));
    EXPECT_FALSE(Currency::checkedAdd(min, -one));
    EXPECT_FALSE(max.checkedTimes(2));
    EXPECT_FALSE(max.checkedTimes(-2));
    EXPECT_EQ(Currency::checkedAdd(max, -one)->raw(), Currency::MaxRaw - 1);
    EXPECT_EQ(Currency::checkedSubtract(min, -one)->raw(), Currency::MinRaw + 1);
    EXPECT_EQ(Currency::fromWhole(3).checkedTimes(-4)->raw(), -120000);
    EXPECT_EQ(max.checkedTimes(-1)->raw(), Currency::MinRaw);
}

TEST(CurrencyRounding, RoundsToFewerDecimalsWithTheChosenMode)
{
    // Ceiling moves toward positive infinity, so -1.9999 gives -1 while 1.0001 gives 2. A decimal
    // count above four leaves the amount as it is, and one below zero acts as zero. 1.23456 is
    // already 1.2346 after parsing, before it is rounded up to 1.235.
    struct Case {
        const char* value;
        int decimals;
        RoundingMode mode;
        const char* expected;
    } cases[] = {
        {"1.2345", 2, RoundingMode::HalfAwayFromZero, "1.23"},
        {"1.235", 2, RoundingMode::HalfAwayFromZero, "1.24"},
        {"-1.235", 2, RoundingMode::HalfAwayFromZero, "-1.24"},
        {"1.005", 2, RoundingMode::HalfAwayFromZero, "1.01"},
        {"2.5", 0, RoundingMode::HalfAwayFromZero, "3"},
        {"-2.5", 0, RoundingMode::HalfAwayFromZero, "-3"},
        {"1.9999", 0, RoundingMode::TruncateTowardZero, "1"},
        {"-1.9999", 0, RoundingMode::TruncateTowardZero, "-1"},
        {"1.0001", 0, RoundingMode::Ceiling, "2"},
        {"-1.9999", 0, RoundingMode::Ceiling, "-1"},
        {"5", 0, RoundingMode::Ceiling, "5"},
        {"1.23456", 3, RoundingMode::Ceiling, "1.235"},
        {"1.2345", 4, RoundingMode::TruncateTowardZero, "1.2345"},
        {"1.2345", 9, RoundingMode::TruncateTowardZero, "1.2345"},
        {"1.2345", -3, RoundingMode::HalfAwayFromZero, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(money(c.value).rounded(c.decimals, c.mode), money(c.expected))
            << c.value << " to " << c.decimals;
    EXPECT_EQ(money("-1234.99").truncatedWhole(), money("-1234"));
    EXPECT_EQ(money("1234.99").truncatedWhole(), money("1234"));
}

TEST(CurrencyMultiply, RoundsTheExactProductOnce)
{
    // Rounding works on the exact product: 333.33 x 0.175 is 58.33275, giving 58.33 at two
    // decimals and 58.3328 at four. The last case has a product far below one ten-thousandth, yet
    // Ceiling must still see the remainder and give 0.0001.
    struct Case {
        const char* amount;
        const char* rate;
        int decimals;
        RoundingMode mode;
        const char* expected;
    } cases[] = {
        {"1000", "0.17", 2, RoundingMode::HalfAwayFromZero, "170"},
        {"333.33", "0.175", 2, RoundingMode::HalfAwayFromZero, "58.33"},
        {"333.33", "0.175", 4, RoundingMode::HalfAwayFromZero, "58.3328"},
        {"1234.56", "0.2", 0, RoundingMode::TruncateTowardZero, "246"},
        {"1234.56", "0.2", 0, RoundingMode::Ceiling, "247"},
        {"1234.56", "0.2", 2, RoundingMode::HalfAwayFromZero, "246.91"},
        {"-1234.56", "0.2", 0, RoundingMode::TruncateTowardZero, "-246"},
        {"-1234.56", "0.2", 0, RoundingMode::Ceiling, "-246"},
        {"-1234.56", "0.2", 0, RoundingMode::HalfAwayFromZero, "-247"},
        {"100", "0.125", 0, RoundingMode::HalfAwayFromZero, "13"},
        {"-100", "0.125", 0, RoundingMode::HalfAwayFromZero, "-13"},
        {"100", "-0.125", 0, RoundingMode::HalfAwayFromZero, "-13"},
        {"1000", "0.0833333333333", 4, RoundingMode::HalfAwayFromZero, "83.3333"},
        {"0.0001", "0.5", 4, RoundingMode::Ceiling, "0.0001"},
        {"0.0001", "0.5", 4, RoundingMode::TruncateTowardZero, "0"},
        {"0.0001", "0.5", 4, RoundingMode::HalfAwayFromZero, "0.0001"},
        {"6000", "0.000000000000000000000000000001", 4, RoundingMode::Ceiling, "0.0001"},
    };
    for (const auto& c : cases) {
        const auto rate = Currency::Rate::parse(QString::fromLatin1(c.rate));
        ASSERT_TRUE(rate.has_value()) << c.rate;
        EXPECT_EQ(money(c.amount).multiplied(*rate, c.decimals, c.mode), money(c.expected))
            << c.amount << " x " << c.rate;
    }
}

TEST(CurrencyMultiply, TakesDoubleRatesAtTheirDecimalValue)
{
    // The double nearest to 1.005 lies below it; the rate must still act as 1.005.
    EXPECT_EQ(money("1").multiplied(1.005, 2, RoundingMode::HalfAwayFromZero), money("1.01"));
    // An amount can serve as the rate as well as a double: 2500 x 0.3333 is 833.25. A NaN rate
    // gives zero.
    EXPECT_EQ(money("150").multiplied(0.07, 2, RoundingMode::HalfAwayFromZero), money("10.5"));
    EXPECT_EQ(money("2500").multiplied(money("0.3333"), 2, RoundingMode::HalfAwayFromZero), money("833.25"));
    EXPECT_EQ(money("100").multiplied(std::numeric_limits<double>::quiet_NaN(), 2, RoundingMode::HalfAwayFromZero),
              Currency{});
}

TEST(CurrencyRate, RejectsMalformedOrOverlongRates)
{
    EXPECT_FALSE(Currency::Rate::parse(u"0.1.7").has_value());
    EXPECT_FALSE(Currency::Rate::parse(u"").has_value());
    // Nineteen digits are too many for a rate, although the number would fit in 64 bits.
    EXPECT_FALSE(Currency::Rate::parse(u"1234567890123456789").has_value());
    // A rate is a whole mantissa with a count of decimal places, so 0.17 is held as 17 with scale
    // 2 and no binary error remains.
    const auto rate = Currency::Rate::fromDouble(0.17);
    EXPECT_EQ(rate.mantissa, 17);
    EXPECT_EQ(rate.scale, 2);
}

}  // namespace
