/*
 * Takes one employee's Appendix 8A rows, computes or reads each residence value, and adds it to
 * the record's VALUEINKIND. Computed values are written back to their rows first, and the main row
 * is then read again to decide whether TOTAL is rebuilt. The options are meant to be read once
 * with ReadRunResidenceOptions and passed to ApplyEmployeeResidence for an employee. Errors end
 * the work at once, while rows that cannot be valued only add a message.
 */
#include "ResidenceApply.h"

#include "DataModule3.h"
#include "Ir8aRecord.h"
#include "ResidenceValue.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"

namespace {

// Accepts the text, boolean and numeric forms of a tick. The 0 written back to OVERWRITE reads as
// not ticked, so a computed row is computed again at the next run.
bool Ticked(const QVariant& value)
{
    const QString text = value.toString().trimmed().toUpper();
    return text == QLatin1String("T") || text == QLatin1String("TRUE") || text == QLatin1String("1") ||
           text == QLatin1String("Y");
}

// The employer's part drops to 0 when it is mandatory but not charged, which leaves ACCRUED_2
// alone.
Currency Contributions(const Appendix8ARow& row)
{
    return row.Amount(QStringLiteral("ACCRUED_2")) + EmployerContribution(row);
}

} // namespace

ResidenceRow ResidenceRowOf(const Appendix8ARow& row)
{
    ResidenceRow r;
    r.NoOfDay = row.Amount(QStringLiteral("NO_OF_DAY"));
    // Text that is not a whole number becomes 0, which ApplyResidenceValues treats as shared by
    // nobody.
    r.NoOfEmpShare = row.Text(QStringLiteral("NO_OF_EMP_SHARE")).trimmed().toInt();
    r.AvRentEmployer = row.Amount(QStringLiteral("AV/RENT_EMPLOYER"));
    // Upper-cased because FurnitureShare compares with "F" and "P" exactly.
    r.FurnitureIndicator = row.Text(QStringLiteral("FURNITURE_INDICATOR")).trimmed().toUpper();
    r.FurnitureRent = row.Amount(QStringLiteral("FURNITURE_RENT"));
    r.AvRentEmployee = row.Amount(QStringLiteral("AV/RENT_EMPLOYEE"));
    r.AvRentEmployee1 = row.Amount(QStringLiteral("AVRENT_EMPLOYEE1"));
    return r;
}

// An empty PAYPARA table is no error and gives false for the flag. The error pointer is written
// without a test, so it must not be null.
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

// The error text must be empty on entry: after each FindRow a text in it is taken as a failed
// read, since an empty result alone may just mean that no such row exists.
bool ApplyResidenceValues(db::Connection&, Appendix8AStore& store, Ir8aRecord& record,
                          const ResidenceOptions& options, QStringList& messages, QString* error)
{
    const Appendix8AKey& key = store.Key();
    const QString& empNo = record.EMPCODE;
    std::vector<Appendix8ARow> rows;
    if (!store.DocumentRows(empNo, rows, error))
        return false;
    for (const Appendix8ARow& listed : rows) {
        const ResidenceRow residence = ResidenceRowOf(listed);
        // Such a row adds nothing, not even a residence value already stored in it.
        if (residence.NoOfEmpShare == 0)
            continue;
        const QString recId = listed.Text(QStringLiteral("REC_ID"));
        const int recCountId = listed.Text(QStringLiteral("REC_COUNT_ID")).toInt();
        const std::optional<Appendix8ARow> row =
            store.FindRow(empNo, recId, recCountId, key.document, error);
        if (!error->isEmpty())
            return false;
        // With computing off or the row overwritten, the stored value counts as it is and the row
        // is not written.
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
        // The row is written before the record takes the value, so a failed update does not leave
        // the record counting an amount its row lacks.
        if (!store.UpdateRow(row->Text(QStringLiteral("ROWID_")).toLongLong(),
                             {{QStringLiteral("OVERWRITE"), 0},
                              {QStringLiteral("FURNITURE_VALUE"), value.furnitureValue.toVariant()},
                              {QStringLiteral("RESIDENCE_VALUE"), value.residenceValue.toVariant()}},
                             error))
            return false;
        record.VALUEINKIND += value.residenceValue;
    }

    // Read after the write-back: the main row's new residence value decides.
    const std::optional<Appendix8ARow> main =
        store.FindRow(empNo, QStringLiteral("O"), 1, key.document, error);
    if (!error->isEmpty())
        return false;
    // With no main row, or a value of 0 in it, TOTAL stays as it came in. A negative value is not
    // zero and does rebuild it.
    if (!main || main->Amount(QStringLiteral("RESIDENCE_VALUE")).isZero())
        return true;
    // Assigned from the parts rather than increased, so VALUEINKIND must already hold all rows.
    // Adding the residence value to the old TOTAL would count the other parts twice if they were
    // summed again.
    record.TOTAL = Contributions(*main) + record.COMMISSIONAMT + record.PENSIONAMT + record.GRATUITYAMT +
                   record.RETIREAMT + record.ENTERAMT + record.TRANSAMT + record.OTHERAMT + record.VALUEINKIND +
                   record.PROFIT + record.VARIANCE;
    if (options.finalRun) {
        const std::optional<Appendix8ARow> amendment =
            store.FindRow(empNo, QStringLiteral("O"), 1, QStringLiteral("A"), error);
        if (!error->isEmpty())
            return false;
        // Only the amendment row's contributions are added; its residence value is not.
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
    // Requested batch "Z" is what marks a final-record run.
    options.finalRun = dm.FRequestedBatch == QLatin1String("Z");
    return true;
}

bool ApplyEmployeeResidence(TDataModule3& dm, Appendix8AStore& store, const ResidenceOptions& options,
                            Ir8aRecord& record, RunFeedback& feedback, QString* error)
{
    QStringList messages;
    if (!ApplyResidenceValues(dm.Connection(), store, record, options, messages, error))
        return false;
    // Messages are passed on only when the values were applied; after a failure the error text
    // alone is reported.
    for (const QString& line : messages)
        feedback.AddMessage(line);
    return true;
}
