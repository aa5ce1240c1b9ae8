/*
 * Builds one calendar year of pay for an employee from a set of terms, then works out the CPF on
 * it. The constructor runs two passes in a fixed order: the first appends a record for each month
 * with employment, the second fills in the contributions. They are separate because the ceiling on
 * additional wages depends on the ordinary wages of the whole year. Amounts are held in
 * ten-thousandths of a dollar, and deductions from pay are stored as negative values.
 */
#include "PayrollYear.h"

#include <algorithm>

namespace payroll {

namespace {

// Bands must be listed in ascending order and end with a 0 entry, since the first match wins. The
// limit is inclusive: in the CDAC table 2000.00 gives 50 cents, 2000.01 gives 100.
struct Step {
    int upToDollars;  // 0: no upper limit
    int centsDeducted;
};

Currency lookup(const std::vector<Step>& table, Currency wages)
{
    for (const Step& step : table) {
        if (step.upToDollars == 0 || wages <= Currency::fromWhole(step.upToDollars))
            return Currency::fromRaw(std::int64_t(step.centsDeducted) * 100);
    }
    return {};
}

} // namespace

Currency communityFundDeduction(const QString& fundCode, Currency totalWages)
{
    static const std::vector<Step> cdac = {{2000, 50}, {3500, 100}, {5000, 150}, {7500, 200}, {0, 300}};
    static const std::vector<Step> sinda = {{1000, 100}, {1500, 300}, {2500, 500}, {4500, 700},
                                            {7500, 900}, {10000, 1200}, {15000, 1800}, {0, 3000}};
    static const std::vector<Step> mbmf = {{1000, 300}, {2000, 450}, {3000, 650}, {4000, 1500},
                                           {6000, 1950}, {8000, 2200}, {10000, 2400}, {0, 2600}};
    static const std::vector<Step> ecf = {{1000, 200}, {1500, 400}, {2500, 600}, {4000, 900},
                                          {7000, 1200}, {10000, 1600}, {0, 2000}};
    // Without this test, zero or negative wages would match the first band and be charged its
    // amount.
    if (totalWages <= Currency())
        return {};
    if (fundCode == QLatin1String("CDAC"))
        return lookup(cdac, totalWages);
    if (fundCode == QLatin1String("SINDA"))
        return lookup(sinda, totalWages);
    if (fundCode == QLatin1String("MOSQ"))
        return lookup(mbmf, totalWages);
    if (fundCode == QLatin1String("EUCF"))
        return lookup(ecf, totalWages);
    return {};
}

Currency prorate(Currency monthly, int days, int daysInMonth)
{
    // A full month returns the amount untouched, without rounding to the cent.
    if (days >= daysInMonth)
        return monthly;
    if (days <= 0 || daysInMonth <= 0)
        return {};
    // To the nearest cent: ten-thousandths times days, over the days of the month in cents.
    const std::int64_t scaled = monthly.raw() * days;
    const std::int64_t divisor = std::int64_t(daysInMonth) * 100;
    // Adding half the divisor rounds a positive amount half up. 1000.00 for 10 of 31 days:
    // (100000000 + 1550) / 3100 = 32258 cents, so 322.58.
    return Currency::fromRaw((scaled + divisor / 2) / divisor * 100);
}

Currency PayMonth::ordinaryGross() const
{
    return basic + unpaidLeave + overtime + shift + restDay + transport + meal + entertainment + commission;
}

Currency PayMonth::grossWage() const { return ordinaryGross() + bonus + directorFee; }

PayrollYear::PayrollYear(int year, const PayTerms& terms) : year_(year), terms_(terms)
{
    payMonths();
    applyCpf();
}

void PayrollYear::payMonths()
{
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year_, m, 1);
        const QDate last(year_, m, first.daysInMonth());
        if (terms_.hired.isValid() && terms_.hired > last)
            continue;
        if (terms_.terminated.isValid() && terms_.terminated < first)
            continue;
        const QDate from = terms_.hired.isValid() ? std::max(first, terms_.hired) : first;
        const QDate to = terms_.terminated.isValid() ? std::min(last, terms_.terminated) : last;
        // Both end days count: hired on 16 June and still employed on the 30th gives 15 days of
        // 30.
        const int days = static_cast<int>(from.daysTo(to)) + 1;
        const int dim = first.daysInMonth();
        const bool fullMonth = days >= dim;

