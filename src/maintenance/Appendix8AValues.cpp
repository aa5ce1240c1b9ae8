#include "maintenance/Appendix8AValues.h"

#include "engine/RecordCompletion.h"
#include "engine/ResidenceApply.h"
#include "engine/ResidenceValue.h"
#include "maintenance/AdjustmentList.h"
#include "platform/db/PreparedQueries.h"

namespace maintenance {

void RecomputeResidence(QVariantMap& record, bool overwrite, int daysInYear)
{
    if (overwrite)
        return;
    const ResidenceValueResult value = ComputeResidenceValue(ResidenceRowOf(Appendix8ARow(record)), daysInYear);
    if (value.branch == ResidenceBranch::AnnualValueShare)
        record.insert(QStringLiteral("FURNITURE_VALUE"), value.furnitureValue.toVariant());
    record.insert(QStringLiteral("RESIDENCE_VALUE"), value.residenceValue.toVariant());
}

Currency ComputeValueInKindTotal(const QList<QVariantMap>& records, bool hasHomeLeaveColumn)
{
    Currency total;
    for (int i = 0; i < records.size(); ++i) {
        const Appendix8ARow row(records[i]);
        if (i == 0) {
            total += RecordBenefitValue(row);
            if (hasHomeLeaveColumn)
                total += row.Amount(QStringLiteral("HOME_LEAVE_PASSAGE"));
        }
        total += RecordFurnitureValue(row);
        if (ResidenceRowOf(row).NoOfEmpShare != 0)
            total += row.Amount(QStringLiteral("RESIDENCE_VALUE"));
    }
    return total;
}

RunResult PostValueInKindAdjustment(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                    int revision, const QString& company, Currency total)
{
    db::Query q(connection);
    const auto bindKey = [&] {
        q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
        q.bind(QStringLiteral("EMPCODE"), empNo);
        q.bind(QStringLiteral("BATCH_IND"), QStringLiteral("A"));
        q.bind(QStringLiteral("REVISION"), revision);
        if (context.MultiCompany)
            q.bind(QStringLiteral("Company_Code"), company);
    };
    const QString key = QStringLiteral(" WHERE IRYEAR=:IRYEAR  AND EMPCODE=:EMPCODE AND \"BATCH_IND\"=:BATCH_IND AND "
                                       "REVISION=:REVISION") +
                        AdjustmentCompanyCondition(context);
    q.setSql(QStringLiteral("select COUNT(*) AS N, MAX(Recordid) AS SUBMITTED from IR8A_ADJ") + key);
    bindKey();
    if (!q.open() || !q.first())
        return RunResult::Failure(q.lastError());
    const bool exists = q.asInt(QStringLiteral("N")) > 0;
    if (exists && q.asInt(QStringLiteral("SUBMITTED")) > 0)
        return RunResult::Failure(QStringLiteral("Fail to save. The IR8A adjustment record had been submitted to IRAS API."));
    if (exists) {
        q.setSql(QStringLiteral("UPDATE IR8A_ADJ SET VALUEINKIND =:VALUEINKIND") + key);
    } else {
        q.setSql(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, TYPE, BATCH_IND, IRYEAR, Revision, Recordid, VALUEINKIND, "
                                "COMPANY_CODE) VALUES (:EMPCODE, 'C', :BATCH_IND, :IRYEAR, :REVISION, 0, :VALUEINKIND, "
                                ":COMPANY_CODE)"));
        q.bind(QStringLiteral("COMPANY_CODE"), context.MultiCompany ? QVariant(company) : QVariant());
    }
    bindKey();
    q.bind(QStringLiteral("VALUEINKIND"), total.toVariant());
    return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
}

BenefitRevision NewBenefitRevision(db::PreparedQueries& queries, const shell::WorkingContext& context, const QString& empNo,
                                   const QString& document, const QString& company)
{
    BenefitRevision revision;
    const QString rows = QStringLiteral("FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR AND BATCH_IND =:BATCH_IND") +
                         AdjustmentCompanyCondition(context);
    db::Query& q = queries.query(QStringLiteral("SELECT COUNT(*) AS N, MAX(Revision) AS M, (SELECT COUNT(*) ") + rows +
                                 QStringLiteral(" AND Recordid = 0 AND Revision = (SELECT MAX(Revision) ") + rows +
                                 QStringLiteral(")) AS OPEN ") + rows);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
    q.bind(QStringLiteral("BATCH_IND"), document);
    if (context.MultiCompany)
        q.bind(QStringLiteral("Company_Code"), company);
    bool read = false;
    const bool ran = q.readEach([&](const db::Row& row) {
        read = true;
        if (row.toInt64(0) > 0) {
            const int highest = int(row.toInt64(1));
            revision.RecordRevision = row.toInt64(2) > 0 ? highest : highest + 1;
        }
        return false;
    });
    if (!ran || !read) {
        revision.Status = RunStatus::Error;
        revision.Message = q.lastError();
        return revision;
    }
    revision.RowRevision = document == QLatin1String("O") ? 1 : revision.RecordRevision;
    return revision;
}

BenefitRevision NewBenefitRevision(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                   const QString& document, const QString& company)
{
    db::PreparedQueries once(connection);
    return NewBenefitRevision(once, context, empNo, document, company);
}

} // namespace maintenance
