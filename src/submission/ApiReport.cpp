/*
 * Builds the submission report in two stages and offers the submissions to choose from.
 * FillApiReportTable merges document and employee data in memory, then replaces the user's rows of
 * that report name in IRASAPI_REPORT. ReadApiReportRows reads them back and works out the
 * cancelled mark at that moment, so a cancellation made after the fill still shows. The fill has
 * to run first, and both need the same submission id, because the report table does not store it.
 * ReadApiRows is the general reader that the cancellation queries use too.
 */
#include "ApiReport.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"
#include "submission/ApiDocuments.h"

#include <QHash>
#include <QMap>

namespace {

// The placeholder exists only in the text for a non-empty company, so callers must bind
// COMPANY_CODE under the same test. The column has no table prefix and needs a query in which just
// one table has it.
QString CompanyCondition(const QString& company)
{
    return company.isEmpty() ? QStringLiteral("AND (COMPANY_CODE = '' OR COMPANY_CODE IS NULL) ")
                             : QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE ");
}

// Returns false in every case, so a caller can report the error and leave in one statement.
bool Fail(const db::Query& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

// The keys of values are column names of IRASAPI_REPORT and also the placeholder names of its
// insert. A key in flags is a document id, and an absent one means that the employee is not in
// that document.
struct ReportRow {
    QVariantMap values;
    QMap<QString, bool> flags;
};

} // namespace

bool LoadApiSubmissions(db::Connection& conn, const shell::WorkingContext& context, const QString& company,
                        std::vector<ApiSubmissionChoice>& choices, QString* error)
{
    choices.clear();
    db::Query q(conn);
    // DISTINCT folds the join's one row per employee back together, so 200 details with the same
    // revision give one choice. Batches that differ in total or date, or details that differ in
    // revision, still give separate choices. No user condition applies, so each choice carries its
    // USERID.
    q.setSql(QStringLiteral("SELECT distinct SUBMISSIONID,IR8ATYPE,IRASAPI.USERID , IRASAPI.SUB_DATE  , "
                            "IRASAPI.DOCUMENT_IND , IRASAPI.TOTAL,IRASAPI_DTL.Revision FROM IRASAPI , IRASAPI_DTL "
                            "WHERE IRASAPI.Recordid = IRASAPI_DTL.Recordid AND YEAR = :YEAR "));
    q.addLine(QStringLiteral(" AND SUB_DATE IS NOT NULL AND SUB_STATUS = 'Y'  AND DOCUMENTID =:DOCUMENTID "));
    q.addLine(CompanyCondition(company));
    q.addLine(QStringLiteral(" ORDER BY SUB_DATE "));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("DOCUMENTID"), QStringLiteral("IR8A"));
    if (!company.isEmpty())
        q.bind(QStringLiteral("COMPANY_CODE"), company);
    if (!q.open())
        return Fail(q, error);
    for (; !q.eof(); q.next())
        choices.push_back({q.asString(QStringLiteral("SUBMISSIONID")).trimmed(), q.asString(QStringLiteral("IR8ATYPE")),
                           q.asString(QStringLiteral("USERID")).trimmed(), q.asDateTime(QStringLiteral("SUB_DATE")),
                           q.asString(QStringLiteral("DOCUMENT_IND")), q.asInt(QStringLiteral("TOTAL")),
                           q.asInt(QStringLiteral("Revision"))});
    return true;
}

