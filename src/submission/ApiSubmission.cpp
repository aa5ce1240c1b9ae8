/*
 * Hands a batch of generated documents to a separate submitter program and reads back what it did.
 * A run's settings become a JSON text, WriteSubmitLog stores it and gives an ID, and
 * SubmitterArguments puts that ID on the command line. The two programs share the IRASAPI_LOG and
 * IRASAPI tables, so ReadSubmitOutcome makes sense only after the submitter has ended. The outcome
 * functions then turn exit code, counts and log message into text for the user, and
 * CountDocumentsToSend tells what is still left to send.
 */
#include "ApiSubmission.h"

#include "common/GlobalFunctions.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAddress.h"
#include "platform/paths/Paths.h"
#include "shell/WorkingContext.h"

#include <algorithm>

namespace {

// Returns false in every case, so a caller can report and leave in one statement; error may be
// null when the caller does not want the text.
bool Fail(const db::Query& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

// Only the value is escaped; the key goes in as it is and must be a plain literal without quotes
// or backslashes.
QString Member(const char* key, const QString& value)
{
    return QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\" : \"") + JsonEscaped(value) + QLatin1Char('"');
}

// The documents of one Generate as the submitter selects them.
void AddGenerateConditions(db::Query& q, const shell::WorkingContext& context, const ApiDocumentRun& run)
{
    // Continues a statement the caller has begun, so each piece ends with a space and further
    // conditions can follow.
    q.addLine(QStringLiteral("WHERE USERID = :USERID AND YEAR = :YEAR AND DOCUMENT_IND = :DOCUMENT_IND AND IR8ATYPE = :IR8ATYPE "
                             "AND SUBMISSIONID = :SUBMISSIONID "));
    // An empty company has to match both '' and NULL, since an SQL comparison with '' does not
    // find NULL. The COMPANY_CODE parameter is bound only in the branch whose text names it.
    if (context.SelectedCompany.isEmpty()) {
        q.addLine(QStringLiteral("AND (COMPANY_CODE = '' OR COMPANY_CODE IS NULL) "));
    } else {
        q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE "));
        q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    }
    q.bind(QStringLiteral("USERID"), context.UserId);
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("DOCUMENT_IND"), run.BatchInd);
    q.bind(QStringLiteral("IR8ATYPE"), run.Kind);
    q.bind(QStringLiteral("SUBMISSIONID"), run.SubmissionId);
}

} // namespace

QString JsonEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString ApiSubmitJson(const ApiSubmitSettings& s)
{
    const QStringList members{
        Member("UserId", s.UserId),           Member("NRIC", s.Nric),         Member("CompanyCode", s.CompanyCode),
        Member("IRASYear", s.IRASYear),       Member("BatchInd", s.BatchInd), Member("APIUrl", s.APIUrl),
        Member("APIClientID", s.APIClientID), Member("APIClientSecret", QString()),
    };
    // The text stays on one line whatever the values hold, because line breaks inside them have
    // already become \n and \r escapes.
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

bool WriteSubmitLog(db::Connection& conn, const QString& userId, const QString& json, qint64& logId, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("INSERT INTO IRASAPI_LOG (USER_ID, ARGUMENT) VALUES (:USER_ID, :ARGUMENT)"));
    q.bind(QStringLiteral("USER_ID"), userId);
    q.bind(QStringLiteral("ARGUMENT"), json);
    if (!q.exec())
        return Fail(q, error);
    // The ID is taken from the same query right after its insert; when the insert fails, logId
    // keeps the caller's value.
    logId = q.lastInsertId().toLongLong();
    return true;
}

QString CompanyDatabaseFolder(const db::Connection& conn)
{
    // A server path that cannot be parsed falls through and is treated like a file path.
    QString path = conn.connectPath();
    // A server address is passed as the layer writes it, so its last part is the database.
    if (const std::optional<db::ServerAddress> server = conn.isServer() ? db::parseServerAddress(path) : std::nullopt)
        return server->text();
    if (path.endsWith(QLatin1String(".ADD"), Qt::CaseInsensitive)) {
        // Takes whichever separator comes last, as both kinds may occur in a path:
        // C:/Data/ABC/pay.add gives C:/Data/ABC. A bare file name has no separator and gives an
        // empty folder.
        const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        path = cut < 0 ? QString() : path.left(cut);
    }
    return path;
}

