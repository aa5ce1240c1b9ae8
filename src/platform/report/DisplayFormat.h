#pragma once
// Display formats of numbers and dates as the report layouts write them ("#,##0.00", "0.##",
// "dd/mm/yyyy", ...). Separators are always "," and "." whatever the locale; numbers are rounded half
// away from zero on their decimal value (a double on its shortest decimal form, so 2.675 gives 2.68).
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

// Number patterns: "0" and "#" digit places, one "." decimal point, "," anywhere in the whole part
// for thousands, quoted or other characters as literal text, up to three ";"-separated sections
// (positive;negative;zero). The decimal point is written only when fraction digits follow.
QString formatNumber(const QString& format, double value);
QString formatNumber(const QString& format, qint64 value);
// A scaled integer: value / 10^scale, exactly (a Currency holds its amount with scale 4).
QString formatScaled(const QString& format, qint64 value, int scale);
// A decimal number written as text ("-1234.5"); text that is not a number comes back unchanged.
QString formatDecimalText(const QString& format, const QString& number);

// Date patterns, case-insensitive: d dd ddd dddd, m mm mmm mmmm (minutes right after h or hh),
// yy yyyy, h hh, n nn, s ss, zzz, am/pm; "/" and ":" are written as they stand.
QString formatDateTime(const QString& format, const QDateTime& value);
QString formatDate(const QString& format, const QDate& value);
// True when the pattern formats dates rather than numbers.
bool isDateFormat(const QString& format);

// Formats a field value with an element's format: numbers with a number pattern, dates (and ISO date
// texts) with a date pattern ("dd/mm/yyyy" when none is given), other text as it stands; null is "".
QString formatValue(const QString& format, const QVariant& value);

// The exact decimal value of a number or numeric text, scaled to `scale` places and rounded half away
// from zero; false when the value is no number or does not fit.
bool toScaled(const QVariant& value, int scale, qint64& out);

} // namespace report