RunResult FillApiReportTable(db::Connection& conn, const shell::WorkingContext& context, const ApiReportParams& params)
{
    db::Query employees(conn);
    employees.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.DEPARTMENT_CODE, "
                                    "EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE"));
    // Supplies the rest of the statement after the column list, so the select above has no FROM of
    // its own and ORDER BY must come after this call.
    shell::AppendUserEmployees(employees, context, {true, false});
    employees.addLine(QStringLiteral(" order by employee.emp_no "));
    if (!employees.open())
        return RunResult::Failure(employees.lastError());
    // Loaded once and looked up by trimmed code, so padded codes in the detail rows still match
    // and no query per employee is needed.
    QHash<QString, QVariantMap> employeeOf;
    for (; !employees.eof(); employees.next())
        employeeOf.insert(employees.asString(QStringLiteral("EMP_NO")).trimmed(),
                          {{QStringLiteral("EMP_NAME"), employees.value(QStringLiteral("EMP_NAME"))},
                           {QStringLiteral("DEPARTMENT_CODE"), employees.value(QStringLiteral("DEPARTMENT_CODE"))},
                           {QStringLiteral("HIRED_DATE"), employees.value(QStringLiteral("HIRED_DATE"))},
                           {QStringLiteral("TERMINATION_DATE"), employees.value(QStringLiteral("TERMINATION_DATE"))}});

    db::Query documents(conn);
    documents.setSql(QStringLiteral("SELECT IRASAPI.COMPANY_CODE, IRASAPI.USERID, IRASAPI.BATCH, IRASAPI.DOCUMENT_IND, "
                                    "IRASAPI.DOCUMENTID, IRASAPI.SUB_DATE, IRASAPI_DTL.EMPCODE, IRASAPI_DTL.ID "
                                    "FROM IRASAPI INNER JOIN IRASAPI_DTL ON IRASAPI_DTL.RECORDID = IRASAPI.RECORDID "
                                    "WHERE YEAR = :YEAR AND IRASAPI.USERID=:USERID "));
    documents.addLine(QStringLiteral(" AND IRASAPI.SUBMISSIONID=:SUBMISSIONID"));
    documents.addLine(CompanyCondition(params.ReportCompany));
    if (params.SubmittedOnly == QLatin1String("Y"))
        documents.addLine(QStringLiteral(" AND SUB_DATE IS NOT NULL  AND SUB_STATUS='Y' "));
    // The order decides the result: report rows appear as their first document row is read, and
    // for NRIC and SUB_DATE the last row read for a key wins.
    documents.addLine(QStringLiteral("ORDER BY BATCH, SUB_DATE, IRASAPI.RECORDID, IRASAPI_DTL.AUTO_INC "));
    documents.bind(QStringLiteral("YEAR"), params.ReportYear);
    documents.bind(QStringLiteral("USERID"), context.UserId);
    documents.bind(QStringLiteral("SUBMISSIONID"), params.SubmissionId);
    if (!params.ReportCompany.isEmpty())
        documents.bind(QStringLiteral("COMPANY_CODE"), params.ReportCompany);
    if (!documents.open())
        return RunResult::Failure(documents.lastError());

    // Rows by key, in the order their first document row was read.
    std::vector<ReportRow> rows;
    // Holds positions and not pointers, because a growing vector moves its elements.
    QHash<QString, size_t> rowOf;
    for (; !documents.eof(); documents.next()) {
        const QString empCode = documents.asString(QStringLiteral("EMPCODE")).trimmed();
        const auto employee = employeeOf.constFind(empCode);
        // Leaves out employees the user's selection does not contain, even though they were in the
        // submission.
        if (employee == employeeOf.cend())
            continue;
        const QString company = documents.asString(QStringLiteral("COMPANY_CODE")).trimmed();
        const QString submitter = documents.asString(QStringLiteral("USERID")).trimmed();
        const QString batch = documents.asString(QStringLiteral("BATCH")).trimmed();
        const QString batchInd = documents.asString(QStringLiteral("DOCUMENT_IND")).trimmed();
        // The separator keeps neighbouring parts apart: without it "A" with "BC" and "AB" with "C"
        // would give the same key. The document id is left out on purpose of merging, so an
        // employee with IR8A and A8A in batch 0001 gets one row with two flags.
        const QString key = QStringList{company, submitter, empCode, batch, batchInd}.join(QChar(0x1f));
        auto found = rowOf.constFind(key);
        if (found == rowOf.cend()) {
            ReportRow row;
            // The batch is stored as a number, "0007" as 7, and the text parts are trimmed.
            // ReadApiReportRows has to treat the document columns the same way to find them again.
            row.values = {{QStringLiteral("COMPANY_CODE"), company},
                          {QStringLiteral("SUBMIT_BY"), submitter},
                          {QStringLiteral("EMPCODE"), empCode},
                          {QStringLiteral("BATCH_NO"), batch.toDouble()},
                          {QStringLiteral("BATCH_IND"), batchInd}};
            rows.push_back(row);
            found = rowOf.insert(key, rows.size() - 1);
        }
        // Taken after the push_back above, which could have moved the elements and left an earlier
        // reference dangling.
        ReportRow& row = rows[*found];
        for (auto it = employee->cbegin(); it != employee->cend(); ++it)
            row.values.insert(it.key(), it.value());
        row.values.insert(QStringLiteral("NRIC"), documents.value(QStringLiteral("ID")));
        row.values.insert(QStringLiteral("SUB_DATE"), documents.value(QStringLiteral("SUB_DATE")));
        const QString documentId = documents.asString(QStringLiteral("DOCUMENTID")).trimmed();
        if (ApiDocumentIds().contains(documentId))
            row.flags.insert(documentId, true);
    }

    // Opened once all reading is done, so a failed read leaves the previous report untouched.
    // Deletion and inserts are committed together, and with no rows found the commit leaves an
    // empty report.
    db::Transaction transaction(conn);
    if (!transaction.isOpen())
        return RunResult::Failure(conn.lastError());
    db::Query clear(conn);
    clear.setSql(QStringLiteral("DELETE FROM IRASAPI_REPORT WHERE USERID = :USERID AND REPORT_NAME = :REPORT_NAME "));
    clear.bind(QStringLiteral("USERID"), context.UserId);
    clear.bind(QStringLiteral("REPORT_NAME"), params.ReportName);
    if (!clear.exec())
        return RunResult::Failure(clear.lastError());
    for (const ReportRow& row : rows) {
        db::Query insert(conn);
        insert.setSql(QStringLiteral(
            "INSERT INTO IRASAPI_REPORT (REPORT_NAME, USERID, COMPANY_CODE, SUBMIT_BY, EMPCODE, BATCH_NO, BATCH_IND, "
            "EMP_NAME, DEPARTMENT_CODE, NRIC, HIRED_DATE, TERMINATION_DATE, SUB_DATE, IR8A, IR8S, A8A, A8B) VALUES "
            "(:REPORT_NAME, :USERID, :COMPANY_CODE, :SUBMIT_BY, :EMPCODE, :BATCH_NO, :BATCH_IND, :EMP_NAME, "
            ":DEPARTMENT_CODE, :NRIC, :HIRED_DATE, :TERMINATION_DATE, :SUB_DATE, :IR8A, :IR8S, :A8A, :A8B)"));
        // The row's own values go in first; the report name and the user are not part of them and
        // are bound separately.
        insert.bindAll(row.values);
        insert.bind(QStringLiteral("REPORT_NAME"), params.ReportName);
        insert.bind(QStringLiteral("USERID"), context.UserId);
        // Goes through all four ids, so each flag column receives 1 or 0 and none is left unbound.
        for (const QString& id : ApiDocumentIds())
            insert.bind(id, row.flags.value(id, false) ? 1 : 0);
        if (!insert.exec())
            return RunResult::Failure(insert.lastError());
    }
    if (!transaction.commit())
        return RunResult::Failure(conn.lastError());
    return RunResult::Success();
}

