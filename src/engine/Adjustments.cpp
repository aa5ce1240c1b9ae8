/*
 * Brings the rows of IR8A_ADJ into the IR8A records a run holds in dm.Records().
 * ApplyRunAdjustments picks the pass; each pass turns rows or sums into an Ir8aRecord of amounts
 * by column name and lets ApplyAdjustmentColumns set or add them. For records of type C a pass
 * then adds the Appendix 8A contributions to TOTAL, which has to follow the column step because
 * that step computes TOTAL. A failed query ends a pass with its text in error, and records changed
 * before it stay changed.
 */
#include "Adjustments.h"

#include "Appendix8AStore.h"
#include "DataModule3.h"
#include "RecordOperations.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QHash>
#include <QSet>

namespace {

// The amount columns of IR8A_ADJ that the passes sum, GRATUITYAMT last.
const QStringList& AdjustmentColumns()
{
    // SumList names each sum after its column and AmountsOf looks the columns up by the same
    // names, so a column added here must also be known to Ir8aRecord::Amount, whose result is
    // dereferenced.
    static const QStringList columns = QStringLiteral(
                                           "GROSSWAGE,BONUS,ENTERAMT,TRANSAMT,OTHERAMT,FUNDAMT,MOSQ,COMMISSIONAMT,"
                                           "VALUEINKIND,VARIANCE,PENSIONAMT,DIRECTORFEE,GRATUITY1,GRATUITY2,GRATUITY3,"
                                           "GRATUITY4,GRATUITY5,PROFIT,PROFIT_BEFORE_2003,PROFIT_AFTER_2003,LIPD,CPFEE,"
                                           "NSPAMT,GRATUITYAMT")
                                           .split(QLatin1Char(','));
    return columns;
}

QString SumList(const QString& table, bool withGratuityAmount)
{
    QStringList sums;
    for (const QString& c : AdjustmentColumns()) {
        // The Replace rule works GRATUITYAMT out of its parts and does not read the adjustment's
        // own column, so that pass leaves the sum out; the Add rule puts it into TOTAL and needs
        // it.
        if (c == QLatin1String("GRATUITYAMT") && !withGratuityAmount)
            continue;
        // With the table IR8A_ADJ the first entry reads SUM(IR8A_ADJ.GROSSWAGE) AS GROSSWAGE; the
        // prefix keeps the column apart from those of the joined employee tables.
        sums << QStringLiteral("SUM(%1%2) AS %2").arg(table.isEmpty() ? QString() : table + QLatin1Char('.'), c);
    }
    return sums.join(QStringLiteral(", "));
}

Ir8aRecord AmountsOf(db::Query& q)
{
    Ir8aRecord amounts;
    for (const QString& c : AdjustmentColumns()) {
        if (q.fieldNames().contains(c, Qt::CaseInsensitive))
            *amounts.Amount(c) = Currency::fromVariant(q.value(c));
    }
    return amounts;
}

Currency GratuityParts(const Ir8aRecord& r)
{
    // GRATUITY2 is carried on the record but does not count here: parts of 100, 50, 200, 0 and 0
    // give 300.
    return r.GRATUITY1 + r.GRATUITY3 + r.GRATUITY4 + r.GRATUITY5;
}

Currency TotalParts(const Ir8aRecord& r)
{
    // GROSSWAGE, BONUS and DIRECTORFEE stay outside TOTAL, and gratuities enter through
    // GRATUITYAMT alone, so that must be set before this is called on a record.
    return r.COMMISSIONAMT + r.PENSIONAMT + r.ENTERAMT + r.TRANSAMT + r.OTHERAMT + r.VALUEINKIND + r.PROFIT +
           r.VARIANCE + r.GRATUITYAMT;
}

// Returns false in every case, so a caller can leave with it; error is written without a test and
// must not be null.
bool Fail(const db::Query& q, QString* error)
{
    *error = q.lastError();
    return false;
}

// ACCRUED_2 and the employer's contribution of the employee's Appendix 8A main rows of the document.
bool MainRowContributions(TDataModule3& dm, const QString& empNo, const QString& document, Currency* sum,
                          QString* error)
{
    db::Query q(dm.Connection());
    q.addLine(QStringLiteral("SELECT ACCRUED_2, FUND_PAID_EMPLOYER, IS_MANDATORY, IS_CHARGED FROM IRDX8A WHERE "
                             "EMPCODE = :EMPCODE AND YEAR = :YEAR AND REC_ID = 'O' AND DOCUMENT = :DOCUMENT"));
    // Revision 0 adds no condition, so main rows of every revision then count.
    if (dm.FRevision > 0)
        q.addLine(QStringLiteral("AND COALESCE(REVISION, 0) = :REVISION"));
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("YEAR"), dm.FYear);
    q.bind(QStringLiteral("DOCUMENT"), document);
    if (dm.FRevision > 0)
        q.bind(QStringLiteral("REVISION"), dm.FRevision);
    if (!q.open())
        return Fail(q, error);
    *sum = Currency();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // Both amounts of a row go into the sum: 500 accrued and a contribution of 120 raise it by
        // 620.
        Appendix8ARow row({{QStringLiteral("ACCRUED_2"), q.value(0)},
                           {QStringLiteral("FUND_PAID_EMPLOYER"), q.value(1)},
                           {QStringLiteral("IS_MANDATORY"), q.value(2)},
                           {QStringLiteral("IS_CHARGED"), q.value(3)}});
        *sum += row.Amount(QStringLiteral("ACCRUED_2")) + EmployerContribution(row);
    }
    return true;
}

} // namespace

