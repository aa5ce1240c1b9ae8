/*
 * Picks the CPF ceiling or percentage that applied in a given payroll period from fixed steps by
 * date. GetCeiling chooses by kind, while CapOrdinaryWage goes straight to the monthly limit they
 * share. Nothing is stored or read from the database, so the result depends on the arguments
 * alone.
 */
#include "CpfCeilings.h"

#include "CpfPeriod.h"

namespace {

Currency dollars(std::int64_t n) { return Currency::fromWhole(n); }

// Comparing as text matches date order only while periods are six digits, year then month:
// "201512" sorts before "201601".
bool notBefore(const QString& period, const char* bound) { return period >= QLatin1String(bound); }
bool notAfter(const QString& period, const char* bound) { return period <= QLatin1String(bound); }
bool inYear(const QString& period, const char* year) { return period.left(4) == QLatin1String(year); }

// Someone who left before September 2011 keeps the old annual ceiling for the last months of 2011.
bool leftBeforeSeptember2011(const CpfLeaverDates& employee)
{
    // Both dates must be filled; with the default CpfLeaverDates this is false and the employee
    // counts as still employed.
    return employee.TERMINATION_DATE.isValid() && employee.LAST_PAYMENT_DATE.isValid()
        && PeriodOf(employee.LAST_PAYMENT_DATE) < QLatin1String("201109");
}

// The monthly ordinary-wage ceiling ("OWLIMIT").
Currency ordinaryWageLimit(const QString& period)
{
    // The order of the tests matters: the newest periods return first, and what falls through to
    // the end is 200601 to 201108. So 201512 gives 5000 and 200601 gives 4500.
    if (notBefore(period, "201601"))
        return dollars(6000);
    if (notBefore(period, "201109"))
        return dollars(5000);
    if (notAfter(period, "200312"))
        return dollars(6000);
    if (inYear(period, "2004"))
        return dollars(5500);
    if (inYear(period, "2005"))
        return dollars(5000);
    return dollars(4500);
}

}  // namespace

CeilingResult GetCeiling(const QString& kind, const QString& period, const CpfLeaverDates& employee)
{
    if (kind == QLatin1String("OWLIMIT"))
        return {ordinaryWageLimit(period), {}};
    if (kind == QLatin1String("OWAW")) {
        if (notBefore(period, "201601"))
            return {dollars(102000), {}};
        if (notBefore(period, "201201"))
            return {dollars(85000), {}};
        // The only step that looks at the employee: a leaver gets 76500, the figure that also
        // applies from 200601 to 201108.
        if (notBefore(period, "201109") && notAfter(period, "201112"))
            return {dollars(leftBeforeSeptember2011(employee) ? 76500 : 79333), {}};
        if (notAfter(period, "200312"))
            return {dollars(100000), {}};
        if (inYear(period, "2004"))
            return {dollars(93500), {}};
        if (inYear(period, "2005"))
            return {dollars(85000), {}};
        return {dollars(76500), {}};
    }
    if (kind == QLatin1String("OW")) {
        if (notBefore(period, "201601"))
            return {dollars(72000), {}};
        if (notAfter(period, "200312"))
            return {dollars(72000), {}};
        if (inYear(period, "2004"))
            return {dollars(66000), {}};
        if (inYear(period, "2005"))
            return {dollars(60000), {}};
        return {dollars(54000), {}};
    }
    // Whole percent held in a Currency to fit the common result type: 33 means 33 percent, not
    // 0.33.
    if (kind == QLatin1String("PERCENT")) {
        if (notAfter(period, "200312"))
            return {dollars(40), {}};
        if (inYear(period, "2004"))
            return {dollars(33), {}};
        return {dollars(30), {}};
    }
    // The value stays empty rather than zero, so a mistyped kind can't pass for a ceiling of
    // nothing.
    return {std::nullopt, QStringLiteral("Invalid Parameter : ") + kind};
}

Currency CapOrdinaryWage(const QString& period, Currency wage)
{
    // A wage of 5300 becomes 5000 in 201512 but stays 5300 in 201601, where the limit is 6000.
    const Currency ceiling = ordinaryWageLimit(period);
    return wage > ceiling ? ceiling : wage;
}
