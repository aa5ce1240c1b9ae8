/*
 * Lists the selected income year's adjustments and deletes marked ones that are still open.
 * DeleteAdjustments passes over the rows three times: each must be found with Recordid 0, no
 * amendment may have an open IRDX8A record, and only then do the deletes run in one transaction.
 * The first two passes only read, so a refusal there has changed nothing.
 */
#include "maintenance/AdjustmentList.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"

namespace maintenance {

namespace {

// Serves both the first check and the delete, so the two address the same record. Recordid is
// fixed at 0, which keeps submitted records out of reach. The company is bound in both modes,
// though only multi-company statements have its placeholder.
void bindRow(db::Query& q, const shell::WorkingContext& context, const AdjustmentKey& row)
{
    q.bind(QStringLiteral("EMPCODE"), row.empNo);
    q.bind(QStringLiteral("batch_ind"), row.batch);
    q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
    q.bind(QStringLiteral("Revision"), row.revision);
    q.bind(QStringLiteral("Recordid"), 0);
    q.bind(QStringLiteral("Company_Code"), context.SelectedCompany);
}

} // namespace

QString AdjustmentCompanyCondition(const shell::WorkingContext& context)
{
    // The column has no table prefix, which suits statements on IR8A_ADJ alone; the joined list
    // query writes its own condition.
    return context.MultiCompany ? QStringLiteral(" and COALESCE(Company_Code, '') =:Company_Code ") : QString();
}

bool OpenAdjustmentList(db::Query& query, const shell::WorkingContext& context)
{
    // The query belongs to the caller and may still hold an earlier statement.
    query.clear();
    query.addLine(QStringLiteral("SELECT BATCH_IND,EMPLOYEE.LAST_PAYMENT_DATE,EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME,EMPLOYEE.HIRED_DATE,"));
    query.addLine(QStringLiteral("EMPLOYEE.TERMINATION_DATE,EMPLOYEE.PAY_GROUP,EMPLOYEE.DEPARTMENT_CODE,IR8A_ADJ.IRYEAR,IR8A_ADJ.TYPE,"));
    query.addLine(QStringLiteral("EMPLOYEE.ADDR1,EMPLOYEE.ADDR2,EMPLOYEE.ADDR3,EMPLOYEE.POSTAL_CODE , IR8A_ADJ.Revision , IR8A_ADJ.SUB_DATE"));
    query.addLine(QStringLiteral(",IR8A_ADJ.COMPANY_CODE"));
    // The inner join leaves out employees without an adjustment. The conditions added after it
    // begin with AND, so they rely on a WHERE clause already being there.
    shell::AppendUserEmployees(query, context, {}, QStringLiteral("INNER JOIN IR8A_ADJ ON IR8A_ADJ.EMPCODE = EMPLOYEE.EMP_NO"));
    query.addLine(QStringLiteral("AND IR8A_ADJ.IRYEAR = :YEAR"));
    if (context.MultiCompany) {
        query.addLine(QStringLiteral("AND COALESCE(IR8A_ADJ.COMPANY_CODE, '') =:COMPANY_CODE"));
        query.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    }
    query.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    query.bind(QStringLiteral("YEAR"), context.IncomeYear);
    return query.open();
}

RunResult DeleteAdjustments(db::Connection& connection, const shell::WorkingContext& context, const QList<AdjustmentKey>& rows)
{
    db::Query q(connection);
    for (const AdjustmentKey& row : rows) {
        q.setSql(QStringLiteral("SELECT *  FROM IR8A_ADJ WHERE EMPCODE=:EMPCODE and batch_ind=:batch_ind and IRYEAR =:IRYEAR "
                                "and Recordid =:Recordid and Revision =:Revision ") +
                 AdjustmentCompanyCondition(context));
        bindRow(q, context, row);
        if (!q.open())
            return RunResult::Failure(q.lastError());
        // Recordid 0 is part of the condition, so finding nothing means that the record was
        // submitted or no longer exists; both get this message.
        if (q.recordCount() == 0)
            return RunResult::Failure(QStringLiteral("Fail to delete the records as one of it had been submitted to IRAS API."));
    }
    // Only amendments can be held back by a benefits record, so originals are passed over.
    for (const AdjustmentKey& row : rows) {
        if (row.batch != QLatin1String("A"))
            continue;
        q.setSql(QStringLiteral("SELECT *  FROM IRDX8A WHERE EMPCODE=:EMPCODE and DOCUMENT=:DOCUMENT and YEAR =:YEAR  "
                                "and Revision =:Revision and Recordid=:Recordid"));
        // bindRow() does not fit here, as this statement calls the batch DOCUMENT and the year
        // YEAR.
        q.bind(QStringLiteral("EMPCODE"), row.empNo);
        q.bind(QStringLiteral("DOCUMENT"), row.batch);
        q.bind(QStringLiteral("YEAR"), context.IncomeYear);
        q.bind(QStringLiteral("Revision"), row.revision);
        q.bind(QStringLiteral("Recordid"), 0);
        if (!q.open())
            return RunResult::Failure(q.lastError());
        if (q.recordCount() > 0)
            return RunResult::Failure(QStringLiteral("Fail to delete the records as one of it had benefit in kind adjustment.") +
                                      QLatin1Char('\r') +
                                      QStringLiteral("Please delete the adjustment in kind before deleteing the adjustment record."));
    }
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    // The condition repeats Recordid 0, so a record that gained an id after the first pass is not
    // deleted.
    for (const AdjustmentKey& row : rows) {
        q.setSql(QStringLiteral("DELETE FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR  AND batch_ind=:batch_ind "
                                "AND Revision =:Revision and Recordid=:Recordid") +
                 AdjustmentCompanyCondition(context));
        bindRow(q, context, row);
        // Returns without a commit, so the deletes already run for earlier rows do not stay.
        if (!q.exec())
            return RunResult::Failure(q.lastError());
    }
    return tx.commit() ? RunResult::Success() : RunResult::Failure(connection.lastError());
}

} // namespace maintenance
