#include "BonusPass.h"

#include "Appendix8AStore.h"
#include "DataModule3.h"
#include "Ir8aRecord.h"
#include "NextYearQuery.h"
#include "ResidenceApply.h"
#include "RowAmounts.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <map>

const char* const BonusCpfOptionMissing = "Please define the BONUSP's CPF Contribution option in the IRAS Parameter!";

namespace {

const QString T = QStringLiteral("T");
const QString C = QStringLiteral("C");

bool fail(const db::Query& q, QString* error)
{
    *error = q.lastError();
    return false;
}

void setPeriodQuery(db::Query& q, QChar kind, const BonusQueryRange& range, const QString& last)
{
    const PeriodQueryText text = BuildNextYearQuery(kind, range.companyCode);
    q.setSql(text.lines.join(QLatin1Char('\n')));
    for (auto it = text.binds.cbegin(); it != text.binds.cend(); ++it)
        q.bind(it.key(), it.value());
    q.bind(QStringLiteral("PERIOD1"), range.period1);
    q.bind(QStringLiteral("PERIOD2"), last);
}

bool IsIncomeYearBonusCode(const QString& code, const QHash<QString, QString>& isTax)
{
    const auto tax = isTax.constFind(code);
    return tax != isTax.cend() && *tax == QLatin1String("2") &&
           code.left(6).compare(QLatin1String("BONUSP"), Qt::CaseInsensitive) != 0;
}

// The year's pay-item sums by employee, period and code, read once for two uses: the items of
// income-year bonus codes by employee (the only ones the bonus counts), and every code's sum over
// the periods by employee for the tax-line mapping, in code order. An employee number or code is
// trimmed for the mapping as its own reads do; the rows of one employee come together.
bool ReadPayItems(db::Query& q, const BonusQueryRange& range, BonusData& data,
                  QHash<QString, std::vector<PayItemSum>>& allowanceSums)
{
    setPeriodQuery(q, QLatin1Char('0'), range, range.period2);
    int empCode = -1, period = -1, code = -1, amount = -1;
    QString current;
    std::map<QString, Currency> byCode;
    auto closeEmployee = [&] {
        if (byCode.empty())
            return;
        std::vector<PayItemSum>& sums = allowanceSums[current.trimmed()];
        for (const auto& [itemCode, sum] : byCode)
            sums.push_back({itemCode.trimmed(), sum});
        byCode.clear();
    };
    const bool read = q.readEach([&](const db::Row& row) {
        if (empCode < 0) {
            // The names as the statement spells them.
            const QStringList names = q.fieldNames();
            const auto at = [&](const char* name) { return static_cast<int>(names.indexOf(QLatin1String(name))); };
            empCode = at("EMPCODE");
            period = at("PERIOD");
            code = at("ALLW_DED_CODE");
            amount = at("AMOUNT");
        }
        const QString employee = row.toString(empCode);
        if (employee != current) {
            closeEmployee();
            current = employee;
        }
        const QString itemCode = row.toString(code);
        const Currency sum = RowAmount(row, amount);
        byCode[itemCode] += sum;
        if (IsIncomeYearBonusCode(itemCode, data.isTax))
            data.payItems[employee].push_back({row.toString(period), itemCode, sum});
        return true;
    });
    closeEmployee();
    return read;
}

} // namespace

