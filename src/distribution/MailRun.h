#pragma once
// The sending runs of the e-mail window: each selected employee mailed the stored documents of the
// year, encrypted with the employee's mail password (document mode), or the password itself
// (password mode). Attachments are made in memory; nothing of an employee's mail is written to
// disk. The window asks and tells through the run's feedback: its boxes and questions, the status
// as the progress text, a step per employee done, each mail handed over as a wait and the pause
// after it.
#include "distribution/EmailList.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class RunFeedback;

namespace db {
class Connection;
class PreparedQueries;
}
namespace shell {
class WorkingContext;
}

namespace distribution {

// What the window's state chooses for a run, SMTP or Exchange.
struct MailRunChoices {
    bool PasswordMode = false;
    bool SkipEmailed = true;  // "Skip emailed records"
    QString FileType = QStringLiteral("PDF");
    QString EncryptedPdfSetting = QStringLiteral("YES");
    // The pause after each employee skipped and, by SMTP, after each mail handed over.
    int PauseMilliseconds = 1000;
};

struct MailRunOptions : MailRunChoices {
    QString CaFile;  // certificates trusted instead of the system's (tests)
};

struct [[nodiscard]] MailRunResult {
    // The profile passed its checks: the sent-mail report is due, under ReportTitle.
    bool ProfileChecked = false;
    QString ReportTitle;
    QStringList SentList;  // employees whose mail carried an attachment, sorted
    bool Completed = false;  // the loop ran to its end: "Email Sending completed." was told
    bool Cancelled = false;  // the user stopped the run between two employees
    // An error that left the run before its loop (a database error reading the profile or the
    // custom parameters); the caller shows it.
    QString Error;
};

// "Email Password Report" or "Email IRAS Report" while a run goes on; the sent-mail report's title
// at its end.
QString RunningReportTitle(bool passwordMode);
QString FinalReportTitle(bool passwordMode);

// "update EMPSERV set EMPSTATUS=NULL" for the user.
bool ClearEmailMarks(db::Connection& conn, const QString& userId, QString* error);

// EMPSTATUS "I" on the employee's existing EMPSERV row of the user; with `types`, SEND_DATE (today)
// on the employee's E_IRAS rows of the year and selected company of those types. One transaction.
bool MarkEmailSent(db::Connection& conn, const shell::WorkingContext& context, const QString& empNo,
                   const QStringList& types, QString* error);
// The same through statements kept prepared for a run that has looked once whether E_IRAS has
// SEND_DATE.
bool MarkEmailSent(db::PreparedQueries& statements, const shell::WorkingContext& context, const QString& empNo,
                   const QStringList& types, bool hasSendDate, QString* error);

struct StoredDocument {
    QString Type;  // as stored
    QString EmpNo;
    QByteArray Report;
};

struct [[nodiscard]] StoredDocuments {
    std::vector<StoredDocument> Rows;  // in type order
    QString Error;
};

// The employee's E_IRAS rows of the income year and the selected company (NULL and '' alike).
StoredDocuments ReadStoredDocuments(db::Connection& conn, const shell::WorkingContext& context, const QString& empNo);
StoredDocuments ReadStoredDocuments(db::PreparedQueries& statements, const shell::WorkingContext& context,
                                    const QString& empNo);

// The attachment name of a stored document: KeepAlphanumeric(number) + type name + ".pdf", or under
// the client naming switch "WQR_YA" + assessment year + "_" + type name + "_" + number + ".pdf".
QString DocumentAttachmentName(const QString& empNo, const QString& type, bool clientNaming, int incomeYear);

// The SMTP run over the selected rows, in their order. A failed connection or login asks once, when
// employees remain, whether to stop; after the answer No such failures go to the status bar only.
// A step the user stopped ends the run before the next employee.
MailRunResult SendBySmtp(db::Connection& conn, const shell::WorkingContext& context,
                         const std::vector<EmailGridRow>& rows, const MailRunOptions& options,
                         RunFeedback& feedback);

} // namespace distribution
