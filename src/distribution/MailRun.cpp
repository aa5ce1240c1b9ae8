/*
 * Sends the employees' documents or passwords by SMTP and records in the database who was mailed.
 * SendBySmtp filters the rows, clears the user's old marks, checks the profile and the connection
 * settings, then hands sendOne to RunLoop for the employees. For each accepted message
 * MarkEmailSent sets the mark and, for documents, the send date in one transaction. The stored
 * documents are read and their attachment names built by the helpers here, and the statements are
 * kept prepared across the run.
 */
#include "distribution/MailRun.h"

#include "distribution/MailRunSteps.h"
#include "common/RunFeedback.h"
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Db.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpTransport.h"
#include "shell/DbHelpers.h"
#include "shell/WorkingContext.h"

#include <array>

namespace distribution {

namespace {

QString companyOf(const shell::WorkingContext& context) { return context.SelectedCompany; }

// Counters per type, checked in this order before an employee's mail goes.
struct DuplicateCheck {
    int type;
    const char* message;
};
// The order decides which message appears when several types are doubled: with types 4 and 5 both
// stored twice, the one for type 5 is shown.
constexpr std::array<DuplicateCheck, 5> duplicateChecks{{{1, "ERR1 Internal Error IR8A Counter"},
                                                         {2, "ERR1 Internal Error IR8S Counter"},
                                                         {3, "ERR1 Internal Error IR8APP Counter"},
                                                         {5, "ERR1 Internal Error Share option Counter"},
                                                         {4, "ERR1 Internal Error PAY HISTORY Counter"}}};

// The server's reply comes first when there is one, then the error number, its description and the
// address, so the user can tell which employee's message failed.
QString refusalText(const mail::SmtpResult& r, const QString& address)
{
    // Without a failing reply (a dropped connection) an earlier "250 OK" would read as acceptance.
    return (r.reply.isEmpty() ? QString() : r.reply + QLatin1Char(' ')) + QStringLiteral("Error #")
           + QString::number(r.errorNumber) + QStringLiteral(", ") + r.description + QStringLiteral(" Email# ") + address;
}

} // namespace

QString RunningReportTitle(bool passwordMode)
{
    return passwordMode ? QStringLiteral("Email Password Report") : QStringLiteral("Email IRAS Report");
}

// Replaces the running title once the profile has passed its checks, so a run that ends before
// that keeps the other one.
QString FinalReportTitle(bool passwordMode)
{
    return passwordMode ? QStringLiteral("IRAS Email Report - [Email Password]")
                        : QStringLiteral("IRAS Email Report - [Email IRAS Report]");
}

// Clears the marks on all the user's rows, not just those about to be mailed, so that marks of an
// earlier run do not mix with the new ones. `error` may be null.
bool ClearEmailMarks(db::Connection& conn, const QString& userId, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("update EMPSERV set EMPSTATUS=NULL WHERE USERID=:USERID"));
    q.bind(QStringLiteral("USERID"), userId);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

// For a single mark outside a prepared run. The column is looked up only when there are types to
// date, which saves that query for password mails.
bool MarkEmailSent(db::Connection& conn, const shell::WorkingContext& context, const QString& empNo,
                   const QStringList& types, QString* error)
{
    db::PreparedQueries statements(conn);
    return MarkEmailSent(statements, context, empNo, types,
                         !types.isEmpty() && db::hasColumn(conn, QStringLiteral("E_IRAS"), QStringLiteral("SEND_DATE")),
                         error);
}

// The caller looks up `hasSendDate` beforehand, so a run asks for the column once and not per
// employee. Empty `types`, as for a password mail, sets the mark and leaves the send dates alone.
bool MarkEmailSent(db::PreparedQueries& statements, const shell::WorkingContext& context, const QString& empNo,
                   const QStringList& types, bool hasSendDate, QString* error)
{
    db::Connection& conn = statements.connection();
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Mark and dates belong together: each failure below returns before the commit, so an employee
    // is not left marked with documents undated.
    db::Transaction tx(conn);
    if (!tx.isOpen())
        return fail(conn.lastError());
    // Only the existing row: a new EMPSERV row would give the user an employee not granted.
    db::Query& mark =
        statements.query(QStringLiteral("UPDATE EMPSERV SET EMPSTATUS = 'I' WHERE EMP_NO = :EMP_NO AND USERID = :USERID"));
    mark.bind(QStringLiteral("EMP_NO"), empNo);
    mark.bind(QStringLiteral("USERID"), context.UserId);
    if (!mark.exec())
        return fail(mark.lastError());
    if (!types.isEmpty() && hasSendDate) {
        // The date is bound as ISO text, such as "2024-03-05".
        QVariantMap binds{{QStringLiteral("DATE"), QDate::currentDate().toString(Qt::ISODate)},
                          {QStringLiteral("EMP_NO"), empNo},
                          {QStringLiteral("YEAR"), context.IncomeYear},
                          {QStringLiteral("COMPANY"), companyOf(context)}};
        // `binds` is handed over along with the types because their values reach the statement
        // only through it; bindAll must therefore come afterwards.
        const QString typeList = db::inListPlaceholders(QStringLiteral("T"), QVariantList(types.begin(), types.end()), binds);
        db::Query& date =
            statements.query(QStringLiteral("UPDATE E_IRAS SET SEND_DATE = :DATE WHERE EMPNO = :EMP_NO AND YEAR = :YEAR "
                                            "AND COALESCE(COMPANY_CODE, '') = COALESCE(:COMPANY, '') AND TYPE IN (%1)")
                                 .arg(typeList));
        date.bindAll(binds);
        if (!date.exec())
            return fail(date.lastError());
    }
    if (!tx.commit())
        return fail(conn.lastError());
    return true;
}

StoredDocuments ReadStoredDocuments(db::Connection& conn, const shell::WorkingContext& context, const QString& empNo)
{
    db::PreparedQueries statements(conn);
    return ReadStoredDocuments(statements, context, empNo);
}

StoredDocuments ReadStoredDocuments(db::PreparedQueries& statements, const shell::WorkingContext& context,
                                    const QString& empNo)
{
    StoredDocuments docs;
    // COALESCE on both sides lets a row without a company code match a context without a company;
    // a plain comparison with NULL would find nothing. Ordering by TYPE fixes the order in which
    // the documents are returned.
    db::Query& q = statements.query(
        QStringLiteral("SELECT EMPNO, TYPE, REPORT FROM E_IRAS WHERE EMPNO = :EMP_NO AND YEAR = :YEAR "
                       "AND COALESCE(COMPANY_CODE, '') = COALESCE(:COMPANY, '') ORDER BY EMPNO, YEAR, TYPE, COMPANY_CODE"));
    q.bind(QStringLiteral("EMP_NO"), empNo);
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("COMPANY"), companyOf(context));
    if (!q.open()) {
        docs.Error = q.lastError();
        return docs;
    }
    // All rows are copied out, contents included, so the result does not depend on the query,
    // which may be opened again for the next employee. An employee without documents gives empty
    // Rows and no error.
    for (bool on = q.first(); on; on = q.next())
        docs.Rows.push_back({q.asString(QStringLiteral("TYPE")), q.asString(QStringLiteral("EMPNO")),
                             q.value(QStringLiteral("REPORT")).toByteArray()});
    return docs;
}

