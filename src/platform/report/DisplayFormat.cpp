/*
 * Formats numbers and dates by pattern, and turns values into scaled integers, working on decimal
 * digits held as text. A number first becomes a Decimal through parseDecimal, fromDouble or
 * fromScaled; formatDecimal then picks a section of the pattern, parsePattern reads it, and
 * applyPattern rounds and writes the digits. formatDateTime walks date patterns on its own.
 * formatValue chooses between the two routes by the value's type and isDateFormat. toScaled uses
 * the same Decimal and rounding, so scaled and printed amounts round alike.
 */
#include "DisplayFormat.h"

#include <array>
#include <charconv>
#include <cmath>

namespace report {

namespace {

// A decimal number as digit texts: whole part without leading zeros, fraction as written.
struct Decimal {
    bool negative = false;
    // Empty for a value below one: 0.5 is whole "" and fraction "5". The functions that build or
    // round a Decimal keep it so, and the pattern decides whether a 0 is written back.
    QString whole;
    QString fraction;

    bool isZero() const
    {
        for (QChar c : whole + fraction)
            if (c != '0')
                return false;
        return true;
    }
};

// Takes an optional sign, ASCII digits and one point; an exponent or a thousands comma makes it
// fail, and out is then untouched. "007.50" gives whole "7" and fraction "50".
bool parseDecimal(const QString& text, Decimal& out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    Decimal d;
    int i = 0;
    if (t[0] == '-' || t[0] == '+') {
        d.negative = t[0] == '-';
        ++i;
    }
    bool seenPoint = false, seenDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            (seenPoint ? d.fraction : d.whole) += c;
        } else {
            return false;
        }
    }
    // A lone sign or point gets this far without a digit and is no number.
    if (!seenDigit)
        return false;
    while (d.whole.size() > 1 && d.whole[0] == '0')
        d.whole.remove(0, 1);
    if (d.whole == "0")
        d.whole.clear();
    out = d;
    return true;
}

Decimal fromDouble(double value)
{
    std::array<char, 400> buf{};
    // Fixed notation avoids the exponent that parseDecimal refuses, and any finite double fits in
    // 400 characters. Infinity and NaN would fail to parse and come out as zero, so callers must
    // test for them first.
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    Decimal d;
    parseDecimal(QString::fromLatin1(buf.data(), static_cast<int>(res.ptr - buf.data())), d);
    return d;
}

Decimal fromScaled(qint64 value, int scale)
{
    Decimal d;
    d.negative = value < 0;
    // Through the unsigned magnitude so that the smallest qint64 has one too.
    quint64 magnitude = d.negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // Pads until one digit is left before the point: 5 at scale 4 becomes "00005", split into
        // "0" and "0005".
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, '0') + digits;
        d.whole = digits.left(digits.size() - scale);
        d.fraction = digits.right(scale);
    } else {
        d.whole = digits;
    }
    while (!d.whole.isEmpty() && d.whole[0] == '0')
        d.whole.remove(0, 1);
    return d;
}

// Rounds the magnitude half away from zero to `places` fraction digits.
void roundTo(Decimal& d, int places)
{
    if (d.fraction.size() <= places) {
        d.fraction = d.fraction.leftJustified(places, '0');
        return;
    }
    // The first dropped digit decides alone: from 5 up the rest is at least a half, whatever
    // follows.
    const bool up = d.fraction[places] >= '5';
    QString digits = d.whole + d.fraction.left(places);
    if (up) {
        int i = digits.size() - 1;
        // Carries through trailing nines: 9.995 to two places starts as "999", turns to "000" and
        // gets a 1 in front, giving 10.00. For 0.5 to no places the digits are empty, and the
        // carry alone gives 1.
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i < 0)
            digits.prepend('1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    d.whole = digits.left(digits.size() - places);
    d.fraction = digits.right(places);
    while (!d.whole.isEmpty() && d.whole[0] == '0')
        d.whole.remove(0, 1);
}

// Cuts at semicolons outside quotes. The quotes stay in the text for parsePattern to interpret,
// and even an empty format yields one section, so sections[0] exists.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct Pattern {
    QString prefix;
    QString suffix;
    int wholePlaces = 0;
    // Counted from the first 0 to the point: "#,##0" needs one whole digit, "0000" needs four.
    int minWhole = 0;
    int maxFraction = 0;
    int minFraction = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Reads one section in a single pass; text before the first digit place becomes the prefix, text
// after it the suffix. "#,##0.00" gives wholePlaces 4, minWhole 1, both fraction limits 2, and
// thousands on.
Pattern parsePattern(const QString& section)
{
    Pattern p;
    bool inFraction = false;
    bool afterDigits = false;
    int firstZeroWhole = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (p.hasDigits ? p.suffix : p.prefix) += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '0' || c == '#') {
            p.hasDigits = true;
            afterDigits = false;
            if (inFraction) {
                ++p.maxFraction;
                // A 0 also makes the # places before it mandatory, so "0.#0" writes two fraction
                // digits.
                if (c == '0')
                    p.minFraction = p.maxFraction;
            } else {
                if (c == '0' && firstZeroWhole < 0)
                    firstZeroWhole = p.wholePlaces;
                ++p.wholePlaces;
            }
            if (!p.suffix.isEmpty()) {
                // Literals between digit places are dropped; the layouts use none.
                p.suffix.clear();
            }
            continue;
        }
        // A point after trailing text is literal, like the last one in "0 pcs.".
        if (c == '.' && !inFraction && !afterDigits) {
            inFraction = true;
            p.hasDigits = true;
            continue;
        }
        if (c == ',' && !inFraction && p.hasDigits) {
            p.thousands = true;
            continue;
        }
        if (p.hasDigits)
            afterDigits = true;
        (p.hasDigits ? p.suffix : p.prefix) += c;
    }
    p.minWhole = firstZeroWhole < 0 ? 0 : p.wholePlaces - firstZeroWhole;
    return p;
}

