/*
 * Recomputes an employee's CPF for one income year and measures how far the recorded contributions
 * are off. Pay rows are first merged into one month per period; their capped ordinary wages then
 * fix how much additional wage may still attract CPF, and the gap between that and the additional
 * wages paid is the wage variance. A loop over the months assigns this variance to particular
 * months and prices it at each month's own rates. Last, the recomputed total is compared with the
 * recorded one. Any issue found on the way withholds the figures.
 */
#include "CpfYear.h"

#include "CpfPeriod.h"

#include <algorithm>
#include <iterator>

namespace {

struct Month {
    QString period;
    Currency ow, aw, paid, employeeCpf, employerCpf;
    bool active() const
    {
        return !ow.isZero() || !aw.isZero() || !paid.isZero() || !employeeCpf.isZero() || !employerCpf.isZero();
    }
};

Currency valueOf(CpfAmount v) { return v.value_or(Currency()); }

// The working values of one employee's recomputation.
class YearComputation {
public:
    // Keeps references only, so the employee, input and issue list must outlive it. The totals
    // accumulate from zero, so each object serves a single run.
    YearComputation(const CpfEmployee& employee, const CpfYearInput& input, QList<EngineIssue>& issues)
        : employee_(employee), input_(input), issues_(issues)
    {
    }

    // Runs the month loop for the CPF-wage variance V and the additional-wage ceiling C.
    void recomputeEmployeeCpf(const std::vector<Month>& months, Currency v, Currency c)
    {
        Currency s;
        bool firstExcess = true;
        for (const Month& m : months) {
            // V is positive when additional wages lack CPF. The shortfall is handed out in period
            // order until V is used up: with V 300 and unpaid amounts of 200, 0 and 250, the
            // months get 200, 0 and 100.
            if (v > Currency()) {
                Currency x = m.aw - m.paid;
                if (s + x > v)
                    x = v - s;
                s += x;
                setCpfCategory(m, VarianceMode::Short, x);
                continue;
            }
            Currency x = m.paid;
            if (s + x <= c) {
                s += x;
                setCpfCategory(m, VarianceMode::None, {});
                continue;
            }
            // Only the part above the ceiling counts in the month that crosses it; later months
            // count in full. With a ceiling of 1000 and payments of 700, 500 and 200, the excess
            // is 0, 200 and 200, together the 400 paid too much.
            if (firstExcess) {
                x = s + x - c;
                firstExcess = false;
            } else {
                x = m.paid;
            }
            s += m.paid;
            setCpfCategory(m, VarianceMode::Excess, x);
        }
        const Currency magnitude = v.abs();
        // A wage variance from 1 to 3 dollars, in either direction and with both ends included,
        // yields no contribution variance; 0.50 or 3.01 keeps its variance.
        if (magnitude >= Currency::fromWhole(1) && magnitude <= Currency::fromWhole(3)) {
            empeeVariance = {};
            emperVariance = {};
        } else if (v > Currency()) {
            // The months add up a shortfall as positive amounts, just like an excess. Turning the
            // sign here lets the caller tell them apart: positive is CPF paid in excess, negative
            // is CPF still due.
            empeeVariance = -empeeVariance;
            emperVariance = -emperVariance;
        }
    }

    Currency a, b, t;  // recomputed employee (negative), employer and total contributions
    Currency empeeVariance, emperVariance;

private:
    // Whether the month's amount X is additional wages left without CPF or paid above the ceiling.
    enum class VarianceMode { None, Short, Excess };

    void setCpfCategory(const Month& m, VarianceMode varianceMode, Currency x)
    {
        // Worked out per month, because the years since approval can move an employee to another
        // category in the middle of the year.
        const QString category = CpfCategoryFor(employee_.FUND_LEVY, GetPrYears(employee_.PR_APPROVE_DATE, m.period));
        if (category.isEmpty())
            return;  // a class that pays no CPF
        if (!employee_.DOB.isValid())
            return;  // reported once by the caller
        recomputeMonthCpf(m, varianceMode, category, YearsToPeriod(employee_.DOB, m.period), x);
    }

