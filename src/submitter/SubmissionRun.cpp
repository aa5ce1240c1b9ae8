/*
 * Carries one submission from the arguments to the log row and the document tables. Run::execute
 * takes the lock, claims the log row, loads the waiting documents in batches, signs in and hands
 * over to sendBatches, which sends a batch, has the answer judged and records it before it turns
 * to the next. Verdicts match a batch's documents by position, so both lists must keep the same
 * order. Run's members carry the connection, the text for the row's message and the counts that
 * decide its final status. Once the row is claimed, every return from execute goes through finish.
 */
#include "SubmissionRun.h"

#include "CurlTransport.h"
#include "SubmitAnswer.h"
#include "SubmitterArgs.h"
#include "SubmitterSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"

#include <QDateTime>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMap>
#include <QSet>

namespace submitter {

namespace {

// One row of IRASAPI: the part that is sent, and beside it the values that group the rows into
// batches and find the employee rows to lock.
struct Document {
    BatchDocument doc;
    QString batch;
    QString company;
    int revision = 0;
};

// The documents that go out in one request. loadBatches makes a batch only when it has a row to
// put in, so none is empty.
struct Batch {
    QString number;
    std::vector<Document> documents;

    // Copies the documents in their stored order. The verdicts come back in the order of this
    // list, and record and writeBack use the same index for both, so nothing may be sorted or left
    // out here.
    std::vector<BatchDocument> batchDocuments() const
    {
        std::vector<BatchDocument> all;
        for (const Document& d : documents)
            all.push_back(d.doc);
        return all;
    }
};

QDateTime now() { return QDateTime::currentDateTime(); }

class Run {
public:
    Run(const RunHooks& hooks, QTextStream& out, QTextStream& err) : hooks_(hooks), out_(out), err_(err) {}

    int execute(const QStringList& rawArgs);

private:
    bool connect(const QString& password, QString* error);
    int checkLogRow();
    int finish(const QString& status, int exitCode);
    int fail(const QString& why, int exitCode);
    std::optional<QString> agreement(const Settings& settings) const;
    bool loadBatches(QString* error);
    void readProxyCredentials(CurlOptions& options);
    bool record(const Batch& batch, const BatchVerdict& verdict, const QDateTime& when, QString* error);
    bool writeBack(const Batch& batch, const BatchVerdict& verdict, const QDateTime& when, QString* error);
    int sendBatches(Transport& transport, const Settings& settings, const QString& token, size_t* next, QString* stopped);
    bool cancelRequested() const { return hooks_.cancelRequested && hooks_.cancelRequested(); }
    // Keeps the text for the log row's message as well as printing it, so that the row ends up
    // with the same batch lines as standard output.
    void line(const QString& text)
    {
        msg_ << text;
        out_ << text << Qt::endl;
    }

