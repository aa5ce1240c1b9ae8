/*
 * Reads doubles and text into a decimal digit string with a power-of-ten exponent and a sign, then
 * scales that to a 128-bit integer with a chosen rounding. Both readers end in normalize, so equal
 * values have the same form whichever way they came in. Rounding takes place only in scaleDecimal,
 * on digits, and in divideRounded, on integers; the two follow the same rules for the three modes.
 */
#include "DecimalNumber.h"

#include <QString>
#include <charconv>
#include <cmath>

namespace kovra::detail {

// The result fits Int128 up to n = 38; for zero or a negative n it is 1.
Int128 powerOfTen128(int n)
{
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

namespace {

// Strips zeros at both ends and moves the trailing ones into the exponent: digits 00750 with
// exponent -2 become 75 with exponent -1. Zero has the single form "0", exponent 0, not negative,
// so "-0" loses its sign; scaleDecimal recognises zero by that form.
void normalize(DecimalNumber& d)
{
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits = "0";
        d.exponent = 0;
        d.negative = false;
        return;
    }
    d.digits.erase(0, first);
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
}

}  // namespace

std::optional<DecimalNumber> decimalFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (res.ec != std::errc())
        return std::nullopt;
    // Shortest form in scientific notation: [-]d[.ddd]e[+-]xx
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    DecimalNumber d;
    d.digits.clear();
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    int fractionDigits = 0;
    bool inFraction = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            inFraction = true;
            continue;
        }
        d.digits.push_back(text[i]);
        if (inFraction)
            ++fractionDigits;
    }
    int exp10 = 0;
    if (i < text.size()) {
        ++i;
        // from_chars accepts a minus but not a plus sign, so the plus is skipped.
        std::from_chars(text.data() + i + (text[i] == '+' ? 1 : 0), text.data() + text.size(), exp10);
    }
    // 0.17 is written 1.7e-01: digits 17, one fraction digit and exponent -1 give -2.
    d.exponent = exp10 - fractionDigits;
    normalize(d);
    return d;
}

std::optional<DecimalNumber> decimalFromText(QStringView text, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<DecimalNumber> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    while (!text.isEmpty() && text.front() == u' ')
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    if (text.isEmpty())
        return fail(QStringLiteral("no number given"));

    DecimalNumber d;
    d.digits.clear();
    qsizetype i = 0;
    if (text[i] == u'-' || text[i] == u'+') {
        d.negative = text[i] == u'-';
        ++i;
    }
    int groupLength = 0;   // digits since the last separator
    bool grouped = false;  // a separator was seen
    bool inFraction = false;
    int fractionDigits = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            d.digits.push_back(static_cast<char>(c.unicode()));
            anyDigit = true;
            if (inFraction)
                ++fractionDigits;
            else
                ++groupLength;
        } else if (c == u',' && !inFraction) {
            // The first group may have one to three digits, later ones exactly three, so
            // "1234,567" and "1,23,456" are refused. A comma after the decimal point falls through
            // to "not a number".
            if (groupLength == 0 || (grouped && groupLength != 3) || (!grouped && groupLength > 3))
                return fail(QStringLiteral("misplaced thousands separator in \"%1\"").arg(text));
            grouped = true;
            groupLength = 0;
        } else if (c == u'.' && !inFraction) {
            if (grouped && groupLength != 3)
                return fail(QStringLiteral("misplaced thousands separator in \"%1\"").arg(text));
            inFraction = true;
        } else {
            return fail(QStringLiteral("\"%1\" is not a number").arg(text));
        }
    }
    // Refuses a lone sign or point, while "5." and ".5" pass.
    if (!anyDigit)
        return fail(QStringLiteral("\"%1\" is not a number").arg(text));
    // The last group has no separator after it to trigger the check, so it is tested here; with a
    // decimal point this was done at the point.
    if (grouped && !inFraction && groupLength != 3)
        return fail(QStringLiteral("misplaced thousands separator in \"%1\"").arg(text));
    d.exponent = -fractionDigits;
    normalize(d);
    return d;
}

// The divisor must be positive. Division truncates toward zero and the remainder takes the sign of
// n, so -25 / 10 gives -2 and -5: half away from zero makes it -3, while Ceiling keeps -2. The
// step follows the sign of n, because q may be 0, as for -7 / 10.
Int128 divideRounded(Int128 n, Int128 divisor, RoundingMode mode)
{
    Int128 q = n / divisor;
    const Int128 r = n % divisor;
    switch (mode) {
    case RoundingMode::HalfAwayFromZero:
        if ((r < 0 ? -r : r) * 2 >= divisor)
            q += n < 0 ? -1 : 1;
        break;
    case RoundingMode::TruncateTowardZero:
        break;
    case RoundingMode::Ceiling:
        if (r > 0)
            ++q;
        break;
    }
    return q;
}

std::optional<Int128> scaleDecimal(const DecimalNumber& number, int scale, RoundingMode mode)
{
    // Any 38-digit number fits Int128, even after rounding up to 10^38; 39 digits might not.
    constexpr int MaxDigits = 38;
    const int shift = number.exponent + scale;
    std::string kept = number.digits;
    bool roundUp = false;
    if (shift >= 0) {
        if (number.digits != "0" && static_cast<int>(kept.size()) + shift > MaxDigits)
            return std::nullopt;
        if (number.digits != "0")
            kept.append(static_cast<std::size_t>(shift), '0');
    } else {
        const std::size_t drop = static_cast<std::size_t>(-shift);
        std::string dropped;
        if (drop >= kept.size()) {
            // The zeros between the kept digits and the number must be restored, as rounding looks
            // at the first dropped digit. 0.000006 at scale 4 drops "06" and gives 0; without the
            // zero, the 6 would round it up.
            dropped = std::string(drop - kept.size(), '0') + kept;
            kept = "0";
        } else {
            dropped = kept.substr(kept.size() - drop);
            kept.erase(kept.size() - drop);
        }
        const bool anyNonZero = dropped.find_first_not_of('0') != std::string::npos;
        switch (mode) {
        case RoundingMode::HalfAwayFromZero:
            // Decided on the magnitude, with the sign applied at the end, so halves move away from
            // zero: 1.00005 at scale 4 keeps 10000, drops 5 and gives 10001.
            roundUp = dropped[0] >= '5';
            break;
        case RoundingMode::TruncateTowardZero:
            break;
        case RoundingMode::Ceiling:
            // For a negative number dropping digits already moves it upward, so only positive ones
            // are stepped up.
            roundUp = anyNonZero && !number.negative;
            break;
        }
        if (static_cast<int>(kept.size()) > MaxDigits)
            return std::nullopt;
    }
    Int128 v = 0;
    for (char c : kept)
        v = v * 10 + (c - '0');
    if (roundUp)
        ++v;
    return number.negative ? -v : v;
}

}  // namespace kovra::detail
