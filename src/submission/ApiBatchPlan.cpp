/*
 * Plans which employees go into which submission batch. PrepareBatches drives the work: under the
 * submitter's lock it clears the user's old plan and unsubmitted documents, then it runs the
 * generation, loads the employees and writes those that qualify to IRASAPI_TEMP with a batch
 * number. The clearing and the planning are separate transactions, so a later failure or
 * cancellation does not bring the old plan back. The database helpers return false on failure and
 * put the reason in `error`, while yes-or-no answers come back through a reference. The address
 * and status helpers at the end stand apart from this flow.
 */
#include "ApiBatchPlan.h"

#include "DataModule4.h"
#include "GenerateIncomeTaxFiles.h"
#include "SubmissionEmployee.h"
#include "common/RunFeedback.h"
#include "engine/GenerationModules.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QFileInfo>
#include <QLockFile>

namespace {

// The name of the submitter's run lock on a server, as the submitter takes it.
const QString ApiSubmitterRunLock = QStringLiteral("IRASAPI");

// Returns false so that callers can write `return q.exec() || Fail(q, error)`; `error` may be
// null.
bool Fail(const db::Query& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

// The documents of the purge: the user's, of the year and batch letter, never submitted, of the
// selected company (none: documents without a company).
const QString PurgedDocuments = QStringLiteral(
    "SELECT RECORDID FROM IRASAPI WHERE YEAR = :YEAR AND USERID = :USERID AND DOCUMENT_IND = :DOCUMENT_IND "
    "AND COALESCE(SUB_STATUS, '') <> 'Y' AND COALESCE(COMPANY_CODE, '') = COALESCE(:COMPANY_CODE, '')");

// Binds the parameters of PurgedDocuments, so a parameter added to that text must be added here
// too; both deletes of the purge depend on it.
void BindPurge(db::Query& q, const shell::WorkingContext& context, const QString& batchInd)
{
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("USERID"), context.UserId);
    q.bind(QStringLiteral("DOCUMENT_IND"), batchInd);
    q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
}

} // namespace

// The lock file lies in the database file's own folder, so programs that open the same database
// file there meet at the same lock.
QString ApiLockFilePath(const db::Connection& conn)
{
    return paths::join(QFileInfo(conn.databaseFile()).absolutePath(), QStringLiteral("IRASAPI.lock"));
}

// Takes the lock without waiting, on the server or through a lock file, and records any failure in
// error_. The caller must check held() before going on, as construction itself does not report a
// refusal.
ApiSubmitterLock::ApiSubmitterLock(db::Connection& conn) : conn_(conn), onServer_(conn.isServer())
{
    if (onServer_) {
        QString error;
        const std::optional<bool> taken = db::tryServerRunLock(conn_, ApiSubmitterRunLock, &error);
        // There are three answers: no value means the request itself failed, false means the lock
        // is taken elsewhere, true means it is ours.
        if (!taken)
            error_ = QStringLiteral("The submission lock of the company could not be taken: ") + error;
        else if (!*taken)
            error_ = ApiSubmissionRunningMessage;
        return;
    }
    file_ = std::make_unique<QLockFile>(ApiLockFilePath(conn_));
    if (file_->tryLock(0))
        return;
    // LockFailedError means another holder has the file; other errors, such as a folder that
    // cannot be written to, get the second message.
    error_ = file_->error() == QLockFile::LockFailedError
                 ? ApiSubmissionRunningMessage
                 : QStringLiteral("The lock file %1 cannot be made.").arg(ApiLockFilePath(conn_));
    file_.reset();
}

// Only the server lock needs releasing by hand; a QLockFile gives up its lock when file_ is
// destroyed.
ApiSubmitterLock::~ApiSubmitterLock()
{
    // A lock the server could not be asked to give up goes with the connection.
    if (onServer_ && held())
        (void)db::releaseServerRunLock(conn_, ApiSubmitterRunLock);
}