    // The hooks and both streams are held by reference, so they must outlive the Run.
    const RunHooks& hooks_;
    QTextStream& out_;
    QTextStream& err_;
    Arguments args_;
    db::Connection conn_{QStringLiteral("submitter")};
    // Filled by checkLogRow and compared with the arguments later by agreement, which needs the
    // settings as well.
    QString argumentJson_;
    std::vector<Batch> batches_;
    QStringList msg_;
    // Rows loaded by loadBatches, sent or not.
    int documents_ = 0;
    // Grows only after a batch's answer has been recorded, so a document that was accepted but
    // could not be recorded is not counted.
    int accepted_ = 0;
};

bool Run::connect(const QString& password, QString* error)
{
    conn_.setKind(db::Kind::Dictionary);
    conn_.setConnectPath(args_.databasePath());
    conn_.setUserName(QString::fromLatin1(db::PayrollUser));
    conn_.setPassword(password);
    if (!conn_.connect()) {
        *error = QStringLiteral("The company database %1 could not be opened: %2").arg(args_.databasePath(), conn_.lastError());
        return false;
    }
    return true;
}

// ExitAccepted when the log row is this run's to use.
int Run::checkLogRow()
{
    // Refusals here go to the error stream alone and leave the row as it is, since a row that is
    // missing, used or another user's is not this run's to write.
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT USER_ID, STATUS, ARGUMENT FROM IRASAPI_LOG WHERE ID = :ID"));
    q.bind(QStringLiteral("ID"), args_.logId);
    if (!q.open()) {
        err_ << "The log row could not be read: " << q.lastError() << Qt::endl;
        return ExitDatabase;
    }
    if (q.eof()) {
        err_ << "The log row " << args_.logId << " does not exist." << Qt::endl;
        return ExitBadStart;
    }
    if (q.asString(QStringLiteral("USER_ID")).trimmed() != args_.userId.trimmed()) {
        err_ << "The log row " << args_.logId << " belongs to another user." << Qt::endl;
        return ExitBadStart;
    }
    if (!q.asString(QStringLiteral("STATUS")).trimmed().isEmpty()) {
        err_ << "The log row " << args_.logId << " has been used already." << Qt::endl;
        return ExitBadStart;
    }
    // Kept for agreement, which runs after the row is claimed, so that a mismatch can be written
    // to the row.
    argumentJson_ = q.asString(QStringLiteral("ARGUMENT"));
    return ExitAccepted;
}

// Writes the final status and all the lines gathered in msg_ to the log row, so whatever should
// appear there must be added before this call. Gives back the exit code it was handed, or
// ExitDatabase when the row could not be written.
int Run::finish(const QString& status, int exitCode)
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("UPDATE IRASAPI_LOG SET STATUS = :STATUS, COMPLETE_DATETIME = :DONE, MSG = :MSG WHERE ID = :ID"));
    q.bind(QStringLiteral("STATUS"), status);
    q.bind(QStringLiteral("DONE"), now());
    q.bind(QStringLiteral("MSG"), msg_.join('\n'));
    q.bind(QStringLiteral("ID"), args_.logId);
    if (!q.exec()) {
        err_ << "The log row could not be written: " << q.lastError() << Qt::endl;
        return ExitDatabase;
    }
    return exitCode;
}

// For failures after checkLogRow has found the row to be this run's, because it overwrites the
// row's status.
int Run::fail(const QString& why, int exitCode)
{
    msg_ << why;
    err_ << why << Qt::endl;
    return finish(QStringLiteral("FAILED"), exitCode);
}

// Nothing when the log row's JSON agrees with the arguments and the settings; otherwise why not.
std::optional<QString> Run::agreement(const Settings& settings) const
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(argumentJson_.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return QStringLiteral("The log row's settings are not readable JSON.");
    const QJsonObject o = json.object();
    const std::pair<const char*, QString> expected[] = {
        {"UserId", args_.userId},   {"IRASYear", args_.year},  {"BatchInd", args_.batchInd},
        {"CompanyCode", args_.company}, {"APIUrl", settings.url}, {"APIClientID", settings.clientId},
    };
    for (const auto& [key, value] : expected) {
        // The comparison is exact and wants a JSON string: a missing key fails even when the
        // expected value is empty, and a year stored as the number 2024 fails where "2024" would
        // agree.
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString() || v.toString() != value)
            return QStringLiteral("The log row's %1 does not agree with the arguments and settings of this run.")
                .arg(QLatin1String(key));
    }
    return std::nullopt;
}

