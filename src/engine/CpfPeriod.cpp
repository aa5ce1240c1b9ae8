#include "CpfPeriod.h"

bool IsValidPeriod(const QString& period)
{
    if (period.size() != 6)
        return false;
    for (const QChar c : period)
        if (c < u'0' || c > u'9')
            return false;
    const int month = period.mid(4, 2).toInt();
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
    const QStringView text(period);
    const int months = 12 * text.left(4).toInt() + text.mid(4, 2).toInt() - 12 * year - month;
    const long long scaled = static_cast<long long>(months) * 100;
    const long long magnitude = (2 * (scaled < 0 ? -scaled : scaled) + 12) / 24;
    return static_cast<int>(scaled < 0 ? -magnitude : magnitude);
}
