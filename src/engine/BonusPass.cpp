/*
 * Loads a generation run's bonus inputs into memory and turns them into changes to the income-year
 * and supplementary records. LoadBonusData fills BonusData through grouped one-pass reads, and the
 * later functions look amounts up there by employee. RunNextYearPass takes each employee's
 * year-to-date rows through AccumulateNextYearBonus and then ApplyNextYearBonus, before it rounds
 * the bonus and adds residence values and commission. Periods are compared as text of year and
 * month, so they must keep one fixed width. SettleBonusAndCpf has to come after the CPF
 * deductions, because it cuts off what they leave below zero.
 */
#include "BonusPass.h"

#include "Appendix8AStore.h"
#include "DataModule3.h"
#include "EmployeeSums.h"
#include "Ir8aRecord.h"
#include "ResidenceApply.h"
#include "RowAmounts.h"
#include "common/RunFeedback.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <tuple>

const char* const BonusCpfOptionMissing = "Please define the BONUSP's CPF Contribution option in the IRAS Parameter!";

namespace {

const QString T = QStringLiteral("T");
const QString C = QStringLiteral("C");

// Returning false lets a caller report and leave in one statement. The text is taken from the
// query that failed, so call it before that query is used again.
bool fail(const db::Query& q, QString* error)
{
    *error = q.lastError();
    return false;
}

// The rows of a pay table in the run's periods up to `last`, in a multi-company run only those of the
// company's pay periods; no grouping or order, the caller sums them in its one pass.
void SetPayRowsRead(db::Query& q, const QString& table, const QString& columns, const BonusQueryRange& range,
                    const QString& last)
{
    // Table and column names go into the SQL text as they are, so pass program literals only; the
    // values are bound.
    q.setSql(QStringLiteral("SELECT %1 FROM %2").arg(columns, table));
    // The join both filters and multiplies: pay rows without a P_HTRX row of the company drop out,
    // and two matching P_HTRX rows would count an amount twice. An empty company code leaves the
    // join out, and its parameter must then stay unbound.
    if (!range.companyCode.isEmpty())
        q.addLine(QStringLiteral("JOIN P_HTRX ON P_HTRX.EMPCODE = %1.EMPCODE AND P_HTRX.CYCLE = %1.CYCLE AND "
                                 "P_HTRX.PERIOD = %1.PERIOD AND P_HTRX.COMPANY = :COMPANY_CODE")
                      .arg(table));
    const QString period = db::scanTerm(q.connection(), table + QStringLiteral(".PERIOD"));
    // Both ends are inclusive.
    q.addLine(QStringLiteral("WHERE %1 >= :PERIOD1 AND %1 <= :PERIOD2").arg(period));
    q.bind(QStringLiteral("PERIOD1"), range.period1);
    q.bind(QStringLiteral("PERIOD2"), last);
    if (!range.companyCode.isEmpty())
        q.bind(QStringLiteral("COMPANY_CODE"), range.companyCode);
}

// The year-to-date bonus sums by employee and period, from the run's first period to `last`. A
// period whose sums are all nil adds nothing to the accumulators, so only the others are kept.
bool ReadYtdBonuses(db::Query& q, const BonusQueryRange& range, const QString& last, BonusData& data)
{
    // The row callback reads these columns by position, 0 to 4, so their order and the indexes
    // must change together.
    SetPayRowsRead(q, QStringLiteral("YTDEMPL"),
                   QStringLiteral("YTDEMPL.EMPCODE, YTDEMPL.PERIOD, YTDEMPL.BONUSP, YTDEMPL.BONUSPEE, YTDEMPL.BONUSPER"),
                   range, last);
    EmployeeSums<std::vector<YtdBonusRow>> employees;
    const bool read = q.readEach([&](const db::Row& row) {
        const Currency bonus = RowAmount(row, 2), employeeCpf = RowAmount(row, 3), employerCpf = RowAmount(row, 4);
        std::vector<YtdBonusRow>& rows = employees.Of(row, 0);
        const QString rowPeriod = row.toString(1);
        // Several rows of one period merge here. Two rows of 199803 with BONUSP 100 and 50 leave
        // one entry of 150.
        YtdBonusRow& sums =
            FindOrAppend(rows, [&](const YtdBonusRow& r) { return r.period == rowPeriod; }, YtdBonusRow{rowPeriod, {}, {}, {}});
        sums.BONUSP += bonus;
        sums.BONUSPEE += employeeCpf;
        sums.BONUSPER += employerCpf;
        return true;
    });
    if (!read)
        return false;
    for (auto& [employee, rows] : employees.TakeInEmployeeOrder()) {
        // The test is on the period's totals, so 100 and -100 cancel out. A period with nothing
        // but BONUSPER stays, because that amount alone can require the CPF option later.
        std::erase_if(rows, [](const YtdBonusRow& r) { return r.BONUSP.isZero() && r.BONUSPEE.isZero() && r.BONUSPER.isZero(); });
        // An employee left without periods gets no entry; the lookup in RunNextYearPass then
        // yields an empty list and nil sums.
        if (rows.empty())
            continue;
        std::sort(rows.begin(), rows.end(), [](const YtdBonusRow& a, const YtdBonusRow& b) { return a.period < b.period; });
        data.ytd.insert(employee, std::move(rows));
    }
    return true;
}

bool IsIncomeYearBonusCode(const QString& code, const QHash<QString, QString>& isTax)
{
    // The code is looked up exactly as stored, and one missing from the table is no bonus code.
    // The prefix test ignores case: with IS_TAX "2", BONUS counts, while BONUSP and bonusp1 do
    // not.
    const auto tax = isTax.constFind(code);
    return tax != isTax.cend() && *tax == QLatin1String("2") &&
           code.left(6).compare(QLatin1String("BONUSP"), Qt::CaseInsensitive) != 0;
}

// The year's pay items, read once for two uses: the sums of income-year bonus codes by employee,
// period and code (the only items the bonus counts), and every code's sum over the periods by
// employee for the tax-line mapping, in code order. An employee number or code is trimmed for the
// mapping as its own reads do. One pass over the rows of the periods, summed here.
bool ReadPayItems(db::Query& q, const BonusQueryRange& range, BonusData& data,
                  QHash<QString, std::vector<PayItemSum>>& allowanceSums)
{
    // Unlike the year-to-date read, this one ends at the run's last period, so next-year items
    // stay out of both results.
    SetPayRowsRead(q, QStringLiteral("P_DTRXAW"),
                   QStringLiteral("P_DTRXAW.EMPCODE, P_DTRXAW.PERIOD, P_DTRXAW.ALLW_DED_CODE, P_DTRXAW.AMOUNT"), range,
                   range.period2);

    struct Items {
        std::vector<PayItemSum> byCode;
        std::vector<BonusPayItem> bonus;
    };
    EmployeeSums<Items> employees;
    const bool read = q.readEach([&](const db::Row& row) {
        Items& items = employees.Of(row, 0);
        const QString code = row.toString(2);
        const Currency amount = RowAmount(row, 3);
        // Each code is summed here, bonus or not, since the tax-line mapping needs them all; the
        // bonus list below is an additional grouping of the same amount.
        FindOrAppend(items.byCode, [&](const PayItemSum& s) { return s.code == code; }, PayItemSum{code, {}}).amount +=
            amount;
        if (IsIncomeYearBonusCode(code, data.isTax)) {
            const QString itemPeriod = row.toString(1);
            // The period stays part of the key because IncomeYearBonus must still compare it with
            // BONUS_PERIOD.
            FindOrAppend(
                items.bonus, [&](const BonusPayItem& b) { return b.period == itemPeriod && b.code == code; },
                BonusPayItem{itemPeriod, code, {}})
                .amount += amount;
        }
        return true;
    });
    if (!read)
        return false;
    for (auto& [employee, items] : employees.TakeInEmployeeOrder()) {
        std::sort(items.byCode.begin(), items.byCode.end(),
                  [](const PayItemSum& a, const PayItemSum& b) { return a.code < b.code; });
        // Sums are appended, not replaced, so employee numbers that differ only in outer blanks
        // share one list. The bonus items below keep the untrimmed number as their key.
        std::vector<PayItemSum>& sums = allowanceSums[employee.trimmed()];
        for (const PayItemSum& item : items.byCode)
            sums.push_back({item.code.trimmed(), item.amount});
        if (items.bonus.empty())
            continue;
        std::sort(items.bonus.begin(), items.bonus.end(), [](const BonusPayItem& a, const BonusPayItem& b) {
            return std::tie(a.period, a.code) < std::tie(b.period, b.code);
        });
        data.payItems.insert(employee, std::move(items.bonus));
    }
    return true;
}

} // namespace

