#pragma once
// The 2022 CPF rules written out a second time, in whole cents and per-mille rates, so the demo's
// recorded contributions and the CPF recalculation's rows can be checked against something that
// shares no code with the demo builder or the recalculation.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <algorithm>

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
// residents (55 and below in the demo) at the graduated rates, both shares graduated ("PR") or the
// employer's share full ("PR_ER"). Foreigners: none.
inline PerMille rates(const QString& fundLevy, int ageMonths, int prMonths)
{
    const bool pr = fundLevy == QLatin1String("PR");
    const bool fullEmployer = fundLevy == QLatin1String("PR_ER");
    if ((pr || fullEmployer) && prMonths <= 12)
        return {fullEmployer ? 170 : 40, 50};
    if ((pr || fullEmployer) && prMonths <= 24)
        return {fullEmployer ? 170 : 90, 150};
    if (fundLevy != QLatin1String("CLASS1") && !pr && !fullEmployer)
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

// Ordinary wages subject to CPF in a month, and the year's additional-wage ceiling, in cents.
inline qint64 ordinarySubject(qint64 ordinaryCents) { return std::min<qint64>(ordinaryCents, 6000 * 100); }
inline qint64 additionalCeiling(qint64 yearOrdinarySubjectCents)
{
    return std::max<qint64>(0, 102000 * 100 - yearOrdinarySubjectCents);
}

// One month of an employee as the year-to-date rows hold it after a CPF recalculation, in cents;
// employee amounts negative, as deductions are stored.
struct RecalculatedMonth {
    qint64 ordinaryEmployee = 0;  // the contribution on the month's ordinary wages
    qint64 ordinaryEmployer = 0;
    qint64 additionalEmployee = 0;  // in a month with additional wages paid: the recorded less the above
    qint64 additionalEmployer = 0;
    qint64 voluntaryEmployee = 0;
    qint64 voluntaryEmployer = 0;
};

// `paid` are the rates of the class the employee was paid under, `actual` those of the class that
// should have applied; the recorded contributions are the month's. The split follows the paid
// class; what was recorded above the contribution of the actual class is voluntary, a difference of
// one dollar being taken as rounding.
inline RecalculatedMonth recalculatedMonth(qint64 ordinaryCents, qint64 additionalPaidCents, qint64 recordedEmployeeCents,
                                           qint64 recordedEmployerCents, PerMille paid, PerMille actual)
{
    RecalculatedMonth m;
    const Share ordinary = share(ordinarySubject(ordinaryCents), paid);
    m.ordinaryEmployee = -ordinary.employeeDollars * 100;
    m.ordinaryEmployer = ordinary.employerDollars * 100;
    if (additionalPaidCents != 0) {
        m.additionalEmployee = recordedEmployeeCents - m.ordinaryEmployee;
        m.additionalEmployer = recordedEmployerCents - m.ordinaryEmployer;
    }
    const Share due = share(ordinarySubject(ordinaryCents) + additionalPaidCents, actual);
    const qint64 employer = recordedEmployerCents - due.employerDollars * 100;
    const qint64 employee = recordedEmployeeCents + due.employeeDollars * 100;
    m.voluntaryEmployer = employer > 100 ? employer : 0;
    m.voluntaryEmployee = employee < -100 ? employee : 0;
    return m;
}

} // namespace independent