void ApplyAdjustmentColumns(Ir8aRecord& record, const Ir8aRecord& adj, AdjustmentRule rule, bool existing,
                            bool roundDown, bool noRoundFund)
{
    const auto R = [roundDown](Currency c) { return RoundAmount(c, roundDown); };
    const auto F = [noRoundFund](Currency c) { return RoundFundAmount(c, noRoundFund); };
    Ir8aRecord& r = record;
    // Replace overwrites the record's amounts with the adjustment's, whatever was computed; the
    // three groups of columns differ only in their rounding: R, none, or F.
    if (rule == AdjustmentRule::Replace) {
        for (Currency Ir8aRecord::*c : {&Ir8aRecord::GROSSWAGE, &Ir8aRecord::BONUS, &Ir8aRecord::DIRECTORFEE,
                                        &Ir8aRecord::PROFIT_BEFORE_2003, &Ir8aRecord::NSPAMT})
            r.*c = R(adj.*c);
        for (Currency Ir8aRecord::*c :
             {&Ir8aRecord::ENTERAMT, &Ir8aRecord::TRANSAMT, &Ir8aRecord::OTHERAMT, &Ir8aRecord::COMMISSIONAMT,
              &Ir8aRecord::VALUEINKIND, &Ir8aRecord::VARIANCE, &Ir8aRecord::PENSIONAMT, &Ir8aRecord::GRATUITY1,
              &Ir8aRecord::GRATUITY2, &Ir8aRecord::GRATUITY3, &Ir8aRecord::GRATUITY4, &Ir8aRecord::GRATUITY5,
              &Ir8aRecord::PROFIT})
            r.*c = adj.*c;
        for (Currency Ir8aRecord::*c : {&Ir8aRecord::FUNDAMT, &Ir8aRecord::MOSQ, &Ir8aRecord::LIPD, &Ir8aRecord::CPFEE})
            r.*c = F(adj.*c);
        // The order matters: the parts and PROFIT are already the new ones, GRATUITYAMT is made
        // from them, and TOTAL needs both. With GRATUITY1 100, GRATUITY3 200, PROFIT 40,
        // COMMISSIONAMT 60 and the rest zero, GRATUITYAMT is 300 and TOTAL 400.
        r.GRATUITYAMT = GratuityParts(r);
        r.PROFIT_AFTER_2003 = existing ? r.PROFIT : R(adj.PROFIT_AFTER_2003);
        r.TOTAL = TotalParts(r);
        return;
    }
    r.BATCH_IND = QStringLiteral("R");
    // Each side is rounded before the addition, so the sum can differ from rounding once at the
    // end.
    for (Currency Ir8aRecord::*c :
         {&Ir8aRecord::GROSSWAGE, &Ir8aRecord::BONUS, &Ir8aRecord::DIRECTORFEE, &Ir8aRecord::PROFIT_BEFORE_2003})
        r.*c = R(r.*c) + R(adj.*c);
    for (Currency Ir8aRecord::*c :
         {&Ir8aRecord::ENTERAMT, &Ir8aRecord::TRANSAMT, &Ir8aRecord::OTHERAMT, &Ir8aRecord::COMMISSIONAMT,
          &Ir8aRecord::VALUEINKIND, &Ir8aRecord::VARIANCE, &Ir8aRecord::PENSIONAMT, &Ir8aRecord::GRATUITY1,
          &Ir8aRecord::GRATUITY2, &Ir8aRecord::GRATUITY3, &Ir8aRecord::GRATUITY4, &Ir8aRecord::GRATUITY5,
          &Ir8aRecord::PROFIT})
        r.*c += adj.*c;
    for (Currency Ir8aRecord::*c : {&Ir8aRecord::FUNDAMT, &Ir8aRecord::MOSQ, &Ir8aRecord::LIPD})
        r.*c = F(r.*c) + F(adj.*c);
    r.CPFEE += F(adj.CPFEE);
    r.GRATUITYAMT += GratuityParts(adj);
    // PROFIT_AFTER_2003 grows by the adjustment's PROFIT; its own PROFIT_AFTER_2003 column is not
    // read under this rule.
    r.PROFIT_AFTER_2003 += adj.PROFIT;
    // TOTAL takes the adjustment's stored GRATUITYAMT, while the record's GRATUITYAMT grew by the
    // parts, so the amounts passed in have to carry both.
    r.TOTAL += TotalParts(adj);
}