Currency IncomeYearBonus(const std::vector<BonusPayItem>& items, const QHash<QString, QString>& isTax,
                         const BonusParameters& p)
{
    Currency bonus;
    for (const BonusPayItem& item : items) {
        if (!IsIncomeYearBonusCode(item.code, isTax))
            continue;
        // Complements the supplementary test in AccumulateNextYearBonus, which takes periods up to
        // and including BONUS_PERIOD. With 199803, an item of 199803 is left out here and one of
        // 199804 counts. Change both tests together, or a period is counted twice or lost.
        if (p.PAID_1997_1998 != T || item.period > p.BONUS_PERIOD)
            bonus += item.amount;
    }
    return bonus;
}

bool AccumulateNextYearBonus(const std::vector<YtdBonusRow>& rows, const BonusParameters& p, const QString& nextYear,
                             NextYearBonus& sums)
{
    sums = {};
    const QString first = nextYear + QStringLiteral("01");
    const QString last = nextYear + QStringLiteral("12");
    for (const YtdBonusRow& row : rows) {
        // Comes before the period tests, so employer CPF of a period counts whether or not its
        // bonus goes to one of the sums below.
        if (!row.BONUSPER.isZero()) {
            // Leaves at once with the sums partly filled, so the caller must discard them. Rows
            // without employer CPF never get here, so an empty option does no harm to them.
            if (p.referenceINCLUDE2.isEmpty())
                return false;
            if (p.referenceINCLUDE2 == QLatin1String("F"))
                sums.employerBonusCpf += row.BONUSPER.abs();
        }
        // The supplementary range wins where the ranges overlap. With BONUS_PERIOD 199902 and next
        // year 1999, period 199901 goes here and the continue keeps it out of the next-year sums,
        // while 199903 goes there.
        if (p.PAID_1997_1998 == T && row.period <= p.BONUS_PERIOD) {
            sums.supplementaryBonus += row.BONUSP;
            // The sign is dropped per period, so -20 and -30 give 50; the bonus itself keeps its
            // sign.
            sums.supplementaryCpf += row.BONUSPEE.abs();
            continue;
        }
        if (p.BONUS_PAID_1999 == T && row.period >= first && row.period <= last) {
            sums.nextYearBonus += row.BONUSP;
            sums.nextYearCpf += row.BONUSPEE.abs();
        }
    }
    return true;
}

