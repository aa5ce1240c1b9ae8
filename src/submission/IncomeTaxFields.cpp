/*
 * Turns amounts, dates, ids and addresses into the text of the submission records. An amount is
 * scaled to an integer, written as bare digits with its sign in the last one, then zero-filled by
 * NumberField, which logs a value too long for its field. Free text goes through Latin1Text, which
 * logs the characters it will blank or drop. The special-character rows take the employee and file
 * from the log object, so the caller must set both before building a field.
 */
#include "IncomeTaxFields.h"

#include "IncomeTaxErrorLog.h"
#include "common/DecimalNumber.h"
#include "common/TextFunctions.h"
#include "engine/ResidenceValue.h"

#include <cmath>
#include <map>

using kovra::detail::Int128;

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' '); }

int MaskDecimals(const QString& mask)
{
    // "0.00" has 4 characters with the point at index 1, so 4 - 1 - 1 = 2 decimals.
    const int point = mask.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(mask.size()) - point - 1;
}

QString DigitsOf(Int128 n)
{
    if (n < 0)
        n = -n;
    QString digits;
    // Runs at least once, so that zero becomes "0" and not an empty text.
    do {
        digits.prepend(QLatin1Char(static_cast<char>('0' + static_cast<int>(n % 10))));
        n /= 10;
    } while (n > 0);
    return digits;
}

// A negative amount carries its sign in the last digit.
QString Overpunched(QString digits, bool negative)
{
    if (negative) {
        // -12.50 in cents comes here as "1250"; the last 0 turns into "}" and the result is
        // "125}".
        const QString punch = OverpunchDigit(digits.right(1));
        digits.chop(1);
        digits += punch;
    }
    return digits;
}

// The scaled absolute value as the mask writes it: at least one digit before the decimals.
QString FormatScaled(Int128 scaled, int decimals, bool negative)
{
    // Five cents arrive as 5 and are filled to decimals + 1 = 3 digits, "005", so the implied
    // point always has a digit before it.
    return Overpunched(DigitsOf(scaled).rightJustified(decimals + 1, QLatin1Char('0')), negative);
}

} // namespace

QString PadTextField(const QString& text, int width, QChar fill)
{
    if (width <= 0)
        return {};
    const QString trimmed = TrimStr(text);
    if (trimmed.size() >= width)
        return trimmed.left(width);
    return trimmed + QString(width - trimmed.size(), fill);
}

QString PadNumberField(const QString& text, int width, QChar fill)
{
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.left(width);
    return QString(width - text.size(), fill) + text;
}

QString FormatIncomeTaxAmount(const QString& mask, Currency value)
{
    const int decimals = std::clamp(MaskDecimals(mask), 0, 10);
    const Int128 raw = value.raw();
    // The raw value counts ten-thousandths. With mask "0.00", 12.345 is raw 123450, divided by
    // 10^(4 - 2) = 100 to 1234.5 and rounded to 1235; a mask of four or more decimals only
    // multiplies and loses nothing.
    const Int128 scaled = decimals >= 4
                              ? raw * kovra::detail::powerOfTen128(decimals - 4)
                              : kovra::detail::divideRounded(raw, kovra::detail::powerOfTen128(4 - decimals),
                                                             RoundingMode::HalfAwayFromZero);
    return FormatScaled(scaled, decimals, value.sign() < 0);
}

QString FormatIncomeTaxAmount(const QString& mask, double value)
{
    const int decimals = std::clamp(MaskDecimals(mask), 0, 10);
    const auto number = kovra::detail::decimalFromDouble(value);
    if (!number)
        return FormatScaled(0, decimals, false);
    const auto scaled = kovra::detail::scaleDecimal(*number, decimals, RoundingMode::HalfAwayFromZero);
    if (scaled)
        return FormatScaled(*scaled, decimals, value < 0);
    // Too many digits to scale (above 10^38): such a value has no fraction, so its digits and zeros.
    return Overpunched(QString::fromStdString(number->digits) +
                           QString(std::max(0, number->exponent + decimals), QLatin1Char('0')),
                       value < 0);
}

QString FormatIncomeTaxAmount(const QString& mask, qint64 wholeUnits)
{
    return FormatIncomeTaxAmount(mask, Currency::fromWhole(wholeUnits));
}

