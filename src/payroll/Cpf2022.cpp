/*
 * Computes CPF contributions from one table of rate bands. A month's calculation goes from
 * schemeFor to ratesFor, which finds the age band, and its rates go with the capped wages into
 * monthlyContribution. Nothing here keeps state except the band table, which is built on first use
 * and not changed afterwards.
 */
#include "Cpf2022.h"

#include <algorithm>

namespace payroll::cpf {

namespace {

// Exact products: an amount in ten-thousandths times a rate in tenths of a per cent gives units of
// 10^-7 dollars.
constexpr std::int64_t UnitsPerDollar = Currency::Scale * 1000;

// Bands go in by rising age within a category, and ratesFor depends on that order.
std::vector<RateBand> bandsOfYear(int year, const Rates (&full)[5])
{
    // Graduated rates of a permanent resident's first and second year; unchanged from 2018 to 2022.
    static const Rates prFirst[5] = {{40, 50}, {40, 50}, {35, 50}, {35, 50}, {35, 50}};
    static const Rates prSecond[5] = {{90, 150}, {60, 125}, {35, 75}, {35, 50}, {35, 50}};
    static const int ageFrom[5] = {0, 55, 60, 65, 70};
    static const int ageTo[5] = {55, 60, 65, 70, 0};

    std::vector<RateBand> bands;
    const auto add = [&](const char* category, const Rates(&rates)[5]) {
        for (int i = 0; i < 5; ++i)
            bands.push_back({year, QString::fromLatin1(category), i + 1, ageFrom[i], ageTo[i], rates[i]});
    };
    // The _ER categories pair the full employer rate with the graduated employee rate: PR1_ER up
    // to 55 in 2022 is 170 and 50.
    Rates fullFirst[5];
    Rates fullSecond[5];
    for (int i = 0; i < 5; ++i) {
        fullFirst[i] = {full[i].employer, prFirst[i].employee};
        fullSecond[i] = {full[i].employer, prSecond[i].employee};
    }
    add("PR1", prFirst);
    add("PR2", prSecond);
    add("PR3", full);
    add("S", full);
    add("PR1_ER", fullFirst);
    add("PR2_ER", fullSecond);
    return bands;
}

// PR3 is not returned: a resident past the second year has Scheme::Full and reads S, which holds
// the same rates. None gives an empty name.
QString categoryOf(Scheme scheme)
{
    switch (scheme) {
    case Scheme::Full:
        return QStringLiteral("S");
    case Scheme::PrFirstYear:
        return QStringLiteral("PR1");
    case Scheme::PrSecondYear:
        return QStringLiteral("PR2");
    case Scheme::PrFirstYearFullEmployer:
        return QStringLiteral("PR1_ER");
    case Scheme::PrSecondYearFullEmployer:
        return QStringLiteral("PR2_ER");
    case Scheme::None:
        break;
    }
    return {};
}

} // namespace

const std::vector<RateBand>& cpfRateBands()
{
    static const std::vector<RateBand> bands = [] {
        static const Rates full2018[5] = {{170, 200}, {130, 130}, {90, 75}, {75, 50}, {75, 50}};
        static const Rates full2022[5] = {{170, 200}, {140, 140}, {100, 85}, {80, 60}, {75, 50}};
        std::vector<RateBand> all = bandsOfYear(2018, full2018);
        const auto y2022 = bandsOfYear(2022, full2022);
        all.insert(all.end(), y2022.begin(), y2022.end());
        return all;
    }();
    return bands;
}

int completedMonths(const QDate& from, int year, int month)
{
    return (year * 12 + month) - (from.year() * 12 + from.month());
}

Scheme schemeFor(Residency residency, const QDate& prApproved, int year, int month, bool fullEmployerShare)
{
    switch (residency) {
    case Residency::Citizen:
        return Scheme::Full;
    case Residency::Foreigner:
        return Scheme::None;
    case Residency::PermanentResident:
        break;
    }
    // Without a valid approval date the month count is 1200, which leads to the full rates.
    const int months = prApproved.isValid() ? completedMonths(prApproved, year, month) : 12 * 100;
    // Approved in March 2021, March 2022 is month 12 and still first year; April 2022 is month 13
    // and second year.
    if (months <= 12)
        return fullEmployerShare ? Scheme::PrFirstYearFullEmployer : Scheme::PrFirstYear;
    if (months <= 24)
        return fullEmployerShare ? Scheme::PrSecondYearFullEmployer : Scheme::PrSecondYear;
    return Scheme::Full;
}

Rates ratesFor(int rateYear, Scheme scheme, int ageMonths)
{
    const QString category = categoryOf(scheme);
    if (category.isEmpty())
        return {};
    for (const RateBand& band : cpfRateBands()) {
        if (band.year != rateYear || band.category != category)
            continue;
        // The first band whose upper age fits wins, without a look at ageFrom. At 660 months the
        // 55 band applies, at 661 the next one.
        if (band.ageTo == 0 || ageMonths <= band.ageTo * 12)
            return band.rates;
    }
    return {};
}

Rates rates2022(Scheme scheme, int ageMonths) { return ratesFor(2022, scheme, ageMonths); }

Contribution monthlyContribution(Currency totalWages, Rates rates)
{
    const std::int64_t wages = totalWages.raw();
    if (totalWages <= NoContributionLimit)
        return {};
    if (totalWages <= EmployerOnlyLimit) {
        const std::int64_t employer = (wages * rates.employer + UnitsPerDollar / 2) / UnitsPerDollar;
        return {Currency(), Currency::fromWhole(employer)};
    }
    // The phase-in meets the full rate at 750.00, because three times the 250.00 above the limit
    // is 750.00.
    const std::int64_t employeeUnits = totalWages <= PhaseInLimit
        ? 3 * rates.employee * (wages - EmployerOnlyLimit.raw())
        : rates.employee * wages;
    const std::int64_t employerUnits = rates.employer * wages;
    // The sum is rounded before it is split. For 1,234.00 at 170 and 200 the shares are 209.78 and
    // 246.80: the total 456.58 becomes 457, the employee pays 246 and the employer 211.
    const std::int64_t total = (employeeUnits + employerUnits + UnitsPerDollar / 2) / UnitsPerDollar;
    const std::int64_t employee = employeeUnits / UnitsPerDollar;
    return {Currency::fromWhole(employee), Currency::fromWhole(total - employee)};
}

Currency capOrdinaryWage(Currency ordinaryWages) { return std::min(ordinaryWages, OrdinaryWageCeiling); }

// Twelve months at the 6,000.00 cap leave 30,000.00; the result stops at zero once ordinary wages
// pass the annual ceiling.
Currency additionalWageCeiling(Currency yearOrdinarySubject)
{
    return std::max(Currency(), AnnualWageCeiling - yearOrdinarySubject);
}

} // namespace payroll::cpf