QString applyPattern(const Pattern& p, Decimal d, bool writeSign)
{
    roundTo(d, p.maxFraction);
    QString fraction = d.fraction;
    while (fraction.size() > p.minFraction && fraction.endsWith('0'))
        fraction.chop(1);
    QString whole = d.whole;
    if (whole.size() < p.minWhole)
        whole = QString(p.minWhole - whole.size(), '0') + whole;
    if (p.thousands) {
        // Works from the right, so an insertion does not shift the positions still to come:
        // 1234567 becomes 1234,567 and then 1,234,567. Padding has been done by now, so "0,000"
        // writes 5 as 0,005.
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, ',');
    }
    QString out = whole;
    if (!fraction.isEmpty())
        out += '.' + fraction;
    // Tested after rounding, so -0.004 under "0.00" prints as 0.00 without a minus.
    const bool zero = d.isZero();
    return (writeSign && d.negative && !zero ? QStringLiteral("-") : QString()) + p.prefix + out + p.suffix;
}

QString formatDecimal(const QString& format, const Decimal& value)
{
    if (format.isEmpty()) {
        QString out = value.whole.isEmpty() ? QStringLiteral("0") : value.whole;
        QString fraction = value.fraction;
        while (fraction.endsWith('0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            out += '.' + fraction;
        return (value.negative && !value.isZero() ? "-" : "") + out;
    }
    const QStringList sections = splitSections(format);
    if (value.isZero() && sections.size() >= 3 && !sections[2].isEmpty())
        return applyPattern(parsePattern(sections[2]), value, false);
    // This section brings its own sign, so none is added: -5 under "0.00;(0.00)" prints (5.00).
    // Otherwise the first section serves, with the minus in front of its prefix.
    if (value.negative && sections.size() >= 2 && !sections[1].isEmpty())
        return applyPattern(parsePattern(sections[1]), value, false);
    const Pattern p = parsePattern(sections[0]);
    // A first section without digit places prints its text in place of the number.
    if (!p.hasDigits)
        return p.prefix;
    return applyPattern(p, value, true);
}

// English names whatever the locale; the index is the month less one.
const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday.
const char* const dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Expects c in lower case and ignores the case of the pattern. The character at i counts itself,
// so formatDateTime moves on by at least one.
int runLength(const QString& f, int i, QChar c)
{
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

QString pad(int v, int width) { return QString::number(v).rightJustified(width, '0'); }

bool isoDate(const QString& text, QDateTime& out)
{
    const QString t = text.trimmed();
    // Ten characters are taken as a date alone, at midnight; formatValue repeats this length test
    // to tell it from a date with a time.
    if (t.size() == 10) {
        QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) {
            out = QDateTime(d, QTime(0, 0));
            return true;
        }
        return false;
    }
    // The dashes are checked first, so other long texts never reach the date parsers.
    if (t.size() >= 16 && t[4] == '-' && t[7] == '-') {
        QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
        if (dt.isValid()) {
            out = dt;
            return true;
        }
    }
    return false;
}

} // namespace

QString formatNumber(const QString& format, double value)
{
    if (!std::isfinite(value))
        return QString();
    return formatDecimal(format, fromDouble(value));
}

QString formatNumber(const QString& format, qint64 value) { return formatDecimal(format, fromScaled(value, 0)); }

QString formatScaled(const QString& format, qint64 value, int scale)
{
    return formatDecimal(format, fromScaled(value, scale));
}

QString formatDecimalText(const QString& format, const QString& number)
{
    Decimal d;
    if (!parseDecimal(number, d))
        return number;
    return formatDecimal(format, d);
}

QString formatDateTime(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Survives spaces and colons, so mm in "hh:mm" means minutes, while in "hh:nn dd/mm" it means
    // the month.
    bool lastWasHour = false;
    // An am/pm marker anywhere in the pattern puts its hours on the 12-hour clock.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    // On the 12-hour clock both midnight and noon show as 12, and 13 shows as 1.
    const int hour = twelveHour ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == '"' || c == '\'') {
            // A quote that is never closed makes the rest of the pattern literal.
            int end = format.indexOf(c, i + 1);
            if (end < 0)
                end = format.size();
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Must come before the letter runs, which would read its m as a month or minutes.
        if (format.mid(i, 5).compare("am/pm", Qt::CaseInsensitive) == 0) {
            // Written in the letter case the pattern gives it ("AM/PM" -> "PM").
            out += time.hour() < 12 ? format.mid(i, 2) : format.mid(i + 3, 2);
            i += 5;
            continue;
        }
        const int n = runLength(format, i, lc);
        if (lc == 'y') {
            // One or two letters give 2024 as 24, three or more as 2024.
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
        } else if (lc == 'm' && lastWasHour && n <= 2) {
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
        } else if (lc == 'm') {
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += pad(date.month(), 2);
            else if (n == 3)
                out += QString::fromLatin1(monthNames[date.month() - 1]).left(3);
            else
                out += QString::fromLatin1(monthNames[date.month() - 1]);
        } else if (lc == 'd') {
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += QString::fromLatin1(dayNames[date.dayOfWeek() - 1]).left(3);
            else
                out += QString::fromLatin1(dayNames[date.dayOfWeek() - 1]);
        } else if (lc == 'h') {
            out += n == 1 ? QString::number(hour) : pad(hour, 2);
        } else if (lc == 'n') {
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
        } else if (lc == 's') {
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
        } else if (lc == 'z') {
            out += n >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
        } else {
            out += QString(n, c);
        }
        if (lc != ' ' && lc != ':')
            lastWasHour = lc == 'h';
        i += n;
    }
    return out;
}

