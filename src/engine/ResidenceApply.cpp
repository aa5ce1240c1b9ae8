#include "ResidenceApply.h"

#include "DataModule3.h"
#include "Ir8aRecord.h"
#include "ResidenceValue.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"

namespace {

bool Ticked(const QVariant& value)
{
    const QString text = value.toString().trimmed().toUpper();
    return text == QLatin1String("T") || text == QLatin1String("TRUE") || text == QLatin1String("1") ||
           text == QLatin1String("Y");
}

ResidenceRow ResidenceRowOf(const Appendix8ARow& row)
{
    ResidenceRow r;
    r.NoOfDay = row.Amount(QStringLiteral("NO_OF_DAY"));
    r.NoOfEmpShare = row.Text(QStringLiteral("NO_OF_EMP_SHARE")).trimmed().toInt();
    r.AvRentEmployer = row.Amount(QStringLiteral("AV/RENT_EMPLOYER"));
    r.FurnitureIndicator = row.Text(QStringLiteral("FURNITURE_INDICATOR")).trimmed().toUpper();
    r.FurnitureRent = row.Amount(QStringLiteral("FURNITURE_RENT"));
    r.AvRentEmployee = row.Amount(QStringLiteral("AV/RENT_EMPLOYEE"));
    r.AvRentEmployee1 = row.Amount(QStringLiteral("AVRENT_EMPLOYEE1"));
    return r;
}

Currency Contributions(const Appendix8ARow& row)
{
    return row.Amount(QStringLiteral("ACCRUED_2")) + EmployerContribution(row);
}

bool WriteBack(db::Connection& conn, const Appendix8ARow& row, const ResidenceValueResult& value, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("UPDATE IRDX8A SET OVERWRITE = 0, FURNITURE_VALUE = :FURNITURE, RESIDENCE_VALUE = :RESIDENCE "
                            "WHERE rowid = :ID"));
    q.bind(QStringLiteral("FURNITURE"), value.furnitureValue.toVariant());
    q.bind(QStringLiteral("RESIDENCE"), value.residenceValue.toVariant());
    q.bind(QStringLiteral("ID"), row.Text(QStringLiteral("ROWID_")).toLongLong());
    if (q.exec())
        return true;
    *error = q.lastError();
    return false;
}

} // namespace

std::optional<Appendix8ARow> FindAppendixRow(db::Connection& conn, const Appendix8AKey& key, const QString& empNo,
                                             const QString& recId, int recCountId, const QString& document,
                                             QString* error)
{
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT rowid AS ROWID_, * FROM IRDX8A WHERE EMPCODE = :EMPCODE AND YEAR = :YEAR AND "
                             "REC_ID = :REC_ID AND COALESCE(DOCUMENT, '') = COALESCE(:DOCUMENT, '') AND "
                             "COALESCE(REVISION, 0) = :REVISION AND COALESCE(REC_COUNT_ID, 0) = :REC_COUNT_ID"));
    if (key.multiCompany)
        q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE"));
    q.addLine(QStringLiteral("ORDER BY rowid LIMIT 1"));
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("YEAR"), key.year);
    q.bind(QStringLiteral("REC_ID"), recId);
    q.bind(QStringLiteral("DOCUMENT"), document);
    q.bind(QStringLiteral("REVISION"), key.revision);
    q.bind(QStringLiteral("REC_COUNT_ID"), recCountId);
    if (key.multiCompany)
        q.bind(QStringLiteral("COMPANY_CODE"), key.companyCode);
    if (!q.open()) {
        *error = q.lastError();
        return std::nullopt;
    }
    if (!q.first() || q.eof())
        return std::nullopt;
    QVariantMap values;
    for (const QString& f : q.fieldNames())
        values.insert(f.toUpper(), q.value(f));
    return Appendix8ARow(values);
}

bool ReadComputeResidence(db::Connection& conn, bool* compute, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA LIMIT 1"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    *compute = q.first() && !q.eof() && q.value(0).toString().trimmed() == QLatin1String("T");
    return true;
}

bool ApplyResidenceValues(db::Connection& conn, const Appendix8AStore& store, Ir8aRecord& record,
                          const ResidenceOptions& options, QStringList& messages, QString* error)
{
    const Appendix8AKey& key = store.Key();
    const QString& empNo = record.EMPCODE;
    std::vector<Appendix8ARow> rows;
    if (!store.DocumentRows(empNo, rows, error))
        return false;
    for (const Appendix8ARow& listed : rows) {
        const ResidenceRow residence = ResidenceRowOf(listed);
        if (residence.NoOfEmpShare == 0)
            continue;
        const QString recId = listed.Text(QStringLiteral("REC_ID"));
        const int recCountId = listed.Text(QStringLiteral("REC_COUNT_ID")).toInt();
        const std::optional<Appendix8ARow> row =
            FindAppendixRow(conn, key, empNo, recId, recCountId, key.document, error);
        if (!error->isEmpty())
            return false;
        if (!options.computeResidence || (row && Ticked(row->Text(QStringLiteral("OVERWRITE"))))) {
            if (row)
                record.VALUEINKIND += row->Amount(QStringLiteral("RESIDENCE_VALUE"));
            continue;
        }
        const ResidenceValueResult value = ComputeResidenceValue(residence, options.daysInYear);
        if (value.sharersMissing)
            messages << QStringLiteral("ERR 1001. Employee# ") + empNo + QStringLiteral(" NO_OF_EMP_SHARE is zero!");
        if (!row) {
            messages << QStringLiteral("ERR 1002. Unable to locate IR8ADX. Employee# ") + empNo +
                            QStringLiteral(" REC_ID ") + recId + QStringLiteral(" DOCUMENT ") + key.document;
            continue;
        }
        if (!WriteBack(conn, *row, value, error))
            return false;
        record.VALUEINKIND += value.residenceValue;
    }

    // Read after the write-back: the main row's new residence value decides.
    const std::optional<Appendix8ARow> main =
        FindAppendixRow(conn, key, empNo, QStringLiteral("O"), 1, key.document, error);
    if (!error->isEmpty())
        return false;
    if (!main || main->Amount(QStringLiteral("RESIDENCE_VALUE")).isZero())
        return true;
    record.TOTAL = Contributions(*main) + record.COMMISSIONAMT + record.PENSIONAMT + record.GRATUITYAMT +
                   record.RETIREAMT + record.ENTERAMT + record.TRANSAMT + record.OTHERAMT + record.VALUEINKIND +
                   record.PROFIT + record.VARIANCE;
    if (options.finalRun) {
        const std::optional<Appendix8ARow> amendment =
            FindAppendixRow(conn, key, empNo, QStringLiteral("O"), 1, QStringLiteral("A"), error);
        if (!error->isEmpty())
            return false;
        if (amendment)
            record.TOTAL += Contributions(*amendment);
    }
    return true;
}

bool ReadRunResidenceOptions(TDataModule3& dm, ResidenceOptions& options, QString* error)
{
    if (!ReadComputeResidence(dm.Connection(), &options.computeResidence, error))
        return false;
    options.daysInYear = dm.FDaysInYear;
    options.finalRun = dm.FRequestedBatch == QLatin1String("Z");
    return true;
}

bool ApplyEmployeeResidence(TDataModule3& dm, const Appendix8AStore& store, const ResidenceOptions& options,
                            Ir8aRecord& record, RunFeedback& feedback, QString* error)
{
    QStringList messages;
    if (!ApplyResidenceValues(dm.Connection(), store, record, options, messages, error))
        return false;
    for (const QString& line : messages)
        feedback.AddMessage(line);
    return true;
}