bool Run::loadBatches(QString* error)
{
    db::Query q(conn_);
    // A run without a company takes only the rows that have none, stored either as empty text or
    // as NULL; it does not take the rows of every company.
    const QString company = args_.company.isEmpty() ? QStringLiteral("AND (COMPANY_CODE = '' OR COMPANY_CODE IS NULL) ")
                                                    : QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE ");
    // Rejected documents keep SUB_STATUS 'U' and so can be sent again, but those marked UNKNOWN
    // are held back: IRAS may have received them, and another send could submit them twice. The
    // COALESCE is needed because NULL <> 'UNKNOWN' is not true in SQL, which would drop the rows
    // that have no status code yet.
    q.setSql(QStringLiteral("SELECT RECORDID, BATCH, DOCUMENTID, DOCUMENTDATA, COMPANY_CODE, REVISION FROM IRASAPI "
                            "WHERE USERID = :USERID AND YEAR = :YEAR AND DOCUMENT_IND = :DOCUMENT_IND "
                            "AND IR8ATYPE = :IR8ATYPE AND SUBMISSIONID = :SUBMISSIONID AND SUB_STATUS = 'U' "
                            "AND COALESCE(IRAS_STATUSCODE, '') <> 'UNKNOWN' ")
             + company + QStringLiteral("ORDER BY BATCH, RECORDID"));
    q.bind(QStringLiteral("USERID"), args_.userId);
    q.bind(QStringLiteral("YEAR"), args_.year);
    q.bind(QStringLiteral("DOCUMENT_IND"), args_.batchInd);
    q.bind(QStringLiteral("IR8ATYPE"), args_.option);
    q.bind(QStringLiteral("SUBMISSIONID"), args_.submissionId);
    if (!args_.company.isEmpty())
        q.bind(QStringLiteral("COMPANY_CODE"), args_.company);
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next()) {
        Document d;
        d.doc.recordId = q.asInt64(QStringLiteral("RECORDID"));
        d.doc.documentId = q.asString(QStringLiteral("DOCUMENTID")).trimmed();
        d.doc.text = q.asString(QStringLiteral("DOCUMENTDATA"));
        d.batch = q.asString(QStringLiteral("BATCH")).trimmed();
        d.company = q.asString(QStringLiteral("COMPANY_CODE")).trimmed();
        d.revision = q.asInt(QStringLiteral("REVISION"));
        // Compares with the last batch only, which works because the query sorts by BATCH. Rows
        // with batches 7, 7, 8 give two batches of two and one documents; unsorted as 7, 8, 7 they
        // would give three.
        if (batches_.empty() || batches_.back().number != d.batch)
            batches_.push_back({d.batch, {}});
        batches_.back().documents.push_back(d);
        ++documents_;
    }
    return true;
}

// The credentials are looked up only when the arguments name a proxy. A failed query or an empty
// table does not stop the run; the options then keep the credentials they came with.
void Run::readProxyCredentials(CurlOptions& options)
{
    options.proxy = args_.proxy;
    if (args_.proxy.isEmpty())
        return;
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT PROXY_UID, PROXY_PWD FROM PAYPARA"));
    if (q.open() && !q.eof()) {
        options.proxyUser = q.asString(QStringLiteral("PROXY_UID")).trimmed();
        options.proxyPassword = q.asString(QStringLiteral("PROXY_PWD")).trimmed();
    }
}

// Stores one batch's verdicts and the employee locks in a single transaction, so that an accepted
// document and the rows it locks are committed together. Any failure returns before the commit,
// with the reason in *error.
bool Run::record(const Batch& batch, const BatchVerdict& verdict, const QDateTime& when, QString* error)
{
    db::Transaction transaction(conn_);
    if (!transaction.isOpen()) {
        *error = conn_.lastError();
        return false;
    }
    for (size_t i = 0; i < batch.documents.size(); ++i) {
        const DocumentVerdict& v = verdict.documents[i];
        db::Query q(conn_);
        // An accepted document moves to 'Y' with its date. Any other keeps 'U' and gets just the
        // code and message, and that code decides whether loadBatches picks it up again: "400"
        // yes, "UNKNOWN" no.
        q.setSql(v.accepted ? QStringLiteral("UPDATE IRASAPI SET SUB_STATUS = 'Y', SUB_DATE = :SUB_DATE, "
                                             "IRAS_STATUSCODE = :CODE, IRAS_MESSAGE = :MESSAGE "
                                             "WHERE RECORDID = :RECORDID AND SUB_STATUS = 'U'")
                            : QStringLiteral("UPDATE IRASAPI SET IRAS_STATUSCODE = :CODE, IRAS_MESSAGE = :MESSAGE "
                                             "WHERE RECORDID = :RECORDID AND SUB_STATUS = 'U'"));
        if (v.accepted)
            q.bind(QStringLiteral("SUB_DATE"), when);
        q.bind(QStringLiteral("CODE"), v.statusCode);
        q.bind(QStringLiteral("MESSAGE"), v.message);
        q.bind(QStringLiteral("RECORDID"), batch.documents[i].doc.recordId);
        if (!q.exec()) {
            *error = q.lastError();
            return false;
        }
        // SUB_STATUS = 'U' in the WHERE makes this a check that the document is still waiting. No
        // updated row means that its status changed or the row went away since loadBatches, and
        // then the whole batch is left uncommitted.
        if (q.rowsAffected() != 1) {
            *error = QStringLiteral("the document %1 is no longer waiting to be sent.").arg(batch.documents[i].doc.recordId);
            return false;
        }
    }
    // Must come before the commit, so that a failed lock also keeps the documents from being
    // marked as sent.
    if (!writeBack(batch, verdict, when, error))
        return false;
    if (!transaction.commit()) {
        *error = conn_.lastError();
        return false;
    }
    return true;
}