QString OverpunchDigit(const QString& digit)
{
    static const QString punches = QStringLiteral("}JKLMNOPQR");
    // isDigit() also accepts the digits of other scripts. Their codes lie above '9' and would
    // index past the table, hence the last test.
    if (digit.size() != 1 || !digit[0].isDigit() || digit[0].unicode() > '9')
        return {};
    // The digit is its own index in the table: "3" picks "L".
    return punches.mid(digit[0].unicode() - '0', 1);
}

QString RemoveDecimalPoint(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('.'));
    return out;
}

qint64 TruncCurrencyToDollars(Currency amount) { return amount.raw() / Currency::Scale; }

double TruncToScale(int scale, double value)
{
    if (scale <= 0 || !std::isfinite(value))
        return value;
    int decimals = 0;
    // Counts the tens in the scale: 100 gives 2. A scale of 50 gives 1, fails the power-of-ten
    // test below and is cut in binary at the end.
    for (int s = scale; s % 10 == 0 && s > 1; s /= 10)
        ++decimals;
    if (kovra::detail::powerOfTen128(decimals) == scale) {
        // Cut on the decimal digits, because the binary product can fall just short: 0.29 * 100 is
        // 28.999999999999996, which would be cut to 0.28 instead of staying 0.29.
        const auto number = kovra::detail::decimalFromDouble(value);
        const auto cut = number ? kovra::detail::scaleDecimal(*number, decimals, RoundingMode::TruncateTowardZero)
                                : std::nullopt;
        if (cut)
            return static_cast<double>(*cut) / scale;
    }
    return std::trunc(value * scale) / scale;
}

Currency TruncToScale(int scale, Currency value) { return TruncateCurrency(scale, value); }

QString CompactRegistrationNo(const QString& id)
{
    const int point = id.indexOf(QLatin1Char('.'));
    // mid() past the end is empty, so "1234." gives "1234".
    return point < 0 ? id : id.left(point) + id.mid(point + 1, 1);
}

QString NormalisePayerId(const QString& id, IncomeTaxErrorLog& log)
{
    const QString result = CompactRegistrationNo(id);
    if (result.size() > 12)
        log.AppendErrorLog(QStringLiteral(" Yayer id : ") + result + QStringLiteral(" exceeds the Max length 12 chars"));
    return result;
}

QString BankIdToCode(const QString& bankId)
{
    static const std::map<QString, QString> codes = {
        {"7047", "C"}, {"7065", "D"}, {"7083", "E"}, {"7092", "F"}, {"7108", "G"}, {"7126", "H"}, {"7418", "I"},
        {"7287", "K"}, {"7241", "M"}, {"7250", "N"}, {"7153", "P"}, {"7171", "1"}, {"9812", "1"}, {"7375", "2"},
        {"7339", "3"}, {"7986", "5"}, {"7214", "6"}, {"7232", "7"}, {"7302", "8"}, {"7144", "9"}, {"7621", "Q"},
        {"7056", "R"}, {"7366", "S"}};
    const auto it = codes.find(TrimStr(bankId));
    return it == codes.end() ? QStringLiteral("4") : it->second;
}

bool IsEmptyDate(const QDate& date) { return !date.isValid() || date == QDate(1899, 12, 30); }

