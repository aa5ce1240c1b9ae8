/*
 * Writes the stored tax documents of the selected employees into one folder per document type,
 * zips each folder and mails the archives to the client address of the mail profile. Rows,
 * profile, SMTP settings and folders are checked first, and a failure there ends the run before
 * any document is written. All documents are collected before the first archive is made, so a file
 * name shared by two employees stops the run while nothing has been mailed. The type folders are
 * emptied before the collection and again after it, however it ended.
 */
#include "distribution/ClientBundles.h"

#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "distribution/MailProfile.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpTransport.h"
#include "platform/paths/Paths.h"
#include "platform/zip/FolderZip.h"
#include "shell/WorkingContext.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace distribution {

namespace {

// The position in the table is the document type minus 1. The same index is used for `subfolders`
// and `written` in SendClientBundles, so the three must keep one order.
struct Bundle {
    const char* folder;
    const char* archive;
    const char* subject;
};
// Types 1, 2 and 3, in that order.
constexpr Bundle bundles[] = {{"IR8A", "IR8A.ZIP", "IR8A Document"},
                              {"IR8S", "IR8S.ZIP", "IR8S Document"},
                              {"APP8", "APP8.ZIP", "APPENDIX 8A Document"}};

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    // Also applied to a folder that already existed, since mkpath succeeds for it. On a folder the
    // execute right is what lets the owner reach the files inside.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString BundleFileName(const QString& companyCode, const QString& type, const QString& empNo, const QString& incomeYear)
{
    // toInt gives 0 for text that is not a number, so such a type falls out of the range like 0 or
    // 4 does. The empty name tells the caller to skip the document.
    const int n = type.trimmed().toInt();
    if (n < 1 || n > 3)
        return {};
    // The name starts with the type's folder, so it is a path relative to the work folder, and
    // documents of different types cannot collide. The income year stands in it twice.
    return QString::fromLatin1(bundles[n - 1].folder) + QLatin1Char('/') + companyCode.trimmed() + QLatin1Char('_')
           + DocumentTypeName(type) + QLatin1Char('_') + SubText(empNo.trimmed(), 4, 8) + QLatin1Char('_') + incomeYear
           + QLatin1Char('_') + incomeYear + QStringLiteral(".PDF");
}

bool ClearFolderFiles(const QString& folder)
{
    bool all = true;
    const QDir dir(folder);
    // The remove call stands before `&& all`, so one failure does not keep the remaining files
    // from being tried. Hidden and system files are listed too; subfolders stay. A missing folder
    // lists nothing and counts as emptied.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        all = QFile::remove(dir.filePath(name)) && all;
    return all;
}

ClientBundleResult SendClientBundles(db::Connection& conn, const shell::WorkingContext& context,
                                     const std::vector<EmailGridRow>& selectedRows, const QString& caFile,
                                     RunFeedback& feedback)
{
    ClientBundleResult result;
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
    const SmtpSetup setup = SmtpSettingsFor(profile, caFile);
    if (!setup.ok()) {
        feedback.ShowError(setup.Error);
        return result;
    }
    // The default applies both when the profile has no temporary folder and when its value is
    // empty.
    const QString folder = paths::mapWindowsPath(profile.HasTempFolder && !profile.TempFolder.isEmpty()
                                                     ? profile.TempFolder
                                                     : QStringLiteral("C:\\TEMP\\IRAS"));
    QStringList subfolders;
    for (const Bundle& b : bundles)
        subfolders << QDir(folder).filePath(QString::fromLatin1(b.folder));
    const auto emptyFolders = [&subfolders] {
        bool all = true;
        for (const QString& sub : subfolders)
            all = ClearFolderFiles(sub) && all;
        return all;
    };
    for (const QString& sub : subfolders) {
        if (!makePrivateFolder(sub)) {
            feedback.ShowError(QStringLiteral("The folder %1 cannot be made private to you.").arg(QDir::toNativeSeparators(sub)));
            return result;
        }
    }
    // The zip call is given a whole subfolder, so a file left from an earlier run could otherwise
    // be packed and mailed with this one.
    if (!emptyFolders()) {
        feedback.ShowError(QStringLiteral("The files left in %1 cannot be removed.").arg(QDir::toNativeSeparators(folder)));
        return result;
    }

    // Runs the collection and mailing; the folders are emptied afterwards whatever happened.
    const auto run = [&]() {
        bool written[3] = {false, false, false};
        QMap<QString, QString> owners;  // file name -> the employee it was written for
        QMap<QString, QStringList> clashes;
        for (const EmailGridRow& row : rows) {
            feedback.SetProgressText(QStringLiteral("Process Employee(") + row.EmpNo + QLatin1Char(')'));
            const StoredDocuments docs = ReadStoredDocuments(conn, context, row.EmpNo);
            if (!docs.Error.isEmpty()) {
                feedback.ShowError(docs.Error);
                return;
            }
            for (const StoredDocument& doc : docs.Rows) {
                const QString name = BundleFileName(row.CompanyCode, doc.Type, row.EmpNo, context.IncomeYear);
                if (name.isEmpty())
                    continue;
                const auto owner = owners.constFind(name);
                // A clash needs a different employee; a second document of the same employee under
                // the same name overwrites the first. The clash branch ends before the insert, so
                // the first owner stays recorded. If A, B and C share a name, the list becomes A,
                // B, C, each once.
                if (owner != owners.constEnd() && *owner != row.EmpNo) {
                    QStringList& who = clashes[name];
                    if (who.isEmpty())
                        who << *owner;
                    if (!who.contains(row.EmpNo))
                        who << row.EmpNo;
                    continue;
                }
                owners.insert(name, row.EmpNo);
                QFile file(QDir(folder).filePath(name));
                // A short write counts as a failure too, as write returns the number of bytes
                // taken, or -1 on an error.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(doc.Report) != doc.Report.size()) {
                    feedback.ShowError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file.fileName()),
                                                                     file.errorString()));
                    return;
                }
                // The index is within 0 to 2 because BundleFileName returned a name, which it does
                // only for types 1 to 3.
                written[doc.Type.trimmed().toInt() - 1] = true;
            }
        }
        // Reported after all employees have been read, so the message lists every clash at once.
        if (!clashes.isEmpty()) {
            QStringList lines;
            for (auto it = clashes.cbegin(); it != clashes.cend(); ++it)
                lines << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
            feedback.ShowError(QStringLiteral("These employees give the same file name, so nothing was mailed:\n")
                     + lines.join(QLatin1Char('\n')));
            return;
        }
        feedback.SetProgressText(QStringLiteral("Process Completed"));
        const mail::SmtpTransport transport(setup.Settings);
        for (int i = 0; i < 3; ++i) {
            // Bundles 2 and 3 are skipped when no document of their type was written; bundle 1 is
            // attempted in any case.
            if (i > 0 && !written[i])
                continue;
            // The archive stands beside the type folders, not in them, so it is not packed into
            // itself and the final emptying leaves it in place.
            const QString archive = QDir(folder).filePath(QString::fromLatin1(bundles[i].archive));
            const zipfile::FolderZipResult zipped = zipfile::zipFolder(subfolders[i], archive);
            if (!zipped.ok) {
                feedback.ShowError(zipfile::zipFailureText(archive, subfolders[i], zipped.libraryText));
                return;
            }
            result.Archives << archive;
            QFile file(archive);
            if (!file.open(QIODevice::ReadOnly)) {
                feedback.ShowError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(archive), file.errorString()));
                return;
            }
            mail::MailMessage message;
            message.from = profile.Email;
            message.to = profile.ClientEmail;
            message.subject = QString::fromLatin1(bundles[i].subject);
            message.body = profile.Memo;
            message.attachments.push_back({QString::fromLatin1(bundles[i].archive), file.readAll()});
            const mail::ComposedMail composed = mail::composeMail(message);
            const mail::SmtpResult sent = transport.send(profile.Email, profile.ClientEmail, composed.bytes);
            // A refused mail is reported and the loop goes on to the next bundle, whereas a failed
            // zip or read ends the run, with earlier bundles already sent.
            if (!sent.accepted)
                feedback.Inform(QStringLiteral("Error #") + QString::number(sent.errorNumber) + QStringLiteral(", ")
                          + sent.description + QStringLiteral(" Email# ") + profile.ClientEmail);
        }
        // Means that the loop reached its end, not that each mail was accepted.
        result.Completed = true;
    };
    run();
    // A failure here is only reported; the result keeps what the run set.
    if (!emptyFolders())
        feedback.ShowError(QStringLiteral("The files left in %1 cannot be removed.").arg(QDir::toNativeSeparators(folder)));
    return result;
}

} // namespace distribution
