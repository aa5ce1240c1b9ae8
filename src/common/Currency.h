#pragma once
// The program's only money type: a signed 64-bit count of ten-thousandths (four decimals), like the
// database's currency columns. All arithmetic is exact integer arithmetic.
//
// Overflow: every operation saturates at +/-MaxRaw (about 922 trillion dollars) instead of wrapping;
// no amount in a payroll comes near it, so a saturated value only ever marks a programming error and
// stays visibly absurd rather than turning into a plausible wrong number.
#include "RoundingMode.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    static constexpr std::int64_t MaxRaw = INT64_MAX;
    static constexpr std::int64_t MinRaw = -INT64_MAX;  // symmetric, so negation never overflows

    // A multiplier such as a contribution rate, kept exactly: mantissa * 10^-scale.
    struct Rate {
        std::int64_t mantissa = 0;
        int scale = 0;  // 0..30

        // Exact; more than 30 decimals are rounded half away from zero. Nothing for malformed text.
        static std::optional<Rate> parse(QStringView text, QString* error = nullptr);
        // The double's shortest decimal form (0.17 is exactly 17/100). NaN gives 0; infinities and
        // magnitudes of 10^18 or more saturate.
        static Rate fromDouble(double value);
        static Rate fromCurrency(const Currency& value);
    };

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) { return Currency(raw < MinRaw ? MinRaw : raw); }
    static Currency fromWhole(std::int64_t units);

    // Text such as "1,234.5678", "-0.5", "12", " 7.25 " (blanks around are allowed; thousands
    // separators must be in groups of three). More than four decimals are rounded half away from
    // zero. Nothing, with the reason in *error, for malformed text or a value out of range.
    static std::optional<Currency> parse(QStringView text, QString* error = nullptr);

    // The double's shortest decimal form rounded half away from zero to four decimals (so 1.00005
    // gives 1.0001). Nothing for NaN; infinities and huge values saturate.
    static std::optional<Currency> fromDouble(double value);

    // A value read from the database: double, integer or text. Null gives 0 with *wasNull set;
    // text that is not a number gives 0 with *ok cleared. Blank text counts as 0.
    static Currency fromVariant(const QVariant& value, bool* wasNull = nullptr, bool* ok = nullptr);

    constexpr std::int64_t raw() const { return raw_; }
    // For binding into SQL (REAL columns) and for report layouts only, never for arithmetic.
    double toDouble() const;
    QVariant toVariant() const { return QVariant(toDouble()); }

    // Fixed decimals (0..4, rounded half away from zero when fewer than four), "-" for negatives,
    // optionally with "," between thousands: Currency::parse("-1234.5")->toString(2, true) is
    // "-1,234.50".
    QString toString(int decimals = 2, bool thousandsSeparators = false) const;

    bool isZero() const { return raw_ == 0; }
    int sign() const { return raw_ < 0 ? -1 : (raw_ > 0 ? 1 : 0); }
    Currency abs() const { return Currency(raw_ < 0 ? -raw_ : raw_); }

    // Rounded to 0..4 decimals (other values are clamped into that range).
    Currency rounded(int decimals, RoundingMode mode = RoundingMode::HalfAwayFromZero) const;
    // Whole dollars, the cents dropped toward zero.
    Currency truncatedWhole() const { return rounded(0, RoundingMode::TruncateTowardZero); }

    // this * rate, computed exactly and then rounded once to `decimals` (0..4) with the mode.
    Currency multiplied(const Rate& rate, int decimals, RoundingMode mode) const;
    Currency multiplied(Currency rate, int decimals, RoundingMode mode) const;
    Currency multiplied(double rate, int decimals, RoundingMode mode) const;
    // this * n (a count, not a rate).
    Currency times(std::int64_t n) const;

    // Sums, differences and products that do not fit are errors where a result is stored or
    // reported: nothing, never a saturated or wrapped value.
    static std::optional<Currency> checkedAdd(Currency a, Currency b);
    static std::optional<Currency> checkedSubtract(Currency a, Currency b);
    std::optional<Currency> checkedTimes(std::int64_t n) const;

    Currency operator-() const { return Currency(-raw_); }
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) = default;

private:
    constexpr explicit Currency(std::int64_t raw) : raw_(raw) {}
    std::int64_t raw_ = 0;
};
