#pragma once
// Exact decimal forms of numbers, shared by the money type and the rounding functions: a double is
// taken at its shortest round-trip decimal form, so 1.005 is treated as the 1.005 the user typed and
// not as the binary number just below it.
#include "RoundingMode.h"

#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>

namespace kovra::detail {

__extension__ typedef __int128 Int128;

// value = (negative ? -1 : 1) * digits * 10^exponent; digits holds only '0'..'9' and is never empty.
struct DecimalNumber {
    bool negative = false;
    std::string digits = "0";
    int exponent = 0;
};

// Shortest decimal form of a finite double; nothing for NaN and infinities.
std::optional<DecimalNumber> decimalFromDouble(double value);

// Plain decimal text: optional blanks around, optional sign, digits with optional "," thousands
// separators in groups of three, optional "." and fraction. At least one digit. No exponent.
std::optional<DecimalNumber> decimalFromText(QStringView text, QString* error = nullptr);

// round(value * 10^scale) to an integer with the given mode; nothing when it does not fit in
// 38 digits.
std::optional<Int128> scaleDecimal(const DecimalNumber& number, int scale, RoundingMode mode);

// n / divisor rounded with the mode (divisor > 0).
Int128 divideRounded(Int128 n, Int128 divisor, RoundingMode mode);

Int128 powerOfTen128(int n);  // 0 <= n <= 38

}  // namespace kovra::detail
