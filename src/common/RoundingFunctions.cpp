/*
 * Rounds doubles by way of their decimal digits, and adds small whole-number helpers. The double
 * version scales to an exact integer, rounds there and reads the result back from text, so no
 * binary multiplication disturbs the digits.
 */
#include "RoundingFunctions.h"

#include "DecimalNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

double RoundDecimals(int d, double x)
{
    if (d < 0)
        d = 0;
    if (d > 17)
        return x;
    const auto decimal = kovra::detail::decimalFromDouble(x);
    // NaN and infinities have no decimal form and pass through.
    if (!decimal)
        return x;
    const auto scaled = kovra::detail::scaleDecimal(*decimal, d, RoundingMode::HalfAwayFromZero);
    if (!scaled)
        return x;  // too large to carry decimals at all
    // Back to the double nearest to scaled * 10^-d, through its exact decimal text.
    kovra::detail::Int128 v = *scaled < 0 ? -*scaled : *scaled;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    // For 1.005 and d = 2 the scaled value is 101, the text "101e-2" and the result 1.01.
    const std::string text = (*scaled < 0 ? "-" : "") + digits + "e-" + std::to_string(d);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return IsNearZero(result) ? 0.0 : result;
}

Currency RoundDecimals(int d, Currency x) { return x.rounded(d, RoundingMode::HalfAwayFromZero); }

double RoundByFormat(double x) { return RoundDecimals(0, x); }

double RoundUpWhole(double x)
{
    const double whole = std::trunc(x);
    return x - whole > 0 ? whole + 1 : whole;
}

int PowerOfInt(int a, int n)
{
    // Unsigned, because signed overflow is undefined; 10 to the power 10 wraps to 1410065408. With
    // n = 0 the result stays 1.
    std::uint32_t result = 1;
    for (int i = 0; i < n; ++i)
        result *= static_cast<std::uint32_t>(a);
    return static_cast<int>(result);
}

int PowerOfTen(int n) { return PowerOfInt(10, n); }

bool IsNearZero(double x) { return x > -0.00000001 && x < 0.00000001; }