        PayMonth pay;
        pay.month = m;
        pay.period = QStringLiteral("%1%2").arg(year_).arg(m, 2, 10, QLatin1Char('0'));
        pay.company = terms_.transferMonth > 0 && m >= terms_.transferMonth ? terms_.transferCompany
                                                                              : terms_.company;
        // A raise applies to the whole of its month, never to part of it.
        const Currency salary = terms_.raiseMonth > 0 && m >= terms_.raiseMonth ? terms_.raisedSalary : terms_.salary;
        pay.basic = prorate(salary, days, dim);
        if (m == terms_.unpaidLeaveMonth && fullMonth)
            pay.unpaidLeave = -prorate(salary, terms_.unpaidLeaveDays, dim);
        pay.transport = prorate(terms_.transport, days, dim);
        pay.meal = prorate(terms_.meal, days, dim);
        pay.entertainment = prorate(terms_.entertainment, days, dim);
        // These amounts are not prorated; a partly worked month gets none of them.
        if (fullMonth) {
            pay.overtime = terms_.overtime;
            pay.shift = terms_.shift;
            pay.restDay = terms_.restDay;
            pay.commission = terms_.commission;
        }
        // Needs employment on the last day only, so someone hired mid-month can still receive it.
        if (m == terms_.bonusMonth && to == last)
            pay.bonus = terms_.bonus;
        if (m == terms_.directorFeeMonth && to == last)
            pay.directorFee = terms_.directorFee;
        // Must follow every pay component, because the band is chosen on the gross including bonus
        // and director's fee.
        pay.fundDeduction = -communityFundDeduction(terms_.fundCode, pay.grossWage());

        pay.scheme = cpf::schemeFor(terms_.residency, terms_.prApproved, year_, m, terms_.prFullEmployerShare);
        pay.ageMonths = cpf::completedMonths(terms_.dob, year_, m);
        if (pay.scheme != cpf::Scheme::None) {
            pay.ordinaryWages = pay.ordinaryGross();
            // The director's fee is in the gross but is left out of the wages that attract CPF.
            pay.additionalWages = pay.bonus;
        }
        months_.push_back(pay);
    }
}

void PayrollYear::applyCpf()
{
    for (PayMonth& pay : months_) {
        pay.ordinarySubject = cpf::capOrdinaryWage(pay.ordinaryWages);
        yearOrdinarySubject_ += pay.ordinarySubject;
    }
    additionalCeiling_ = cpf::additionalWageCeiling(yearOrdinarySubject_);
    // Carried from month to month, so earlier additional wages use up the ceiling first.
    Currency ceilingLeft = additionalCeiling_;
    for (PayMonth& pay : months_) {
        if (pay.scheme == cpf::Scheme::None)
            continue;
        const cpf::Rates rates = cpf::ratesFor(year_, pay.scheme, pay.ageMonths);
        // Voluntary rates are added only above the phase-in limit. The test is made on the wages
        // passed in, so a bonus can lift a month over the limit that its ordinary wages alone do
        // not reach.
        const auto withVoluntary = [&](Currency wages) {
            if (wages <= cpf::PhaseInLimit)
                return rates;
            return cpf::Rates{rates.employer + terms_.voluntary.employer, rates.employee + terms_.voluntary.employee};
        };
        pay.ordinaryCpf = cpf::monthlyContribution(pay.ordinarySubject, withVoluntary(pay.ordinarySubject));
        if (!pay.additionalWages.isZero()) {
            pay.additionalSubject = std::min(pay.additionalWages, ceilingLeft);
            ceilingLeft -= pay.additionalSubject;
        }
        const Currency wages = pay.ordinarySubject + pay.additionalSubject;
        const cpf::Contribution whole = cpf::monthlyContribution(wages, withVoluntary(wages));
        // Taken as the difference from the total, so the ordinary and additional parts add up
        // exactly to the contribution on the combined wages, whatever the rounding.
        pay.additionalCpf = {whole.employee - pay.ordinaryCpf.employee, whole.employer - pay.ordinaryCpf.employer};
        const cpf::Contribution statutory = cpf::monthlyContribution(wages, rates);
        // This share is already contained in the ordinary and additional figures; adding it to
        // them would count it twice.
        pay.voluntaryCpf = {whole.employee - statutory.employee, whole.employer - statutory.employer};
    }
}

} // namespace payroll