// The accepted IR8A document locks its employees' adjustment and Appendix 8A rows, each employee
// only when every document of the batch that lists the employee was accepted.
bool Run::writeBack(const Batch& batch, const BatchVerdict& verdict, const QDateTime& when, QString* error)
{
    // First gathers each document's verdict by record id, then the documents that list each
    // employee, and last walks the accepted IR8A documents to lock their employees.
    QMap<qint64, bool> acceptedById;
    QVariantMap binds;
    QVariantList ids;
    for (size_t i = 0; i < batch.documents.size(); ++i) {
        acceptedById[batch.documents[i].doc.recordId] = verdict.documents[i].accepted;
        ids << batch.documents[i].doc.recordId;
    }
    db::Query listed(conn_);
    listed.setSql(QStringLiteral("SELECT RECORDID, EMPCODE FROM IRASAPI_DTL WHERE ACTIVE = 'Y' AND RECORDID IN (")
                  + db::inListPlaceholders(QStringLiteral("R"), ids, binds) + QStringLiteral(")"));
    listed.bindAll(binds);
    if (!listed.open()) {
        *error = listed.lastError();
        return false;
    }
    // Employee code to the batch's documents that list the employee. The query asks for this
    // batch's record ids alone, so documents in other batches have no say in the lock.
    QMap<QString, QSet<qint64>> documentsOf;
    for (; !listed.eof(); listed.next())
        documentsOf[listed.asString(QStringLiteral("EMPCODE")).trimmed()].insert(listed.asInt64(QStringLiteral("RECORDID")));

    for (size_t i = 0; i < batch.documents.size(); ++i) {
        const Document& ir8a = batch.documents[i];
        if (ir8a.doc.documentId != QLatin1String("IR8A") || !verdict.documents[i].accepted)
            continue;
        for (auto it = documentsOf.cbegin(); it != documentsOf.cend(); ++it) {
            if (!it.value().contains(ir8a.doc.recordId))
                continue;
            // With IR8A document 10 accepted and document 11 rejected, an employee listed in both
            // stays unlocked, while one listed only in 10 is locked with RECORDID 10.
            const bool all = std::all_of(it.value().cbegin(), it.value().cend(),
                                         [&](qint64 id) { return acceptedById.value(id); });
            if (!all)
                continue;
            // The company comes from the document's own row, not from the arguments. Without one,
            // the updates are not narrowed by company.
            const QString company = ir8a.company.isEmpty() ? QString() : QStringLiteral(" AND COMPANY_CODE = :COMPANY_CODE");
            // Rows that already carry a record id are left alone, so an earlier submission's lock
            // is not overwritten. Unlike in record, an update that finds no row is no error: an
            // employee need not have an adjustment.
            QStringList statements = {
                QStringLiteral("UPDATE IR8A_ADJ SET RECORDID = :RECORDID, SUB_DATE = :SUB_DATE WHERE IRYEAR = :YEAR "
                               "AND EMPCODE = :EMPCODE AND TYPE = :OPTION AND BATCH_IND = :BATCH AND REVISION = :REVISION "
                               "AND COALESCE(RECORDID, 0) = 0")
                    + company};
            if (args_.option == QLatin1String("C"))
                statements << QStringLiteral("UPDATE IRDX8A SET RECORDID = :RECORDID, SUB_DATE = :SUB_DATE WHERE "
                                             "EMPCODE = :EMPCODE AND YEAR = :YEAR AND DOCUMENT = :BATCH "
                                             "AND REVISION = :REVISION AND COALESCE(RECORDID, 0) = 0")
                                  + company;
            for (const QString& sql : statements) {
                db::Query q(conn_);
                q.setSql(sql);
                q.bind(QStringLiteral("RECORDID"), ir8a.doc.recordId);
                q.bind(QStringLiteral("SUB_DATE"), when);
                q.bind(QStringLiteral("YEAR"), args_.year);
                q.bind(QStringLiteral("EMPCODE"), it.key());
                q.bind(QStringLiteral("BATCH"), args_.batchInd);
                q.bind(QStringLiteral("REVISION"), ir8a.revision);
                // Only the first statement has :OPTION and the company condition is optional, so
                // these two are bound only where the SQL names them.
                if (sql.contains(QLatin1String(":OPTION")))
                    q.bind(QStringLiteral("OPTION"), args_.option);
                if (!ir8a.company.isEmpty())
                    q.bind(QStringLiteral("COMPANY_CODE"), ir8a.company);
                if (!q.exec()) {
                    *error = q.lastError();
                    return false;
                }
            }
        }
    }
    return true;
}

