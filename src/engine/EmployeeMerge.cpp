/*
 * Folds the records of old employee numbers into those of the new ones, drops records without
 * amounts, counts the rest and can turn amounts negative. MergeEmployees drives the pass: it reads
 * the number pairs, moves their Appendix 8A benefits in the database, then changes the record set
 * in memory. Merging has to come before the empty test, so that income brought over from an old
 * number counts for the new one, and the sign change comes last. Nothing here takes back rows
 * already written when a later step fails, so that is left to the caller's transaction.
 */
#include "EmployeeMerge.h"

#include "Appendix8AStore.h"
#include "DataModule3.h"
#include "Ir8aRecord.h"
#include "RecordOperations.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <utility>

namespace {

const QString C = QStringLiteral("C");

// A flag filled in the old record replaces the new one's, while an empty one leaves it: "Y" over
// "N" gives "Y", an empty text over "N" leaves "N".
void CopyFlags(const Ir8aRecord& from, Ir8aRecord& to)
{
    QString Ir8aRecord::*const flags[] = {&Ir8aRecord::ISSINDA, &Ir8aRecord::ISCDAC, &Ir8aRecord::ISMOSQ,
                                          &Ir8aRecord::ISEUCF, &Ir8aRecord::ISCOMC, &Ir8aRecord::PAIDCPF};
    for (QString Ir8aRecord::*flag : flags) {
        if (!(from.*flag).isEmpty())
            to.*flag = from.*flag;
    }
}

// The return value only tells whether the read worked; the answer is in `paid`.
bool HasPayInCompany(db::Connection& conn, const QString& company, const QString& empNo, const QString& year,
                     bool& paid, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("select COMPANY from p_htrx where EMPCODE=:EMPCODE AND PERIOD>=:PERIOD1 AND "
                            "PERIOD<=:PERIOD2 GROUP BY COMPANY "));
    q.bind(QStringLiteral("EMPCODE"), empNo);
    // The bounds are year and month as one text: year 2023 gives 202301 to 202312.
    q.bind(QStringLiteral("PERIOD1"), year + QStringLiteral("01"));
    q.bind(QStringLiteral("PERIOD2"), year + QStringLiteral("12"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    paid = false;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        paid = paid || q.asString(QStringLiteral("COMPANY")).trimmed() == company;
    return true;
}

// The old number's Appendix 8A benefits move to the new number's main row; DRIVER is cleared only.
bool MergeAppendix8ABenefits(Appendix8AStore& store, const MergePair& pair, QString* error)
{
    // An old number without a main row has nothing to move and counts as success. Only text in
    // `error` marks a failure, so `error` must be empty on entry.
    const std::optional<Appendix8ARow> old = store.FindMain(pair.oldNo, error);
    if (!old)
        return error->isEmpty();
    const QStringList columns = QStringList{QStringLiteral("FUND_PAID_EMPLOYER")} + MainRowBenefitColumns(store);
    QVariantMap zeros;
    for (const QString& c : columns)
        zeros.insert(c, Currency().toVariant());
    zeros.insert(QStringLiteral("DRIVER"), Currency().toVariant());
    // The amounts added further down come from `old`, which was read before this sets the row to
    // zero.
    if (!store.UpdateMain(pair.oldNo, zeros, error))
        return false;
    // A missing row without an error text is appended; a failed read must not lead to an append.
    if (!store.FindMain(pair.newNo, error) && (!error->isEmpty() || !store.AppendMain(pair.newNo, error)))
        return false;
    for (const QString& c : columns) {
        if (!store.AddToMain(pair.newNo, c, old->Amount(c), error))
            return false;
    }
    return true;
}

} // namespace

void MergeEmployeeRecords(Ir8aRecordSet& records, const std::vector<MergePair>& pairs, QStringList& messages)
{
    // The order of the pairs counts. With 001 to 002 followed by 002 to 003, the amounts of 001
    // first join 002 and then travel on to 003.
    for (const MergePair& pair : pairs) {
        const Ir8aRecord* old = records.Find(pair.oldNo, C);
        if (!old)
            continue;
        // Copied by value because the set may grow below before these values are used.
        const Ir8aRecord from = *old;
        Ir8aRecord* target = records.Find(pair.newNo, C);
        if (!target) {
            messages << QStringLiteral("Merge Employee process. Unable to locate Empcode : ") + pair.newNo;
            target = &records.FindOrAppend(pair.newNo, C);
            Ir8aRecord renamed = from;
            // The assignment of the whole record would otherwise bring the old number back with
            // it.
            renamed.EMPCODE = target->EMPCODE;
            *target = renamed;
        } else {
            // Every amount column is summed: 1,200.00 under the old number and 3,000.00 under the
            // new one give 4,200.00.
            for (const QString& column : Ir8aRecord::AmountColumns())
                *target->Amount(column) += *from.Amount(column);
            CopyFlags(from, *target);
        }
        // Both branches end here, so the income is not reported under two numbers.
        records.Remove(pair.oldNo, C);
    }
}

// The list is narrower than AmountColumns may be: a record with amounts only in columns not named
// here counts as empty. A negative amount is enough to keep a record.
bool IsEmptyRecord(const Ir8aRecord& row)
{
    static const QStringList columns{
        QStringLiteral("DIRECTORFEE"),   QStringLiteral("TOTAL"),      QStringLiteral("TRANSAMT"),
        QStringLiteral("ENTERAMT"),      QStringLiteral("OTHERAMT"),   QStringLiteral("COMMISSIONAMT"),
        QStringLiteral("GROSSWAGE"),     QStringLiteral("BONUS"),      QStringLiteral("PROFIT_BEFORE_2003"),
        QStringLiteral("PROFIT_AFTER_2003"), QStringLiteral("GRATUITY1"), QStringLiteral("GRATUITY2"),
        QStringLiteral("GRATUITY3"),     QStringLiteral("GRATUITY4"),  QStringLiteral("GRATUITY5"),
        QStringLiteral("VALUEINKIND"),   QStringLiteral("CPFEE"),      QStringLiteral("GRATUITYAMT")};
    for (const QString& column : columns) {
        if (!row.Amount(column)->isZero())
            return false;
    }
    return true;
}

RecordCounts DropEmptyAndCount(Ir8aRecordSet& records, const RecordCountRules& rules,
                               const std::function<MergeEmployeeFacts(const QString&)>& facts, QStringList& messages)
{
    RecordCounts counts;
    // Rows are only noted during the walk and removed after it, so the set does not change while
    // its row pointers are in use.
    std::vector<std::pair<QString, QString>> dropped;
    for (const Ir8aRecord* row : std::as_const(records).Rows()) {
        const MergeEmployeeFacts f = facts(row->EMPCODE);
        if (IsEmptyRecord(*row)) {
            // The message is for employees whose zero is unexpected. Someone hired on 2024-02-01
            // is dropped silently from income year 2023, while someone without a hire date still
            // gives the line.
            if (f.exists && !f.hasAdjustment && !(f.hired.isValid() && f.hired.year() > rules.incomeYear) && f.hasPay)
                messages << QStringLiteral("Employee : ") + row->EMPCODE + QStringLiteral(" IRAS with Zero value.");
            dropped.emplace_back(row->EMPCODE, row->TYPE);
        } else if (rules.batch == QLatin1String("A")) {
            // In an amendment batch every record with an amount counts, whatever its adjustment
            // facts say.
            ++counts.amendment;
        } else if (rules.requestedBatch == QLatin1String("Z") || !f.hasAdjustment) {
            // A record taken from an original adjustment row was counted when the run took it.
            ++counts.original;
        }
    }
    // The type goes with the number, because one employee can hold both a "C" and an "L" record.
    for (const auto& [empNo, type] : dropped)
        records.Remove(empNo, type);
    return counts;
}

void NegateIR8ARAmounts(Ir8aRecordSet& records)
{
    for (Ir8aRecord* row : records.Rows()) {
        for (const QString& column : Ir8aRecord::AmountColumns()) {
            if (column != QLatin1String("FUNDAMT") && column != QLatin1String("MOSQ"))
                *row->Amount(column) = -*row->Amount(column);
        }
    }
}

// The numbers are added to what the set already holds.
bool LoadMergedOldNumbers(db::Connection& conn, QSet<QString>& oldNumbers, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMP_NO1 FROM EMPMERGE"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        oldNumbers.insert(q.asString(QStringLiteral("EMP_NO1")));
    return true;
}

bool StoreEarlierHireDate(db::Connection& conn, const QString& oldNo, QString* error)
{
    db::Query q(conn);
    // MIN passes over NULL dates: 2015-03-01 and 2020-07-01 store 2015-03-01. When neither number
    // has a date, the link's date becomes NULL.
    q.addLine(QStringLiteral("UPDATE EMPMERGE SET HIRED_DATE = (SELECT MIN(EMPLOYEE.HIRED_DATE) FROM EMPLOYEE "
                             "WHERE EMPLOYEE.EMP_NO IN (EMPMERGE.EMP_NO1, EMPMERGE.EMP_NO2))"));
    if (!oldNo.isEmpty()) {
        q.addLine(QStringLiteral("WHERE EMP_NO1 = :EMP_NO1"));
        q.bind(QStringLiteral("EMP_NO1"), oldNo);
    }
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

bool MergeEmployees(TDataModule3& dm, Appendix8AStore& store, const QSet<QString>& paid, RunFeedback& feedback,
                    QString* error)
{
    db::Connection& conn = dm.Connection();
    const shell::WorkingContext& context = dm.Context();
    std::vector<MergePair> pairs;
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMP_NO1, EMP_NO2 FROM EMPMERGE ORDER BY EMP_NO1"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    // The pairs are read into memory first, since the loop below runs further statements and `q`
    // is used again after it.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        pairs.push_back({q.asString(QStringLiteral("EMP_NO1")), q.asString(QStringLiteral("EMP_NO2"))});
    std::vector<MergePair> merged;
    for (const MergePair& pair : pairs) {
        if (context.MultiCompany && !dm.FCompanyCode.isEmpty()) {
            bool oldPaid = false;
            bool newPaid = false;
            if (!HasPayInCompany(conn, dm.FCompanyCode, pair.oldNo, dm.FYear, oldPaid, error) ||
                !HasPayInCompany(conn, dm.FCompanyCode, pair.newNo, dm.FYear, newPaid, error))
                return false;
            // In a run for one company a pair is merged only with pay under both numbers there;
            // otherwise its records stay apart.
            if (!oldPaid || !newPaid)
                continue;
        }
        // A run requested as "Z" comes here too, because its FBatch has been turned into "O" by
        // then.
        if (dm.FBatch == QLatin1String("O") && !MergeAppendix8ABenefits(store, pair, error))
            return false;
        merged.push_back(pair);
    }
    QStringList messages;
    MergeEmployeeRecords(dm.Records(), merged, messages);

    // One read of all hire dates spares a query for every record in the facts below.
    QHash<QString, QDate> hired;
    q.setSql(QStringLiteral("SELECT EMP_NO, HIRED_DATE FROM EMPLOYEE"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        hired.insert(q.asString(QStringLiteral("EMP_NO")), q.asDate(QStringLiteral("HIRED_DATE")));
    AdjustmentIndex adjustments;
    if (!adjustments.Load(conn, dm.FYear, error))
        return false;
    auto facts = [&](const QString& empNo) {
        MergeEmployeeFacts f;
        // For a number that EMPLOYEE lacks, the hire date comes back invalid, and `exists` is what
        // tells it from an employee without a date.
        f.exists = hired.contains(empNo);
        f.hired = hired.value(empNo);
        f.hasPay = !context.MultiCompany || paid.contains(empNo);
        f.hasAdjustment =
            adjustments.Has({dm.FYear, dm.FBatch, empNo, dm.FRevision, context.MultiCompany, dm.FCompanyCode});
        return f;
    };
    const RecordCounts counts =
        DropEmptyAndCount(dm.Records(), {dm.FBatch, dm.FRequestedBatch, context.IncomeYearNo()}, facts, messages);
    if (!error->isEmpty())
        return false;
    // Added to the totals `dm` already holds; the generation run puts the old values back when it
    // is rolled back.
    dm.OriginalCount += counts.original;
    dm.AmendmentCount += counts.amendment;
    for (const QString& line : messages)
        feedback.AddMessage(line);
    // Done after the empty test and the counts, so both work on the amounts as they were computed.
    if (dm.FGlobalZero)
        NegateIR8ARAmounts(dm.Records());
    return true;
}
