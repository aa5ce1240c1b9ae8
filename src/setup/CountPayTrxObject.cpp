/*
 * Recalculates one employee's CPF for one period and pay cycle on rows held in memory.
 * LoadLevyParameters must come first: it selects the rows and clears the working fields.
 * ProcessEmployee then sorts the pay into ordinary and additional wages, computes the contribution
 * twice, first for CATEGORY (or FUND_LEVY when that is empty) and then for FUND_LEVY, and writes
 * the year-to-date and bonus rows. The steps hand their results on through members such as
 * totalWage_, band_, ee_ and er_, so their order matters. Employee amounts are carried as
 * negatives, employer amounts as positives. A step that cannot finish sets blocked_, and the rows
 * go back to their snapshot.
 */
#include "CountPayTrxObject.h"

#include "common/DecimalNumber.h"
#include "engine/CpfPeriod.h"
#include "engine/CpfYear.h"

namespace setup {

namespace {

// ApplyVoluntaryAndBonus treats a difference of this size as rounding.
const Currency OneDollar = Currency::fromWhole(1);

// Keeps four decimals, so cutting or rounding to whole dollars is left to the caller: 33.3333 at
// 0.2 gives 6.6667.
Currency times(Currency amount, const Currency::Rate& rate)
{
    return amount.multiplied(rate, 4, RoundingMode::HalfAwayFromZero);
}

// Halves move away from zero on both sides: 12.50 becomes 13 and -12.50 becomes -13.
Currency wholeRounded(Currency x) { return x.rounded(0, RoundingMode::HalfAwayFromZero); }

// A rate above 1 is stored in percent units.
Currency::Rate asFraction(const Currency::Rate& rate)
{
    // Builds the mantissa that stands for 1 at this scale and compares with it. 17.5 (175, scale
    // 1) is above 10 and is read as a percentage; 0.17 (17, scale 2) is below 100 and stays.
    // Exactly 1 stays too and means the whole wage. The loop stops once the power passes the
    // mantissa, which settles the answer and keeps it from overflowing.
    std::int64_t one = 1;
    for (int i = 0; i < rate.scale && one <= rate.mantissa; ++i)
        one *= 10;
    return rate.mantissa > one ? PercentAsFraction(rate) : rate;
}

// a * b / c exactly, to four decimals; 0 when c is 0.
Currency scaled(Currency a, Currency b, Currency c)
{
    if (c.isZero())
        return {};
    using kovra::detail::Int128;
    // The divisor's sign moves to the numerator, so the rounding helper gets a positive divisor.
    // The product is formed in 128 bits because two 64-bit raw amounts can exceed 64 bits before
    // the division.
    const int sign = c.sign();
    const Int128 n = Int128(a.raw()) * b.raw() * sign;
    return Currency::fromRaw(static_cast<std::int64_t>(
        kovra::detail::divideRounded(n, Int128(c.raw()) * sign, RoundingMode::HalfAwayFromZero)));
}

// Only positive amounts go up: 12.10 becomes 13, while -12.10 is cut to -12.
Currency roundUpWhole(Currency x) { return x.sign() > 0 ? x.rounded(0, RoundingMode::Ceiling) : x.truncatedWhole(); }

bool isWageClass(const QString& fund) { return fund == QLatin1String("O") || fund == QLatin1String("A"); }

// The limits belong to the lower class: exactly 1 year is still PR1 and exactly 2 years PR2. The
// employer-only suffix exists for the first two classes, so PR_ER gives PR2_ER at 1.50 years but
// plain PR3 at 2.01.
QString prClass(const QString& fundClass, Currency prYears)
{
    const bool employerOnly = fundClass == QLatin1String("PR_ER");
    const QString suffix = employerOnly ? QStringLiteral("_ER") : QString();
    if (prYears <= Currency::fromWhole(1))
        return QStringLiteral("PR1") + suffix;
    if (prYears <= Currency::fromWhole(2))
        return QStringLiteral("PR2") + suffix;
    return QStringLiteral("PR3");
}

bool isPr(const QString& fundClass) { return fundClass == QLatin1String("PR") || fundClass == QLatin1String("PR_ER"); }

// For these classes AllocationRateClass and actualClassStep use the fund class itself as the rate
// class.
bool isOwnClass(const QString& fundClass)
{
    return fundClass == QLatin1String("COW") || fundClass == QLatin1String("CSM") || fundClass == QLatin1String("NPE")
        || fundClass == QLatin1String("PEN");
}

bool isUnpaidClass(const QString& fundClass)
{
    static const QStringList classes = {"MPF", "FIX", "VOL1", "VOL2", "VOL3", "VOL4", "VOL5"};
    return classes.contains(fundClass);
}

// Band 5 takes its rates from two columns of its own and has no additions or deductions. Bands 1
// to 4 sit at index band - 1. Any lower number gives zero rates.
CpfWageBand bandOf(const CpfRateRow& row, int band)
{
    CpfWageBand b;
    b.band = band;
    if (band == 5) {
        b.employerRate = asFraction(row.S5_ER_OW);
        b.employeeRate = asFraction(row.S5_AW_EE);
    } else if (band >= 1) {
        const CpfBandColumns& c = row.bandColumns[static_cast<std::size_t>(band - 1)];
        b.employerRate = asFraction(c.employerRate);
        b.employeeRate = asFraction(c.employeeRate);
        b.employerAddition = c.employerAddition;
        b.employeeAddition = c.employeeAddition;
        b.employerDeduction = c.employerDeduction;
        b.employeeDeduction = c.employeeDeduction;
    }
    return b;
}

Currency prYearsAt(const QDate& approved, const QString& period)
{
    // A missing approval date is replaced by one at the end of 1899, which makes the years so many
    // that prClass ends at PR3.
    return YearsAtPeriod(period, approved.isValid() ? approved : QDate(1899, 12, 30));
}

// The order is a preference: SplitOwAwCpf writes to the first of these cycles that has a row.
const QStringList SplitCycles = {"E", "B", "S", "M", "C", "D", "1", "2", "3", "4", "5"};

} // namespace

CeilingResult GetCpfCeiling(const QString& name, const QString& period)
{
    if (name == QLatin1String("OWLIMIT"))
        return GetCeiling(name, period);
    if (name != QLatin1String("OWLIMITGOV"))
        return {std::nullopt, QStringLiteral("Invalid Parameter : ") + name};
    // Periods are year and month as text, so comparing strings compares dates. The branches give
    // 7000 up to 200312, 6000 in 2004, 5500 in 2005, 5000 from 200601 to 201108, 5500 from 201109
    // to 201512 and 8000 after that. The two open-ended later ranges must be tested first.
    int value = 5000;
    if (period >= QLatin1String("201601"))
        value = 8000;
    else if (period >= QLatin1String("201109"))
        value = 5500;
    else if (period <= QLatin1String("200312"))
        value = 7000;
    else if (period.startsWith(QLatin1String("2004")))
        value = 6000;
    else if (period.startsWith(QLatin1String("2005")))
        value = 5500;
    return {Currency::fromWhole(value), {}};
}

Currency YearsAtPeriod(const QString& period, const QDate& date)
{
    // Hundredths of a year become four-decimal raw units: 4525, for 45.25 years, becomes 452500.
    // LocateCpfRateRow divides by 100 to get back.
    return Currency::fromRaw(static_cast<std::int64_t>(YearsToPeriod(date, period)) * 100);
}

// An approval that lies after the period gives negative years, and the class is then NONE, for
// which ComputeEmployeeCpf computes nothing.
QString MonthlyRateClass(const QString& fundClass, Currency prYears)
{
    if (isPr(fundClass) && prYears < Currency())
        return QStringLiteral("NONE");
    if (isPr(fundClass))
        return prClass(fundClass, prYears);
    return CpfCategoryFor(fundClass, 0);
}

// Differs from MonthlyRateClass in having no NONE result for negative years: such a PR is graded
// PR1. Classes other than CLASS1 and PR pass through unchanged.
QString ActualRateClass(const QString& fundClass, Currency prYears)
{
    if (fundClass == QLatin1String("CLASS1"))
        return QStringLiteral("S");
    if (fundClass == QLatin1String("PR"))
        return prClass(fundClass, prYears);
    return fundClass;
}

// A fund class not covered here keeps the class passed in, so backAllocate carries the last class
// along from month to month.
QString AllocationRateClass(const QString& fundClass, Currency prYears, const QString& previous)
{
    if (fundClass == QLatin1String("CLASS1"))
        return QStringLiteral("S");
    if (isPr(fundClass))
        return prClass(fundClass, prYears);
    if (isOwnClass(fundClass) || isUnpaidClass(fundClass))
        return fundClass;
    return previous;
}

// Searches from the top for the highest lower limit the wage exceeds, passing over bands with a
// zero employer rate. With limits 50, 500, 750, 1500 and 6000, a wage of 800 lands in band 3, or
// in band 2 if band 3 has no employer rate. Below the first limit the result is band 0 with zero
// rates. A wage exactly on the first limit gives no band at all, which callers must handle.
std::optional<CpfWageBand> SelectMonthlyBand(const CpfRateRow& row, Currency wage)
{
    if (wage > row.SALARY_TO[4])
        return bandOf(row, 5);
    for (int band = 4; band >= 1; --band) {
        if (wage > row.SALARY_TO[static_cast<std::size_t>(band - 1)]
            && !IsZeroRate(row.bandColumns[static_cast<std::size_t>(band - 1)].employerRate))
            return bandOf(row, band);
    }
    if (wage < row.SALARY_TO[0])
        return CpfWageBand{};
    return std::nullopt;
}

TCountPayTrxObject::TCountPayTrxObject(const CpfRecalcParameters& parameters, CpfRecalcOptions options)
    : p_(parameters), options_(std::move(options))
{
}

void TCountPayTrxObject::notice(const QString& text)
{
    // Each text is listed once for the life of the object, however many employees or periods raise
    // it.
    if (!noticed_.contains(text)) {
        noticed_.insert(text);
        notices_ << text;
    }
}

// Once per employee and problem, naming the first period where it stopped a step.
void TCountPayTrxObject::cannotRecompute(const QString& problem, const QString& detail)
{
    // Set before the repeat check, because ProcessEmployee relies on it to undo the step even when
    // the message was already given for an earlier period.
    blocked_ = true;
    // The detail and the period are not part of the key; with them, the same problem would be
    // listed again for every month or age.
    const QString key = rows_->employee.EMP_NO + QLatin1Char('|') + problem;
    if (noticed_.contains(key))
        return;
    noticed_.insert(key);
    notices_ << QStringLiteral("Employee : %1, Period : %2. CPF not recalculated: %3%4 !")
                    .arg(rows_->employee.EMP_NO, period_, problem, detail);
}

bool TCountPayTrxObject::periodInAssessmentYear() const
{
    // With income year 2023 this is true for the periods of 2024.
    return period_.left(4).toInt() == options_.incomeYear + 1;
}

bool TCountPayTrxObject::periodInIncomeYear() const { return period_.left(4).toInt() == options_.incomeYear; }

// The result points into the employee's rows, so writing through it changes them. It is null when
// the cycle has no row and must be looked up again after a row is erased.
YtdRow* TCountPayTrxObject::ytd(const QString& cycle)
{
    const auto it = rows_->ytd.find({period_, cycle});
    return it == rows_->ytd.end() ? nullptr : &it->second;
}

// Call it before each ProcessEmployee. The rows are kept by pointer and changed in place, so they
// must stay alive until that step is over.
void TCountPayTrxObject::LoadLevyParameters(CpfRecalcRows& rows, const QString& period, const QString& cycle)
{
    rows_ = &rows;
    takenBonus_.reset();
    period_ = period;
    cycle_ = cycle;
    blocked_ = false;
    const QString year = period.left(4);
    if (!p_.payrollYears.count(year))
        notice(QStringLiteral("Database Year not defined yet!  [Year] ") + year);
    GetPayGroupDates();
    // These fields collect amounts or survive early returns, so a value left from the previous
    // cycle would flow into this one.
    totalWage_ = ordinaryWage_ = additionalWage_ = {};
    bonusOrdinary_ = bonusAdditional_ = bonuspAmount_ = {};
    bonuspFlag_ = false;
    otherOrdinary_ = otherAdditional_ = otherEe_ = otherEr_ = {};
    periodEe_ = periodEr_ = periodActualAw_ = periodOwAw_ = {};
    earlierWage_ = earlierEe_ = earlierEr_ = awBase_ = {};
    ee_ = er_ = eeOw_ = eeAw_ = erOw_ = erAw_ = {};
    bonusEe_ = bonusEr_ = paidEe_ = paidEr_ = actualEe_ = actualEr_ = {};
    volEr_ = volEe_ = {};
    firstPass_ = {};
    const CpfRecalcEmployee& e = rows.employee;
    // CATEGORY takes precedence for the first computation; ProcessEmployee switches to FUND_LEVY
    // for the second.
    fundClass_ = e.CATEGORY.isEmpty() ? e.FUND_LEVY : e.CATEGORY;
    if (fundClass_.isEmpty()) {
        // Sets the flag without a message, because the employee may have no pay in this cycle;
        // ProcessEmployee reports it once it finds a header.
        blocked_ = true;
        return;
    }
    if (!options_.noBonusInCpfMax) {
        const auto bonus = rows.bonus.find({period, cycle});
        if (bonus != rows.bonus.end()) {
            // The old bonus row is taken out so that the computation writes a new one from
            // nothing. The copy has to be made before the erase, which ends the iterator, and it
            // is what the snapshot restores from.
            takenBonus_.emplace(*bonus);
            rows.bonus.erase(bonus);
        }
    }
}

void TCountPayTrxObject::GetPayGroupDates()
{
    // The employee's own pay group is preferred and STD stands in for it. With neither, the dates
    // are dropped, and GetPeriodStatus answers "N".
    const auto own = p_.payGroups.find({rows_->employee.PAY_GROUP, period_});
    if (own != p_.payGroups.end()) {
        dates_ = own->second;
        return;
    }
    const auto standard = p_.payGroups.find({QStringLiteral("STD"), period_});
    if (standard != p_.payGroups.end()) {
        dates_ = standard->second;
        return;
    }
    dates_.reset();
    notice(QStringLiteral("Employee#") + rows_->employee.EMP_NO + QStringLiteral(" Warning , Pay Group STD not defined !"));
}

QString TCountPayTrxObject::GetPeriodStatus() const
{
    if (!dates_)
        return QStringLiteral("N");
    const CpfRecalcEmployee& e = rows_->employee;
    const QDate& t = e.TERMINATION_DATE;
    // "M" requires a termination from the start date to the mid date, both included.
    if (!t.isValid() || t < dates_->START_DATE || t > dates_->MID_DATE)
        return QStringLiteral("N");
    // Someone hired after the end of the span being paid cannot count as leaving in it; for the
    // mid-month cycle that span ends at the mid date.
    const QDate hiredBy = cycle_ == QLatin1String("M") ? dates_->MID_DATE : dates_->END_DATE;
    if (e.HIRED_DATE.isValid() && e.HIRED_DATE > hiredBy)
        return QStringLiteral("N");
    if (cycle_ == QLatin1String("E") && e.IS_SEMI_MTH == QLatin1String("T") && e.LAST_PAYMENT_DATE.isValid()
        && e.LAST_PAYMENT_DATE > dates_->MID_DATE && e.LAST_PAYMENT_DATE <= dates_->END_DATE)
        return QStringLiteral("N");
    return QStringLiteral("M");
}

// False is returned only when the year's parameters are missing, with the reason in error_. An
// employee who cannot be computed is reported as a notice and still gives true.
bool TCountPayTrxObject::ProcessEmployee()
{
    const auto header = rows_->headers.find({period_, cycle_});
    if (header == rows_->headers.end())
        return true;
    // Blocked before the step changed anything: nothing to restore.
    if (blocked_) {
        cannotRecompute(QStringLiteral("no fund class"));
        return true;
    }
    snapshot_ = CpfRecalcChangeable::Of(*rows_);
    // LoadLevyParameters already removed the bonus row, so a snapshot of the rows alone would lose
    // it on a restore.
    if (takenBonus_)
        snapshot_.KeepBonus(takenBonus_->first, takenBonus_->second);
    // Repeated at every step it would fill the list with millions of lines on a large payroll.
    if (!okWritten_.contains(rows_->employee.EMP_NO)) {
        okWritten_.insert(rows_->employee.EMP_NO);
        lines_ << QStringLiteral("Employee Code [") + rows_->employee.EMP_NO + QStringLiteral(" ]  ok!");
    }
    // Basic pay opens both totals; ClassifyWages adds the other pay items to them.
    totalWage_ = ordinaryWage_ = header->second.BASIC;
    additionalWage_ = {};
    if (!ClassifyWages()) {
        snapshot_.RestoreInto(*rows_);
        return false;
    }
    ComputeEmployeeCpf();
    // The second computation overwrites these fields, while WriteYtdCpf needs the result for the
    // first class, so it is kept aside.
    firstPass_ = {ee_, er_, eeOw_, eeAw_, erOw_, erAw_};
    WriteYtdCpf();
    volEr_ = volEe_ = {};
    // From here the contribution is the one for FUND_LEVY. It has to follow WriteYtdCpf, since
    // SplitOwAwCpf uses the ordinary parts that this second run leaves behind.
    fundClass_ = rows_->employee.FUND_LEVY;
    ComputeEmployeeCpf();
    SplitOwAwCpf();
    // Undoes the writes of both computations together, so no half-recalculated month remains.
    if (blocked_)
        snapshot_.RestoreInto(*rows_);
    return true;
}

// Pay of any fund other than "O" or "A" is left out of the totals and carries no CPF.
void TCountPayTrxObject::classify(const QString& fund, Currency amount)
{
    if (fund == QLatin1String("O")) {
        totalWage_ += amount;
        ordinaryWage_ += amount;
    } else if (fund == QLatin1String("A")) {
        totalWage_ += amount;
        additionalWage_ += amount;
    }
}

bool TCountPayTrxObject::ClassifyWages()
{
    const QString year = QString::number(options_.incomeYear);
    const Ir8aParaRow* ir8a = nullptr;
    // With several companies the row must match the registration as well; with a single one, the
    // first row of the year will do.
    for (const Ir8aParaRow& r : p_.ir8aPara) {
        if (r.YEAR == year && (!options_.MultiCompany || r.CO_REG == options_.CoReg)) {
            ir8a = &r;
            break;
        }
    }
    if (!ir8a) {
        const QString rcb = options_.MultiCompany ? QStringLiteral("RCB No :[") + options_.CoReg + QStringLiteral("]\r\n") : QString();
        error_ = year + QStringLiteral(" Parameters not defined !\r\n") + rcb + QStringLiteral("You never define parameter on year: ")
            + year + QStringLiteral("\r\nClose this window and go to Parameter menu first!");
        return false;
    }
    const PayHeader& h = rows_->headers.at({period_, cycle_});
    // A converted year has pay totals instead of items up to and including CONVERTPERIOD. With
    // 202306 there, June is read from the header totals and July from the items.
    if (ir8a->IS_CONVERTED != QLatin1String("T") || ir8a->CONVERTPERIOD < period_) {
        ClassifyOvertimeWages();
        ClassifyShiftWages();
        ClassifyRestDayWages();
    } else {
        const QString runYear = QString::number(options_.runYear);
        const auto shift = p_.firstShiftFund.find(runYear);
        if (shift != p_.firstShiftFund.end())
            classify(shift->second, h.SHIFTAMT);
        const auto overtime = p_.firstOvertimeFund.find(runYear);
        if (overtime != p_.firstOvertimeFund.end())
            classify(overtime->second, h.OTAMT);
        const auto payroll = p_.payrollYears.find(runYear);
        if (payroll != p_.payrollYears.end())
            classify(payroll->second.RESTDAY_FUND, h.RESTAMT);
    }
    // This search always compares the registration, so it can find nothing even though the one
    // above did. ClassifyAllowanceWages accepts null and then applies no early-bonus rule.
    const Ir8aParaRow* withCoReg = nullptr;
    for (const Ir8aParaRow& r : p_.ir8aPara) {
        if (r.YEAR == year && r.CO_REG == options_.CoReg) {
            withCoReg = &r;
            break;
        }
    }
    ClassifyAllowanceWages(withCoReg);
    // Added with its stored sign to the total and to the ordinary wages, so both stay in step.
    totalWage_ += h.TOTAL_NPL;
    ordinaryWage_ += h.TOTAL_NPL;
    return true;
}

// Items whose code has no parameter row of the run year are no CPF wage.
void TCountPayTrxObject::classifyItems(const std::vector<PayItem>& items,
                                       const std::map<std::pair<QString, QString>, QString>& funds)
{
    const QString runYear = QString::number(options_.runYear);
    for (const PayItem& item : items) {
        const auto fund = funds.find({runYear, item.code});
        if (fund != funds.end())
            classify(fund->second, item.amount);
    }
}

void TCountPayTrxObject::ClassifyOvertimeWages()
{
    classifyItems(rows_->headers.at({period_, cycle_}).overtime, p_.overtimeFund);
}

void TCountPayTrxObject::ClassifyShiftWages() { classifyItems(rows_->headers.at({period_, cycle_}).shifts, p_.shiftFund); }

void TCountPayTrxObject::ClassifyRestDayWages()
{
    // Rest days have a single fund per year instead of one per code; without a row for the run
    // year they are left out.
    const auto payroll = p_.payrollYears.find(QString::number(options_.runYear));
    if (payroll == p_.payrollYears.end())
        return;
    for (const PayItem& item : rows_->headers.at({period_, cycle_}).restDays)
        classify(payroll->second.RESTDAY_FUND, item.amount);
}

void TCountPayTrxObject::ClassifyAllowanceWages(const Ir8aParaRow* ir8a)
{
    bonusOrdinary_ = bonusAdditional_ = bonuspAmount_ = {};
    bonusEe_ = bonusEr_ = {};
    bonuspFlag_ = false;
    const QString runYear = QString::number(options_.runYear);
    // For these periods any code beginning with BONU counts as bonus; otherwise only codes
    // beginning with BONUSP do.
    const bool earlyBonus = ir8a && ir8a->PAID_1997_1998 == QLatin1String("T") && period_ <= ir8a->BONUS_PERIOD;
    for (const PayItem& item : rows_->headers.at({period_, cycle_}).allowances) {
        // This map is keyed by code and then year, the reverse of the one classifyItems searches.
        const auto found = p_.allowanceFund.find({item.code, runYear});
        if (found == p_.allowanceFund.end())
            continue;
        const QString& fund = found->second;
        if (isWageClass(fund)) {
            const bool bonusp = item.code.startsWith(QLatin1String("BONUSP"));
            Currency& bonusOfClass = fund == QLatin1String("O") ? bonusOrdinary_ : bonusAdditional_;
            // BONUSP pay is held apart in bonuspAmount_ under the early rule or in the assessment
            // year; otherwise it joins the bonus of its wage class. With income year 2023 and no
            // early rule, a BONUSP of 3000 in fund "A" goes to bonuspAmount_ in 202402 but to
            // bonusAdditional_ in 202312.
            if (earlyBonus) {
                if (bonusp) {
                    bonuspAmount_ += item.amount;
                    bonuspFlag_ = true;
                } else if (item.code.startsWith(QLatin1String("BONU"))) {
                    bonusOfClass += item.amount;
                }
            } else if (bonusp) {
                bonuspFlag_ = true;
                if (periodInAssessmentYear())
                    bonuspAmount_ += item.amount;
                else
                    bonusOfClass += item.amount;
            }
        }
        // Bonus pay is classified as well, so the bonus fields are parts of the wage totals and
        // must not be added to them again.
        classify(fund, item.amount);
    }
}

void TCountPayTrxObject::takeVoluntaryRates()
{
    const CpfRecalcEmployee& e = rows_->employee;
    volEr_ = e.ER_VOLNTRY_FUND;
    volEe_ = e.EE_VOLNTRY_FUND;
    // With both rates zero on the employee, a rate row of the period is not looked at. Otherwise
    // such a row replaces both rates, not just the one that is set.
    if (IsZeroRate(volEr_) && IsZeroRate(volEe_))
        return;
    const auto vol = rows_->voluntary.find(period_);
    if (vol != rows_->voluntary.end()) {
        volEr_ = vol->second.ER_VOL;
        volEe_ = vol->second.EE_VOL;
    }
}

void TCountPayTrxObject::ComputeEmployeeCpf()
{
    const Currency savedTotal = totalWage_;
    band_ = {};
    paidEe_ = paidEr_ = actualEe_ = actualEr_ = {};
    const CpfRecalcEmployee& e = rows_->employee;
    age_ = e.DOB.isValid() ? YearsAtPeriod(period_, e.DOB) : Currency();
    rateClass_ = MonthlyRateClass(fundClass_, prYearsAt(e.PR_APPROVE_DATE, period_));
    // An empty class owes no CPF, but its bonus is still recorded, with zero contributions.
    if (rateClass_.isEmpty()) {
        if (!(bonusOrdinary_ + bonusAdditional_).isZero())
            WriteBonusRecord(bonusOrdinary_ + bonusAdditional_, {}, {});
    } else if (rateClass_ != QLatin1String("NONE")) {
        if (!e.DOB.isValid()) {
            cannotRecompute(QStringLiteral("no date of birth"));
            return;
        }
        // Band 4 is only a starting value for PR classes; it remains when PrepareClassComputation
        // finds no band for the wage.
        if (isPr(fundClass_))
            band_.band = 4;
        ComputeCpfForClass(rateClass_);
    }
    totalWage_ = savedTotal;
    // Loaded again because the class computation may have been skipped or left early, and
    // ApplyVoluntaryAndBonus needs these rates.
    takeVoluntaryRates();
    if (periodInAssessmentYear() && !bonuspAmount_.isZero())
        actualClassStep();
}

const CpfRateRow* TCountPayTrxObject::LocateCpfRateRow(CpfRateTableName table, const QString& rateClass,
                                                      const QString& period, Currency age)
{
    // The age goes in as hundredths of a year: 45.25 is stored raw as 452500 and passed as 4525.
    return p_.rates.findRateRow(table, CpfRateYear(period, options_.runYear), rateClass,
                                static_cast<int>(age.raw() / 100));
}

void TCountPayTrxObject::ComputeCpfForClass(const QString& rateClass)
{
    const auto payroll = p_.payrollYears.find(period_.left(4));
    const bool deductMid = payroll != p_.payrollYears.end() && payroll->second.Deduct_MID_CPF == QLatin1String("T");
    // In the mid-month cycle CPF is computed only for someone leaving in the first half, or when
    // the year's Deduct_MID_CPF is "T". Otherwise the sums are refreshed and ee_ and er_ keep what
    // they held.
    if (cycle_ == QLatin1String("M") && GetPeriodStatus() != QLatin1String("M") && !deductMid) {
        SumPeriodYtd();
        return;
    }
    ee_ = er_ = {};
    rateRow_ = LocateCpfRateRow(CpfRateTableForPeriod(period_), rateClass, period_, age_);
    if (!rateRow_) {
        cannotRecompute(QStringLiteral("no CPF rate row for class ") + rateClass, QStringLiteral(" at age ") + age_.toString(2));
        return;
    }
    // The bonus runs come before the month's run because all of them write band_, ee_ and er_; in
    // this order the month's figures remain at the end.
    if (!(bonusOrdinary_ + bonusAdditional_).isZero())
        bonusPass();
    if (!(bonusOrdinary_ + bonusAdditional_ + bonuspAmount_).isZero() && bonuspFlag_)
        bonuspPass();
    const QString& category = rows_->employee.CATEGORY;
    // Applies in the FUND_LEVY run of someone whose CATEGORY is NONE; the month's run is skipped
    // and ee_ and er_ stay as the bonus runs left them.
    if (periodInAssessmentYear() && category != fundClass_ && category == QLatin1String("NONE") && !bonuspAmount_.isZero())
        return;
    PrepareClassComputation(true);
    ComputeMonthCpf(false, true);
}

void TCountPayTrxObject::addMemo(const QString& text)
{
    // The first message wins; later ones do not replace it.
    if (!rows_->memo)
        rows_->memo = text;
}

void TCountPayTrxObject::PrepareClassComputation(bool withVoluntary)
{
    // Clears the rates but not the band number or the fixed amounts, which therefore survive when
    // no band is found below.
    band_.employerRate = band_.employeeRate = {};
    if (withVoluntary) {
        const CpfRecalcEmployee& e = rows_->employee;
        volEr_ = e.ER_VOLNTRY_FUND;
        volEe_ = e.EE_VOLNTRY_FUND;
        // A rate row for the period overrides the employee's own rates. If it is missing, the memo
        // says so, except for a CLASS1 employee with no employer rate.
        if (!IsZeroRate(volEr_) || !IsZeroRate(volEe_)) {
            const auto vol = rows_->voluntary.find(period_);
            if (vol != rows_->voluntary.end()) {
                volEr_ = vol->second.ER_VOL;
                volEe_ = vol->second.EE_VOL;
            } else {
                const bool citizenWithoutEmployerRate =
                    e.FUND_LEVY == QLatin1String("CLASS1")
                    && (e.CATEGORY.isEmpty() || e.CATEGORY == QLatin1String("CLASS1")) && IsZeroRate(e.ER_VOLNTRY_FUND);
                if (!citizenWithoutEmployerRate)
                    addMemo(QStringLiteral("Warning !,Employee : ") + e.EMP_NO + QStringLiteral(" Voluntary not defined !"));
            }
        }
    }
    // The sums must come first: the band follows the whole month's wage, so 500 in this cycle and
    // 400 in another select the band for 900.
    SumPeriodYtd();
    if (const auto band = SelectMonthlyBand(*rateRow_, otherOrdinary_ + otherAdditional_ + totalWage_))
        band_ = *band;
}

void TCountPayTrxObject::SumPeriodYtd()
{
    otherOrdinary_ = otherAdditional_ = otherEe_ = otherEr_ = {};
    periodEe_ = periodEr_ = periodActualAw_ = periodOwAw_ = {};
    // An empty cycle sorts before any other, so the walk starts at the period's first row. The
    // period sums include the current cycle and the other sums leave it out: with 100 in E and 30
    // in B, cycle B sees 130 and 100.
    for (auto it = rows_->ytd.lower_bound({period_, QString()}); it != rows_->ytd.end() && it->first.first == period_; ++it) {
        const YtdRow& r = it->second;
        periodOwAw_ += r.CPFOWWAGE + r.CPFAWWAGE;
        periodActualAw_ += r.ACTUAL_AW_PAID;
        periodEe_ += r.EMPLOYEECPF;
        periodEr_ += r.EMPLOYERCPF;
        if (it->first.second != cycle_) {
            otherEe_ += r.EMPLOYEECPF;
            otherEr_ += r.EMPLOYERCPF;
            otherOrdinary_ += r.CPFOWWAGE;
            otherAdditional_ += r.CPFAWWAGE;
        }
    }
}

void TCountPayTrxObject::GetCpfPaidThisPeriod()
{
    earlierWage_ = earlierEe_ = earlierEr_ = {};
    for (const CpfPaidLater& r : rows_->paidLater) {
        // A row counts when its PPERIOD is this period and its own PERIOD lies before it.
        if (r.PPERIOD == period_ && r.PERIOD < period_) {
            earlierWage_ += r.CPFWAGE;
            earlierEe_ += r.CPFEE;
            earlierEr_ += r.CPFER;
        }
    }
}

// The contribution on the total wage with the band of the preparation, less what later periods
// already paid for this one.
void TCountPayTrxObject::applyFormula()
{
    earlierWage_ = earlierEe_ = earlierEr_ = {};
    // Only totals below 5000 are adjusted. With 4000 in total and 1000 already covered, the
    // formula runs on 3000 and the CPF already paid on the 1000 is added back. totalWage_ itself
    // changes here, so ComputeMonthCpf restores it.
    if (totalWage_ < Currency::fromWhole(5000)) {
        GetCpfPaidThisPeriod();
        totalWage_ -= earlierWage_;
    }
    const CpfContribution c = ComputeBandContribution(band_, totalWage_);
    ee_ = c.employee + earlierEe_;
    er_ = c.employer + earlierEr_;
}

// Needs band_ and the period sums from PrepareClassComputation. In bonus mode it replaces the
// ordinary and additional wages and leaves it to the caller to put them back.
void TCountPayTrxObject::ComputeMonthCpf(bool bonusMode, bool withSplit)
{
    const Currency savedTotal = totalWage_;
    if (bonusMode) {
        const Currency paid = periodActualAw_;
        if (paid.isZero()) {
            awBase_ = {};
        } else {
            const Currency x = bonuspFlag_ && periodInAssessmentYear() ? bonuspAmount_ : bonusAdditional_ + bonuspAmount_;
            // CPF is owed on no more than the additional wages actually paid: a bonus of 3000 with
            // 2000 paid gives a base of 2000.
            awBase_ = paid < x ? paid : x;
        }
        // A month without a positive wage leaves ee_ and er_ as they were.
        if (totalWage_ + otherOrdinary_ + otherAdditional_ <= Currency())
            return;
        additionalWage_ = awBase_;
        ordinaryWage_ = bonusOrdinary_;
        totalWage_ = awBase_;
        applyFormula();
        totalWage_ = savedTotal;
        return;
    }
    awBase_ = periodActualAw_;
    const QDate& terminated = rows_->employee.TERMINATION_DATE;
    // In December of the run year, or when a termination date falls in this period or later, the
    // base may not exceed the month's classified additional wages.
    if (period_ == QString::number(options_.runYear) + QStringLiteral("12")
        || (terminated.isValid() && PeriodOf(terminated) >= period_))
        awBase_ = std::min(awBase_, additionalWage_ + otherAdditional_);
    const Currency ceiling = *GetCpfCeiling(QStringLiteral("OWLIMIT"), period_).value;
    if (totalWage_ + otherOrdinary_ + otherAdditional_ <= Currency())
        return;
    // The ceiling caps ordinary wages alone, across all cycles. Ordinary wages of 7000 under a
    // ceiling of 6000, with 1000 of additional wages, give 7000.
    totalWage_ = std::min(ordinaryWage_ + otherOrdinary_, ceiling) + awBase_;
    applyFormula();
    // The split must precede backAllocate, so the amounts charged to earlier months stay out of
    // this month's parts.
    if (withSplit)
        splitContribution();
    if (periodActualAw_ > additionalWage_ + otherAdditional_)
        backAllocate();
    totalWage_ = savedTotal;
}

void TCountPayTrxObject::splitContribution()
{
    const Currency ceiling = *GetCpfCeiling(QStringLiteral("OWLIMIT"), period_).value;
    const Currency monthOrdinary = ordinaryWage_ + otherOrdinary_;
    // At or above the ceiling the employee's part is cut to dollars and the total of both is
    // rounded, and the employer gets the difference. With 6000, 0.17 and 0.20 that is -1200, a
    // total of 2220 and 1020. The additional part is whatever remains of the whole month, other
    // cycles included.
    if (ceiling <= monthOrdinary) {
        eeOw_ = -times(ceiling, band_.employeeRate).truncatedWhole();
        erOw_ = wholeRounded(times(ceiling, AddRates(band_.employerRate, band_.employeeRate))) + eeOw_;
        eeAw_ = ee_ + otherEe_ - eeOw_;
        erAw_ = er_ + otherEr_ - erOw_;
    } else if (band_.band >= 1) {
        // Below the ceiling the ordinary wages carry what they would owe as the month's only wages,
        // in their own band (a month above 750 may hold ordinary wages that owe the employer's share
        // alone); the additional wages carry the rest of the month's CPF.
        const std::optional<CpfWageBand> own = SelectMonthlyBand(*rateRow_, monthOrdinary);
        const CpfContribution onOrdinary = own ? ComputeBandContribution(*own, monthOrdinary) : CpfContribution{};
        eeOw_ = onOrdinary.employee;
        erOw_ = onOrdinary.employer;
        eeAw_ = ee_ - eeOw_;
        erAw_ = er_ - erOw_;
    } else {
        eeOw_ = eeAw_ = erOw_ = erAw_ = {};
    }
}

// Unlike SelectMonthlyBand this accepts a band whose employer rate is zero.
std::optional<CpfWageBand> TCountPayTrxObject::SelectWageBand(const CpfRateRow& row, Currency wage)
{
    if (wage > row.SALARY_TO[4])
        return bandOf(row, 5);
    for (int band = 4; band >= 1; --band) {
        if (wage > row.SALARY_TO[static_cast<std::size_t>(band - 1)])
            return bandOf(row, band);
    }
    if (wage < row.SALARY_TO[0])
        return CpfWageBand{};
    return std::nullopt;
}

// Additional wages paid beyond this month's are charged to earlier months with unused room, in
// month order, each with its own class, age and rates.
void TCountPayTrxObject::backAllocate()
{
    // The excess is measured against this cycle's additional wages alone, although the caller
    // compared with those of all cycles.
    Currency excess = periodActualAw_ - additionalWage_;
    Currency chargedEe, chargedEr;
    QString allocationClass = rateClass_;
    const QString first = QString::number(options_.runYear) + QStringLiteral("01");
    // Runs through the rows in key order from January of the run year, and the current period may
    // still take a share.
    for (auto it = rows_->ytd.lower_bound({first, QString()}); it != rows_->ytd.end(); ++it) {
        const QString& month = it->first.first;
        if (month > period_ || excess <= Currency())
            break;
        // Room is classified additional wage without actual payment. An excess of 500 with room of
        // 300 in January and 400 in February is charged as 300 and 200. The rows are only read, so
        // the room used is not recorded in them.
        const Currency room = it->second.CPFAWWAGE - it->second.ACTUAL_AW_PAID;
        if (room <= Currency())
            continue;
        const Currency charge = std::min(excess, room);
        // Taken off before the rates are looked up, so a month without a rate row still uses up
        // its share of the excess.
        excess -= charge;
        const CpfRecalcEmployee& e = rows_->employee;
        allocationClass = AllocationRateClass(fundClass_, prYearsAt(e.PR_APPROVE_DATE, month), allocationClass);
        const CpfRateRow* row = LocateCpfRateRow(CpfRateTableForPeriod(month), allocationClass, month,
                                                 YearsAtPeriod(month, e.DOB));
        if (!row) {
            notice(QStringLiteral("Employee : %1, Period : %2. No CPF rate row for class %3: additional wages charged back without CPF !")
                       .arg(e.EMP_NO, month, allocationClass));
            continue;
        }
        // The band is picked as for a wage of 5000, whatever the charge, so a small charge does
        // not fall into a low-wage band.
        const std::optional<CpfWageBand> chosen = SelectWageBand(*row, Currency::fromWhole(5000));
        if (!chosen)
            continue;
        CpfWageBand band = *chosen;
        // Only the band number changes; the rates stay those of the band found above.
        if (fundClass_ == QLatin1String("FIX") || fundClass_ == QLatin1String("MPF"))
            band.band = 5;
        const CpfContribution c = ComputeBandContribution(band, charge);
        chargedEe += c.employee;
        chargedEr += c.employer;
    }
    ee_ += chargedEe;
    er_ += chargedEr;
}

// Relies on the sums of the last SumPeriodYtd, so PrepareClassComputation must have run for this
// period.
bool TCountPayTrxObject::cpfRecorded() const
{
    return !(periodEe_.isZero() && periodEr_.isZero() && otherEe_.isZero() && otherEr_.isZero());
}

void TCountPayTrxObject::bonusPass()
{
    // Bonus mode overwrites both wage fields, and the month's run that follows needs the real
    // ones.
    const Currency ordinary = ordinaryWage_, additional = additionalWage_;
    PrepareClassComputation(true);
    ComputeMonthCpf(true, false);
    // Fixes the signs whatever the formula returned: employee negative, employer positive.
    bonusEe_ = -ee_.abs();
    bonusEr_ = er_.abs();
    // A month with no recorded CPF can have none on its bonus. The memo is added only when the
    // header still claims a CPF wage.
    if (!cpfRecorded()) {
        bonusEe_ = bonusEr_ = {};
        if (!rows_->headers.at({period_, cycle_}).CPF_WAGE.isZero())
            addMemo(QStringLiteral("Period : ") + period_ + QStringLiteral(". Unable to locate CPF Contribution in YTDEMPL !,Employee : ")
                    + rows_->employee.EMP_NO + QStringLiteral(" !"));
    }
    WriteBonusRecord(bonusOrdinary_ + bonusAdditional_, bonusEe_, bonusEr_);
    ordinaryWage_ = ordinary;
    additionalWage_ = additional;
}

void TCountPayTrxObject::bonuspPass()
{
    const Currency ordinary = ordinaryWage_, additional = additionalWage_;
    additionalWage_ = bonusAdditional_ + bonuspAmount_;
    PrepareClassComputation(true);
    ComputeMonthCpf(true, false);
    // Set a second time because ComputeMonthCpf replaced it with its own base, and the low-wage
    // formula below needs the full bonus.
    additionalWage_ = bonusAdditional_ + bonuspAmount_;
    // bonusEr_ takes the employee's share of the bonus without its sign, and
    // ApplyVoluntaryAndBonus writes it to BONUSPER. At a wage of 750 or less it comes straight
    // from the top band's employee rate: a bonus of 400 at 0.20 gives 80.
    if (totalWage_ > Currency::fromWhole(750))
        bonusEr_ = ee_.abs();
    else
        bonusEr_ = times(additionalWage_, asFraction(rateRow_->S5_AW_EE)).truncatedWhole();
    if (!cpfRecorded()) {
        bonusEr_ = {};
        if (!rows_->headers.at({period_, cycle_}).CPF_WAGE.isZero())
            addMemo(QStringLiteral("Period : ") + period_ + QStringLiteral(". Unable to locate CPF Contribution in YTDEMPL !,Employee : ")
                    + rows_->employee.EMP_NO + QStringLiteral(" !"));
    }
    ordinaryWage_ = ordinary;
    additionalWage_ = additional;
}

// Computes the CPF on the BONUSP amount twice where needed, as paid and as actually owed.
// ApplyVoluntaryAndBonus books the difference on December of the income year.
void TCountPayTrxObject::actualClassStep()
{
    const Currency savedTotal = totalWage_;
    const CpfRecalcEmployee& e = rows_->employee;
    fundClass_ = e.FUND_LEVY;
    const Currency prYears = prYearsAt(e.PR_APPROVE_DATE, period_);
    QString paidClass;
    if (fundClass_ == QLatin1String("CLASS1") || fundClass_ == QLatin1String("NONE"))
        paidClass = QStringLiteral("S");
    else if (isOwnClass(fundClass_))
        paidClass = fundClass_;
    else if (isPr(fundClass_)) {
        paidClass = prClass(fundClass_, prYears);
        band_.band = 4;
    } else
        return;
    if (!e.DOB.isValid()) {
        cannotRecompute(QStringLiteral("no date of birth"));
        return;
    }
    // No result counts as zero on both sides.
    const auto result = [](const std::optional<std::pair<Currency, Currency>>& r) {
        return r.value_or(std::pair<Currency, Currency>{});
    };
    // With a category or voluntary rates the two figures can differ: paid uses the FUND_LEVY
    // class, actual uses CATEGORY if there is one. Otherwise one run supplies both.
    if (!e.CATEGORY.isEmpty() || !IsZeroRate(volEr_) || !IsZeroRate(volEe_)) {
        std::tie(paidEe_, paidEr_) = result(ComputeActualClassCpf(paidClass, true));
        // The second run does not load the rates again, so from here up to ApplyVoluntaryAndBonus
        // they count as zero.
        volEr_ = volEe_ = {};
        std::tie(actualEe_, actualEr_) = result(ComputeActualClassCpf(e.CATEGORY.isEmpty() ? paidClass : e.CATEGORY, false));
        WriteActualAwCpf(actualEe_, actualEr_);
    } else {
        std::tie(paidEe_, paidEr_) = result(ComputeActualClassCpf(paidClass, false));
        WriteActualAwCpf(paidEe_, paidEr_);
        actualEe_ = paidEe_;
        actualEr_ = paidEr_;
    }
    totalWage_ = savedTotal;
}

std::optional<std::pair<Currency, Currency>> TCountPayTrxObject::ComputeActualClassCpf(const QString& cls, bool withVoluntary)
{
    const Currency prYears = prYearsAt(rows_->employee.PR_APPROVE_DATE, period_);
    const QString rateClass = ActualRateClass(cls, prYears);
    rateRow_ = LocateCpfRateRow(CpfRateTableForPeriod(period_), rateClass, period_, age_);
    if (!rateRow_) {
        // A class that pays no monthly CPF ("NONE") owes none on the bonus either.
        const QString monthly = MonthlyRateClass(cls, prYears);
        // A class without monthly CPF needs no rate row, so its absence is not a problem to
        // report; for any other class it blocks the step.
        if (monthly.isEmpty() || monthly == QLatin1String("NONE"))
            return std::nullopt;
        cannotRecompute(QStringLiteral("no CPF rate row for class ") + rateClass, QStringLiteral(" at age ") + age_.toString(2));
        return std::nullopt;
    }
    const Currency total = totalWage_, ordinary = ordinaryWage_, additional = additionalWage_;
    std::optional<std::pair<Currency, Currency>> out;
    if (!(bonusOrdinary_ + bonusAdditional_ + bonuspAmount_).isZero() && bonuspFlag_) {
        // The BONUSP amount becomes the whole bonus for this run. Unlike the wages, these two
        // fields are not put back, so later steps, the second ComputeEmployeeCpf included, see the
        // changed values.
        bonusAdditional_ = bonuspAmount_;
        bonusOrdinary_ = {};
        PrepareClassComputation(withVoluntary);
        ComputeMonthCpf(true, false);
        out = std::pair{-ee_.abs(), er_.abs()};
    }
    totalWage_ = total;
    ordinaryWage_ = ordinary;
    additionalWage_ = additional;
    return out;
}

void TCountPayTrxObject::clearVoluntary()
{
    const auto vol = rows_->voluntary.find(period_);
    // NSPRATE and NSPDAILY are cleared only when the option is on and the period has a rate row
    // with at least one rate above or below zero.
    const bool none = vol == rows_->voluntary.end() || (IsZeroRate(vol->second.EE_VOL) && IsZeroRate(vol->second.ER_VOL));
    if (!none || !options_.clearVoluntary)
        return;
    for (auto it = rows_->ytd.lower_bound({period_, QString()}); it != rows_->ytd.end() && it->first.first == period_; ++it)
        it->second.NSPRATE = it->second.NSPDAILY = {};
}

void TCountPayTrxObject::WriteYtdCpf()
{
    if (YtdRow* row = ytd(cycle_)) {
        // Recalculating wages also takes the contributions from the pay header, so wages and CPF
        // in the row describe the same run. The header's CPF wage becomes zero when it shows no
        // contribution at all.
        if (options_.recalculateWages) {
            PayHeader& h = rows_->headers.at({period_, cycle_});
            row->CPFOWWAGE = ordinaryWage_;
            row->CPFAWWAGE = additionalWage_;
            row->EMPLOYERCPF = h.CPFEMPER;
            row->EMPLOYEECPF = h.CPFEMPEE;
            h.CPF_WAGE = h.CPFEMPEE.isZero() && h.CPFEMPER.isZero() ? Currency() : ordinaryWage_ + additionalWage_;
        }
        // These are the parts of the first computation; SplitOwAwCpf later clears and rewrites
        // them for the whole period.
        row->AWCPFEMPEE = firstPass_.eeAw;
        row->OWCPFEMPEE = firstPass_.eeOw;
        row->AWCPFEMPER = firstPass_.erAw;
        row->OWCPFEMPER = firstPass_.erOw;
        // ApplyVoluntaryAndBonus sets these only under conditions, so values from an earlier
        // recalculation have to go first.
        row->NSPRATE = row->NSPDAILY = row->BONUSPER = row->BONUSPEE = row->BONUSP = {};
        clearVoluntary();
    }
    ApplyVoluntaryAndBonus();
}

QString TCountPayTrxObject::cycleOfRecord() const
{
    // The end-of-month cycle is preferred, then the numbered ones; E is also the answer when none
    // of them has a header.
    for (const char* cycle : {"E", "1", "2", "3", "4"}) {
        if (rows_->headers.count({period_, QString::fromLatin1(cycle)}))
            return QString::fromLatin1(cycle);
    }
    return QStringLiteral("E");
}

// The BONUSP amount's share of the month's recorded employee CPF, cut to dollars.
Currency TCountPayTrxObject::bonuspShareOfEeSum(Currency eeSum) const
{
    if (bonuspAmount_.isZero() || periodOwAw_.isZero())
        return {};
    // A BONUSP of 1000 in period wages of 5000 with a recorded employee CPF of -1000 gives -200.
    // Cents are cut towards zero.
    return scaled(bonuspAmount_, eeSum, periodOwAw_).truncatedWhole();
}

void TCountPayTrxObject::ApplyVoluntaryAndBonus()
{
    const Currency ee = firstPass_.ee, er = firstPass_.er;
    // An E row without an E header belongs to no pay. It is removed before the sums below, which
    // would otherwise count it.
    if (ytd(QStringLiteral("E")) && !rows_->headers.count({period_, QStringLiteral("E")}))
        rows_->ytd.erase({period_, QStringLiteral("E")});
    Currency eeSum, erSum;
    for (auto it = rows_->ytd.lower_bound({period_, QString()}); it != rows_->ytd.end() && it->first.first == period_; ++it) {
        eeSum += it->second.EMPLOYEECPF;
        erSum += it->second.EMPLOYERCPF;
    }
    const auto flag = p_.cycleFlags.find({period_, QStringLiteral("B")});
    const bool bonusCycleLocked = flag != p_.cycleFlags.end() && flag->second == QLatin1String("L");
    // A locked bonus cycle is not to change, so its recorded contributions replace the computed
    // ones.
    if (periodInAssessmentYear() && cycle_ == QLatin1String("B") && bonusCycleLocked) {
        if (const YtdRow* b = ytd(QStringLiteral("B"))) {
            bonusEe_ = b->EMPLOYEECPF;
            bonusEr_ = b->EMPLOYERCPF;
        }
    }
    // Creates the row if the cycle has none.
    YtdRow& record = rows_->ytd[{period_, cycleOfRecord()}];
    // What is recorded above the computed amount goes to NSPRATE for the employer and NSPDAILY for
    // the employee. Recorded 200 against 170 gives 30; recorded -250 against -200 gives -50.
    if (er < erSum)
        record.NSPRATE = erSum - er.abs();
    if (eeSum.abs() > ee.abs())
        record.NSPDAILY = eeSum - ee;
    const auto bonus = rows_->bonus.find({period_, cycle_});
    if (bonus != rows_->bonus.end() && bonus->second.BONUSP == QLatin1String("T")) {
        // The voluntary share that falls on the bonus is taken out again. At 2.5 percent a bonus
        // of 1010 gives 25.25, which rounds up to 26.
        if (!record.NSPRATE.isZero() && !IsZeroRate(volEr_))
            record.NSPRATE -= roundUpWhole(times(bonus->second.BONUS, PercentAsFraction(volEr_)));
        if (!record.NSPDAILY.isZero() && !IsZeroRate(volEe_))
            record.NSPDAILY -= times(bonus->second.BONUS, PercentAsFraction(volEe_)).truncatedWhole();
    }
    // Exactly one dollar is taken for a rounding difference and dropped; other amounts stay,
    // smaller ones included.
    if (record.NSPRATE.abs() == OneDollar)
        record.NSPRATE = {};
    if (record.NSPDAILY.abs() == OneDollar)
        record.NSPDAILY = {};
    if (periodInAssessmentYear()) {
        const auto december = rows_->ytd.find({QString::number(options_.incomeYear) + QStringLiteral("12"), QStringLiteral("E")});
        // The difference between paid and actual belongs to the income year, so it goes to that
        // December's E row if there is one. Paid 510 against actual 480 adds 30 to NSPRATE; the
        // employee's difference lowers NSPDAILY.
        if (december != rows_->ytd.end()) {
            if (!paidEr_.isZero())
                december->second.NSPRATE += paidEr_.abs() - actualEr_.abs();
            if (!paidEe_.isZero())
                december->second.NSPDAILY -= paidEe_.abs() - actualEe_.abs();
        }
    }
    // Comes after the differences were set, so the option can wipe them. The December row lies in
    // another period and keeps its share.
    clearVoluntary();
    // Looked up only now, because rows were erased and created above.
    YtdRow* row = ytd(cycle_);
    if (!row)
        return;
    row->BONUSPER = row->BONUSP = row->BONUSPEE = {};
    const bool hasWages = !(row->CPFOWWAGE + row->CPFAWWAGE).isZero();
    if (!bonusEe_.isZero() || !bonusAdditional_.isZero()) {
        row->BONUSPEE = hasWages ? bonusEe_ : Currency();
        row->BONUSP = bonusAdditional_ + bonusOrdinary_ - bonuspAmount_;
    }
    // In the bonus cycle a computed amount within one dollar of the recorded one gives way to it,
    // so the two agree: -400 against a recorded -401 becomes -401.
    const auto nearRecorded = [&](Currency value) {
        return cycle_ == QLatin1String("B") && !value.isZero() && (row->EMPLOYEECPF - value).abs() <= OneDollar;
    };
    if (bonuspFlag_ && periodInIncomeYear() && !options_.excludeBonusp) {
        row->BONUSPER = {};
        if (hasWages) {
            // In the top band the bonus has its own computed CPF; in lower bands it gets its
            // proportion of the month's employee CPF.
            if (band_.band == 5)
                row->BONUSPER = nearRecorded(bonusEr_) ? row->EMPLOYEECPF : bonusEr_;
            else if (!bonuspAmount_.isZero() && !periodOwAw_.isZero())
                row->BONUSPER = bonuspShareOfEeSum(eeSum);
        }
    }
    // In the assessment year this replaces the BONUSPEE and BONUSP set further up, so the row
    // shows the BONUSP amount alone.
    if (bonuspFlag_ && periodInAssessmentYear() && (!bonusEr_.isZero() || !bonuspAmount_.isZero())) {
        row->BONUSPEE = {};
        if (hasWages) {
            // The lock is tested first, because bonusEe_ then holds the recorded figure, while
            // paidEe_ is the one computed by actualClassStep.
            if (bonusCycleLocked)
                row->BONUSPEE = band_.band == 5 ? bonusEe_ : bonuspShareOfEeSum(eeSum);
            else if (band_.band == 5)
                row->BONUSPEE = nearRecorded(paidEe_) ? row->EMPLOYEECPF : paidEe_;
            else
                row->BONUSPEE = bonuspShareOfEeSum(eeSum);
        }
        row->BONUSPER = {};
        row->BONUSP = bonuspAmount_;
    }
    if (bonuspFlag_ && !bonuspAmount_.isZero() && bonusEe_.isZero())
        WriteBonusRecord(bonuspAmount_, {}, {});
}

void TCountPayTrxObject::SplitOwAwCpf()
{
    if (options_.recalculateWages) {
        if (YtdRow* row = ytd(cycle_)) {
            row->CPFOWWAGE = ordinaryWage_;
            row->CPFAWWAGE = additionalWage_;
        }
    }
    Currency owSum, eeSum, erSum;
    for (auto it = rows_->ytd.lower_bound({period_, QString()}); it != rows_->ytd.end() && it->first.first == period_; ++it) {
        YtdRow& r = it->second;
        owSum += r.CPFOWWAGE;
        eeSum += r.EMPLOYEECPF;
        erSum += r.EMPLOYERCPF;
        // The split is stored once per period, so the old parts are cleared in all cycles before
        // one row receives the new ones.
        r.OWCPFEMPEE = r.OWCPFEMPER = r.AWCPFEMPEE = r.AWCPFEMPER = {};
    }
    Currency eeOw = eeOw_, erOw = erOw_, eeAw, erAw;
    const Currency ceiling = *GetCpfCeiling(QStringLiteral("OWLIMIT"), period_).value;
    // Above the ceiling the ordinary parts are worked out anew with the voluntary rates included.
    // With 6000, an employee rate of 0.21 and 0.40 for both sides, the parts are -1260 and 1140.
    // Otherwise those of the second computation stand.
    if (owSum > ceiling) {
        const Currency::Rate eeRate = AddRates(band_.employeeRate, PercentAsFraction(volEe_));
        const Currency::Rate allRates =
            AddRates(AddRates(band_.employerRate, band_.employeeRate), PercentAsFraction(AddRates(volEe_, volEr_)));
        eeOw = -times(ceiling, eeRate).truncatedWhole();
        erOw = wholeRounded(times(ceiling, allRates) + eeOw);
    }
    // Without additional wages actually paid, the additional parts stay zero; with them, they are
    // what the recorded CPF leaves after the ordinary parts.
    if (!periodActualAw_.isZero()) {
        eeAw = eeSum - eeOw;
        erAw = erSum - erOw;
    }
    // Runs after the sums, so such a row still counts in them but cannot be chosen to carry the
    // split.
    if (ytd(QStringLiteral("E")) && !rows_->headers.count({period_, QStringLiteral("E")}))
        rows_->ytd.erase({period_, QStringLiteral("E")});
    for (const QString& cycle : SplitCycles) {
        if (YtdRow* row = ytd(cycle)) {
            row->OWCPFEMPEE = eeOw;
            row->OWCPFEMPER = erOw;
            row->AWCPFEMPEE = eeAw;
            row->AWCPFEMPER = erAw;
            break;
        }
    }
}

void TCountPayTrxObject::WriteBonusRecord(Currency bonus, Currency ee, Currency er)
{
    if (options_.noBonusInCpfMax)
        return;
    const PayKey key{period_, cycle_};
    // The two contributions are not stored here; they only help decide whether an existing row is
    // empty and can go.
    if (rows_->bonus.count(key) && bonus.isZero() && ee.isZero() && er.isZero()) {
        rows_->bonus.erase(key);
        return;
    }
    BonusRow& row = rows_->bonus[key];
    row.BONUS = bonus;
    // "T" needs BONUSP pay within the income year and a bonus total that is not zero.
    // ApplyVoluntaryAndBonus looks for this mark before it takes the voluntary share off.
    row.BONUSP = !(bonusOrdinary_ + bonusAdditional_).isZero() && periodInIncomeYear() && bonuspFlag_ ? QStringLiteral("T")
                                                                                                       : QStringLiteral("F");
}

void TCountPayTrxObject::WriteActualAwCpf(Currency ee, Currency er)
{
    // Adds the row if there is none and leaves the bonus amount and mark of an existing one alone.
    BonusRow& row = rows_->bonus[{period_, cycle_}];
    row.ACT_AWCPFEMPEE = ee;
    row.ACT_AWCPFEMPER = er;
}

} // namespace setup