// What IRAS said about the batch's rejected documents, each different text once, on one line.
QString rejectionReasons(const BatchVerdict& verdict)
{
    QStringList reasons;
    for (const DocumentVerdict& v : verdict.documents) {
        if (v.accepted)
            continue;
        // A message can hold several errors joined by line breaks, and many documents can share
        // one, so the texts are split and compared singly. "A\nB" and "B\nC" give "A; B; C".
        for (const QString& part : v.message.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!reasons.contains(part.trimmed()))
                reasons << part.trimmed();
    }
    return reasons.join(QStringLiteral("; "));
}

// The ids of the documents whose verdict equals `accepted`. sendBatches reads an empty result as
// there being none.
QString documentList(const Batch& batch, const BatchVerdict& verdict, bool accepted)
{
    QStringList ids;
    for (size_t i = 0; i < batch.documents.size(); ++i)
        if (verdict.documents[i].accepted == accepted)
            ids << batch.documents[i].doc.documentId;
    return ids.join(QStringLiteral(", "));
}

// One Submit per batch from *next on, each answer recorded before the next batch; *next ends at the
// first batch not sent. The exit code so far, and in *stopped why the run stopped early.
int Run::sendBatches(Transport& transport, const Settings& settings, const QString& token, size_t* next, QString* stopped)
{
    // The client headers also go with the sign-in; the token and content type are added here once,
    // as they are the same for each batch.
    auto headers = ClientHeaders(settings);
    headers.append(qMakePair(QByteArray("access_token"), token.toUtf8()));
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    bool someRejected = false;
    for (; *next < batches_.size(); ++*next) {
        const Batch& batch = batches_[*next];
        // Asked before the batch is sent, so a cancel never cuts off a request in progress, and
        // this batch still counts as not sent because *next stays on it.
        if (cancelRequested()) {
            *stopped = QStringLiteral("Cancelled.");
            return ExitCancelled;
        }
        // The hook counts from 1, *next from 0.
        if (hooks_.batchStarting)
            hooks_.batchStarting(static_cast<int>(*next) + 1, static_cast<int>(batches_.size()));
        // The body and the verdict must be made from the same list, since the verdict refers to
        // the documents by position.
        const std::vector<BatchDocument> docs = batch.batchDocuments();
        const BatchVerdict verdict = JudgeSubmitAnswer(transport.send({"POST", settings.url, headers, SubmitBody(docs)}), docs);
        const QString name = QStringLiteral("Batch ") + batch.number + QStringLiteral(": ");
        // The request did not go out, so there is nothing to record, and *next stays here for
        // execute to list this batch as not sent.
        if (verdict.kind == BatchVerdict::Kind::NotSent) {
            *stopped = QStringLiteral("Stopped: ") + verdict.reason;
            return ExitNetwork;
        }
        QString error;
        if (!record(batch, verdict, now(), &error)) {
            // IRAS may have accepted documents that the database still shows as waiting. Their ids
            // go into the message because the log row and the output are then the only places that
            // tell of it.
            const QString accepted = documentList(batch, verdict, true);
            const QString text = accepted.isEmpty()
                                     ? name + QStringLiteral("not recorded: ") + error
                                     : name + QStringLiteral("accepted by IRAS (%1) but not recorded: ").arg(accepted) + error;
            line(text);
            err_ << text << Qt::endl;
            *stopped = QStringLiteral("Stopped: the database could not record the answer.");
            // The batch did go out, so it is stepped over before returning; otherwise execute
            // would report it as not sent.
            ++*next;
            return ExitDatabase;
        }
        // Unknown or Refused, recorded by now. The later batches are not tried. If this is the
        // second of three batches, *next becomes 2 and only the third is listed as not sent.
        if (verdict.kind != BatchVerdict::Kind::Answered) {
            line(name + (verdict.kind == BatchVerdict::Kind::Unknown ? UnknownMessage : verdict.reason));
            *stopped = QStringLiteral("Stopped: ") + verdict.reason;
            ++*next;
            return ExitNetwork;
        }
        const QString accepted = documentList(batch, verdict, true);
        const QString rejected = documentList(batch, verdict, false);
        accepted_ += static_cast<int>(std::count_if(verdict.documents.begin(), verdict.documents.end(),
                                                    [](const DocumentVerdict& v) { return v.accepted; }));
        const QString reasons = rejected.isEmpty() ? QString() : QStringLiteral(": ") + rejectionReasons(verdict);
        if (rejected.isEmpty())
            line(name + QStringLiteral("accepted (%1)").arg(accepted));
        else if (accepted.isEmpty())
            line(name + QStringLiteral("rejected by IRAS") + reasons);
        else
            line(name + QStringLiteral("accepted (%1); rejected by IRAS (%2)").arg(accepted, rejected) + reasons);
        // A rejection does not stop the run; it only changes the exit code once the remaining
        // batches have gone out.
        someRejected = someRejected || !rejected.isEmpty();
    }
    return someRejected ? ExitRejected : ExitAccepted;
}

