#pragma once
// The 2022 CPF rules written out a second time, in whole cents and per-mille rates, so the demo's
// recorded contributions can be checked against something that does not share the builder's code.
#include <QDate>
#include <QString>
#include <QtGlobal>

namespace independent {

struct PerMille {
    int employer = 0;  // 170 = 17 %
    int employee = 0;
};

struct Share {
    qint64 employeeDollars = 0;
    qint64 employerDollars = 0;
};

inline int monthsBetween(const QDate& from, const QString& period)
{
    return period.left(4).toInt() * 12 + period.mid(4, 2).toInt() - (from.year() * 12 + from.month());
}

// Citizens and permanent residents from their third year by age; first- and second-year permanent
// residents (55 and below in the demo) at the graduated rates. Foreigners: none.
inline PerMille rates(const QString& fundLevy, int ageMonths, int prMonths)
{
    if (fundLevy == QLatin1String("PR") && prMonths <= 12)
        return {40, 50};
    if (fundLevy == QLatin1String("PR") && prMonths <= 24)
        return {90, 150};
    if (fundLevy != QLatin1String("CLASS1") && fundLevy != QLatin1String("PR"))
        return {};
    if (ageMonths <= 55 * 12)
        return {170, 200};
    if (ageMonths <= 60 * 12)
        return {140, 140};
    if (ageMonths <= 65 * 12)
        return {100, 85};
    if (ageMonths <= 70 * 12)
        return {80, 60};
    return {75, 50};
}

// Shares on the month's total wages, in cents. Products cents x per-mille are in 1/100000 dollar.
inline Share share(qint64 wagesCents, PerMille r)
{
    const qint64 perDollar = 100000;
    if (wagesCents <= 50 * 100)
        return {};
    if (wagesCents <= 500 * 100)
        return {0, (wagesCents * r.employer + perDollar / 2) / perDollar};
    const qint64 employeeExact = wagesCents <= 750 * 100 ? 3 * r.employee * (wagesCents - 500 * 100)
                                                          : r.employee * wagesCents;
    const qint64 totalDollars = (employeeExact + wagesCents * r.employer + perDollar / 2) / perDollar;
    const qint64 employeeDollars = employeeExact / perDollar;
    return {employeeDollars, totalDollars - employeeDollars};
}

} // namespace independent
