#pragma once
// The run of the income-tax generator window: the user's employees with an IR8AR row of the run's
// kind, the tax-record generation (not in API mode), then the file writers in their order. The
// window drives it through its RunFeedback (progress, the cancel question) and reads the result.
#include "IncomeTaxRun.h"
#include "engine/Generation.h"

#include <QStringList>
#include <vector>
#include <functional>

namespace db {
class Connection;
class Query;
class ReadSnapshot;
}
class GenerationModules;
class IncomeTaxErrorLog;
class TDataModule4;
struct SubmissionEmployee;

// What every file run reports besides its own counts and labels.
struct [[nodiscard]] FileRunResult : RunResult {
    // The engine's outcome; only when the run generated.
    GenerationResult Generation;
    bool Generated = false;
    // The files left on disk; none unless the run is Ok.
    QStringList FilesWritten;
    // Rows were logged (and kept): the caller shows the error listing.
    bool ErrorsLogged = false;
    // The window's last status text.
    QString FinalLabel;
};

struct [[nodiscard]] IncomeTaxRunResult : FileRunResult {
    // The count labels of the files written ("Total IR8A Employee Count : 3").
    QString LabelIR8A;
    QString LabelCountIR8S;
    QString LabelIR8ASUP;
    // Empty when the Appendix 8A writer left the label as it was.
    QString LabelAP8A;
    QString LabelIR8AB;
    // The employees written to all Appendix 8B chunks.
    int App8bEmployeeCount = 0;
    // The Appendix 8B name field after the run: the dialog's name, or in API mode the first chunk's.
    QString App8bName;
    // API mode: the batch's chunk files beyond the first.
    QStringList App8bChunkFiles;
};

// The run's texts.
inline const QString TooManyEmployeesMessage = QStringLiteral("The maximun number of employee is 9999. Program exit !");
inline const QString CancelledLabel = QStringLiteral("User cancels the process....");
inline const QString SucceededLabel = QStringLiteral("All files have been generated successfully.");

// The employee columns every submission file reads: EMPLOYEE of the user's work rows joined with the
// IR8AR rows, the selection and access filters applied. Callers add their IR8AR conditions and order.
void PrepareSubmissionEmployeeQuery(db::Query& q, TDataModule4& dm);
// Opens the query and reads its rows; false with *error when it fails.
bool ReadSubmissionEmployees(db::Query& q, std::vector<SubmissionEmployee>& employees, QString* error);

// The user's employees of the run in employee order: EMPLOYEE with the user's work rows and IR8AR
// rows of the kind (in API mode only the batch's employees), the selection and access filters
// applied. False with *error when the query fails.
bool LoadIncomeTaxEmployees(TDataModule4& dm, const IncomeTaxRunOptions& options,
                            std::vector<SubmissionEmployee>& employees, QString* error);

// The Appendix 8B chunk names derived from the dialog's name, chunk n for the groups 5n-4 to 5n:
// fifteen outside API mode (X_1.TXT to X_9.TXT with the file-name part upper-cased, then
// appd8_10.txt to appd8_15.txt beside them), twenty named by the API batch in API mode.
QStringList App8bChunkNames(const QString& editText, bool apiMode, int apiBatchNo = 0);

// Every file a run may write under the options' names: the set that a run publishes or leaves as it was.
QStringList IncomeTaxRunFileNames(const IncomeTaxRunOptions& options);

// The year's tax records made anew before a file run writes them: the modules' check, the generation
// over the year's periods with the run's batch, revision and filters, then the records reloaded.
// Cancelled or an error when the generation ends so; `generation` holds its result either way.
RunResult GenerateRecordsForRun(TDataModule4& dm, GenerationModules* modules, const IncomeTaxRunOptions& options,
                                RunFeedback& feedback, GenerationResult& generation);

using LoadRunEmployees = std::function<bool(std::vector<SubmissionEmployee>& employees, QString* error)>;

// The start every file run shares: "Prepare for writing........please wait" shown, the data module
// and the year's parameter row checked, the records generated unless `generate` is false (into the
// result's Generation and Generated), `snapshot` begun, so that the employees read by `load` and
// everything the files read after them are the company at one moment, and their number held to what
// the files can number. Not Ok with the status and message the run stops with.
[[nodiscard]] RunResult StartFileRun(TDataModule4& dm, GenerationModules* modules, const IncomeTaxRunOptions& options,
                                     bool generate, RunFeedback& feedback, db::ReadSnapshot& snapshot,
                                     const LoadRunEmployees& load, FileRunResult& result,
                                     std::vector<SubmissionEmployee>& employees);

// A run that stops: nothing listed as written, the status and message kept and shown as the last
// status text ("User cancels the process...." when cancelled). The previous set of files stays.
void StopFileRun(FileRunResult& result, RunStatus status, const QString& message, bool errorsLogged);

// Puts a run's staged set in place; every name of `runFiles` that the run did not write loses the
// file an earlier run left there, so that the folder holds this run's set alone.
bool PublishRunFiles(paths::StagedFiles& staged, const QStringList& runFiles, QString* error);

// The whole run. `modules` are the generation modules made with the window (unused in API mode).
// Cancelled or an error ends the run at once: no later writer runs, every file under the run's names
// is deleted and the run's error-log rows and API marks are rolled back. Otherwise the rows and
// marks are committed.
IncomeTaxRunResult GenerateIncomeTaxFiles(TDataModule4& dm, GenerationModules* modules,
                                          const IncomeTaxRunOptions& options, IncomeTaxErrorLog& log,
                                          RunFeedback& feedback);
