#pragma once
// The steps the SMTP and Exchange runs share: the texts of a run, the skip test and the locating of
// an employee, the blank-password question, the stored documents locked for mailing, and the loop.
#include "distribution/MailMerge.h"
#include "distribution/MailProfile.h"
#include "distribution/MailRun.h"

#include <functional>
#include <optional>

namespace distribution::mailrun {

enum class Next { Continue, EndLoop, Stop };

// True when the loop ran to its end (an EndLoop ends it normally too); false after a Stop.
bool RunLoop(const std::vector<EmailGridRow>& rows, const std::function<Next(const EmailGridRow&)>& one);

struct Texts {
    QString Subject;
    bool AskBlankPassword = true;
    QString OwnerPassword;  // document mode only
};

// False after telling why the run cannot go on (the owner password is not configured).
bool PrepareTexts(const MailProfile& profile, bool passwordMode, const QString& fileType,
                  const QString& encryptedPdfSetting, MailRunUi& ui, Texts* texts);

// The skip test, then the employee located. Nothing, with *next, when the row ends there.
std::optional<MailEmployee> StartEmployee(db::Connection& conn, const EmailGridRow& row, bool skipEmailed,
                                          int pauseMilliseconds, MailRunUi& ui, Next* next);

// Asked when the employee's password is blank and encryption is not switched off: what becomes of
// the row (nothing is sent to the employee either way). Nothing when the row goes on.
std::optional<Next> BlankPasswordAnswer(const MailEmployee& employee, const QString& number, const Texts& texts,
                                        MailRunUi& ui);

struct LockedDocument {
    QString Type;  // as stored
    QString Name;  // the attachment name
    QByteArray Bytes;
};

// The employee's stored documents of the year and company, each encrypted with the mail password.
// False after the stop's box (ERR1001, ERR101, a database or PDF error).
bool LockStoredDocuments(db::Connection& conn, const shell::WorkingContext& context, const MailEmployee& employee,
                         const QString& number, const Texts& texts, bool clientNaming, MailRunUi& ui,
                         std::vector<LockedDocument>* documents);

// The distinct types of the documents, in order.
QStringList TypesOf(const std::vector<LockedDocument>& documents);

// "Sending To Employee(" + number + ")", and the like.
QString EmployeeStatus(const char* prefix, const QString& number);

} // namespace distribution::mailrun