// Number "A-001", type "1" and income year 2023 give "WQR_YA2024_IR8A_A001.pdf" with client
// naming, where the year is the one after the income year, and "A001IR8A.pdf" without.
QString DocumentAttachmentName(const QString& empNo, const QString& type, bool clientNaming, int incomeYear)
{
    if (clientNaming)
        return QStringLiteral("WQR_YA") + QString::number(incomeYear + 1) + QLatin1Char('_') + DocumentTypeName(type)
               + QLatin1Char('_') + KeepAlphanumeric(empNo) + QStringLiteral(".pdf");
    return KeepAlphanumeric(empNo) + DocumentTypeName(type) + QStringLiteral(".pdf");
}

// Failures of the rights filter or of clearing the marks come back in Error; later ones are shown
// through `feedback` as they happen. The caller can tell how far the run got from ProfileChecked,
// Completed and Cancelled.
MailRunResult SendBySmtp(db::Connection& conn, const shell::WorkingContext& context,
                         const std::vector<EmailGridRow>& selectedRows, const MailRunOptions& options,
                         RunFeedback& feedback)
{
    using mailrun::Next;
    MailRunResult result;
    result.ReportTitle = RunningReportTitle(options.PasswordMode);
    const MailableRows mailable = KeepMailableRows(conn, context, selectedRows);
    if (!mailable.Error.isEmpty()) {
        result.Error = mailable.Error;
        return result;
    }
    const std::vector<EmailGridRow>& rows = mailable.Rows;
    QString error;
    // This comes before the profile check, so the old marks are gone even when the profile then
    // turns out to be incomplete.
    if (!ClearEmailMarks(conn, context.UserId, &error)) {
        result.Error = error;
        return result;
    }
    const std::optional<MailProfile> checked =
        CheckedMailProfile(conn, [&feedback](const QString& text) { feedback.Inform(text); });
    if (!checked)
        return result;
    const MailProfile& profile = *checked;
    result.ProfileChecked = true;
    result.ReportTitle = FinalReportTitle(options.PasswordMode);

    const SmtpSetup setup = SmtpSettingsFor(profile, options.CaFile);
    if (!setup.ok()) {
        feedback.ShowError(setup.Error);
        return result;
    }
    mailrun::Texts texts;
    if (!mailrun::PrepareTexts(profile, options, feedback, &texts))
        return result;
    db::Query custom(conn);
    const bool clientNaming =
        shell::GetCustomParameter(custom, QStringLiteral("CUSTOMID1"), QStringLiteral("QDX")).trimmed() == QLatin1String("QDX");
    const mail::SmtpTransport transport(setup.Settings);
    // Every employee asks the same statements: compiled once for the run.
    db::PreparedQueries statements(conn);
    const bool hasSendDate = db::hasColumn(conn, QStringLiteral("E_IRAS"), QStringLiteral("SEND_DATE"));
    const QDate today = QDate::currentDate();
    // Lets sendOne see that nobody follows, in which case asking whether to stop would be
    // pointless.
    const QString lastNumber = rows.empty() ? QString() : rows.back().EmpNo;
    // Changes to GoOn when the user chooses to carry on after a failed connection, and stays so
    // for the rest of the run.
    enum class ConnectionQuestion { NotAsked, GoOn } connectionQuestion = ConnectionQuestion::NotAsked;
    mailrun::Progress progress{feedback};

    // Works on the run's state by reference: the statements, the progress, the result and the
    // connection question all carry over from one employee to the next. Continue goes on with the
    // next employee, also after a refused message; Stop ends the loop.
    const auto sendOne = [&](const MailEmployee& employee, const QString& number) -> Next {
        mail::MailMessage message;
        message.from = profile.Email;
        message.to = employee.EmailAcNo;
        message.subject = texts.Subject;
        QStringList typesSent;
        if (options.PasswordMode) {
            feedback.SetProgressText(mailrun::EmployeeStatus("Sending To Employee", number));
            message.attachments.push_back({KeepAlphanumeric(employee.EmpNo) + context.IncomeYear + QStringLiteral(".txt"),
                                           MergeMailTemplate(profile.Memo3, employee, today).toUtf8()});
            message.body = MergeMailTemplate(profile.Memo2, employee, today);
        } else {
            message.body = MergeMailTemplate(profile.Memo, employee, today);
            feedback.SetProgressText(mailrun::EmployeeStatus("Sending To Employee", number));
            // A value means this employee's mail is not built any further and the value is the
            // answer to the loop.
            if (const std::optional<Next> answer = mailrun::BlankPasswordAnswer(employee, number, texts, feedback))
                return *answer;
            std::vector<mailrun::LockedDocument> documents;
            if (!mailrun::LockStoredDocuments(statements, context, employee, number, texts, clientNaming, feedback,
                                              &documents))
                return Next::Stop;
            // Nothing is sent, so the employee does not enter SentList. The progress is stepped
            // here because this return passes by the step at the end.
            if (documents.empty()) {
                feedback.SetProgressText(mailrun::EmployeeStatus("No document for Employee", number));
                progress.Step();
                return Next::Continue;
            }
            // Six places so that types 1 to 5 index directly; place 0 stays unused. A document of
            // another type is not counted but is attached all the same.
            std::array<int, 6> counters{};
            for (const mailrun::LockedDocument& doc : documents) {
                const int type = doc.Type.trimmed().toInt();
                if (type >= 1 && type <= 5)
                    ++counters[static_cast<size_t>(type)];
                message.attachments.push_back({doc.Name, doc.Bytes});
            }
            // Done before anything is sent: two documents of type 4 make counters[4] 2, so the PAY
            // HISTORY message appears and the whole run stops, not just this employee.
            for (const DuplicateCheck& check : duplicateChecks) {
                if (counters[static_cast<size_t>(check.type)] > 1) {
                    feedback.ShowError(QString::fromLatin1(check.message));
                    return Next::Stop;
                }
            }
            // Stays empty in password mode, which is how MarkEmailSent knows to leave the send
            // dates alone.
            typesSent = mailrun::TypesOf(documents);
        }
        // Entered before the attempt, so the list holds refused and unreachable employees too; the
        // mark in EMPSERV is what tells an accepted message.
        result.SentList << number;
        const mail::ComposedMail composed = mail::composeMail(message);
        // A message that cannot be composed has an address the transport refuses in its own words.
        mail::SmtpResult sent;
        // The lambda writes to `sent`, which is read right after, so RunWaiting may return only
        // when the send is over.
        feedback.RunWaiting([&] { sent = transport.send(profile.Email, employee.EmailAcNo, composed.bytes); });
        // A refusal by the server concerns this one message and is just told. A failed connection
        // may concern them all: if it fails for A, B and C, A brings the question, and after a
        // "No" B and C only change the status text. When the last employee is the first to fail,
        // the user is told without being asked.
        if (sent.accepted) {
            if (!MarkEmailSent(statements, context, number, typesSent, hasSendDate, &error)) {
                feedback.ShowError(error);
                return Next::Stop;
            }
        } else if (!sent.connectionFailed) {
            feedback.Inform(refusalText(sent, employee.EmailAcNo));
        } else if (connectionQuestion == ConnectionQuestion::GoOn) {
            feedback.SetProgressText(mailrun::EmployeeStatus("Not sent to Employee", number));
        } else if (number == lastNumber) {
            feedback.Inform(refusalText(sent, employee.EmailAcNo));
        } else {
            // One question for the run, not a box per employee while the server stays out of reach.
            if (feedback.AskYesNo(refusalText(sent, employee.EmailAcNo) + QStringLiteral("\r\rStop sending?")))
                return Next::Stop;
            connectionQuestion = ConnectionQuestion::GoOn;
        }
        progress.Step();
        // Reached after each attempt that does not stop the run, failed ones included, but not for
        // an employee without documents.
        feedback.Pause(options.PauseMilliseconds);
        return Next::Continue;
    };

    const bool ranToEnd = mailrun::RunLoop(statements, rows, options, progress, sendOne, result.SentList);
    // A stop noted in the progress is looked at first, so such a run is reported as cancelled
    // whatever the loop returned. When neither branch applies, no closing message is given, as
    // after an error that was already shown.
    if (progress.Stopped) {
        result.Cancelled = true;
        feedback.SetProgressText(QStringLiteral("Send Cancelled"));
    } else if (ranToEnd) {
        feedback.Inform(QStringLiteral("Email Sending completed."));
        feedback.SetProgressText(QStringLiteral("Send Completed"));
        result.Completed = true;
    }
    return result;
}

} // namespace distribution