    void recomputeMonthCpf(const Month& m, VarianceMode varianceMode, const QString& category, int age, Currency x)
    {
        const CpfRateTableName table = CpfRateTableForPeriod(m.period);
        const int rateYear = CpfRateYear(m.period, input_.incomeYear);
        // Without rate tables each month is handled as one whose row is missing.
        const CpfRateRow* row = input_.rates ? input_.rates->findRateRow(table, rateYear, category, age) : nullptr;
        if (!row) {
            // A month with no amounts adds nothing whatever its rates, so only a month that counts is
            // reported.
            if (m.active() || !x.isZero())
                issues_.append({EngineIssueKind::MissingRateRow, employee_.EMP_NO, m.period,
                                QStringLiteral("%1 year %2, category %3, age %4")
                                    .arg(SqlTableName(table))
                                    .arg(rateYear)
                                    .arg(category, Currency::fromRaw(std::int64_t(age) * 100).toString(2))});
            return;
        }
        std::optional<CpfVoluntaryRate> voluntary;
        if (const auto it = employee_.voluntaryRates.find(m.period); it != employee_.voluntaryRates.end())
            voluntary = it->second;
        // The band is selected anew for each base, so adding or removing X may move the wages into
        // another band.
        const auto contributionOn = [&](Currency base) {
            return ComputeBandContribution(SelectWageBand(*row, base, voluntary), base);
        };
        const Currency wageBase = CapOrdinaryWage(m.period, m.ow) + m.paid;
        // The month's share of the variance is what its wages with X would have paid less what they
        // pay without it, each in its own band: the bands below the full rates are not proportional
        // (a phase-in band deducts before its rate), so X priced alone in the month's band is wrong.
        if (varianceMode != VarianceMode::None && !x.isZero()) {
            const bool shortOfCpf = varianceMode == VarianceMode::Short;
            // The wage base already includes what was paid. A shortfall therefore compares base
            // plus X with the base, an excess the base with base less X.
            const CpfContribution with = contributionOn(shortOfCpf ? wageBase + x : wageBase);
            const CpfContribution without = contributionOn(shortOfCpf ? wageBase : wageBase - x);
            // Employee shares are negative, hence the subtraction: -1000 with X and -800 without
            // it add 200 to the variance.
            empeeVariance -= with.employee - without.employee;
            emperVariance += with.employer - without.employer;
        }
        const CpfContribution normal = contributionOn(wageBase);
        // These totals cover the wages as paid, with any excess still inside and any shortfall
        // still missing; the caller corrects for both.
        t += normal.employee.abs() + normal.employer;
        a += normal.employee;
        b += normal.employer;
    }

    const CpfEmployee& employee_;
    const CpfYearInput& input_;
    QList<EngineIssue>& issues_;
};

void noteNull(QList<EngineIssue>& issues, const CpfEmployee& e, const CpfMonth& m, CpfAmount v, const char* column)
{
    if (!v)
        issues.append({EngineIssueKind::NullAmount, e.EMP_NO, m.PERIOD, QString::fromLatin1(column)});
}

// The year's months in period order, one per period, with empty amounts reported. The months
// usually come one a period in period order, so each is placed by a short search from the end.
std::vector<Month> yearMonths(const CpfEmployee& employee, std::span<const CpfMonth> months, int incomeYear, QList<EngineIssue>& issues)
{
    const QString first = FirstPeriod(incomeYear);
    const QString last = LastPeriod(incomeYear);
    std::vector<Month> out;
    out.reserve(months.size());
    for (const CpfMonth& m : months) {
        // Checked before the range test, since comparing periods as text is only right for six
        // digits.
        if (!IsValidPeriod(m.PERIOD)) {
            issues.append({EngineIssueKind::MalformedPeriod, employee.EMP_NO, {}, m.PERIOD});
            continue;
        }
        if (m.PERIOD < first || m.PERIOD > last)
            continue;
        // An empty amount is added as zero below, so this issue is what keeps the incomplete sum
        // from being reported.
        noteNull(issues, employee, m, m.CPFOWWAGE, "CPFOWWAGE");
        noteNull(issues, employee, m, m.CPFAWWAGE, "CPFAWWAGE");
        noteNull(issues, employee, m, m.PAID, "ACTUAL_AW_PAID");
        noteNull(issues, employee, m, m.EMPLOYEECPF, "EMPLOYEECPF");
        noteNull(issues, employee, m, m.EMPLOYERCPF, "EMPLOYERCPF");
        auto at = out.end();
        // Stops just after the last period not later than this one, so the element before the stop
        // is either the same period or the one to insert behind.
        while (at != out.begin() && m.PERIOD < std::prev(at)->period)
            --at;
        // After an insert, stepping one past the new row leaves both paths with the wanted row
        // just before the iterator.
        if (at == out.begin() || std::prev(at)->period != m.PERIOD)
            at = std::next(out.insert(at, Month{m.PERIOD, {}, {}, {}, {}, {}}));
        Month& sum = *std::prev(at);
        sum.ow += valueOf(m.CPFOWWAGE);
        sum.aw += valueOf(m.CPFAWWAGE);
        sum.paid += valueOf(m.PAID);
        sum.employeeCpf += valueOf(m.EMPLOYEECPF);
        sum.employerCpf += valueOf(m.EMPLOYERCPF);
    }
    return out;
}

}  // namespace

