/*
 * Carries the work the mailing runs share. PrepareTexts settles the subject, the blank-password
 * rule and the owner password before the loop; RunLoop then takes the rows in order and hands each
 * located employee to the caller's callback, for which BlankPasswordAnswer and LockStoredDocuments
 * are the building blocks. The outcome of a row travels back as a Next, while a user's stop
 * travels through Progress. When PrepareTexts or LockStoredDocuments returns false, the user has
 * already been told why, so the caller shows nothing more.
 */
#include "distribution/MailRunSteps.h"

#include "platform/pdf/EncryptPdf.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/WorkingContext.h"

#include <algorithm>

namespace distribution::mailrun {

namespace {

// The row's skip test, then `one` for its employee once located.
Next RunRow(db::PreparedQueries& statements, const EmailGridRow& row, const MailRunChoices& options, Progress& progress,
            const std::function<Next(const MailEmployee&, const QString&)>& one)
{
    RunFeedback& feedback = progress.Feedback;
    // A valid SendDate marks the row as mailed. The test comes before the employee is read, so a
    // skipped row costs no query, yet it still counts as a step and can pick up the user's stop.
    if (options.SkipEmailed && row.SendDate.isValid()) {
        feedback.SetProgressText(EmployeeStatus("Skips Employee", row.EmpNo));
        progress.Step();
        feedback.Pause(options.PauseMilliseconds);
        return Next::Continue;
    }
    const MailEmployeeRead located = LocateMailEmployee(statements, row.EmpNo);
    // A database error takes precedence over the not-found text. Either one ends the whole run,
    // not just this row.
    if (!located.Error.isEmpty() || !located.Employee.Found) {
        feedback.ShowError(!located.Error.isEmpty()
                     ? located.Error
                     : QStringLiteral("Employee : ") + row.EmpNo + QStringLiteral(" cannot located, execution aborted !"));
        return Next::Stop;
    }
    return one(located.Employee, row.EmpNo);
}

} // namespace

bool RunLoop(db::PreparedQueries& statements, const std::vector<EmailGridRow>& rows, const MailRunChoices& options,
             Progress& progress, const std::function<Next(const MailEmployee& employee, const QString& number)>& one,
             QStringList& sentList)
{
    bool ranToEnd = true;
    for (const EmailGridRow& row : rows) {
        // Looked at only before a row: of three rows, a stop during the second returns false
        // without touching the third, but a stop during the third still returns true, as nobody
        // was left out.
        if (progress.Stopped) {
            ranToEnd = false;
            break;
        }
        const Next next = RunRow(statements, row, options, progress, one);
        if (next == Next::Stop)
            ranToEnd = false;
        if (next != Next::Continue)
            break;
    }
    std::sort(sentList.begin(), sentList.end());
    sentList.removeDuplicates();
    return ranToEnd;
}

bool PrepareTexts(const MailProfile& profile, const MailRunChoices& options, RunFeedback& feedback, Texts* texts)
{
    const bool passwordMode = options.PasswordMode;
    texts->Subject = passwordMode ? (profile.Desc2.isEmpty() ? QStringLiteral("IRAS Password") : profile.Desc2)
                                  : (profile.Desc1.isEmpty() ? QStringLiteral("Mail IRAS") : profile.Desc1);
    // The question is dropped only for "PDF" exactly together with NO in any case: "PDF" with "no"
    // gives false, while any other file type still asks.
    texts->AskBlankPassword = !(options.FileType == QLatin1String("PDF") &&
                                options.EncryptedPdfSetting.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0);
    // Password mode leaves here, so it runs without a configured owner password and OwnerPassword
    // stays empty.
    if (passwordMode)
        return true;
    QString error;
    const std::optional<QString> owner =
        PrivateSettings::require(PrivateSettings::MailPdfOwnerPassword, QStringLiteral("The PDF owner password"), &error);
    if (!owner) {
        feedback.ShowError(error);
        return false;
    }
    texts->OwnerPassword = *owner;
    return true;
}

QString EmployeeStatus(const char* prefix, const QString& number)
{
    return QString::fromLatin1(prefix) + QLatin1Char('(') + number + QLatin1Char(')');
}

std::optional<Next> BlankPasswordAnswer(const MailEmployee& employee, const QString& number, const Texts& texts,
                                        RunFeedback& feedback)
{
    if (!employee.EPass.isEmpty() || !texts.AskBlankPassword)
        return std::nullopt;
    // Yes gives EndLoop, which RunLoop counts as a normal end; No passes over this employee only.
    const bool cancel =
        feedback.AskYesNo(QStringLiteral("Password for ") + number + QStringLiteral(" is blank. ")
                          + QStringLiteral("Cancel Operation?"));
    return cancel ? Next::EndLoop : Next::Continue;
}

bool LockStoredDocuments(db::PreparedQueries& statements, const shell::WorkingContext& context, const MailEmployee& employee,
                         const QString& number, const Texts& texts, bool clientNaming, RunFeedback& feedback,
                         std::vector<LockedDocument>* documents)
{
    // Trimmed on both sides, so "12 " and "12" agree. A real difference would pair one employee's
    // documents with another's password.
    if (employee.EmpNo.trimmed() != number.trimmed()) {
        feedback.ShowError(QStringLiteral("ERR1001 Internal Error. Employee : ") + number);
        return false;
    }
    const StoredDocuments docs = ReadStoredDocuments(statements, context, number);
    if (!docs.Error.isEmpty()) {
        feedback.ShowError(docs.Error);
        return false;
    }
    for (const StoredDocument& doc : docs.Rows) {
        // Compared exactly, unlike the test above, and before the document is encrypted or added.
        if (doc.EmpNo != employee.EmpNo) {
            feedback.ShowError(QStringLiteral("ERR101. Internal error found! Employee: ") + number);
            return false;
        }
        const pdf::EncryptedPdf locked = pdf::EncryptPdf(doc.Report, employee.EPass, texts.OwnerPassword);
        // Documents locked before a failure stay in the vector, so the caller must not mail it
        // after false.
        if (!locked.ok()) {
            feedback.ShowError(locked.error);
            return false;
        }
        documents->push_back(
            {doc.Type, DocumentAttachmentName(employee.EmpNo, doc.Type, clientNaming, context.IncomeYearNo()), locked.bytes});
    }
    return true;
}

QStringList TypesOf(const std::vector<LockedDocument>& documents)
{
    QStringList types;
    // Keeps the first occurrence: types A, B, A give A, B.
    for (const LockedDocument& d : documents)
        if (!types.contains(d.Type))
            types << d.Type;
    return types;
}

} // namespace distribution::mailrun