// The order of the steps matters: nothing is written before the log row is known to be this run's,
// and nothing is sent before the row is claimed and its settings agree.
int Run::execute(const QStringList& rawArgs)
{
    QString error;
    const auto parsed = ParseArguments(rawArgs, &error);
    if (!parsed) {
        err_ << error << Qt::endl;
        return ExitBadStart;
    }
    args_ = *parsed;

    // One run per company: a lock file beside a company file; on a server, where the runs may come
    // from several machines, a lock of the server held by this run's connection.
    std::optional<QLockFile> lock;
    // A lock held elsewhere does not end the run at once. The outcome is kept until the log row
    // has been checked, so that the refusal can be written there.
    bool locked = true;
    if (!args_.onServer()) {
        lock.emplace(paths::join(paths::mapWindowsPath(args_.databaseFolder), QStringLiteral("IRASAPI.lock")));
        // Does not wait. LockFailedError means that another process holds the lock; any other
        // error means that the file could not be made, which is reported as a fault of its own.
        locked = lock->tryLock(0);
        if (!locked && lock->error() != QLockFile::LockFailedError) {
            err_ << "The lock file IRASAPI.lock could not be made in " << args_.databaseFolder << "." << Qt::endl;
            return ExitDatabase;
        }
    }
    const auto password = ReadPayrollPassword(&error);
    if (!password) {
        err_ << error << Qt::endl;
        return ExitBadStart;
    }
    if (!connect(*password, &error)) {
        err_ << error << Qt::endl;
        return ExitDatabase;
    }
    // The server's lock belongs to the connection, so it can be asked for only after connect. No
    // value means that the request failed, false that another run holds it.
    if (args_.onServer()) {
        const std::optional<bool> held = db::tryServerRunLock(conn_, QStringLiteral("IRASAPI"), &error);
        if (!held) {
            err_ << "The run lock could not be taken on " << args_.databaseFolder << ": " << error << Qt::endl;
            return ExitDatabase;
        }
        locked = *held;
    }
    if (const int check = checkLogRow(); check != ExitAccepted)
        return check;
    if (!locked)
        return fail(AnotherRunMessage, ExitAnotherRun);

    {
        // checkLogRow only read the status, and another process may have read the same empty one.
        // The condition in the UPDATE settles it: one process changes the row and goes on, the
        // other changes none and stops.
        db::Query claim(conn_);
        claim.setSql(QStringLiteral("UPDATE IRASAPI_LOG SET STATUS = 'RUNNING', RUN_DATETIME = :NOW "
                                    "WHERE ID = :ID AND COALESCE(STATUS, '') = ''"));
        claim.bind(QStringLiteral("NOW"), now());
        claim.bind(QStringLiteral("ID"), args_.logId);
        if (!claim.exec()) {
            err_ << "The log row could not be written: " << claim.lastError() << Qt::endl;
            return ExitDatabase;
        }
        if (claim.rowsAffected() != 1) {
            err_ << "The log row " << args_.logId << " has been used already." << Qt::endl;
            return ExitBadStart;
        }
    }

    // Read after the claim so that missing or wrong settings end up in the log row, where the user
    // can see them.
    const auto settings = ReadSettings(&error);
    if (!settings)
        return fail(error, ExitBadStart);
    if (const auto disagreement = agreement(*settings))
        return fail(*disagreement, ExitBadStart);
    if (!loadBatches(&error))
        return fail(QStringLiteral("The documents could not be read: ") + error, ExitDatabase);
    if (batches_.empty())
        return fail(QStringLiteral("Nothing to send: no unsent documents of this submission."), ExitBadStart);

    CurlOptions options;
    options.connectTimeoutSeconds = settings->connectTimeoutSeconds;
    options.requestTimeoutSeconds = settings->requestTimeoutSeconds;
    options.keepAlive = hooks_.keepAlive;
    readProxyCredentials(options);
    std::unique_ptr<Transport> transport =
        hooks_.transport ? hooks_.transport(options) : std::make_unique<CurlTransport>(options);

    // From here on a failure sets exitCode and stopped instead of returning, so that the unsent
    // batches are listed and the row is closed in one place.
    int exitCode = ExitAccepted;
    QString stopped;
    size_t next = 0;
    if (cancelRequested()) {
        exitCode = ExitCancelled;
        stopped = QStringLiteral("Cancelled before the sign-in.");
    } else {
        const SignInResult signIn = SignIn(*transport, *settings, args_.taxAgent, hooks_.browser);
        if (!signIn.ok) {
            exitCode = ExitNetwork;
            stopped = signIn.error;
        } else {
            exitCode = sendBatches(*transport, *settings, signIn.token, &next, &stopped);
        }
    }
    // `next` is the first batch that was not sent: 0 when the run was cancelled or the sign-in
    // failed, and the number of batches when all went out.
    for (; next < batches_.size(); ++next)
        line(QStringLiteral("Batch ") + batches_[next].number + QStringLiteral(": not sent"));
    if (!stopped.isEmpty()) {
        msg_ << stopped;
        err_ << stopped << Qt::endl;
    }
    // The status follows the counts and not the exit code, except for a cancel. Of 5 documents, 5
    // accepted give COMPLETED, 3 PARTIAL and 0 FAILED; a cancel after 3 gives CANCELLED.
    // documents_ cannot be 0 here, since an empty load has already failed.
    QString status;
    if (exitCode == ExitCancelled)
        status = QStringLiteral("CANCELLED");
    else if (accepted_ == documents_)
        status = QStringLiteral("COMPLETED");
    else if (accepted_ == 0)
        status = QStringLiteral("FAILED");
    else
        status = QStringLiteral("PARTIAL");
    // A row that could not be closed outweighs the run's own result, even when all documents were
    // accepted.
    const int written = finish(status, exitCode);
    return written == ExitDatabase ? ExitDatabase : exitCode;
}

} // namespace

// Each call makes a new Run, because the counts and messages must start empty.
int RunSubmitter(const QStringList& args, const RunHooks& hooks, QTextStream& out, QTextStream& err)
{
    Run run(hooks, out, err);
    return run.execute(args);
}

} // namespace submitter