Currency IncomeYearBonus(const std::vector<BonusPayItem>& items, const QHash<QString, QString>& isTax,
                         const BonusParameters& p)
{
    Currency bonus;
    for (const BonusPayItem& item : items) {
        if (!IsIncomeYearBonusCode(item.code, isTax))
            continue;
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
        if (!row.BONUSPER.isZero()) {
            if (p.referenceINCLUDE2.isEmpty())
                return false;
            if (p.referenceINCLUDE2 == QLatin1String("F"))
                sums.employerBonusCpf += row.BONUSPER.abs();
        }
        if (p.PAID_1997_1998 == T && row.period <= p.BONUS_PERIOD) {
            sums.supplementaryBonus += row.BONUSP;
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
    if (!sums.employerBonusCpf.isZero())
        records.AddBonusAndCpf(empNo, C, Currency(), -sums.employerBonusCpf);
    if (p.PAID_1997_1998 == T) {
        if (p.INCLUDE1 == QLatin1String("F"))
            sums.supplementaryCpf = Currency();
        else if (suppEe && !suppEe->isZero())
            sums.supplementaryCpf = suppEe->abs();
        // Adds to the "L" row that tax-line-21 pay items may have made in the first loop.
        if (!sums.supplementaryBonus.isZero())
            records.AddBonusAndCpf(empNo, QStringLiteral("L"), sums.supplementaryBonus, sums.supplementaryCpf);
        if (!sums.supplementaryCpf.isZero())
            records.AddBonusAndCpf(empNo, C, Currency(), -sums.supplementaryCpf);
    }
    if (addNextYear && p.BONUS_PAID_1999 == T) {
        if (p.INCLUDE2 == QLatin1String("F"))
            sums.nextYearCpf = Currency();
        if (!sums.nextYearBonus.isZero())
            records.AddBonusAndCpf(empNo, C, sums.nextYearBonus, sums.nextYearCpf);
    }
}

void SettleBonusAndCpf(Ir8aRecordSet& records, bool roundDown)
{
    for (Ir8aRecord* row : records.Rows()) {
        if (!row->BONUS.isZero())
            row->BONUS = RoundAmount(row->BONUS, roundDown);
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
    if (q.first() && !q.eof())
        p.referenceINCLUDE2 = q.asString(QStringLiteral("INCLUDE2")).trimmed();

    q.setSql(QStringLiteral("SELECT ALLOW_CODE, IS_TAX FROM ALLOWNCE WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), range.year);
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.isTax.insert(q.asString(QStringLiteral("ALLOW_CODE")), q.asString(QStringLiteral("IS_TAX")).trimmed());

    if (!ReadPayItems(q, range, data, allowanceSums))
        return fail(q, error);

    const QString nextYear = QString::number(range.year.toInt() + 1);
    // A period without bonus amounts adds nothing to the accumulators, so only the others are read.
    setPeriodQuery(q, QLatin1Char('1'), range, nextYear + QStringLiteral("12"));
    q.setSql(QStringLiteral("SELECT * FROM (") + q.sql() +
             QStringLiteral(") WHERE BONUSP <> 0 OR BONUSPEE <> 0 OR BONUSPER <> 0"));
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.ytd[q.asString(QStringLiteral("EMPCODE"))].push_back(
            {q.asString(QStringLiteral("PERIOD")), Currency::fromVariant(q.value(QStringLiteral("BONUSP"))),
             Currency::fromVariant(q.value(QStringLiteral("BONUSPEE"))),
             Currency::fromVariant(q.value(QStringLiteral("BONUSPER")))});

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
        if (data.parameters.PAID_1997_1998 == T) {
            const std::optional<Appendix8ARow> mainRow = store.FindMain(empNo, error);
            if (!error->isEmpty())
                return false;
            if (mainRow)
                suppEe = mainRow->Amount(QStringLiteral("SUPP_EE"));
        }
        ApplyNextYearBonus(records, empNo, sums, data.parameters, addNextYear, suppEe);
        if (dm.FCompanyCode.isEmpty() || !dm.Context().MultiCompany || employee.companyCode == dm.FCompanyCode) {
            if (Ir8aRecord* row = records.Find(empNo, C)) {
                row->BONUS = RoundAmount(row->BONUS, dm.FRoundDown);
                if (!ApplyEmployeeResidence(dm, store, residence, *row, feedback, error))
                    return false;
            }
        }
        const auto commission = data.nextYearCommission.constFind(empNo);
        if (commission != data.nextYearCommission.cend())
            (void)records.AddToIR8ARColumn(QStringLiteral("COMMISSIONAMT"), empNo, C, *commission);
    }
    return true;
}
