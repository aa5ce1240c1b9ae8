#include "distribution/ExchangeMailRun.h"

#include "distribution/MailMerge.h"
#include "distribution/MailProfile.h"
#include "platform/mail/MapiMail.h"
#include "platform/paths/PrivateFiles.h"
#include "platform/pdf/EncryptPdf.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/WorkingContext.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

namespace distribution {

ExchangeRunResult SendByExchange(db::Connection& conn, const shell::WorkingContext& context,
                                 const std::vector<EmailGridRow>& rows, const ExchangeRunOptions& options, MailRunUi& ui)
{
    ExchangeRunResult result;
    const MailProfileRead read = ReadMailProfile(conn);
    if (!read.ok()) {
        ui.Inform(read.Error);
        return result;
    }
    const MailProfile& profile = read.Profile;
    result.ProfileChecked = true;
    QString error;
    QString ownerPassword;
    if (!options.PasswordMode) {
        const std::optional<QString> owner =
            PrivateSettings::require(PrivateSettings::MailPdfOwnerPassword, QStringLiteral("The PDF owner password"), &error);
        if (!owner) {
            ui.Error(error);
            return result;
        }
        ownerPassword = *owner;
    }
    const QString subject = options.PasswordMode
                                ? (profile.Desc2.isEmpty() ? QStringLiteral("IRAS Password") : profile.Desc2)
                                : (profile.Desc1.isEmpty() ? QStringLiteral("Mail IRAS") : profile.Desc1);
    const bool askBlankPassword = !(options.FileType == QLatin1String("PDF") &&
                                    options.EncryptedPdfSetting.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0);
    const QDate today = QDate::currentDate();

    enum class Next { Continue, EndLoop, Stop };
    const auto sendOne = [&](const EmailGridRow& row) -> Next {
        const QString number = row.EmpNo;
        if (options.SkipEmailed && row.SendDate.isValid()) {
            ui.Status(QStringLiteral("Skips Employee(") + number + QLatin1Char(')'));
            ui.Pause(options.SkipPauseMilliseconds);
            return Next::Continue;
        }
        const MailEmployeeRead located = LocateMailEmployee(conn, number);
        if (!located.Error.isEmpty()) {
            ui.Error(located.Error);
            return Next::Stop;
        }
        if (!located.Employee.Found) {
            ui.Error(QStringLiteral("Employee : ") + number + QStringLiteral(" cannot located, execution aborted !"));
            return Next::Stop;
        }
        const MailEmployee& employee = located.Employee;
        // Removed with everything in it when this employee is done, on every path.
        QTemporaryDir folder;
        if (!folder.isValid()) {
            ui.Error(folder.errorString());
            return Next::Stop;
        }
        const auto write = [&](const QString& name, const QByteArray& content, QString* path) {
            *path = QDir(folder.path()).filePath(name);
            return paths::writePrivateFile(*path, content, &error);
        };
        mail::TMailSetting settings;
        settings.window = options.Window;
        settings.recipient = employee.EmailAcNo;
        settings.subject = subject;
        QStringList typesSent;
        if (options.PasswordMode) {
            ui.Status(QStringLiteral("Sending To Employee(") + number + QLatin1Char(')'));
            if (!write(KeepAlphanumeric(employee.EmpNo) + context.IncomeYear + QStringLiteral(".txt"),
                       MergeMailTemplate(profile.Memo3, employee, today).toUtf8(), &settings.ir8a) ||
                !write(QStringLiteral("EMAILBODY.TXT"), MergeMailTemplate(profile.Memo2, employee, today).toUtf8(),
                       &settings.bodyFile)) {
                ui.Error(error);
                return Next::Stop;
            }
        } else {
            if (!write(QStringLiteral("EMAILBODY.TXT"), MergeMailTemplate(profile.Memo, employee, today).toUtf8(),
                       &settings.bodyFile)) {
                ui.Error(error);
                return Next::Stop;
            }
            if (employee.EPass.isEmpty() && askBlankPassword) {
                const bool cancel =
                    ui.AskYesNo(QStringLiteral("Password for ") + number + QStringLiteral(" is blank. ") +
                                QStringLiteral("Cancel Operation?"));
                return cancel ? Next::EndLoop : Next::Continue;
            }
            ui.Status(QStringLiteral("Sending To Employee(") + number + QLatin1Char(')'));
            if (employee.EmpNo.trimmed() != number.trimmed()) {
                ui.Error(QStringLiteral("ERR1001 Internal Error. Employee : ") + number);
                return Next::Stop;
            }
            const StoredDocuments docs = ReadStoredDocuments(conn, context, number);
            if (!docs.Error.isEmpty()) {
                ui.Error(docs.Error);
                return Next::Stop;
            }
            if (docs.Rows.empty()) {
                ui.Status(QStringLiteral("No document for Employee(") + number + QLatin1Char(')'));
                return Next::Continue;
            }
            for (const StoredDocument& doc : docs.Rows) {
                QString* argument = nullptr;
                switch (doc.Type.trimmed().toInt()) {
                case 1: argument = &settings.ir8a; break;
                case 2: argument = &settings.ir8s; break;
                case 3: argument = &settings.app8a; break;
                case 4: argument = &settings.payHistory; break;
                case 5: argument = &settings.app8b; break;
                default: continue;
                }
                const pdf::EncryptedPdf locked = pdf::EncryptPdf(doc.Report, employee.EPass, ownerPassword);
                if (!locked.ok()) {
                    ui.Error(locked.error);
                    return Next::Stop;
                }
                if (!write(DocumentAttachmentName(employee.EmpNo, doc.Type, false, 0), locked.bytes, argument)) {
                    ui.Error(error);
                    return Next::Stop;
                }
                if (!typesSent.contains(doc.Type))
                    typesSent << doc.Type;
            }
        }
        result.SentList << number;
        const mail::MapiCallResult call = mail::CallSendMapiMail(QStringLiteral("RWEmail.DLL"), settings);
        if (!call.called) {
            ui.Error(call.error);
            return Next::Stop;
        }
        if (call.code != 0) {
            ui.Inform(QStringLiteral("Error #") + QString::number(call.code, 16).toUpper()
                      + QStringLiteral(", The message could not be sent. Email# ") + employee.EmailAcNo);
            return Next::Continue;
        }
        if (!MarkEmailSent(conn, context, number, typesSent, &error)) {
            ui.Error(error);
            return Next::Stop;
        }
        return Next::Continue;
    };

    bool stopped = false;
    for (const EmailGridRow& row : rows) {
        const Next next = sendOne(row);
        if (next == Next::Stop) {
            stopped = true;
            break;
        }
        if (next == Next::EndLoop)
            break;
    }
    std::sort(result.SentList.begin(), result.SentList.end());
    result.SentList.removeDuplicates();
    if (!stopped) {
        ui.Inform(QStringLiteral("IRAS Sending completed."));
        result.Completed = true;
    }
    return result;
}

} // namespace distribution