bool ClearBatchPlan(db::Connection& conn, const shell::WorkingContext& context, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM IRASAPI_TEMP WHERE USERID = :USERID "));
    q.bind(QStringLiteral("USERID"), context.UserId);
    return q.exec() || Fail(q, error);
}

// Deletes in two statements and opens no transaction of its own, so the caller must supply one to
// keep a failure in the second from leaving documents without details.
bool PurgeUnsubmittedDocuments(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                               QString* error)
{
    db::Query details(conn);
    // Details go first because they are found through their IRASAPI rows; once those were deleted,
    // the subquery would no longer select them.
    details.setSql(QStringLiteral("DELETE FROM IRASAPI_DTL WHERE RECORDID IN (") + PurgedDocuments + QLatin1Char(')'));
    BindPurge(details, context, batchInd);
    if (!details.exec())
        return Fail(details, error);
    db::Query documents(conn);
    documents.setSql(QStringLiteral("DELETE FROM IRASAPI WHERE RECORDID IN (") + PurgedDocuments + QLatin1Char(')'));
    BindPurge(documents, context, batchInd);
    return documents.exec() || Fail(documents, error);
}

// `submitted` is set only when the query succeeds, so it means nothing after a false return.
bool IsAlreadySubmitted(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                        const QString& empNo, const QString& kind, bool& submitted, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMPCODE FROM IRASAPI INNER JOIN IRASAPI_DTL ON IRASAPI_DTL.RECORDID = IRASAPI.RECORDID "
                            "WHERE YEAR = :YEAR AND"));
    // The text before this ends in AND and the text after it starts with a condition, so the
    // statement is complete with or without the company line. The parameter is bound under the
    // same test, as it exists only then.
    if (context.MultiCompany)
        q.addLine(QStringLiteral(" COALESCE(COMPANY_CODE, '') = COALESCE(:COMPANY_CODE, '') AND "));
    q.addLine(QStringLiteral("  SUB_STATUS = :SUB_STATUS AND DOCUMENT_IND = :DOCUMENT_IND AND IRASAPI_DTL.EMPCODE = :EMPCODE "
                             "AND IR8ATYPE =:IR8ATYPE "));
    q.addLine(QStringLiteral("  and IRASAPI_DTL.ACTIVE='Y'"));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    if (context.MultiCompany)
        q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    q.bind(QStringLiteral("SUB_STATUS"), QStringLiteral("Y"));
    q.bind(QStringLiteral("DOCUMENT_IND"), batchInd);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("IR8ATYPE"), kind);
    if (!q.open())
        return Fail(q, error);
    submitted = !q.eof();
    return true;
}

// Answers whether the employee has an amendment of this year, type, batch letter and revision
// whose RECORDID is still null or zero. The search is joined to the employees that
// AppendUserEmployees selects for the user.
bool HasPendingAmendment(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                         const QString& kind, int revision, const QString& empNo, bool& pending, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT IR8A_ADJ.EMPCODE"));
    shell::AppendUserEmployees(q, context, {true, false},
                               QStringLiteral("INNER JOIN IR8A_ADJ ON IR8A_ADJ.EMPCODE = EMPLOYEE.EMP_NO"));
    // Starts with AND, so it must follow the WHERE clause that AppendUserEmployees writes.
    q.addLine(QStringLiteral("AND IR8A_ADJ.IRYEAR = :IRYEAR AND COALESCE(IR8A_ADJ.RECORDID, 0) = 0 AND "
                             "IR8A_ADJ.REVISION = :REVISION AND IR8A_ADJ.TYPE = :IR8ATYPE AND IR8A_ADJ.BATCH_IND = :BATCH_IND "
                             "AND EMPLOYEE.EMP_NO = :EMPCODE"));
    if (context.MultiCompany) {
        q.addLine(QStringLiteral("AND COALESCE(IR8A_ADJ.COMPANY_CODE, '') = COALESCE(:COMPANY_CODE, '')"));
        q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    }
    q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
    q.bind(QStringLiteral("REVISION"), revision);
    q.bind(QStringLiteral("IR8ATYPE"), kind);
    q.bind(QStringLiteral("BATCH_IND"), batchInd);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    if (!q.open())
        return Fail(q, error);
    pending = !q.eof();
    return true;
}

