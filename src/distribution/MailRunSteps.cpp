#include "distribution/MailRunSteps.h"

#include "platform/pdf/EncryptPdf.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/WorkingContext.h"

namespace distribution::mailrun {

bool RunLoop(const std::vector<EmailGridRow>& rows, const std::function<Next(const EmailGridRow&)>& one)
{
    for (const EmailGridRow& row : rows) {
        const Next next = one(row);
        if (next == Next::Stop)
            return false;
        if (next == Next::EndLoop)
            break;
    }
    return true;
}

bool PrepareTexts(const MailProfile& profile, bool passwordMode, const QString& fileType,
                  const QString& encryptedPdfSetting, MailRunUi& ui, Texts* texts)
{
    texts->Subject = passwordMode ? (profile.Desc2.isEmpty() ? QStringLiteral("IRAS Password") : profile.Desc2)
                                  : (profile.Desc1.isEmpty() ? QStringLiteral("Mail IRAS") : profile.Desc1);
    texts->AskBlankPassword = !(fileType == QLatin1String("PDF") &&
                                encryptedPdfSetting.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0);
    if (passwordMode)
        return true;
    QString error;
    const std::optional<QString> owner =
        PrivateSettings::require(PrivateSettings::MailPdfOwnerPassword, QStringLiteral("The PDF owner password"), &error);
    if (!owner) {
        ui.Error(error);
        return false;
    }
    texts->OwnerPassword = *owner;
    return true;
}

QString EmployeeStatus(const char* prefix, const QString& number)
{
    return QString::fromLatin1(prefix) + QLatin1Char('(') + number + QLatin1Char(')');
}

std::optional<MailEmployee> StartEmployee(db::Connection& conn, const EmailGridRow& row, bool skipEmailed,
                                          int pauseMilliseconds, MailRunUi& ui, Next* next)
{
    if (skipEmailed && row.SendDate.isValid()) {
        ui.Status(EmployeeStatus("Skips Employee", row.EmpNo));
        ui.StepProgress();
        ui.Pause(pauseMilliseconds);
        *next = Next::Continue;
        return std::nullopt;
    }
    MailEmployeeRead located = LocateMailEmployee(conn, row.EmpNo);
    if (!located.Error.isEmpty() || !located.Employee.Found) {
        ui.Error(!located.Error.isEmpty()
                     ? located.Error
                     : QStringLiteral("Employee : ") + row.EmpNo + QStringLiteral(" cannot located, execution aborted !"));
        *next = Next::Stop;
        return std::nullopt;
    }
    return std::move(located.Employee);
}

std::optional<Next> BlankPasswordAnswer(const MailEmployee& employee, const QString& number, const Texts& texts,
                                        MailRunUi& ui)
{
    if (!employee.EPass.isEmpty() || !texts.AskBlankPassword)
        return std::nullopt;
    const bool cancel =
        ui.AskYesNo(QStringLiteral("Password for ") + number + QStringLiteral(" is blank. ") + QStringLiteral("Cancel Operation?"));
    return cancel ? Next::EndLoop : Next::Continue;
}

bool LockStoredDocuments(db::Connection& conn, const shell::WorkingContext& context, const MailEmployee& employee,
                         const QString& number, const Texts& texts, bool clientNaming, MailRunUi& ui,
                         std::vector<LockedDocument>* documents)
{
    if (employee.EmpNo.trimmed() != number.trimmed()) {
        ui.Error(QStringLiteral("ERR1001 Internal Error. Employee : ") + number);
        return false;
    }
    const StoredDocuments docs = ReadStoredDocuments(conn, context, number);
    if (!docs.Error.isEmpty()) {
        ui.Error(docs.Error);
        return false;
    }
    for (const StoredDocument& doc : docs.Rows) {
        if (doc.EmpNo != employee.EmpNo) {
            ui.Error(QStringLiteral("ERR101. Internal error found! Employee: ") + number);
            return false;
        }
        const pdf::EncryptedPdf locked = pdf::EncryptPdf(doc.Report, employee.EPass, texts.OwnerPassword);
        if (!locked.ok()) {
            ui.Error(locked.error);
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
    for (const LockedDocument& d : documents)
        if (!types.contains(d.Type))
            types << d.Type;
    return types;
}

} // namespace distribution::mailrun
