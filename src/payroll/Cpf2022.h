#pragma once
// The CPF contribution rules the demo payroll applies to its 2022 pay, as pure functions. The rate
// bands live in one table (cpfRateBands) that also feeds the payroll's CPF rate tables, so the
// figures written to the pay history and the rows the program recomputes them from agree.
#include "common/Currency.h"

#include <QDate>
#include <QString>
#include <vector>

namespace payroll::cpf {

enum class Residency { Citizen, PermanentResident, Foreigner };

// Which rates apply in a month: the full rates, the graduated rates of a permanent resident's first
// or second year (both shares graduated, or the employer's share full and the employee's graduated),
// or none at all.
enum class Scheme { Full, PrFirstYear, PrSecondYear, None, PrFirstYearFullEmployer, PrSecondYearFullEmployer };

// Rates in tenths of a per cent: 170 is 17 %.
struct Rates {
    int employer = 0;
    int employee = 0;
    bool operator==(const Rates&) const = default;
};

// One age band of a rate category for a rate year, as the payroll's rate tables hold it. Ages are in
// years; `ageTo` 0 means no upper limit. A band covers the ages above the previous band's `ageTo`.
struct RateBand {
    int year = 0;
    QString category;  // "S" (citizens, fund class CLASS1), "PR1", "PR2", "PR3", "PR1_ER", "PR2_ER"
    int ageType = 0;   // 1.. in age order
    int ageFrom = 0;
    int ageTo = 0;
    Rates rates;
};
// The bands of the rate years the program reads for 2022 pay: 2022 itself, and 2018, which the older
// CPF module uses for every period from 2018 on.
const std::vector<RateBand>& cpfRateBands();

// Both shares are amounts paid (never negative); the employee's share is deducted from pay.
struct Contribution {
    Currency employee;
    Currency employer;
    Currency total() const { return employee + employer; }
    bool operator==(const Contribution&) const = default;
};

inline constexpr Currency OrdinaryWageCeiling = Currency::fromRaw(6000 * Currency::Scale);
inline constexpr Currency AnnualWageCeiling = Currency::fromRaw(102000 * Currency::Scale);
inline constexpr Currency NoContributionLimit = Currency::fromRaw(50 * Currency::Scale);
inline constexpr Currency EmployerOnlyLimit = Currency::fromRaw(500 * Currency::Scale);
inline constexpr Currency PhaseInLimit = Currency::fromRaw(750 * Currency::Scale);

// Months from `from` to the period (year, month), counting only years and months: a person born in
// March 1967 is 660 months (55 years) old throughout March 2022.
int completedMonths(const QDate& from, int year, int month);

// The scheme of a month: a permanent resident is in the first year up to 12 months after approval,
// in the second up to 24, and pays the full rates after that. `fullEmployerShare` is the scheme an
// employer may choose for its new residents: its own share at the full rate from the start.
Scheme schemeFor(Residency residency, const QDate& prApproved, int year, int month, bool fullEmployerShare = false);

// The 2022 rates of a scheme for an age in completed months (55 and below, above 55 to 60, ...).
Rates rates2022(Scheme scheme, int ageMonths);
// The same from the band table for any rate year held there; a zero pair when none matches.
Rates ratesFor(int rateYear, Scheme scheme, int ageMonths);

// The month's contributions on total wages: nothing up to 50.00; employer only up to 500.00; up to
// 750.00 the employee pays three times the employee rate on the wages above 500.00; above that the
// full rates. The total is rounded to the nearest dollar (50 cents up), the employee's share is cut
// down to the dollar, and the employer pays the rest.
Contribution monthlyContribution(Currency totalWages, Rates rates);

// Ordinary wages subject to CPF in a month.
Currency capOrdinaryWage(Currency ordinaryWages);
// The year's additional-wage ceiling: 102,000.00 less the year's ordinary wages subject to CPF.
Currency additionalWageCeiling(Currency yearOrdinarySubject);

} // namespace payroll::cpf