// Adding an employee already planned for the same user, batch letter and type inserts nothing and
// still returns true; the earlier row keeps its batch number.
bool AddBatchEmployee(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                      const QString& kind, const QString& empNo, const QString& nric, int batchNo, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, NRIC, BATCH_IND, IR8ATYPE) "
                            "SELECT :BATCH_NO, :USERID, :EMPCODE, :NRIC, :BATCH_IND, :IR8ATYPE WHERE NOT EXISTS "
                            "(SELECT 1 FROM IRASAPI_TEMP WHERE EMPCODE = :EMPCODE AND USERID = :USERID AND "
                            "BATCH_IND = :BATCH_IND AND IR8ATYPE = :IR8ATYPE)"));
    q.bind(QStringLiteral("BATCH_NO"), batchNo);
    q.bind(QStringLiteral("USERID"), context.UserId);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("NRIC"), nric);
    q.bind(QStringLiteral("BATCH_IND"), batchInd);
    q.bind(QStringLiteral("IR8ATYPE"), kind);
    return q.exec() || Fail(q, error);
}

// Returns the counts and status in one result. Errors pass through `fail`, and a stop by the user
// ends as Cancelled with no message set here.
ApiPlanResult PrepareBatches(TDataModule4& dm, GenerationModules& modules, const ApiPlanOptions& options,
                             RunFeedback& feedback)
{
    ApiPlanResult result;
    // Resets the counts because a failure while planning leaves no committed plan; the
    // generation's own result stays in place for the caller.
    const auto fail = [&](const QString& message) {
        result.Status = RunStatus::Error;
        result.Message = message;
        result.Planned = 0;
        result.Batches = 0;
        return result;
    };
    db::Connection& conn = dm.Connection();
    const shell::WorkingContext& context = dm.Context();
    if (!modules.Created().IsOk())
        return fail(modules.Created().Message);

    QString error;
    {
        // Declared before the transaction, so on an early return the transaction object is
        // destroyed first and the lock is given up last. The lock ends with this block and is not
        // held during the generation.
        const ApiSubmitterLock lock(conn);
        if (!lock.held())
            return fail(lock.error());
        db::Transaction purge(conn);
        if (!purge.isOpen())
            return fail(conn.lastError());
        if (!ClearBatchPlan(conn, context, &error) || !PurgeUnsubmittedDocuments(conn, context, options.BatchInd, &error))
            return fail(error);
        if (!purge.commit())
            return fail(conn.lastError());
    }

    feedback.SetProgressText(QStringLiteral("Prepare for record generation........please wait"));
    GenerationOptions generation;
    generation.Period1 = context.FirstPeriod();
    generation.Period2 = context.LastPeriod();
    generation.ExcludeIR21 = options.ExcludeIR21;
    generation.GlobalZero = false;
    generation.RoundDown = true;
    generation.Batch = options.BatchInd;
    generation.Revision = options.Revision;
    result.Generation = RunGeneration(modules, generation, feedback);
    // The purge is already committed here, so a cancelled generation leaves the user with an empty
    // plan.
    if (result.Generation.IsCancelled()) {
        result.Status = RunStatus::Cancelled;
        return result;
    }
    if (result.Generation.IsError())
        return fail(result.Generation.Message);
    // Done after the generation and before the employees are loaded through `dm`, so that the load
    // does not work from records read earlier.
    dm.ReloadRecords();

    IncomeTaxRunOptions query;
    query.Kind = options.Kind;
    std::vector<SubmissionEmployee> employees;
    if (!LoadIncomeTaxEmployees(dm, query, employees, &error))
        return fail(error);

    // All the inserts share one transaction, so the new plan is committed whole or not at all.
    db::Transaction plan(conn);
    if (!plan.isOpen())
        return fail(conn.lastError());
    feedback.BeginProgress(static_cast<int>(employees.size()), QString());
    int batchNo = 1;
    int added = 0;
    for (const SubmissionEmployee& e : employees) {
        feedback.SetProgressText(QStringLiteral("Preparing Employee ") + e.EMP_NO);
        if (!feedback.StepProgress()) {
            plan.rollback();
            feedback.EndProgress();
            result.Status = RunStatus::Cancelled;
            result.Planned = 0;
            result.Batches = 0;
            return result;
        }
        bool take = false;
        // For "O" the check asks whether the employee was already submitted; for other letters it
        // asks whether an amendment is waiting. Both answers land in `take`, though they point in
        // opposite directions.
        const bool checked = options.BatchInd == QLatin1String("O")
                                 ? IsAlreadySubmitted(conn, context, options.BatchInd, e.EMP_NO, options.Kind, take, &error)
                                 : HasPendingAmendment(conn, context, options.BatchInd, options.Kind, options.Revision,
                                                       e.EMP_NO, take, &error);
        if (!checked) {
            feedback.EndProgress();
            return fail(error);
        }
        // Turns "already submitted" into "still to be submitted"; an amendment's answer is used as
        // it is.
        if (options.BatchInd == QLatin1String("O"))
            take = !take;
        if (take) {
            if (!AddBatchEmployee(conn, context, options.BatchInd, options.Kind, e.EMP_NO, e.NEW_IC, batchNo, &error)) {
                feedback.EndProgress();
                return fail(error);
            }
            ++added;
            ++result.Planned;
            // Set when someone is added, not when a batch fills up, so a number that no employee
            // received is not counted.
            result.Batches = batchNo;
        }
        // With a size of 2, five employees get batches 1, 1, 2, 2, 3 and Batches is 3. With four,
        // batchNo moves on to 3 after the last one but Batches stays 2. Employees not taken use up
        // no place.
        if (added == options.BatchSize) {
            ++batchNo;
            added = 0;
        }
    }
    feedback.EndProgress();
    if (!plan.commit())
        return fail(conn.lastError());
    return result;
}