namespace {

// The adjustment rows of the user's selected employees (work rows, access and selection filters,
// the run's range) of the income year, and of the run's revision when `byRevision` and it is above 0.
void SelectUserAdjustments(db::Query& q, TDataModule3& dm, const std::optional<EmployeeRange>& range,
                           const QString& columns, bool byRevision)
{
    q.addLine(QStringLiteral("SELECT ") + columns);
    shell::UserEmployeeFilters filters;
    filters.hideWage = false;
    // The lines below begin with AND and extend the statement this call builds, so they must stay
    // behind it.
    shell::AppendUserEmployees(q, dm.Context(), filters,
                               QStringLiteral("INNER JOIN IR8A_ADJ ON IR8A_ADJ.EMPCODE = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("AND IR8A_ADJ.IRYEAR = :IRYEAR"));
    q.bind(QStringLiteral("IRYEAR"), dm.FYear);
    if (byRevision && dm.FRevision > 0) {
        q.addLine(QStringLiteral("AND COALESCE(IR8A_ADJ.REVISION, 0) = :REVISION"));
        q.bind(QStringLiteral("REVISION"), dm.FRevision);
    }
    if (range) {
        q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO >= :EMPNO1 AND EMPLOYEE.EMP_NO <= :EMPNO2"));
        q.bind(QStringLiteral("EMPNO1"), range->first);
        q.bind(QStringLiteral("EMPNO2"), range->last);
    }
}

} // namespace

bool ApplyAdjustments(TDataModule3& dm, const std::optional<EmployeeRange>& range, QString* error)
{
    // When the post passes run, ApplyRunAdjustments calls this after the final-record pass as
    // well; going on could replace what that pass has built.
    if (dm.FRequestedBatch == QLatin1String("Z"))
        return true;
    const shell::WorkingContext& context = dm.Context();
    db::Query q(dm.Connection());
    SelectUserAdjustments(q, dm, range,
                          QStringLiteral("IR8A_ADJ.EMPCODE, IR8A_ADJ.COMPANY_CODE, IR8A_ADJ.BATCH_IND, IR8A_ADJ.TYPE, ") +
                              SumList(QStringLiteral("IR8A_ADJ"), false),
                          true);
    q.addLine(QStringLiteral("GROUP BY IR8A_ADJ.EMPCODE, IR8A_ADJ.BATCH_IND, IR8A_ADJ.TYPE, IR8A_ADJ.COMPANY_CODE"));
    if (!q.open())
        return Fail(q, error);

    Appendix8AStore store(dm.Connection(),
                          {dm.FYear, dm.FBatch, dm.FRevision, context.MultiCompany, dm.FCompanyCode});
    // Contributions join TOTAL once per employee and document, whatever the number of company groups.
    QSet<QString> contributed;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString empNo = q.asString(QStringLiteral("EMPCODE"));
        const QString type = q.asString(QStringLiteral("TYPE")).trimmed();
        const QString batch = q.asString(QStringLiteral("BATCH_IND")).trimmed();
        if (context.MultiCompany && q.asString(QStringLiteral("COMPANY_CODE")).trimmed() != dm.FCompanyCode)
            continue;
        if (batch != dm.FBatch)
            continue;
        // Asked before FindOrAppend, which would make the answer yes for every record; it decides
        // the BATCH_IND below and where PROFIT_AFTER_2003 comes from.
        const bool existing = dm.Records().Find(empNo, type) != nullptr;
        Ir8aRecord& record = dm.Records().FindOrAppend(empNo, type);
        if (!existing)
            record.BATCH_IND = batch;
        record.REVISION = dm.FRevision;
        ApplyAdjustmentColumns(record, AmountsOf(q), AdjustmentRule::Replace, existing, dm.FRoundDown,
                               dm.FNoRoundFund);
        if (!WriteAdjustmentAsRecord(dm.Records(), store, empNo, type, dm.FBatch, QStringLiteral("O"), error))
            return false;
        if (type != QLatin1String("C") || contributed.contains(empNo + QLatin1Char('\n') + batch))
            continue;
        contributed.insert(empNo + QLatin1Char('\n') + batch);
        Currency contributions;
        if (!MainRowContributions(dm, empNo, batch, &contributions, error))
            return false;
        record.TOTAL += contributions;
    }
    // Every record of an amendment run is an amended one: the mark the printed form shows as "(A)".
    if (dm.FBatch == QLatin1String("A")) {
        for (Ir8aRecord* record : dm.Records().Rows())
            record->BATCH_IND = QStringLiteral("R");
    }
    return true;
}

namespace {

// The year's adjustments of the run's company by employee and type, read once for the final-record
// pass: every row, for the records rebuilt from them, and the amendment sums, for the others. The
// keys compare as the database does; an empty employee or type matches nothing, as its bound NULL
// would not.
struct FinalAdjustments {
    // One adjustment row; document is its trimmed BATCH_IND, which later names the Appendix 8A
    // main rows to add.
    struct Row {
        Ir8aRecord amounts;
        QString document;
    };
    QHash<QString, std::vector<Row>> rows;   // in table order
    QHash<QString, Ir8aRecord> amendments;   // the sums of the "A" rows

