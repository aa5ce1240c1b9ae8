/*
 * Looks up in IR8A_ADJ whether an employee has an adjustment row, fills an income-year record from
 * the matching Appendix 8A row, and zeroes benefit columns of the main row. Adjustment keys are
 * read by one query into a hash by employee number and then matched in memory, so an index must be
 * loaded before it is asked. The single lookup builds the same index for one employee, which keeps
 * both answers alike. Appendix 8A rows are reached through the store.
 */
#include "RecordOperations.h"

#include "Appendix8AStore.h"
#include "Ir8aRecord.h"
#include "platform/db/Query.h"

namespace {

// A key whose revision is NULL fails a lookup above 0, because an empty optional differs from
// every number. Lookup revision 2 matches only revision 2, while 0 matches NULL, 1 and 2 alike.
// Only the key's company code is trimmed here, so the lookup's must come trimmed.
bool Matches(const AdjustmentIndex::Key& key, const AdjustmentLookup& lookup)
{
    if (key.batch != lookup.batch || (lookup.revision > 0 && key.revision != lookup.revision))
        return false;
    return !lookup.multiCompany || key.companyCode.trimmed() == lookup.companyCode;
}

} // namespace

// The year's adjustment keys, of one employee when `empNo` is given.
static bool LoadAdjustmentKeys(db::Connection& conn, const QString& year, const QString& empNo,
                        QHash<QString, std::vector<AdjustmentIndex::Key>>& keys, QString* error)
{
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPCODE, BATCH_IND, Revision, COMPANY_CODE FROM IR8A_ADJ WHERE IRYEAR = :IRYEAR"));
    q.bind(QStringLiteral("IRYEAR"), year);
    if (!empNo.isEmpty()) {
        q.addLine(QStringLiteral("AND EMPCODE = :EMPCODE"));
        q.bind(QStringLiteral("EMPCODE"), empNo);
    }
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        AdjustmentIndex::Key key{q.asString(QStringLiteral("BATCH_IND")), std::nullopt,
                                 q.asString(QStringLiteral("COMPANY_CODE"))};
        if (!q.isNull(QStringLiteral("Revision")))
            key.revision = q.value(QStringLiteral("Revision")).toLongLong();
        // An employee can have several rows in a year, so keys are appended rather than replaced.
        keys[q.asString(QStringLiteral("EMPCODE"))].push_back(std::move(key));
    }
    return true;
}

bool HasAdjustmentRecord(db::Connection& conn, const AdjustmentLookup& lookup, QString* error)
{
    AdjustmentIndex index;
    // The empty number is stopped before Load, which would otherwise read the whole year. A failed
    // read also gives false, so the caller tells the two apart by the error text.
    return !lookup.empNo.isEmpty() && index.Load(conn, lookup.year, error, lookup.empNo) && index.Has(lookup);
}

bool AdjustmentIndex::Load(db::Connection& conn, const QString& year, QString* error, const QString& empNo)
{
    // Cleared before the query, so a failed load leaves an index that finds nothing instead of the
    // previous year's keys.
    keys_.clear();
    year_ = year;
    return LoadAdjustmentKeys(conn, year, empNo, keys_, error);
}

bool AdjustmentIndex::Has(const AdjustmentLookup& lookup) const
{
    // Empty texts are bound as NULL, which equals nothing.
    if (lookup.year != year_ || lookup.year.isEmpty() || lookup.batch.isEmpty() || lookup.empNo.isEmpty())
        return false;
    const auto it = keys_.constFind(lookup.empNo);
    if (it == keys_.cend())
        return false;
    for (const Key& key : *it) {
        if (Matches(key, lookup))
            return true;
    }
    return false;
}

bool WriteAdjustmentAsRecord(Ir8aRecordSet& records, const Appendix8AStore& store, const QString& empNo,
                             const QString& type, const QString& document, const QString& recId, QString* error)
{
    if (type != QLatin1String("C"))
        return true;
    QString readError;
    // The read error goes to a local text, which separates a failed read from an absent row; the
    // latter writes zeros.
    const std::optional<Appendix8ARow> row = store.FindRecord(empNo, recId, document, &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    Currency employer;
    Currency employee;
    if (row && row->Text(QStringLiteral("ID_TYPE")) == QLatin1String("T")) {
        employer = row->Amount(QStringLiteral("OTHER_CPFER"));
        employee = row->Amount(QStringLiteral("OTHER_CPFEE"));
    }
    // Reached only after a good read, so a failure appends no record. The amounts are assigned,
    // not added, and a repeated call gives the same record.
    Ir8aRecord& record = records.FindOrAppend(empNo, type);
    record.PAYMENT_IN_LIEU = employer;
    record.VOLEMPEE = employee;
    return true;
}

bool HasTaxLineNineAllowance(db::Connection& conn, const QString& year, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM ALLOWNCE WHERE YEAR=:YEAR AND IS_TAX=:IS_TAX"));
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("IS_TAX"), QStringLiteral("9"));
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return !q.eof() && q.asString(QStringLiteral("IS_TAX")).trimmed() == QLatin1String("9");
}

QStringList MainRowBenefitColumns(const Appendix8AStore& store)
{
    QStringList columns;
    for (const char* column : {"INTEREST_PAYMENT", "LIFE_INSURANCE", "FREE_HOLIDAY", "CAR_BENEFIT", "EDUCATIOANL_EXPENSE",
                               "NON_MONETORY_AWARD", "CLUD_FEE", "ASSET_GAIN", "VEHICLE_COST", "OTHER_BENEFIT",
                               "AV/RENT_EMPLOYEE"})
        columns << QString::fromLatin1(column);
    if (store.HasColumn(QStringLiteral("HOME_LEAVE_PASSAGE")))
        columns << QStringLiteral("HOME_LEAVE_PASSAGE");
    return columns;
}

bool ResetBenefitFields(Appendix8AStore& store, const QString& empNo, bool taxLineNine, QString* error)
{
    // Checked first, so nothing is written for an employee without a main row.
    if (!store.FindMain(empNo, error))
        return false;
    QVariantMap zeros;
    for (const QString& column : MainRowBenefitColumns(store))
        zeros.insert(column, 0.0);
    // Without the flag the column is left out of the update and keeps its stored amount.
    if (taxLineNine)
        zeros.insert(QStringLiteral("FUND_PAID_EMPLOYER"), 0.0);
    return store.UpdateMain(empNo, zeros, error);
}
