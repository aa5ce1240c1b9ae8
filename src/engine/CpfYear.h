#pragma once
// An employee's CPF for the income year recomputed month by month from the CPF wages and rate
// tables, and the employee's and employer's variance against what the payroll recorded.
#include "CpfCeilings.h"
#include "CpfRateTable.h"
#include "EngineIssue.h"
#include "common/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

// What the recomputation needs of one employee, from EMPLOYEE (and EMPVOL for the voluntary rates).
// An invalid QDate is an empty column.
struct CpfEmployee {
    QString EMP_NO;
    QString EMP_NAME;
    QString FUND_AC_NO;
    QDate DOB;
    QString FUND_LEVY;  // the CPF fund class
    QDate PR_APPROVE_DATE;
    QDate TERMINATION_DATE;
    QDate LAST_PAYMENT_DATE;
    std::map<QString, CpfVoluntaryRate> voluntaryRates;  // EMPVOL rows by PERIOD
};

// An amount that may be empty, held in the amount's own eight bytes: no Currency has the lowest
// 64-bit value (amounts saturate one above it), so that value marks the empty amount. A year's
// months of every employee are held at once, and std::optional would nearly double their size.
class CpfAmount {
public:
    constexpr CpfAmount() = default;
    constexpr CpfAmount(std::nullopt_t) {}
    constexpr CpfAmount(Currency amount) : raw_(amount.raw()) {}
    constexpr CpfAmount(const std::optional<Currency>& amount) : raw_(amount ? amount->raw() : Empty) {}

    constexpr bool has_value() const { return raw_ != Empty; }
    constexpr explicit operator bool() const { return has_value(); }
    // Only for an amount that is not empty.
    constexpr Currency operator*() const { return Currency::fromRaw(raw_); }
    constexpr Currency value_or(Currency empty) const { return has_value() ? **this : empty; }
    constexpr void reset() { raw_ = Empty; }
    constexpr operator std::optional<Currency>() const
    {
        return has_value() ? std::optional<Currency>(**this) : std::nullopt;
    }

private:
    static constexpr std::int64_t Empty = std::numeric_limits<std::int64_t>::min();
    std::int64_t raw_ = Empty;
};

// One period of the employee's pay-to-date rows, summed over the payroll cycles (YTDEMPL, or the
// user's work rows in merged-account mode). An empty amount is one whose rows held a null.
struct CpfMonth {
    QString PERIOD;
    CpfAmount CPFOWWAGE;
    CpfAmount CPFAWWAGE;
    CpfAmount PAID;  // ACTUAL_AW_PAID
    CpfAmount EMPLOYEECPF;  // recorded as negative amounts
    CpfAmount EMPLOYERCPF;
};

// Which module's variant of the computation to run.
enum class CpfModuleKind {
    Current,  // every month capped with the first period's ceiling; reconciliation on |(|EE| + ER)|
    Older,    // every month capped with its own ceiling; other records of the account; ER + |EE|
};

// Other records sharing the employee's CPF account, for the older module in merged-account mode.
struct CpfSameAccountSums {
    Currency cappedOrdinaryWages;
    Currency additionalWagesPaid;
};

struct CpfYearInput {
    int incomeYear = 0;
    const CpfRateTables* rates = nullptr;
    CpfModuleKind kind = CpfModuleKind::Current;
    CpfSameAccountSums sameAccount;  // Older only; zero when merging is off
};

// The per-employee figures, named as the variance report and the record completion read them.
struct CpfYearFigures {
    Currency CPFOWWAGE;
    Currency CPFAWWAGE;
    Currency SUMOFEMPLOYEECPF;
    Currency SUMOFEMPLOYERCPF;
    Currency PAID;
    Currency OWAW;
    Currency EARNED_ORD_WAGES;
    Currency CPFMAX;
    Currency EARNED_WAGES;
    Currency CPFWAGE_VARIANCE;
    Currency variance;
    Currency empeeVariance;  // positive: excess contribution to claim back; negative: short
    Currency EmperVariance;
};

struct CpfYearResult {
    // Empty when an issue kept the recomputation from being trusted; then issues says why.
    std::optional<CpfYearFigures> figures;
    QList<EngineIssue> issues;
};

// The whole computation for one employee. Months outside the income year are ignored, months of
// one period are added together, and they are taken in period order.
CpfYearResult ComputeEmployeeCpfYear(const CpfEmployee& employee, std::span<const CpfMonth> months, const CpfYearInput& input);

// The category of the rate table for a fund class and month, or empty when the class pays no CPF.
QString CpfCategoryFor(const QString& fundClass, int prYearsHundredths);
// PR years at the month; an empty approval date counts as 30 December 1899.
int GetPrYears(const QDate& prApproveDate, const QString& period);

// Ordinary wages of the months with any ordinary wage or contribution, each capped: with the first
// period's ceiling (current module) or the month's own (older module).
Currency GetCappedAnnualOW(std::span<const CpfMonth> months, const QString& firstPeriod, CpfModuleKind kind);

// The period of the employee's additional wages: the first month with additional wages not fully
// paid, else the first with additional wages, else empty. Months in the order given.
QString FindAwPeriod(std::span<const CpfMonth> months);
// The months written out in place.
inline QString FindAwPeriod(std::initializer_list<CpfMonth> months)
{
    return FindAwPeriod(std::span<const CpfMonth>(months.begin(), months.size()));
}