    // The line break keeps the two parts apart: A1 with 2C and A12 with C would otherwise give the
    // same key.
    static QString Key(const QString& empNo, const QString& type) { return empNo + QLatin1Char('\n') + type; }

    bool Load(TDataModule3& dm, QString* error)
    {
        const bool multiCompany = dm.Context().MultiCompany;
        const auto select = [&](db::Query& q, const QString& columns, const QString& condition) {
            // The employee and type get names of their own because the query for all columns also
            // returns EMPCODE and TYPE.
            q.addLine(QStringLiteral("SELECT EMPCODE AS ADJ_EMPCODE, TYPE AS ADJ_TYPE, ") + columns +
                      QStringLiteral(" FROM IR8A_ADJ WHERE IRYEAR = :IRYEAR") + condition);
            q.bind(QStringLiteral("IRYEAR"), dm.FYear);
            if (multiCompany) {
                q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE"));
                q.bind(QStringLiteral("COMPANY_CODE"), dm.FCompanyCode);
            }
        };
        const auto keyOf = [](const db::Query& q) {
            const QString empNo = q.asString(QStringLiteral("ADJ_EMPCODE"));
            const QString type = q.asString(QStringLiteral("ADJ_TYPE"));
            return empNo.isEmpty() || type.isEmpty() ? QString() : Key(empNo, type);
        };
        db::Query all(dm.Connection());
        select(all, QStringLiteral("*"), QString());
        if (!all.open())
            return Fail(all, error);
        for (bool more = all.first(); more && !all.eof(); more = all.next()) {
            const QString key = keyOf(all);
            if (!key.isEmpty())
                rows[key].push_back({AmountsOf(all), all.asString(QStringLiteral("BATCH_IND")).trimmed()});
        }
        db::Query sums(dm.Connection());
        select(sums, SumList(QString(), true), QStringLiteral(" AND BATCH_IND = 'A'"));
        sums.addLine(QStringLiteral("GROUP BY EMPCODE, TYPE"));
        if (!sums.open())
            return Fail(sums, error);
        for (bool more = sums.first(); more && !sums.eof(); more = sums.next()) {
            const QString key = keyOf(sums);
            if (!key.isEmpty())
                amendments.insert(key, AmountsOf(sums));
        }
        return true;
    }
};

} // namespace

bool ApplyFinalAdjustments(TDataModule3& dm, const std::optional<EmployeeRange>& range, QString* error)
{
    const shell::WorkingContext& context = dm.Context();
    // The keys are copied first because the loop below appends and removes records, which would
    // disturb a walk over the records themselves.
    std::vector<std::pair<QString, QString>> keys;
    for (const Ir8aRecord* r : dm.Records().Rows())
        keys.emplace_back(r->EMPCODE, r->TYPE);
    AdjustmentIndex adjustments;
    if (!adjustments.Load(dm.Connection(), dm.FYear, error))
        return false;
    const auto original = [&](const QString& empNo) {
        return adjustments.Has(
            {dm.FYear, QStringLiteral("O"), empNo, dm.FRevision, context.MultiCompany, dm.FCompanyCode});
    };
    // An employee whose income is only in original adjustment rows (no pay in the year, or none left
    // after the merge pass) has no computed record: the final record is built from the rows alone.
    db::Query q(dm.Connection());
    // Rows of any revision are taken as candidates; the run's revision comes in with the test by
    // original.
    SelectUserAdjustments(q, dm, range, QStringLiteral("DISTINCT IR8A_ADJ.EMPCODE, IR8A_ADJ.TYPE"), false);
    q.addLine(QStringLiteral("ORDER BY IR8A_ADJ.EMPCODE, IR8A_ADJ.TYPE"));
    if (!q.open())
        return Fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString empNo = q.asString(QStringLiteral("EMPCODE"));
        const QString type = q.asString(QStringLiteral("TYPE")).trimmed();
        // Pairs with a record are in keys already; a pair without one joins only when the employee
        // passes the test for an original adjustment, so amendment rows alone create no record
        // here.
        if (!empNo.isEmpty() && !type.isEmpty() && !dm.Records().Find(empNo, type) && original(empNo))
            keys.emplace_back(empNo, type);
    }
    // Read before the first record is changed, so a failed read leaves the records as they were
    // computed.
    FinalAdjustments read;
    if (!read.Load(dm, error))
        return false;
    for (const auto& [empNo, type] : keys) {
        // Take a computed GROSSWAGE of 6000 with whole-amount rows: an original of 4800 and an
        // amendment of 200 rebuild it as 5000, while the amendment alone makes it 6200.
        const bool rebuilt = original(empNo);
        const QString key = empNo.isEmpty() || type.isEmpty() ? QString() : FinalAdjustments::Key(empNo, type);
        if (!rebuilt) {
            // The amendment sums apply as one row, zero when the employee has none.
            Ir8aRecord& record = dm.Records().FindOrAppend(empNo, type);
            ApplyAdjustmentColumns(record, read.amendments.value(key), AdjustmentRule::Add, true, dm.FRoundDown,
                                   dm.FNoRoundFund);
            continue;
        }
        // The computed amounts must go, as the rows are added one by one to whatever the record
        // holds; the first row creates it again, and without rows the employee ends with no record
        // of this type.
        dm.Records().Remove(empNo, type);
        QSet<QString> documents;
        for (const FinalAdjustments::Row& row : read.rows.value(key)) {
            Ir8aRecord& record = dm.Records().FindOrAppend(empNo, type);
            ApplyAdjustmentColumns(record, row.amounts, AdjustmentRule::Add, true, dm.FRoundDown, dm.FNoRoundFund);
            // Contributions belong to type C and enter once per document: rows O, A and A bring in
            // the main rows of O once and of A once.
            if (type != QLatin1String("C") || documents.contains(row.document))
                continue;
            documents.insert(row.document);
            Currency contributions;
            if (!MainRowContributions(dm, empNo, row.document, &contributions, error))
                return false;
            record.TOTAL += contributions;
        }
    }
    return true;
}

bool ApplyRunAdjustments(TDataModule3& dm, const std::optional<EmployeeRange>& range, QString* error)
{
    // The final-record pass goes first, and its failure keeps the second pass from starting. With
    // the post passes off and no final record asked for, nothing is applied and the result is
    // true.
    if (dm.FRequestedBatch == QLatin1String("Z") && !ApplyFinalAdjustments(dm, range, error))
        return false;
    return !dm.FRunPostPasses || ApplyAdjustments(dm, range, error);
}