QStringList SubmitterArguments(const db::Connection& conn, const shell::WorkingContext& context, const SubmitterCall& call)
{
    const QString folder = EscapeSubmitterArg(CompanyDatabaseFolder(conn));
    // The second argument is the last part of the folder, so C:/Data/ABC gives ABC. Without a
    // separator last is -1 and mid(0) passes the whole text.
    const qsizetype last = std::max(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
    // The submitter gets plain values without names, so their order must not change. The <QUERY>
    // and <COMPANY> prefixes keep those two arguments from being empty when there is no filter or
    // company. Any batch letter but O is sent as A, and any connection type but Remote as 2.
    return {
        folder,
        folder.mid(last + 1),
        EscapeSubmitterArg(context.UserId),
        QString::number(call.LogId),
        conn.connectionType() == QLatin1String("Remote") ? QStringLiteral("1") : QStringLiteral("2"),
        QStringLiteral("9.7.3"),
        QStringLiteral("<QUERY>") + EscapeSubmitterArg(context.SelectionFilter),
        call.Run.BatchInd == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("A"),
        QStringLiteral("<COMPANY>") + EscapeSubmitterArg(context.SelectedCompany),
        context.IncomeYear,
        QString::number(call.Run.Revision),
        call.Run.Kind,
        call.Run.SubmissionId,
        EscapeSubmitterArg(call.TaxAgent),
        EscapeSubmitterArg(call.ProxySetting),
    };
}

QString SubmitterFolder()
{
    return paths::join(paths::programFolder(), QStringLiteral("IRASAPI/"));
}

QString SubmitterPath()
{
    // Uses the same IRASAPI/ folder as SubmitterFolder; the two must be changed together.
    return paths::join(paths::programFolder(), QStringLiteral("IRASAPI/") + paths::executableName(QStringLiteral("Kovrasys.IRASAPI.exe")));
}

bool ReadSubmitOutcome(db::Connection& conn, const shell::WorkingContext& context, qint64 logId,
                       const QString& submissionId, ApiSubmitOutcome& outcome, QString* error)
{
    // ExitCode and Crashed are not touched here; the caller fills them from the ended process
    // before asking for the message.
    db::Query log(conn);
    log.setSql(QStringLiteral("SELECT STATUS, MSG FROM IRASAPI_LOG WHERE ID = :ID"));
    log.bind(QStringLiteral("ID"), logId);
    if (!log.open())
        return Fail(log, error);
    // A missing log row is not an error and leaves both texts empty.
    outcome.Status = log.eof() ? QString() : log.asString(QStringLiteral("STATUS")).trimmed();
    outcome.Msg = log.eof() ? QString() : log.asString(QStringLiteral("MSG"));

    db::Query documents(conn);
    // Sums without GROUP BY give one row even when no document matches, so no eof test is needed
    // here. The counts cover the whole submission of this user, not just the documents this log
    // row's run handled.
    documents.setSql(QStringLiteral("SELECT SUM(CASE WHEN SUB_STATUS = 'Y' THEN 1 ELSE 0 END) AS Y, "
                                    "SUM(CASE WHEN SUB_STATUS = 'U' THEN 1 ELSE 0 END) AS U FROM IRASAPI "
                                    "WHERE SUBMISSIONID = :SUBMISSIONID AND USERID = :USERID"));
    documents.bind(QStringLiteral("SUBMISSIONID"), submissionId);
    documents.bind(QStringLiteral("USERID"), context.UserId);
    if (!documents.open())
        return Fail(documents, error);
    outcome.Accepted = documents.asInt(QStringLiteral("Y"));
    outcome.NotSubmitted = documents.asInt(QStringLiteral("U"));
    return true;
}

QString SubmitOutcomeFirstLine(int exitCode, bool crashed)
{
    // A crashed process may still carry a code such as 0, so the codes are trusted only without a
    // crash; otherwise a crash could read as a completed submission. An unlisted code, say 9, ends
    // in the same abnormal message.
    if (!crashed) {
        switch (exitCode) {
        case SubmitterAccepted:
            return QStringLiteral("IRAS submission completed.");
        case SubmitterRejected:
            return QStringLiteral("IRAS submission completed, but IRAS rejected some documents.");
        case SubmitterBadStart:
            return QStringLiteral("IRAS submission could not start.");
        case SubmitterNetwork:
            return QStringLiteral("IRAS submission stopped: IRAS could not be reached or did not answer.");
        case SubmitterDatabase:
            return QStringLiteral("IRAS submission stopped by a database error.");
        case SubmitterCancelled:
            return QStringLiteral("IRAS submission cancelled.");
        case SubmitterAnotherRun:
            return QStringLiteral("Another IRAS API submission is running for this company.");
        default:
            break;
        }
    }
    return QStringLiteral("The IRAS submitter ended abnormally (exit code %1).").arg(exitCode);
}

QString SubmitOutcomeMessage(const ApiSubmitOutcome& outcome)
{
    QString text = SubmitOutcomeFirstLine(outcome.ExitCode, outcome.Crashed) + QStringLiteral("\nDocuments accepted : ") +
                   QString::number(outcome.Accepted) + QStringLiteral("\nDocuments not submitted : ") +
                   QString::number(outcome.NotSubmitted);
    // Skipped when empty so that the message does not end in a blank line.
    if (!outcome.Msg.isEmpty())
        text += QLatin1Char('\n') + outcome.Msg;
    return text;
}

bool CountDocumentsToSend(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                          int& count, QString* error)
{
    // Set first, so that the early return and a failed query both leave 0 and not an old count.
    count = 0;
    // Without a submission id nothing was generated, which counts as success with nothing to send.
    if (run.SubmissionId.isEmpty())
        return true;
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM IRASAPI "));
    AddGenerateConditions(q, context, run);
    // COALESCE is needed because NULL <> 'UNKNOWN' is not true in SQL, and documents without a
    // status code yet would drop out of the count.
    q.addLine(QStringLiteral("AND SUB_STATUS = 'U' AND COALESCE(IRAS_STATUSCODE, '') <> 'UNKNOWN'"));
    if (!q.open())
        return Fail(q, error);
    count = q.asInt(QStringLiteral("N"));
    return true;
}