QString CpfCategoryFor(const QString& fundClass, int prYearsHundredths)
{
    if (fundClass == QLatin1String("CLASS1"))
        return QStringLiteral("S");
    if (fundClass == QLatin1String("COW") || fundClass == QLatin1String("CSM") || fundClass == QLatin1String("NPE")
        || fundClass == QLatin1String("PEN"))
        return fundClass;
    const bool employerOnly = fundClass == QLatin1String("PR_ER");
    if (employerOnly || fundClass == QLatin1String("PR")) {
        // The limits are inclusive: 100 hundredths is still the first year, 101 the second, 201
        // the third. From then on both PR classes share one category.
        if (prYearsHundredths <= 100)
            return employerOnly ? QStringLiteral("PR1_ER") : QStringLiteral("PR1");
        if (prYearsHundredths <= 200)
            return employerOnly ? QStringLiteral("PR2_ER") : QStringLiteral("PR2");
        return QStringLiteral("PR3");
    }
    return {};
}

int GetPrYears(const QDate& prApproveDate, const QString& period)
{
    // A missing approval date is replaced by one more than a century back, so the employee ranks
    // as PR3: for "201601" the result is 11608, or 116.08 years.
    return YearsToPeriod(prApproveDate.isValid() ? prApproveDate : QDate(1899, 12, 30), period);
}

Currency GetCappedAnnualOW(std::span<const CpfMonth> months, const QString& firstPeriod, CpfModuleKind kind)
{
    Currency sum;
    for (const CpfMonth& m : months) {
        const Currency ow = valueOf(m.CPFOWWAGE);
        if (ow.isZero() && valueOf(m.EMPLOYEECPF).isZero() && valueOf(m.EMPLOYERCPF).isZero())
            continue;
        // The Current kind holds each month to the ceiling of the first period, the Older kind to
        // the month's own.
        sum += CapOrdinaryWage(kind == CpfModuleKind::Current ? firstPeriod : m.PERIOD, ow);
    }
    return sum;
}

QString FindAwPeriod(std::span<const CpfMonth> months)
{
    // A month with additional wages not fully paid is preferred over an earlier one paid exactly;
    // the second pass accepts the exact match. Months paid above their additional wages are passed
    // over.
    for (const CpfMonth& m : months)
        if (!valueOf(m.CPFAWWAGE).isZero() && valueOf(m.PAID) < valueOf(m.CPFAWWAGE))
            return m.PERIOD;
    for (const CpfMonth& m : months)
        if (!valueOf(m.CPFAWWAGE).isZero() && valueOf(m.PAID) <= valueOf(m.CPFAWWAGE))
            return m.PERIOD;
    return {};
}