QString DateField(const QDate& date)
{
    // A year outside 1 to 9999 does not fit the four year digits, and the field must stay eight
    // characters wide.
    if (IsEmptyDate(date) || date.year() < 1 || date.year() > 9999)
        return QString(8, QLatin1Char(' '));
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QStringList WrapAddressLines(const QString& text, int lineWidth)
{
    QStringList lines;
    if (lineWidth <= 0)
        return lines;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (true) {
        // Blanks before a line are dropped here, so a run of blanks at a break does not indent the
        // next line, and a text of blanks alone gives no lines.
        while (pos < n && IsBlank(text[pos]))
            ++pos;
        if (pos >= n)
            break;
        if (n - pos <= lineWidth) {
            lines << text.mid(pos);
            break;
        }
        // The last blank at most one past the line's end; none (or only at its start) cuts the word.
        qsizetype brk = -1;
        // Starts one past the line's end, because a blank there means the line fits exactly: at
        // width 5, "ABCDE FG" breaks at index 5 into "ABCDE" and "FG". The length test above keeps
        // that index inside the text.
        for (qsizetype i = pos + lineWidth; i > pos; --i) {
            if (IsBlank(text[i])) {
                brk = i;
                break;
            }
        }
        if (brk < 0) {
            lines << text.mid(pos, lineWidth);
            pos += lineWidth;
        } else {
            lines << text.mid(pos, brk - pos);
            pos = brk + 1;
        }
    }
    return lines;
}

QStringList AddressFields(const QString& text)
{
    // Wrapping at 29 for a field of 30 leaves at least one blank between neighbouring address
    // fields. A missing line reads as an empty text and becomes 30 blanks.
    const QStringList lines = WrapAddressLines(text, 29);
    QStringList fields;
    for (int i = 0; i < 3; ++i)
        fields << PadTextField(lines.value(i), 30);
    return fields;
}

QString Latin1Only(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // Tested before the Latin-1 range, since control characters such as a line feed also lie
        // below 0x100 and would otherwise be kept.
        if (IsControlCharacter(c))
            kept += QLatin1Char(' ');
        else if (c.unicode() <= 0xFF)
            kept += c;
    }
    return kept;
}

QString SpecialCharacterRow(const IncomeTaxErrorLog& log, const QString& employee, const QString& fieldName,
                            const QString& value)
{
    QString row = CheckSpecialChars(employee, fieldName, value);
    if (row.isEmpty())
        return row;
    // The listing shows one row a line: a control character of the value is shown by its code.
    if (HasControlCharacter(value)) {
        QString shown;
        for (const QChar c : value)
            shown += IsControlCharacter(c) ? QStringLiteral("<%1>").arg(int(c.unicode()), 2, 16, QLatin1Char('0')).toUpper() : QString(c);
        const QString before = QStringLiteral(" Value : ");
        // Searched together with its label, so that the same text earlier in the row, in the
        // employee or field name, is not replaced. If the row has no such label it stays as it
        // was.
        const qsizetype at = row.indexOf(before + value);
        if (at >= 0)
            row.replace(at + before.size(), value.size(), shown);
    }
    if (log.IncomeTaxCurrentFile.isEmpty())
        return row;
    return row + QStringLiteral(" (file ") + log.IncomeTaxCurrentFile + QLatin1Char(')');
}

QString Latin1Text(const QString& value, const QString& fieldName, IncomeTaxErrorLog& log)
{
    if (!IsLatin1Text(value) || HasControlCharacter(value))
        log.AppendErrorLog(SpecialCharacterRow(log, log.IncomeTaxCurrentEmployee, fieldName, value));
    return Latin1Only(value);
}

QString DetailPlace(const QString& empNo, const QString& file)
{
    return QStringLiteral("Employee ") + empNo + QLatin1Char(' ') + file;
}

QString TrailerPlace(const QString& file) { return file + QStringLiteral(" trailer"); }

QString HeaderPlace(const QString& file) { return file + QStringLiteral(" header"); }

QString NumberField(const QString& digits, int width, const QString& place, int position, IncomeTaxErrorLog& log)
{
    // Checked before padding, because PadNumberField cuts silently: "123456" in a field of 5 would
    // leave "12345". An overpunched last character counts as a digit of the width.
    if (digits.size() > width)
        log.AppendErrorLog(place + QStringLiteral(" position ") + QString::number(position) + QStringLiteral(" : amount ") +
                           digits + QStringLiteral(" exceeds ") + QString::number(width) + QStringLiteral(" digits!"));
    return PadNumberField(digits, width, QLatin1Char('0'));
}

QString WholeDollarField(Currency amount, int width, const QString& place, int position, IncomeTaxErrorLog& log)
{
    // Truncated before formatting, so -0.75 becomes a plain 0 without a sign, while -12.99 becomes
    // -12 and is written "1K".
    return NumberField(FormatIncomeTaxAmount(QStringLiteral("0"), TruncCurrencyToDollars(amount)), width, place,
                       position, log);
}

QString CentsField(Currency amount, int width, const QString& place, int position, IncomeTaxErrorLog& log)
{
    return NumberField(FormatIncomeTaxAmount(QStringLiteral("0.00"), amount), width, place, position, log);
}