QString formatDate(const QString& format, const QDate& value)
{
    return value.isValid() ? formatDateTime(format, QDateTime(value, QTime(0, 0))) : QString();
}

// A 0 or # outside quotes settles it as a number pattern, even beside date letters: "0 days" is
// one, "dd/mm" is not. An empty or fully quoted pattern is no date format either.
bool isDateFormat(const QString& format)
{
    bool dateLetters = false;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '0' || c == '#')
            return false;
        if (QStringLiteral("dmyhns").contains(c.toLower()))
            dateLetters = true;
    }
    return dateLetters;
}

QString formatValue(const QString& format, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // A date with a number pattern falls back to this form, whereas a number with a date pattern
    // prints as empty text.
    const QString dateFormat = isDateFormat(format) ? format : QStringLiteral("dd/mm/yyyy");
    switch (value.metaType().id()) {
    case QMetaType::QDate: return formatDate(dateFormat, value.toDate());
    case QMetaType::QDateTime: return formatDateTime(dateFormat, value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float: return isDateFormat(format) ? QString() : formatNumber(format, value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: return isDateFormat(format) ? QString() : formatNumber(format, value.toLongLong());
    case QMetaType::UInt:
    // Goes through text because the upper half of the unsigned range does not fit the qint64
    // overload.
    case QMetaType::ULongLong: return formatDecimalText(format, QString::number(value.toULongLong()));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: break;
    }
    const QString text = value.toString();
    QDateTime dt;
    // Without a format, an ISO text counts as a date: "2024-03-09" prints as 09/03/2024. A number
    // pattern skips this step, and the text is tried as a number instead.
    if ((format.isEmpty() || isDateFormat(format)) && isoDate(text, dt))
        return text.trimmed().size() == 10 ? formatDate(dateFormat, dt.date()) : formatDateTime(dateFormat, dt);
    if (!format.isEmpty() && !isDateFormat(format))
        return formatDecimalText(format, text);
    return text;
}

// Leaves out untouched on failure. 12.345 at scale 2 rounds to whole "12" and fraction "35",
// joined and read as 1235. Unsigned integers and texts take the default route through
// parseDecimal.
bool toScaled(const QVariant& value, int scale, qint64& out)
{
    if (!value.isValid() || value.isNull())
        return false;
    Decimal d;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble()))
            return false;
        d = fromDouble(value.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        d = fromScaled(value.toLongLong(), 0);
        break;
    case QMetaType::Bool: return false;
    default:
        if (!parseDecimal(value.toString(), d))
            return false;
    }
    roundTo(d, scale);
    const QString digits = d.whole + d.fraction;
    bool ok = false;
    // Zero at scale 0 has no digits left, which toLongLong would reject, so it is handled apart.
    // The magnitude must fit a qint64 before the sign is put back.
    const qint64 magnitude = digits.isEmpty() ? 0 : digits.toLongLong(&ok);
    if (!digits.isEmpty() && !ok)
        return false;
    out = d.negative ? -magnitude : magnitude;
    return true;
}

} // namespace report
