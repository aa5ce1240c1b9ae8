#pragma once
// The hand-off of a Generate's documents to the submitter program: the settings row of the run in
// IRASAPI_LOG (a one-line JSON text), the submitter's 15 arguments, and what the run left behind
// (the log row's outcome, the documents by status) turned into the console's message.
#include "submission/ApiDocuments.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// The members of the log row's JSON text. The client secret is never among them: the submitter
// reads it from the private settings itself.
struct ApiSubmitSettings {
    QString UserId;
    QString Nric;
    QString CompanyCode;
    QString IRASYear;
    QString BatchInd;
    QString APIUrl;
    QString APIClientID;
};

inline const QString ApiNotConfiguredMessage = QStringLiteral("The IRAS API address or client id is not configured.");

// The quote, the backslash and control characters escaped as JSON does; nothing else changes.
QString JsonEscaped(const QString& text);
// {"UserId" : "...","NRIC" : "...",...,"APIClientSecret" : ""} on one line.
QString ApiSubmitJson(const ApiSubmitSettings& settings);
// Appends the run's IRASAPI_LOG row and gives its ID.
bool WriteSubmitLog(db::Connection& conn, const QString& userId, const QString& json, qint64& logId, QString* error);

// What the arguments carry besides the working context.
struct SubmitterCall {
    qint64 LogId = 0;
    ApiDocumentRun Run;        // the console's last Generate: its submission id, batch letter, revision, option
    QString TaxAgent;          // the picker's "true" or "false"
    QString ProxySetting;      // the picker's proxy, empty for none
};

// The company database folder: the connect path less a dictionary file name ending in ".ADD"; for a
// company on a server, its address.
QString CompanyDatabaseFolder(const db::Connection& conn);
// The submitter's 15 arguments; the 15th is there even when empty.
QStringList SubmitterArguments(const db::Connection& conn, const shell::WorkingContext& context, const SubmitterCall& call);
// <program folder>/IRASAPI/Kovrasys.IRASAPI and its working folder <program folder>/IRASAPI/.
QString SubmitterPath();
QString SubmitterFolder();

// The submitter's exit codes the console tells apart.
enum SubmitterExit {
    SubmitterAccepted = 0,
    SubmitterRejected = 1,
    SubmitterBadStart = 2,
    SubmitterNetwork = 3,
    SubmitterDatabase = 4,
    SubmitterCancelled = 5,
    SubmitterAnotherRun = 6,
};

struct ApiSubmitOutcome {
    int ExitCode = 0;
    bool Crashed = false;
    QString Status;      // the log row's STATUS
    QString Msg;         // the log row's MSG
    int Accepted = 0;    // documents of the submission marked "Y"
    int NotSubmitted = 0;  // documents of the submission still "U"
};

// The log row and the submission's documents after the submitter ended.
bool ReadSubmitOutcome(db::Connection& conn, const shell::WorkingContext& context, qint64 logId,
                       const QString& submissionId, ApiSubmitOutcome& outcome, QString* error);
// The first line of the console's message for the exit code (any other code or a crash: abnormal).
QString SubmitOutcomeFirstLine(int exitCode, bool crashed);
// The whole message: the first line, the two counts and the log row's MSG.
QString SubmitOutcomeMessage(const ApiSubmitOutcome& outcome);

// The Generate's documents the submitter would still send: "U", of its year, batch letter, option
// and company, not left at "UNKNOWN" by an unanswered Submit.
bool CountDocumentsToSend(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                          int& count, QString* error);
