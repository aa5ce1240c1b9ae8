/*
 * Withdraws one employee from a submission by switching detail rows off rather than deleting them,
 * and reads the submitted documents, their detail rows and their employees. The loaders fill their
 * lists through ReadApiRows. The cancellation walks the submission's documents inside one
 * transaction, and for the IR8A document it also writes an audit row and releases what that
 * document had locked. The inactive detail row that stays behind is what ReadApiReportRows later
 * turns into "Cancelled".
 */
#include "ApiCancellation.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"
#include "submission/ApiReport.h"
#include "submission/AuditUtil.h"

QString CancelConfirmText(const QString& empCode)
{
    return QStringLiteral("Confirm to cancel the susbmission of employee# ") + empCode;
}

bool LoadSubmittedDocuments(db::Connection& conn, const shell::WorkingContext& context,
                            std::vector<QVariantMap>& documents, QString* error)
{
    db::Query q(conn);
    // The company condition and its bind belong to the same branch, because the other statement
    // has no COMPANY_CODE placeholder. ORDER BY is added after the branch and so completes both
    // statements.
    if (context.MultiCompany) {
        q.setSql(QStringLiteral("SELECT * FROM IRASAPI WHERE USERID=:USERID AND DOCUMENTID=:DOCUMENTID AND [YEAR]=:YEAR "
                                "AND COMPANY_CODE=:COMPANY_CODE AND SUB_STATUS='Y'"));
        q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    } else {
        q.setSql(QStringLiteral("SELECT * FROM IRASAPI WHERE USERID=:USERID AND DOCUMENTID=:DOCUMENTID AND [YEAR]=:YEAR "
                                "AND SUB_STATUS='Y' "));
    }
    q.addLine(QStringLiteral("ORDER BY RECORDID"));
    q.bind(QStringLiteral("USERID"), context.UserId);
    q.bind(QStringLiteral("DOCUMENTID"), QStringLiteral("IR8A"));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    return ReadApiRows(q, documents, error);
}

bool LoadDocumentDetails(db::Connection& conn, qint64 recordId, std::vector<QVariantMap>& details, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM IRASAPI_DTL WHERE RECORDID=:RECORDID"));
    q.addLine(QStringLiteral("order by EMPCODE"));
    q.bind(QStringLiteral("RECORDID"), recordId);
    return ReadApiRows(q, details, error);
}

// Only sets up the statement; opening it is left to the caller. The join drops detail rows whose
// EMPCODE has no EMPLOYEE row, such as the "XXXXXX@" row of a chunk document.
void PrepareDocumentEmployees(db::Query& q, qint64 recordId)
{
    q.setSql(QStringLiteral("SELECT E.EMP_NAME,E.EMP_NO"));
    q.addLine(QStringLiteral("FROM IRASAPI_DTL A ,EMPLOYEE E "));
    q.addLine(QStringLiteral("WHERE A.RECORDID=:RECORDID AND E.EMP_NO=A.EMPCODE"));
    q.addLine(QStringLiteral("order by E.EMP_NAME"));
    q.bind(QStringLiteral("RECORDID"), recordId);
}

RunResult CancelSubmissionEmployee(db::Connection& conn, const shell::WorkingContext& context,
                                   const QString& submissionId, const QString& empCode, const QDateTime& now)
{
    // Opened before the first read, so that the check of ACTIVE and the updates belong together.
    // Each failure below returns before the commit, including one that comes after earlier
    // documents were already changed.
    db::Transaction transaction(conn);
    if (!transaction.isOpen())
        return RunResult::Failure(conn.lastError());
    db::Query documents(conn);
    documents.setSql(QStringLiteral("SELECT * FROM IRASAPI WHERE SUBMISSIONID=:SUBMISSIONID AND USERID=:USERID"));
    documents.addLine(QStringLiteral("ORDER BY RECORDID"));
    documents.bind(QStringLiteral("SUBMISSIONID"), submissionId);
    documents.bind(QStringLiteral("USERID"), context.UserId);
    if (!documents.open())
        return RunResult::Failure(documents.lastError());
    for (; !documents.eof(); documents.next()) {
        const qint64 recordId = documents.asInt64(QStringLiteral("RECORDID"));
        db::Query detail(conn);
        detail.setSql(QStringLiteral("SELECT * FROM IRASAPI_DTL WHERE EMPCODE=:EMPCODE AND RECORDID=:RECORDID"));
        // Should a document hold the employee twice, the row with the lowest AUTO_INC alone
        // decides and is the one updated.
        detail.addLine(QStringLiteral("ORDER BY AUTO_INC LIMIT 1"));
        detail.bind(QStringLiteral("EMPCODE"), empCode);
        detail.bind(QStringLiteral("RECORDID"), recordId);
        if (!detail.open())
            return RunResult::Failure(detail.lastError());
        // A document without the employee, or with the row already inactive, is passed over.
        // Cancelling the same employee a second time therefore changes nothing, writes no second
        // audit row and still ends in success.
        if (detail.eof() || detail.asString(QStringLiteral("ACTIVE")) != QLatin1String("Y"))
            continue;
        db::Query deactivate(conn);
        deactivate.setSql(QStringLiteral("UPDATE IRASAPI_DTL SET ACTIVE = 'N' WHERE AUTO_INC = :AUTO_INC"));
        deactivate.bind(QStringLiteral("AUTO_INC"), detail.value(QStringLiteral("AUTO_INC")));
        if (!deactivate.exec())
            return RunResult::Failure(deactivate.lastError());
        // The other document types need just their detail row switched off. Going on for them
        // would write one audit row per document instead of one for the IR8A.
        if (documents.asString(QStringLiteral("DOCUMENTID")).trimmed() != QLatin1String("IR8A"))
            continue;
        QString error;
        if (!TAUDIT_UTIL::AppendAuditRow(conn, QStringLiteral("Cancelled Submission Record Submission# : ") + submissionId,
                                         context.UserId, QString(), context.IncomeYear, empCode, &error, now))
            return RunResult::Failure(error);
        // The submitter locked the employee's Appendix 8A and adjustment rows with this document.
        for (const QString& table : {QStringLiteral("IRDX8A"), QStringLiteral("IR8A_ADJ")}) {
            // Matching on RECORDID as well as the employee leaves rows locked by another
            // submission alone. With RECORDID back at 0 an adjustment counts as not yet submitted
            // again, which is what HasPendingAmendment looks for.
            db::Query unlock(conn);
            unlock.setSql(QStringLiteral("UPDATE %1 SET RECORDID = 0, SUB_DATE = NULL WHERE EMPCODE = :EMPCODE "
                                         "AND RECORDID = :RECORDID")
                              .arg(table));
            unlock.bind(QStringLiteral("EMPCODE"), empCode);
            unlock.bind(QStringLiteral("RECORDID"), recordId);
            if (!unlock.exec())
                return RunResult::Failure(unlock.lastError());
        }
    }
    if (!transaction.commit())
        return RunResult::Failure(conn.lastError());
    return RunResult::Success();
}
