#pragma once
// The batches of an API submission: the user's unsubmitted documents of the year removed, the tax
// records generated, and the employees to send planned in IRASAPI_TEMP, 200 to a batch. An original
// plan leaves out employees already submitted; an amendment takes only pending amendments of the
// chosen revision. Also the console's environment label from the stored submission address.
#include "common/RunResult.h"
#include "engine/Generation.h"

#include <QDate>
#include <QString>
#include <memory>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class GenerationModules;
class QLockFile;
class RunFeedback;
class TDataModule4;

inline constexpr int ApiBatchSize = 200;

struct ApiPlanOptions {
    QString BatchInd = QStringLiteral("O");  // "O" original, "A" amendment
    bool ExcludeIR21 = true;
    int Revision = 1;
    QString Kind = QStringLiteral("C");  // the IR8AR type: "C", or "L" for the supplement
    int BatchSize = ApiBatchSize;
};

struct [[nodiscard]] ApiPlanResult : RunResult {
    int Planned = 0;
    int Batches = 0;
    GenerationResult Generation;
};

inline const QString ApiSubmissionRunningMessage =
    QStringLiteral("An IRAS API submission is running for this company. Please try again when it has finished.");

// The lock file the submitter holds while it sends on a company file: IRASAPI.lock beside it.
QString ApiLockFilePath(const db::Connection& conn);

// The company's lock that a submitter run holds while it sends, held by this object while it lives
// so that no run sends while the unsent documents are purged. On a company file it is the lock file
// beside it; on a server, where the submitter may run on another machine, the server's run lock of
// the submitter, taken on this connection and given up again when the object goes.
class ApiSubmitterLock {
public:
    explicit ApiSubmitterLock(db::Connection& conn);
    ~ApiSubmitterLock();
    ApiSubmitterLock(const ApiSubmitterLock&) = delete;
    ApiSubmitterLock& operator=(const ApiSubmitterLock&) = delete;

    bool held() const { return error_.isEmpty(); }
    // ApiSubmissionRunningMessage while a run holds it; otherwise why it could not be taken.
    const QString& error() const { return error_; }

private:
    db::Connection& conn_;
    std::unique_ptr<QLockFile> file_;
    bool onServer_ = false;
    QString error_;
};

// Deletes the user's plan.
bool ClearBatchPlan(db::Connection& conn, const shell::WorkingContext& context, QString* error);
// Deletes the user's documents of the year and batch letter that were never submitted, with their
// detail rows, for the selected company (none: documents without a company).
bool PurgeUnsubmittedDocuments(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                               QString* error);
// An active detail row of a submitted document of the year, batch letter and kind.
bool IsAlreadySubmitted(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                        const QString& empNo, const QString& kind, bool& submitted, QString* error);
// An IR8A_ADJ row of the revision and batch letter not yet submitted (RECORDID 0), among the user's employees.
bool HasPendingAmendment(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                         const QString& kind, int revision, const QString& empNo, bool& pending, QString* error);
// Plans the employee into the batch unless the key (employee, user, batch letter, kind) is planned.
bool AddBatchEmployee(db::Connection& conn, const shell::WorkingContext& context, const QString& batchInd,
                      const QString& kind, const QString& empNo, const QString& nric, int batchNo, QString* error);

// The whole preparation. The purge holds the submitter's lock and is one transaction with the
// clearing; the plan is written in one transaction, so a stop at "Cancel the process.........." (the
// feedback's step answering false) or an error leaves no plan.
ApiPlanResult PrepareBatches(TDataModule4& dm, GenerationModules& modules, const ApiPlanOptions& options,
                             RunFeedback& feedback);

enum class StatusColour { Black, Red, Lime };

// The environment label of the console for the stored API_URL.
struct ApiEnvironment {
    QString Text;
    StatusColour Colour = StatusColour::Red;
    bool StepsEnabled = true;
    QString Error;
};

inline const QString ApiSandboxUrl = QStringLiteral("https://apisandbox.iras.gov.sg/iras/sb/EmpIncomeRecords/Submit");
inline const QString ApiProductionUrl = QStringLiteral("https://apiservices.iras.gov.sg/iras/prod/EmpIncomeRecords/submit");

ApiEnvironment CheckApiUrl(const QString& url, const QDate& today);
// The PARAMETER of IRASAPI_SETUP's row `code`; empty when there is none.
bool ReadApiSetting(db::Connection& conn, const QString& code, QString& value, QString* error);
// IRASAPI_SETUP's "API_URL" parameter; empty when there is none.
bool ReadApiUrl(db::Connection& conn, QString& url, QString* error);
// Lime for "Success", red for "Fail", black otherwise.
StatusColour StatusColourOf(const QString& status);