CpfYearResult ComputeEmployeeCpfYear(const CpfEmployee& employee, std::span<const CpfMonth> months, const CpfYearInput& input)
{
    CpfYearResult result;
    const std::vector<Month> year = yearMonths(employee, months, input.incomeYear, result.issues);
    const bool anyActive = std::any_of(year.begin(), year.end(), [](const Month& m) { return m.active(); });
    if (anyActive) {
        if (employee.FUND_LEVY.trimmed().isEmpty())
            result.issues.append({EngineIssueKind::MissingCpfClass, employee.EMP_NO, {}, {}});
        else if (!employee.DOB.isValid() && !CpfCategoryFor(employee.FUND_LEVY, 0).isEmpty())
            result.issues.append({EngineIssueKind::MissingDateOfBirth, employee.EMP_NO, {}, {}});
    }

    CpfYearFigures f;
    std::vector<CpfMonth> plain;
    plain.reserve(year.size());
    for (const Month& m : year) {
        f.CPFOWWAGE += m.ow;
        f.CPFAWWAGE += m.aw;
        f.PAID += m.paid;
        f.SUMOFEMPLOYEECPF += m.employeeCpf;
        f.SUMOFEMPLOYERCPF += m.employerCpf;
        // The merged months are passed on, so two pay rows of one period are capped once on their
        // sum.
        plain.push_back({m.period, m.ow, m.aw, m.paid, m.employeeCpf, m.employerCpf});
    }

    const QString firstPeriod = FirstPeriod(input.incomeYear);
    const CpfLeaverDates leaver{employee.TERMINATION_DATE, employee.LAST_PAYMENT_DATE};
    f.OWAW = *GetCeiling(QStringLiteral("OWAW"), LastPeriod(input.incomeYear), leaver).value;
    f.EARNED_ORD_WAGES = GetCappedAnnualOW(plain, firstPeriod, input.kind);
    Currency paidWithOthers = f.PAID;
    f.CPFMAX = f.OWAW - f.EARNED_ORD_WAGES;
    if (input.kind == CpfModuleKind::Older) {
        f.CPFMAX -= input.sameAccount.cappedOrdinaryWages;
        paidWithOthers += input.sameAccount.additionalWagesPaid;
    }
    // With a yearly ceiling of 102000, own capped wages of 60000 and others' of 30000, CPFMAX is
    // 12000. Additional wages of 15000 are cut to that, and 11000 paid by all records leaves V at
    // 1000.
    const Currency v = (f.CPFAWWAGE > f.CPFMAX ? f.CPFMAX : f.CPFAWWAGE) - paidWithOthers;
    f.EARNED_WAGES = f.PAID + f.EARNED_ORD_WAGES;
    f.CPFWAGE_VARIANCE = v;
    f.variance = v;

    YearComputation run(employee, input, result.issues);
    run.recomputeEmployeeCpf(year, v, f.CPFMAX);
    f.empeeVariance = run.empeeVariance;
    f.EmperVariance = run.emperVariance;

    // Taking off an excess, or a negative shortfall, turns the contributions on wages as paid into
    // those actually due.
    const Currency total = run.t - f.empeeVariance - f.EmperVariance;
    const Currency recorded = input.kind == CpfModuleKind::Current
        ? (f.SUMOFEMPLOYEECPF.abs() + f.SUMOFEMPLOYERCPF).abs()
        : f.SUMOFEMPLOYERCPF + f.SUMOFEMPLOYEECPF.abs();
    // When the recorded total is already what is due, nothing is reported, though CPFWAGE_VARIANCE
    // keeps V.
    if (total == recorded) {
        f.variance = {};
        f.empeeVariance = {};
        f.EmperVariance = {};
    } else if (f.empeeVariance > Currency()) {
        // For an excess, the difference between recomputed and recorded CPF is added. Recomputed
        // -1000 against recorded -1200 gives 200, raising a variance of 50 to 250.
        const Currency a = run.a - f.SUMOFEMPLOYEECPF;
        const Currency b = run.b - f.SUMOFEMPLOYERCPF;
        const Currency before = f.empeeVariance;
        f.empeeVariance += a;
        if (a.abs() > before)
            f.empeeVariance = f.empeeVariance.abs();
        f.EmperVariance -= b;
        // From here variance holds contributions, no longer wages.
        f.variance = f.empeeVariance.abs() + f.EmperVariance;
    }

    // Callers must test figures before use; it is set only when no issue was noted.
    if (result.issues.isEmpty())
        result.figures = f;
    return result;
}
