#pragma once
// The steps the SMTP and Exchange runs share: the texts of a run, the loop with each row's skip test
// and the locating of its employee, the blank-password question, the stored documents locked for
// mailing.
#include "distribution/MailMerge.h"
#include "distribution/MailProfile.h"
#include "distribution/MailRun.h"
#include "common/RunFeedback.h"

#include <functional>
#include <optional>

namespace db {
class PreparedQueries;
}

namespace distribution::mailrun {

enum class Next { Continue, EndLoop, Stop };

// The run's feedback and the stop it has answered: once a step says stop, the run ends before the
// next employee.
struct Progress {
    RunFeedback& Feedback;
    bool Stopped = false;
    void Step()
    {
        if (!Feedback.StepProgress())
            Stopped = true;
    }
};

// Each row in turn: the skip test and the employee located, then `one` for the employee and the
// row's number. `sentList`, which `one` fills, comes back sorted without repeats. True when the loop
// ran to its end (an EndLoop ends it normally too); false after a Stop.
bool RunLoop(db::PreparedQueries& statements, const std::vector<EmailGridRow>& rows, const MailRunChoices& options,
             Progress& progress, const std::function<Next(const MailEmployee& employee, const QString& number)>& one,
             QStringList& sentList);

struct Texts {
    QString Subject;
    bool AskBlankPassword = true;
    QString OwnerPassword;  // document mode only
};

// False after telling why the run cannot go on (the owner password is not configured).
bool PrepareTexts(const MailProfile& profile, const MailRunChoices& options, RunFeedback& feedback, Texts* texts);

// Asked when the employee's password is blank and encryption is not switched off: what becomes of
// the row (nothing is sent to the employee either way). Nothing when the row goes on.
std::optional<Next> BlankPasswordAnswer(const MailEmployee& employee, const QString& number, const Texts& texts,
                                        RunFeedback& feedback);

struct LockedDocument {
    QString Type;  // as stored
    QString Name;  // the attachment name
    QByteArray Bytes;
};

// The employee's stored documents of the year and company, each encrypted with the mail password.
// False after the stop's box (ERR1001, ERR101, a database or PDF error).
bool LockStoredDocuments(db::PreparedQueries& statements, const shell::WorkingContext& context, const MailEmployee& employee,
                         const QString& number, const Texts& texts, bool clientNaming, RunFeedback& feedback,
                         std::vector<LockedDocument>* documents);

// The distinct types of the documents, in order.
QStringList TypesOf(const std::vector<LockedDocument>& documents);

// "Sending To Employee(" + number + ")", and the like.
QString EmployeeStatus(const char* prefix, const QString& number);

} // namespace distribution::mailrun