void ApplyNextYearBonus(Ir8aRecordSet& records, const QString& empNo, NextYearBonus sums, const BonusParameters& p,
                        bool addNextYear, std::optional<Currency> suppEe)
{
    // The employer amount is taken off the CPF of the "C" record, with a nil bonus so that BONUS
    // stays as it is.
    if (!sums.employerBonusCpf.isZero())
        records.AddBonusAndCpf(empNo, C, Currency(), -sums.employerBonusCpf);
    if (p.PAID_1997_1998 == T) {
        // INCLUDE1 "F" outranks SUPP_EE. A missing or zero SUPP_EE keeps the accumulated CPF.
        if (p.INCLUDE1 == QLatin1String("F"))
            sums.supplementaryCpf = Currency();
        else if (suppEe && !suppEe->isZero())
            sums.supplementaryCpf = suppEe->abs();
        // Adds to the "L" row that tax-line-21 pay items may have made in the first loop.
        if (!sums.supplementaryBonus.isZero())
            records.AddBonusAndCpf(empNo, QStringLiteral("L"), sums.supplementaryBonus, sums.supplementaryCpf);
        // Moves the CPF off the income-year record: a supplementary bonus of 1000 with CPF 200
        // adds both to "L" and takes 200 from "C". The deduction depends on the CPF alone, so it
        // is also made when the bonus is nil.
        if (!sums.supplementaryCpf.isZero())
            records.AddBonusAndCpf(empNo, C, Currency(), -sums.supplementaryCpf);
    }
    if (addNextYear && p.BONUS_PAID_1999 == T) {
        if (p.INCLUDE2 == QLatin1String("F"))
            sums.nextYearCpf = Currency();
        // Here the CPF travels with the bonus; when the next-year bonus is nil, its CPF is not
        // added.
        if (!sums.nextYearBonus.isZero())
            records.AddBonusAndCpf(empNo, C, sums.nextYearBonus, sums.nextYearCpf);
    }
}