// Compares the address exactly, so a difference in case or a trailing slash makes it invalid.
// Cases that set only the text keep the defaults of ApiEnvironment for the rest, and `today`
// matters for the production address alone.
ApiEnvironment CheckApiUrl(const QString& url, const QDate& today)
{
    ApiEnvironment env;
    if (url.isEmpty()) {
        env.Text = QStringLiteral("(API Url not found)");
    } else if (url == ApiSandboxUrl) {
        env.Text = QStringLiteral("(API Sandbox Testing)");
    } else if (url == ApiProductionUrl) {
        env.Text = QStringLiteral("(API Production)");
        env.Colour = StatusColour::Lime;
        // The comparison is strict, so the steps are open on the day the message names.
        if (today < QDate(2021, 1, 6)) {
            env.StepsEnabled = false;
            env.Error = QStringLiteral("IRAS API & IRAS CorpPass API submission will only be available from 6th Jan 2021.");
        }
    } else {
        env.Text = QStringLiteral("(API Url Invalid)");
    }
    return env;
}

// A missing row is not an error: the result is true with an empty value, the same as for a stored
// empty parameter. For the address, CheckApiUrl then reports it as not found.
bool ReadApiSetting(db::Connection& conn, const QString& code, QString& value, QString* error)
{
    value.clear();
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT PARAMETER FROM IRASAPI_SETUP WHERE CODE = :CODE"));
    q.bind(QStringLiteral("CODE"), code);
    if (!q.open())
        return Fail(q, error);
    if (!q.eof())
        value = q.asString(QStringLiteral("PARAMETER"));
    return true;
}

bool ReadApiUrl(db::Connection& conn, QString& url, QString* error)
{
    return ReadApiSetting(conn, QStringLiteral("API_URL"), url, error);
}

// Matches the exact spelling and case; other texts, an empty one included, come out black.
StatusColour StatusColourOf(const QString& status)
{
    if (status == QLatin1String("Success"))
        return StatusColour::Lime;
    if (status == QLatin1String("Fail"))
        return StatusColour::Red;
    return StatusColour::Black;
}
