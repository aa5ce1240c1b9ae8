/*
 * Fills the caller's query with the list and deletes the keys the caller picked from it. The
 * deletion goes over the keys twice: a counting pass checks them before the transaction opens,
 * then a writing pass clears adjustments and removes the rows. Both passes look at Recordid 0,
 * while the list puts no condition on Recordid, so a listed record can still be refused. In
 * multi-company mode the company code joins the key of the deletion's statements.
 */
#include "maintenance/BenefitList.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"

namespace maintenance {

namespace {

// Empty and null company codes are one key.
QString companyCondition(const shell::WorkingContext& context, const char* column)
{
    // Callers bind COMPANY_CODE under the same MultiCompany test, so the placeholder and its value
    // come and go together.
    return context.MultiCompany ? QStringLiteral(" AND COALESCE(%1, '') = :COMPANY_CODE").arg(QLatin1String(column)) : QString();
}

void bindRecord(db::Query& q, const shell::WorkingContext& context, const QString& document, const BenefitListKey& row)
{
    q.bind(QStringLiteral("EMPCODE"), row.empNo);
    q.bind(QStringLiteral("DOCUMENT"), document);
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("Revision"), row.revision);
    q.bind(QStringLiteral("Recordid"), 0);
    if (context.MultiCompany)
        q.bind(QStringLiteral("COMPANY_CODE"), row.company);
}

} // namespace

bool OpenBenefitList(db::Query& query, const shell::WorkingContext& context, const QString& document)
{
    query.clear();
    query.addLine(QStringLiteral("SELECT EMPLOYEE.LAST_PAYMENT_DATE,EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME,EMPLOYEE.HIRED_DATE,"));
    query.addLine(QStringLiteral("EMPLOYEE.TERMINATION_DATE,EMPLOYEE.PAY_GROUP,EMPLOYEE.DEPARTMENT_CODE,IRDX8A.COMPANY_CODE,"));
    query.addLine(QStringLiteral("EMPLOYEE.ADDR1,EMPLOYEE.ADDR2,EMPLOYEE.ADDR3,EMPLOYEE.POSTAL_CODE, IRDX8A.Revision , IRDX8A.SUB_DATE , "
                                 "IRDX8A.Recordid"));
    // The lines after this call begin with AND and extend the condition it leaves open, so they
    // must follow it, with ORDER BY last.
    shell::AppendUserEmployees(query, context, {}, QStringLiteral("INNER JOIN IRDX8A ON IRDX8A.EMPCODE = EMPLOYEE.EMP_NO"));
    query.addLine(QStringLiteral("AND IRDX8A.YEAR = :YEAR"));
    // The row of a second address has REC_COUNT_ID 2 and drops out here, so a record with two
    // addresses is one line; another revision is a line of its own.
    query.addLine(QStringLiteral("AND (IRDX8A.REC_COUNT_ID = 1 OR IRDX8A.REC_COUNT_ID IS NULL)  AND IRDX8A.DOCUMENT=:DOCUMENT"));
    query.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    query.bind(QStringLiteral("YEAR"), context.IncomeYear);
    query.bind(QStringLiteral("DOCUMENT"), document);
    return query.open();
}

RunResult DeleteBenefitRecords(db::Connection& connection, const shell::WorkingContext& context, const QString& document,
                               const QList<BenefitListKey>& rows)
{
    db::Query q(connection);
    for (const BenefitListKey& row : rows) {
        // REC_COUNT_ID is not tested, so a record with two addresses counts 2. A record that has
        // meanwhile disappeared counts 0 and gets the same refusal as a submitted one.
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM IRDX8A WHERE EMPCODE=:EMPCODE and DOCUMENT=:DOCUMENT and YEAR =:YEAR "
                                "and Revision =:Revision and Recordid =:Recordid") +
                 companyCondition(context, "COMPANY_CODE"));
        bindRecord(q, context, document, row);
        if (!q.open())
            return RunResult::Failure(q.lastError());
        if (q.asInt(QStringLiteral("N")) == 0)
            return RunResult::Failure(QStringLiteral("Fail to delete the records as one of it had been submitted to IRAS API."));
    }
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    for (const BenefitListKey& row : rows) {
        // The value in kind of an amendment also stands in IR8A_ADJ. Finding no adjustment row
        // there is no SQL error, so the deletion goes on without one.
        if (document == QLatin1String("A")) {
            q.setSql(QStringLiteral("UPDATE IR8A_ADJ SET VALUEINKIND=0 WHERE IRYEAR =:IRYEAR  AND batch_ind=:batch_ind and "
                                    "EMPCODE=:EMPCODE  and Revision =:Revision and Recordid=:Recordid") +
                     companyCondition(context, "COMPANY_CODE"));
            q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
            q.bind(QStringLiteral("batch_ind"), QStringLiteral("A"));
            q.bind(QStringLiteral("EMPCODE"), row.empNo);
            q.bind(QStringLiteral("Revision"), row.revision);
            q.bind(QStringLiteral("Recordid"), 0);
            if (context.MultiCompany)
                q.bind(QStringLiteral("COMPANY_CODE"), row.company);
            if (!q.exec())
                return RunResult::Failure(q.lastError());
        }
        q.setSql(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE=:EMPCODE and DOCUMENT=:DOCUMENT and YEAR =:YEAR  "
                                "and Revision =:Revision and Recordid=:Recordid") +
                 companyCondition(context, "COMPANY_CODE"));
        bindRecord(q, context, document, row);
        if (!q.exec())
            return RunResult::Failure(q.lastError());
    }
    return tx.commit() ? RunResult::Success() : RunResult::Failure(connection.lastError());
}

} // namespace maintenance