void SettleBonusAndCpf(Ir8aRecordSet& records, bool roundDown)
{
    for (Ir8aRecord* row : records.Rows()) {
        if (!row->BONUS.isZero())
            row->BONUS = RoundAmount(row->BONUS, roundDown);
        // Deductions can exceed what the record holds: 150 less a moved 200 gives -50, which
        // becomes 0.
        if (row->CPFEE < Currency())
            row->CPFEE = Currency();
    }
}

bool LoadBonusData(db::Connection& conn, const BonusQueryRange& range, BonusData& data,
                   QHash<QString, std::vector<PayItemSum>>& allowanceSums, QString* error)
{
    db::Query q(conn);
    BonusParameters& p = data.parameters;
    q.setSql(QStringLiteral("SELECT PAID_1997_1998, BONUS_PERIOD, BONUS_PAID_1999, INCLUDE1, INCLUDE2 FROM IR8APARA "
                            "WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), range.year);
    if (!q.open())
        return fail(q, error);
    // Without a row for the year the switches stay empty, which matches neither "T" nor "F", so
    // the supplementary and next-year branches are off.
    if (q.first() && !q.eof()) {
        p.PAID_1997_1998 = q.asString(QStringLiteral("PAID_1997_1998")).trimmed();
        p.BONUS_PERIOD = q.asString(QStringLiteral("BONUS_PERIOD")).trimmed();
        p.BONUS_PAID_1999 = q.asString(QStringLiteral("BONUS_PAID_1999")).trimmed();
        p.INCLUDE1 = q.asString(QStringLiteral("INCLUDE1")).trimmed();
        p.INCLUDE2 = q.asString(QStringLiteral("INCLUDE2")).trimmed();
    }
    q.setSql(QStringLiteral("SELECT INCLUDE2 FROM IR8APARA WHERE YEAR = '9998'"));
    if (!q.open())
        return fail(q, error);
    // A missing reference row leaves the option empty, and the run then stops at the first
    // employee with employer bonus CPF.
    if (q.first() && !q.eof())
        p.referenceINCLUDE2 = q.asString(QStringLiteral("INCLUDE2")).trimmed();

    q.setSql(QStringLiteral("SELECT ALLOW_CODE, IS_TAX FROM ALLOWNCE WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), range.year);
    if (!q.open())
        return fail(q, error);
    // Must be filled before ReadPayItems, which picks the bonus codes from it. For a repeated code
    // the last row read wins.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.isTax.insert(q.asString(QStringLiteral("ALLOW_CODE")), q.asString(QStringLiteral("IS_TAX")).trimmed());

    if (!ReadPayItems(q, range, data, allowanceSums))
        return fail(q, error);

    // Income year 1998 gives 1999, so the year-to-date read runs up to 199912.
    const QString nextYear = QString::number(range.year.toInt() + 1);
    if (!ReadYtdBonuses(q, range, nextYear + QStringLiteral("12"), data))
        return fail(q, error);

    // The periods are next year's, but the codes are classified by the income year's ALLOWNCE
    // rows.
    q.setSql(QStringLiteral("SELECT P_DTRXAW.EMPCODE, SUM(P_DTRXAW.AMOUNT) AS AMOUNT FROM P_DTRXAW JOIN ALLOWNCE ON "
                            "ALLOWNCE.ALLOW_CODE = P_DTRXAW.ALLW_DED_CODE AND ALLOWNCE.YEAR = :YEAR AND "
                            "ALLOWNCE.IS_TAX = '41' WHERE P_DTRXAW.PERIOD >= :FIRST AND P_DTRXAW.PERIOD <= :LAST "
                            "GROUP BY P_DTRXAW.EMPCODE"));
    q.bind(QStringLiteral("YEAR"), range.year);
    q.bind(QStringLiteral("FIRST"), nextYear + QStringLiteral("01"));
    q.bind(QStringLiteral("LAST"), nextYear + QStringLiteral("12"));
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.nextYearCommission.insert(q.asString(QStringLiteral("EMPCODE")),
                                       Currency::fromVariant(q.value(QStringLiteral("AMOUNT"))));
    return true;
}

bool RunNextYearPass(TDataModule3& dm, Appendix8AStore& store, const BonusData& data,
                     const std::vector<BonusEmployee>& employees, const QSet<QString>& ir21, RunFeedback& feedback,
                     bool& cancelled, QString* error)
{
    const QString nextYear = QString::number(dm.FYear.toInt() + 1);
    const bool addNextYear = dm.FBatchFilter == QLatin1String("O") || dm.FRequestedBatch == QLatin1String("Z");
    Ir8aRecordSet& records = dm.Records();
    ResidenceOptions residence;
    if (!ReadRunResidenceOptions(dm, residence, error))
        return false;
    feedback.BeginProgress(static_cast<int>(employees.size()), QStringLiteral("Printing in progress"));
    for (const BonusEmployee& employee : employees) {
        // A cancelled loop still ends with true, and employees already handled keep their changes,
        // so the caller must look at the flag as well as the result.
        if (!feedback.StepProgress()) {
            cancelled = true;
            break;
        }
        const QString& empNo = employee.empNo;
        dm.FEmpNo = empNo;
        if (ir21.contains(empNo))
            continue;
        NextYearBonus sums;
        if (!AccumulateNextYearBonus(data.ytd.value(empNo), data.parameters, nextYear, sums)) {
            *error = QString::fromLatin1(BonusCpfOptionMissing);
            return false;
        }
        std::optional<Currency> suppEe;
        // SUPP_EE matters only to the supplementary record, so the store is not asked without that
        // switch.
        if (data.parameters.PAID_1997_1998 == T) {
            const std::optional<Appendix8ARow> mainRow = store.FindMain(empNo, error);
            // An empty result means either no row or a failed read; only the error text tells them
            // apart.
            if (!error->isEmpty())
                return false;
            if (mainRow)
                suppEe = mainRow->Amount(QStringLiteral("SUPP_EE"));
        }
        ApplyNextYearBonus(records, empNo, sums, data.parameters, addNextYear, suppEe);
        // Outside multi-company mode, or without a selected company, the check lets everyone
        // through.
        if (dm.FCompanyCode.isEmpty() || !dm.Context().MultiCompany || employee.companyCode == dm.FCompanyCode) {
            if (Ir8aRecord* row = records.Find(empNo, C)) {
                // Follows ApplyNextYearBonus so that the next-year bonus is part of the amount
                // being rounded.
                row->BONUS = RoundAmount(row->BONUS, dm.FRoundDown);
                if (!ApplyEmployeeResidence(dm, store, residence, *row, feedback, error))
                    return false;
            }
        }
        // Stands outside the company check, so the commission is also added for employees whom
        // that check passes over.
        const auto commission = data.nextYearCommission.constFind(empNo);
        if (commission != data.nextYearCommission.cend())
            (void)records.AddToIR8ARColumn(QStringLiteral("COMMISSIONAMT"), empNo, C, *commission);
    }
    return true;
}
