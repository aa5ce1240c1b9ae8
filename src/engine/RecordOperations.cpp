#include "RecordOperations.h"

#include "Appendix8AStore.h"
#include "Ir8aRecord.h"
#include "platform/db/Query.h"

bool HasAdjustmentRecord(db::Connection& conn, const AdjustmentLookup& lookup, QString* error)
{
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPCODE, COMPANY_CODE FROM IR8A_ADJ WHERE IRYEAR = :IRYEAR AND EMPCODE = :EMPCODE "
                             "AND BATCH_IND = :TYPE"));
    if (lookup.revision > 0)
        q.addLine(QStringLiteral(" AND Revision=:Revision "));
    q.bind(QStringLiteral("IRYEAR"), lookup.year);
    q.bind(QStringLiteral("EMPCODE"), lookup.empNo);
    q.bind(QStringLiteral("TYPE"), lookup.batch);
    if (lookup.revision > 0)
        q.bind(QStringLiteral("Revision"), lookup.revision);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        if (!lookup.multiCompany)
            return !q.asString(QStringLiteral("EMPCODE")).isEmpty();
        if (q.asString(QStringLiteral("COMPANY_CODE")).trimmed() == lookup.companyCode)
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
    if (!store.FindMain(empNo, error))
        return false;
    QVariantMap zeros;
    for (const QString& column : MainRowBenefitColumns(store))
        zeros.insert(column, 0.0);
    if (taxLineNine)
        zeros.insert(QStringLiteral("FUND_PAID_EMPLOYER"), 0.0);
    return store.UpdateMain(empNo, zeros, error);
}
