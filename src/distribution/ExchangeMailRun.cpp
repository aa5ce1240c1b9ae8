/*
 * Mails the selected employees through an external mail library, one library call per employee.
 * Rows the user may not mail are dropped first, then the profile is checked and the texts are
 * prepared; a failure in any of these ends the run before a message goes out. RunLoop is given
 * sendOne, which merges the templates for one employee, writes the files to a temporary folder,
 * makes the call and marks the employee once the library returns code 0.
 */
#include "distribution/ExchangeMailRun.h"

#include "distribution/MailRunSteps.h"
#include "platform/db/PreparedQueries.h"
#include "platform/mail/MapiMail.h"
#include "platform/paths/PrivateFiles.h"
#include "shell/WorkingContext.h"

#include <QDir>
#include <QTemporaryDir>

namespace distribution {

// Every early return hands back the result as far as it got: ProfileChecked false means the run
// ended at the rights filter or the profile, ProfileChecked true with Completed false that it
// ended later.
ExchangeRunResult SendByExchange(db::Connection& conn, const shell::WorkingContext& context,
                                 const std::vector<EmailGridRow>& selectedRows, const ExchangeRunOptions& options,
                                 RunFeedback& feedback)
{
    using mailrun::Next;
    ExchangeRunResult result;
    const MailableRows mailable = KeepMailableRows(conn, context, selectedRows);
    if (!mailable.Error.isEmpty()) {
        feedback.ShowError(mailable.Error);
        return result;
    }
    const std::vector<EmailGridRow>& rows = mailable.Rows;
    const std::optional<MailProfile> checked =
        CheckedMailProfile(conn, [&feedback](const QString& text) { feedback.Inform(text); });
    if (!checked)
        return result;
    const MailProfile& profile = *checked;
    result.ProfileChecked = true;
    mailrun::Texts texts;
    if (!mailrun::PrepareTexts(profile, options, feedback, &texts))
        return result;
    const QDate today = QDate::currentDate();
    db::PreparedQueries statements(conn);
    QString error;

    // Stop is returned for failures that would hit the next employee too, such as the folder, the
    // database or a library that cannot be called; a message the library refuses returns Continue.
    const auto sendOne = [&](const MailEmployee& employee, const QString& number) -> Next {
        // Removed with everything in it when this employee is done, on every path.
        QTemporaryDir folder;
        if (!folder.isValid()) {
            feedback.ShowError(folder.errorString());
            return Next::Stop;
        }
        // Sets the path before writing, straight into the settings field the caller passes, so the
        // library receives the very path that was written. A failure is already shown when this
        // returns false.
        const auto write = [&](const QString& name, const QByteArray& content, QString* path) {
            *path = QDir(folder.path()).filePath(name);
            if (paths::writePrivateFile(*path, content, &error))
                return true;
            feedback.ShowError(error);
            return false;
        };
        mail::TMailSetting settings;
        settings.window = options.Window;
        settings.recipient = employee.EmailAcNo;
        settings.subject = texts.Subject;
        QStringList typesSent;
        const QString body = MergeMailTemplate(options.PasswordMode ? profile.Memo2 : profile.Memo, employee, today);
        if (!write(QStringLiteral("EMAILBODY.TXT"), body.toUtf8(), &settings.bodyFile))
            return Next::Stop;
        if (options.PasswordMode) {
            feedback.SetProgressText(mailrun::EmployeeStatus("Sending To Employee", number));
            // The password file travels in the argument that carries a type 1 document in the
            // other mode; the two modes never fill it together. Number "A-001" and year "2023"
            // give "A0012023.txt".
            if (!write(KeepAlphanumeric(employee.EmpNo) + context.IncomeYear + QStringLiteral(".txt"),
                       MergeMailTemplate(profile.Memo3, employee, today).toUtf8(), &settings.ir8a))
                return Next::Stop;
        } else {
            // A value ends this employee with that answer; without one the sending goes on.
            if (const std::optional<Next> answer = mailrun::BlankPasswordAnswer(employee, number, texts, feedback))
                return *answer;
            feedback.SetProgressText(mailrun::EmployeeStatus("Sending To Employee", number));
            std::vector<mailrun::LockedDocument> documents;
            if (!mailrun::LockStoredDocuments(statements, context, employee, number, texts, false, feedback,
                                              &documents))
                return Next::Stop;
            if (documents.empty()) {
                feedback.SetProgressText(mailrun::EmployeeStatus("No document for Employee", number));
                return Next::Continue;
            }
            for (const mailrun::LockedDocument& doc : documents) {
                QString* argument = nullptr;
                // TYPE is text: "2 " is trimmed and gives 2, and text that is no number gives 0.
                // The default's continue moves on to the next document, so no file is written for
                // such a type.
                switch (doc.Type.trimmed().toInt()) {
                case 1: argument = &settings.ir8a; break;
                case 2: argument = &settings.ir8s; break;
                case 3: argument = &settings.app8a; break;
                case 4: argument = &settings.payHistory; break;
                case 5: argument = &settings.app8b; break;
                default: continue;
                }
                if (!write(doc.Name, doc.Bytes, argument))
                    return Next::Stop;
            }
            typesSent = mailrun::TypesOf(documents);
        }
        // Listed before the call, so an employee whose message the library refuses is in the list
        // as well.
        result.SentList << number;
        const mail::MapiCallResult call = mail::CallSendMapiMail(QStringLiteral("RWEmail.DLL"), settings);
        if (!call.called) {
            feedback.ShowError(call.error);
            return Next::Stop;
        }
        if (call.code != 0) {
            // The code is shown in hexadecimal: 26 reads "Error #1A".
            feedback.Inform(QStringLiteral("Error #") + QString::number(call.code, 16).toUpper()
                      + QStringLiteral(", The message could not be sent. Email# ") + employee.EmailAcNo);
            return Next::Continue;
        }
        if (!MarkEmailSent(conn, context, number, typesSent, &error)) {
            feedback.ShowError(error);
            return Next::Stop;
        }
        return Next::Continue;
    };

    mailrun::Progress progress{feedback};
    const bool ranToEnd = mailrun::RunLoop(statements, rows, options, progress, sendOne, result.SentList);
    if (ranToEnd) {
        feedback.Inform(QStringLiteral("IRAS Sending completed."));
        result.Completed = true;
    }
    return result;
}

} // namespace distribution
