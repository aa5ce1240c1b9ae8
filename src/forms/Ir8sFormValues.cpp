/*
 * Works out the texts of one employee's IR8S page from rows that are already loaded, and whether
 * the page prints. For Section A, every month cell and year total goes through MonthAmount, which
 * reads one of two row sets and corrects additional wages for bonuses; amounts stay signed until
 * they are formatted. The filter and Section C work on plain structures filled by the caller.
 * Ir8sSectionA keeps a reference to its source rows, which must outlive it.
 */
#include "Ir8sFormValues.h"

#include "engine/CpfCeilings.h"
#include "engine/Ir8sSourceRows.h"
#include "platform/report/DisplayFormat.h"

namespace {

const QString MoneyFormat = QStringLiteral("#,##0.00");
const QString AdditionalWages = QStringLiteral("CPFAWWAGE");

// The raw value carries four decimals, so 12345000 prints as "1,234.50".
QString money(Currency amount) {
    return report::formatScaled(MoneyFormat, amount.raw(), 4);
}

bool isAdditionalWages(const QString& column) {
    return column.compare(AdditionalWages, Qt::CaseInsensitive) == 0;
}

// The zero padding makes March 2023 "202303". Periods are compared as text, and an unpadded
// "20233" would sort after "202312".
QString monthPeriod(const QString& year, int month) {
    return year + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace

const std::array<QString, 6> Ir8sSectionAColumns = {
    QStringLiteral("CPFOWWAGE"), QStringLiteral("OWCPFEMPER"), QStringLiteral("OWCPFEMPEE"),
    QStringLiteral("CPFAWWAGE"), QStringLiteral("AWCPFEMPER"), QStringLiteral("AWCPFEMPEE")};

// The ceiling is looked up for January of the income year. Without a value it is 0, and a filter
// given 0 then passes any employee whose wages are not negative.
Currency GetIr8sAnnualCeiling(const QString& incomeYear) {
    return GetCeiling(QStringLiteral("OWAW"), incomeYear + QStringLiteral("01")).value.value_or(Currency());
}

// The source is chosen once for the whole year: with an IR8S row for January all twelve months
// come from IR8S, and a month lacking there counts as 0 instead of being taken from the YTD sums.
Ir8sSectionA::Ir8sSectionA(const Ir8sSourceRows& rows, const QString& empNo, const QString& assessmentYear,
                           const Ir8sBonusSwitches& switches)
    : rows_(rows), empNo_(empNo), assessmentYear_(assessmentYear), switches_(switches),
      fromIr8s_(rows.HasIr8sJanuary(empNo)) {}

Currency Ir8sSectionA::Ir8sFormBonusAdjustment(const QString& period) const {
    const QString year = rows_.IncomeYear();
    const QString last = assessmentYear_ + QStringLiteral("12");
    const bool december = period.mid(4, 2) == QLatin1String("12");
    Currency adjustment;
    for (const EmployeeBonusRow& bonus : rows_.Bonuses(empNo_)) {
        if (bonus.PERIOD < period)
            continue;
        // Stopping here relies on the bonuses being in ascending PERIOD order. With income year
        // 2023 and assessment year 2024, "202303" takes only its own rows, while "202312" takes
        // those from 202312 to 202412.
        if (bonus.PERIOD > last || (!december && bonus.PERIOD != period))
            break;
        // The first matching rule wins. In a December walk with BONUS_PAID_1999 on, a bonus of 300
        // in the income year with BONUSP "T" gives -300 and one of 500 in the next year gives
        // +500, together +200. An income-year bonus that meets neither deduction is added too when
        // that switch is on.
        const bool ofTheYear = bonus.PERIOD.startsWith(year);
        if (ofTheYear && bonus.BONUSP == QLatin1String("T"))
            adjustment -= bonus.BONUS;
        else if (ofTheYear && switches_.PAID_1997_1998 == QLatin1String("T") &&
                 bonus.PERIOD <= switches_.BONUS_PERIOD)
            adjustment -= bonus.BONUS;
        else if (switches_.BONUS_PAID_1999 == QLatin1String("T"))
            adjustment += bonus.BONUS;
    }
    return adjustment;
}

Currency Ir8sSectionA::MonthAmount(const QString& period, const QString& column) const {
    const Ir8sMonthAmounts* row = fromIr8s_ ? rows_.Ir8sRow(empNo_, period) : rows_.YtdSums(empNo_, period);
    // A month without a row or column is 0 and returns before the bonus walk, so bonuses alone do
    // not create an amount.
    if (!row || !row->Column(column))
        return {};
    Currency amount = *row->Column(column);
    // Only YTD sums are adjusted; IR8S rows are used as stored.
    if (!fromIr8s_ && isAdditionalWages(column))
        amount += Ir8sFormBonusAdjustment(period);
    return amount;
}

QString Ir8sSectionA::FormatIr8sMonthCell(const QString& period, const QString& column) const {
    const Currency amount = MonthAmount(period, column);
    return money(isAdditionalWages(column) ? amount : amount.abs());
}

QString Ir8sSectionA::FormatIr8sYearTotal(const QString& column) const {
    Currency total;
    for (int month = 1; month <= 12; ++month) {
        total += MonthAmount(monthPeriod(rows_.IncomeYear(), month), column);
    }
    // The sign is dropped after summing, not month by month: months of -100 and 40 print as 100.00
    // and 40.00, but their total as 60.00.
    return money(isAdditionalWages(column) ? total : total.abs());
}

std::vector<QString> Ir8sSectionA::Cells() const {
    std::vector<QString> cells;
    // Six columns of 12 months plus 6 totals make 78. The cells run column by column, so January
    // of CPFAWWAGE, the fourth column, is at index 36.
    cells.reserve(78);
    for (const QString& column : Ir8sSectionAColumns)
        for (int month = 1; month <= 12; ++month)
            cells.push_back(FormatIr8sMonthCell(monthPeriod(rows_.IncomeYear(), month), column));
    for (const QString& column : Ir8sSectionAColumns)
        cells.push_back(FormatIr8sYearTotal(column));
    return cells;
}

bool Ir8sRefundRow::HasAmount() const {
    return !ADD_WAGES.isZero() || !ER_REFUND.isZero() || !ER_INT.isZero() || !EE_REFUND.isZero() ||
           !EE_INT.isZero();
}

// Any single test is enough to print the page. Wages exactly at the ceiling pass. In Section B,
// VARIANCE and PAYMENT_IN_LIEU are added first, so 50 and -50 cancel out and only VOLEMPEE can
// then count.
bool wwQueryEmployeeFilterRecord(const Ir8sFilterFacts& facts, const CheckState& checkBox1,
                                 Currency ceiling) {
    if (!checkBox1.TickedAndVisible())
        return true;
    if (facts.OVERSEA_CONT_EE > Currency())
        return true;
    if (facts.CPFOWWAGE + facts.CPFAWWAGE >= ceiling)
        return true;
    // An employee whose Section B prints an amount is one "with Section B" as the box promises.
    if (facts.HasSectionBRow &&
        (!(facts.VARIANCE + facts.PAYMENT_IN_LIEU).isZero() || !facts.VOLEMPEE.isZero()))
        return true;
    // All refunds are looked at, including those beyond the three that Section C prints.
    for (const Ir8sRefundRow& refund : facts.Refunds)
        if (refund.HasAmount())
            return true;
    return false;
}

std::array<Ir8sSectionCRow, 3> Ir8sSectionC(const std::vector<Ir8sRefundRow>& refunds) {
    std::array<Ir8sSectionCRow, 3> rows;
    const QString zero = money(Currency());
    // Every amount starts as zero text, so rows beyond the last refund are complete without
    // further handling.
    for (Ir8sSectionCRow& row : rows)
        row.Amt = row.ContER = row.ErInt = row.EeCon = row.EeInt = zero;
    for (size_t i = 0; i < rows.size() && i < refunds.size(); ++i) {
        const Ir8sRefundRow& refund = refunds[i];
        Ir8sSectionCRow& row = rows[i];
        row.Amt = money(refund.ADD_WAGES);
        row.ContER = money(refund.ER_REFUND);
        row.ErInt = money(refund.ER_INT);
        row.EeCon = money(refund.EE_REFUND);
        row.EeInt = money(refund.EE_INT);
        // With both dates this reads "01/01/2023 to 31/03/2023"; without an end date only the
        // start is printed.
        row.PeriodFm = Ir8sDateText(refund.ADD_FROM_DATE);
        if (refund.ADD_TO_DATE.isValid())
            row.PeriodFm += QStringLiteral(" to ") + Ir8sDateText(refund.ADD_TO_DATE);
        row.Paid = Ir8sDateText(refund.ADD_PAY_DATE);
        row.ErDate = Ir8sDateText(refund.REFUND_ER_DATE);
        row.EeDate = Ir8sDateText(refund.REFUND_EE_DATE);
    }
    return rows;
}

QDate Ir8sDateValue(const QVariant& value) {
    if (value.toDate().isValid())
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString Ir8sDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

bool Ir8sIsNric(const QString& newIc) {
    return newIc.startsWith(QLatin1Char('S')) || newIc.startsWith(QLatin1Char('T'));
}

QString Ir8sIdentityNumber(const QString& newIc, const QString& incomeTaxAcNo, const QString& empPassAcNo,
                           const QString& passportNo) {
    // For a NEW_IC that is not an NRIC the effective order is income tax, pass, passport, because
    // the income-tax number is already the starting value. If all are blank the result is blank.
    QString number = Ir8sIsNric(newIc) ? newIc : incomeTaxAcNo;
    for (const QString* next : {&empPassAcNo, &incomeTaxAcNo, &passportNo})
        if (number.trimmed().isEmpty())
            number = *next;
    return number;
}
