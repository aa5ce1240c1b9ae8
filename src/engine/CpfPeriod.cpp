#include "CpfPeriod.h"

namespace {

// The number written at `from` as QStringView::toInt reads it (0 when not a number); periods are
// read for every month of every employee, so six digits are read without the general parser.
int digitsAt(const QString& text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return QStringView(text).mid(from, count).toInt();
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return QStringView(text).mid(from, count).toInt();
        n = 10 * n + (c - u'0');
    }
    return n;
}

} // namespace

bool IsValidPeriod(const QString& period)
{
    if (period.size() != 6)
        return false;
    for (const QChar c : period)
        if (c < u'0' || c > u'9')
            return false;
    const int month = digitsAt(period, 4, 2);
    return month >= 1 && month <= 12;
}

QString PeriodOf(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMM")) : QString();
}

QString FirstPeriod(int incomeYear) { return QString::number(incomeYear) + QStringLiteral("01"); }

QString LastPeriod(int incomeYear) { return QString::number(incomeYear) + QStringLiteral("12"); }

int YearsToPeriod(const QDate& date, const QString& period)
{
    int year = 0;
    int month = 0;
    if (date.isValid())
        date.getDate(&year, &month, nullptr);
    const int months = 12 * digitsAt(period, 0, 4) + digitsAt(period, 4, 2) - 12 * year - month;
    const long long scaled = static_cast<long long>(months) * 100;
    const long long magnitude = (2 * (scaled < 0 ? -scaled : scaled) + 12) / 24;
    return static_cast<int>(scaled < 0 ? -magnitude : magnitude);
}
