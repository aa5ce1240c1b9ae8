/*
 * Implements the money arithmetic on raw ten-thousandths, with Int128 for intermediate results so
 * that range checks happen before narrowing to 64 bits. Text and doubles first become a
 * DecimalNumber, which scaleDecimal rounds to four decimals; rates take the same path but keep
 * their own scale. Multiplication rounds the exact product once through divideRounded. Results out
 * of range are either clamped by saturate or refused by checkedFromRaw, depending on the
 * operation.
 */
#include "Currency.h"

#include "DecimalNumber.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>

using kovra::detail::Int128;

namespace {

// The lower bound is MinRaw, not INT64_MIN, which keeps negation and abs() free of overflow.
std::int64_t saturate(Int128 v)
{
    if (v > Currency::MaxRaw)
        return Currency::MaxRaw;
    if (v < Currency::MinRaw)
        return Currency::MinRaw;
    return static_cast<std::int64_t>(v);
}

// With a mantissa below 10^18 and a raw amount below 9.3 * 10^18, the product stays below 10^37
// and fits Int128, whose limit is about 1.7 * 10^38.
constexpr std::int64_t MaxRateMantissa = 999'999'999'999'999'999;  // below 10^18
constexpr int MaxRateScale = 30;

// The scale is the number of decimals present: 0.17 arrives as digits 17 with exponent -2 and
// becomes mantissa 17, scale 2. A positive exponent is multiplied out at scale 0, so 1200 becomes
// mantissa 1200. Nothing is returned when the mantissa would pass the limit.
std::optional<Currency::Rate> rateFromDecimal(const kovra::detail::DecimalNumber& d)
{
    int scale = d.exponent < 0 ? -d.exponent : 0;
    if (scale > MaxRateScale)
        scale = MaxRateScale;
    const auto scaled = kovra::detail::scaleDecimal(d, scale, RoundingMode::HalfAwayFromZero);
    if (!scaled || *scaled > MaxRateMantissa || *scaled < -MaxRateMantissa)
        return std::nullopt;
    return Currency::Rate{static_cast<std::int64_t>(*scaled), scale};
}

}  // namespace

std::optional<Currency::Rate> Currency::Rate::parse(QStringView text, QString* error)
{
    const auto d = kovra::detail::decimalFromText(text, error);
    if (!d)
        return std::nullopt;
    auto rate = rateFromDecimal(*d);
    if (!rate && error)
        *error = QStringLiteral("the rate \"%1\" has too many digits").arg(text);
    return rate;
}

Currency::Rate Currency::Rate::fromDouble(double value)
{
    const auto d = kovra::detail::decimalFromDouble(value);
    // NaN has no sign or size to saturate to, so it becomes rate 0; an infinity keeps its sign and
    // takes the largest mantissa.
    if (!d)
        return std::isnan(value) ? Rate{} : Rate{value < 0 ? -MaxRateMantissa : MaxRateMantissa, 0};
    if (auto rate = rateFromDecimal(*d))
        return *rate;
    return Rate{d->negative ? -MaxRateMantissa : MaxRateMantissa, 0};
}

// The raw count already is a mantissa at scale 4: 1.5 gives 15000 and 4. It may exceed
// MaxRateMantissa, but the product of two 64-bit values still fits Int128.
Currency::Rate Currency::Rate::fromCurrency(const Currency& value) { return Rate{value.raw(), 4}; }

Currency Currency::fromWhole(std::int64_t units) { return Currency(saturate(Int128(units) * Scale)); }

std::optional<Currency> Currency::parse(QStringView text, QString* error)
{
    const auto d = kovra::detail::decimalFromText(text, error);
    if (!d)
        return std::nullopt;
    const auto scaled = kovra::detail::scaleDecimal(*d, 4, RoundingMode::HalfAwayFromZero);
    // Checked while still 128 bits wide; after the cast an amount out of range would look like an
    // ordinary one.
    if (!scaled || *scaled > MaxRaw || *scaled < MinRaw) {
        if (error)
            *error = QStringLiteral("the amount \"%1\" is too large").arg(text);
        return std::nullopt;
    }
    return Currency(static_cast<std::int64_t>(*scaled));
}

std::optional<Currency> Currency::fromDouble(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    // Most stored amounts have at most four decimals: when the four-decimal value nearest to `value`
    // gives back exactly `value`, it is the one such decimal (below 10^11 doubles lie closer together
    // than 0.0001), so the shortest text of `value` is that decimal and rounding leaves it unchanged.
    if (value == 0)
        return Currency();
    if (std::fabs(value) < 1e11) {
        // rint rounds as nearbyint does in the default mode, without saving the FP environment.
        const double scaled = std::rint(value * static_cast<double>(Scale));
        const auto raw = static_cast<std::int64_t>(scaled);
        // Below 10^11 the scaled value stays under 10^15, where doubles hold whole numbers
        // exactly. A value such as 0.30000000000000004 scales to 3000, but 3000 / 10000 does not
        // give it back, so it takes the decimal path below.
        if (static_cast<double>(raw) / static_cast<double>(Scale) == value)
            return Currency(raw);
    }
    const auto d = kovra::detail::decimalFromDouble(value);
    if (!d)
        return Currency(value < 0 ? MinRaw : MaxRaw);
    const auto scaled = kovra::detail::scaleDecimal(*d, 4, RoundingMode::HalfAwayFromZero);
    if (!scaled)
        return Currency(d->negative ? MinRaw : MaxRaw);
    return Currency(saturate(*scaled));
}

