/*
 * Turns single values into the text of fixed-width fields: padding and cutting, amounts, payee and
 * passport numbers, and bank codes. The functions share no state. The checks report to the
 * caller's error log and still return a value, so a bad field does not stop the run.
 */
#include "IraslineFields.h"

#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxFields.h"

namespace gateway {

QString FixWidthLeft(const QString& text, int width, QChar fill)
{
    // Needed because QString::left returns the whole text for a negative width.
    if (width <= 0)
        return {};
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), fill);
}

QString FixWidthRight(const QString& text, int width, QChar fill)
{
    if (width <= 0)
        return {};
    return text.size() >= width ? text.left(width) : QString(width - text.size(), fill) + text;
}

QString StripCommas(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(','));
    return out;
}

QString FormatSubmissionAmount(const QString& mask, Currency amount, const QString& batch)
{
    // The decimals are the characters after the point: "0.00" has size 4 and point 1, giving 2,
    // while "0" has no point and gives 0.
    const int point = mask.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : static_cast<int>(mask.size()) - point - 1;
    const Currency value = batch == QLatin1String("O") ? amount.abs() : amount;
    return StripCommas(value.toString(decimals));
}

bool WholeDollarsFromText(const QString& text, QString& dollars)
{
    // Clearing first leaves dollars empty on failure, but it also means text and dollars must not
    // be the same string.
    dollars.clear();
    if (text.isEmpty())
        return true;
    const std::optional<Currency> value = Currency::parse(text.trimmed());
    if (!value)
        return false;
    dollars = QString::number(TruncCurrencyToDollars(*value));
    return true;
}

QString NormalisePayeeId(const QString& id, const QString& empNo, IncomeTaxErrorLog& log)
{
    if (id.startsWith(QLatin1String("8/0")))
        return id;
    QString result;
    // The cut to ten comes before the separators are dropped: "S1234567/D" gives nine characters,
    // but "S.1234567/D" loses its D and gives eight, which is logged.
    for (const QChar c : id.left(10)) {
        if (c != QLatin1Char('.') && c != QLatin1Char('/'))
            result += c;
    }
    if (result.size() != 9)
        log.AppendErrorLog(QStringLiteral("Employee # ") + empNo + QStringLiteral(" Invalid payee ID : ") + result);
    return result;
}

QString CheckPassportNo(const QString& passport, const QString& empNo, IncomeTaxErrorLog& log)
{
    if (passport.isEmpty())
        log.AppendErrorLog(QStringLiteral("Employee ") + empNo + QStringLiteral(" passport cannot be blank !"));
    return passport;
}

QString BankCodeToIrasChar(const QString& bankId)
{
    return QStringLiteral("AWE") + BankIdToCode(bankId) + QStringLiteral("  ");
}

QString NumberFieldLeft(const QString& value, int width, const QString& where, IncomeTaxErrorLog& log)
{
    // Only the part before the point is measured. At width 4, "1234.56" is written as "1234"
    // without a log entry, while "-1234.56" has five and is logged.
    const int point = value.indexOf(QLatin1Char('.'));
    const qsizetype integerPart = point < 0 ? value.size() : point;
    if (integerPart > width)
        log.AppendErrorLog(where + QStringLiteral(" : ") + value + QStringLiteral(" exceeds ") + QString::number(width) +
                           QStringLiteral(" characters!"));
    return FixWidthLeft(value, width);
}

} // namespace gateway