bool ReadApiReportRows(db::Connection& conn, const shell::WorkingContext& context, const QString& reportName,
                       const QString& submissionId, std::vector<QVariantMap>& rows, QString* error)
{
    // A cancellation sets the employee's detail rows of the submission inactive; the row's batch,
    // batch letter, submitter and company name the documents.
    db::Query q(conn);
    // The document side is trimmed and its batch cast to a number to match the stored form, so
    // "0007" meets 7. COALESCE makes a null company equal to an empty one. One inactive detail row
    // is enough for the mark, even if the employee's other documents are still active.
    q.setSql(QStringLiteral(
        "SELECT R.*, CASE WHEN EXISTS (SELECT 1 FROM IRASAPI A INNER JOIN IRASAPI_DTL D ON D.RECORDID = A.RECORDID "
        "WHERE A.SUBMISSIONID = :SUBMISSIONID AND TRIM(D.EMPCODE) = R.EMPCODE AND D.ACTIVE = 'N' "
        "AND TRIM(A.USERID) = R.SUBMIT_BY AND TRIM(A.DOCUMENT_IND) = R.BATCH_IND "
        "AND CAST(A.BATCH AS REAL) = R.BATCH_NO AND COALESCE(TRIM(A.COMPANY_CODE), '') = COALESCE(R.COMPANY_CODE, '')) "
        "THEN 'Cancelled' ELSE '' END AS CANCELLED "
        "FROM IRASAPI_REPORT R WHERE R.REPORT_NAME = :REPORT_NAME AND R.USERID = :USERID "));
    // The rows were inserted in the order of the documents query, and sorting by insertion brings
    // that order back.
    q.addLine(QStringLiteral("ORDER BY ") + db::insertionOrder(conn, QStringLiteral("R")));
    q.bind(QStringLiteral("SUBMISSIONID"), submissionId);
    q.bind(QStringLiteral("REPORT_NAME"), reportName);
    q.bind(QStringLiteral("USERID"), context.UserId);
    return ReadApiRows(q, rows, error);
}

// Expects a query that is fully bound but not yet opened. The list is emptied first, so it holds
// nothing after a failed open. Each row is a map sorted by field name, so the column order of the
// select is lost, and of two columns with the same name one value survives.
bool ReadApiRows(db::Query& q, std::vector<QVariantMap>& rows, QString* error)
{
    rows.clear();
    if (!q.open())
        return Fail(q, error);
    for (; !q.eof(); q.next()) {
        QVariantMap row;
        for (const QString& field : q.fieldNames())
            row.insert(field, q.value(field));
        rows.push_back(row);
    }
    return true;
}