Currency Currency::fromVariant(const QVariant& value, bool* wasNull, bool* ok)
{
    if (wasNull)
        *wasNull = false;
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull()) {
        if (wasNull)
            *wasNull = true;
        return {};
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const auto c = fromDouble(value.toDouble());
        if (!c && ok)
            *ok = false;
        return c.value_or(Currency{});
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return fromWhole(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const auto u = value.toULongLong();
        // Casting a larger unsigned value to a signed one would make it negative, so it saturates
        // first.
        return u > static_cast<qulonglong>(INT64_MAX) ? Currency(MaxRaw) : fromWhole(static_cast<std::int64_t>(u));
    }
    default:
        break;
    }
    const QString text = value.toString();
    // Blank text gives 0 with *ok still true and *wasNull still false, so a caller cannot tell it
    // from a stored zero.
    if (text.trimmed().isEmpty())
        return {};
    const auto c = parse(text);
    if (!c && ok)
        *ok = false;
    return c.value_or(Currency{});
}

double Currency::toDouble() const
{
    // The double nearest to the decimal value, so 0.1 comes out as the double nearest to 0.1: below
    // 2^53 both operands are exact and the division is correctly rounded; beyond, through the text.
    constexpr std::int64_t exact = std::int64_t(1) << 53;
    if (raw_ > -exact && raw_ < exact)
        return static_cast<double>(raw_) / static_cast<double>(Scale);
    return toString(4).toDouble();
}

QString Currency::toString(int decimals, bool thousandsSeparators) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Rounding comes before the sign is looked at, so -0.004 at two decimals prints as "0.00"
    // without a minus.
    const std::int64_t r = rounded(decimals).raw_;
    const std::uint64_t magnitude = r < 0 ? static_cast<std::uint64_t>(-r) : static_cast<std::uint64_t>(r);
    QString whole = QString::number(magnitude / Scale);
    // Works from the right, so an insertion does not shift the positions still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    if (thousandsSeparators)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    QString out = r < 0 ? QStringLiteral("-") + whole : whole;
    if (decimals > 0) {
        // The padding keeps leading zeros: for 12.05 the remainder is 500, written "0500" and cut
        // to "05". Since r is already rounded, the digits cut off are zeros.
        const QString fraction = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QChar(u'0'));
        out += u'.' + fraction.left(decimals);
    }
    return out;
}

Currency Currency::rounded(int decimals, RoundingMode mode) const
{
    decimals = std::clamp(decimals, 0, 4);
    if (decimals == 4)
        return *this;
    const Int128 unit = kovra::detail::powerOfTen128(4 - decimals);
    // At two decimals the unit is 100: raw 12350 (1.235) gives 123.5, rounded to 124, and back to
    // raw 12400. Near MaxRaw rounding up can leave the 64-bit range, hence the saturation.
    return Currency(saturate(kovra::detail::divideRounded(raw_, unit, mode) * unit));
}

Currency Currency::multiplied(const Rate& rate, int decimals, RoundingMode mode) const
{
    decimals = std::clamp(decimals, 0, 4);
    const int scale = std::clamp(rate.scale, 0, MaxRateScale);
    // 1234.56 * 0.17: raw 12345600 * 17 = 209875200 at scale 6. For two decimals it is divided by
    // 10^4, giving 20987.52 and then 20988, which times the unit 100 is raw 2098800, or 209.88.
    const Int128 product = Int128(raw_) * rate.mantissa;  // scale 4 + rate.scale
    const Int128 atDecimals = kovra::detail::divideRounded(product, kovra::detail::powerOfTen128(4 + scale - decimals), mode);
    const Int128 unit = kovra::detail::powerOfTen128(4 - decimals);
    // Compared by division before multiplying back, because atDecimals * unit could overflow even
    // Int128 for huge products.
    if (atDecimals > MaxRaw / unit)
        return Currency(MaxRaw);
    if (atDecimals < MinRaw / unit)
        return Currency(MinRaw);
    return Currency(static_cast<std::int64_t>(atDecimals * unit));
}

Currency Currency::multiplied(Currency rate, int decimals, RoundingMode mode) const
{
    return multiplied(Rate::fromCurrency(rate), decimals, mode);
}

Currency Currency::multiplied(double rate, int decimals, RoundingMode mode) const
{
    return multiplied(Rate::fromDouble(rate), decimals, mode);
}

Currency Currency::times(std::int64_t n) const { return Currency(saturate(Int128(raw_) * n)); }

namespace {

// The refusing counterpart of saturate: the caller gets nothing and has to handle the overflow.
std::optional<Currency> checkedFromRaw(Int128 raw)
{
    if (raw > Currency::MaxRaw || raw < Currency::MinRaw)
        return std::nullopt;
    return Currency::fromRaw(static_cast<std::int64_t>(raw));
}

} // namespace

std::optional<Currency> Currency::checkedAdd(Currency a, Currency b) { return checkedFromRaw(Int128(a.raw_) + b.raw_); }
std::optional<Currency> Currency::checkedSubtract(Currency a, Currency b) { return checkedFromRaw(Int128(a.raw_) - b.raw_); }
std::optional<Currency> Currency::checkedTimes(std::int64_t n) const { return checkedFromRaw(Int128(raw_) * n); }

Currency& Currency::operator+=(Currency other)
{
    raw_ = saturate(Int128(raw_) + other.raw_);
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    raw_ = saturate(Int128(raw_) - other.raw_);
    return *this;
}
