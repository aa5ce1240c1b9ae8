#pragma once
// What the file writers of one income-tax format run share: the options the generator dialog hands
// in, the data module, the run's employees, the error log and the feedback. A writer can be called
// alone with these (its tests insert IR8AR and IRDX8A rows and run no generation).
#include "common/RunResult.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

class IncomeTaxErrorLog;
class IncomeTaxRecordFile;
class RunFeedback;
class TDataModule4;
class Appendix8ARow;
struct SubmissionEmployee;
namespace paths {
class StagedFiles;
}

struct IncomeTaxRunOptions {
    // The five file names of the dialog: IR8A, IR8S, Appendix 8A, Appendix 8B (chunk names are
    // derived from it) and the supplementary file.
    QString Ir8aFile;
    QString Ir8sFile;
    QString App8aFile;
    QString App8bFile;
    QString SupplementFile;
    // The IR8AR record type written: "C", or "L" for a supplementary API batch.
    QString Kind = QStringLiteral("C");
    // The batch combo's value: "O" original or "A" amendment.
    QString Batch = QStringLiteral("O");
    int Revision = 0;
    bool ExcludeIR21 = false;
    bool GlobalZero = false;
    // The fund choice's second item: "Designated Pension/Provident Fund" in place of the CPF.
    bool DesignatedFund = false;
    bool WriteSupplement = false;
    bool ApiMode = false;
    int ApiBatchNo = 0;
    // The header's date; today when null.
    QDate RunDate;
    // The trace window's sink; may be empty.
    std::function<void(const QString&)> TraceLine;

    QDate EffectiveRunDate() const;
};

struct IncomeTaxWriter {
    TDataModule4& dm;
    const std::vector<SubmissionEmployee>& employees;
    const IncomeTaxRunOptions& options;
    IncomeTaxErrorLog& log;
    RunFeedback& feedback;
    // The run's set of files, written under temporary names and put in place together; none when a
    // writer runs alone.
    paths::StagedFiles* staged = nullptr;
};

// One file writer's outcome: Ok, Cancelled (the user said Yes to the cancel question) or Error,
// with the number of detail records written.
struct [[nodiscard]] IncomeTaxFileResult : RunResult {
    int Count = 0;
    QString CountLabel;  // "Total IR8A Employee Count : 3"
};

// Ends a writer that must leave no file: the record file is discarded, the progress ended, and
// `result` returned with `status` and `message`. A writer alone also removes the file under `path`;
// in a run that stages its set, that file belongs to the previous set, which the run keeps.
IncomeTaxFileResult StopFile(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& path,
                             IncomeTaxFileResult result, RunStatus status, const QString& message = QString());
// The same with the progress left running.
IncomeTaxFileResult DropFile(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& path,
                             IncomeTaxFileResult result, RunStatus status, const QString& message);

// Opens a writer's file (under the run's temporary name when the run stages its files) and makes it
// the log's current file.
bool OpenRunFile(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& path, QString* error);

// The employee's line of a writer's progress, `label` + number; false when the user chose to stop.
bool StepEmployee(const IncomeTaxWriter& writer, const QString& label, const QString& empNo);

// One detail record: in API runs the employee's IRASAPI_TEMP row marked under `apiFlag` (the run's
// kind as `writer` has it), then the employee made the log's current employee and counted in
// `count`, the record built by `detail` and written. False with `error` when the mark or the write
// fails or the error log could not take a row.
bool WriteDetailRecord(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& empNo,
                       const QString& apiFlag, const std::function<QString()>& detail, int& count, QString* error);

// Ends a writer's file: put in place with `keep` (a staged file: left for its set), otherwise
// discarded with any file under `path` (a staged file: the set's run removes that file).
bool FinishFile(IncomeTaxRecordFile& out, const QString& path, bool keep, QString* error);

// The employee's Appendix 8A row of the run (REC_ID "O", the batch, the revision above 0); none
// with the zero-values option. Empty when there is none.
bool FindRunIrdx8a(const IncomeTaxWriter& writer, const QString& empNo, Appendix8ARow& row);

// Marks the employee's IRASAPI_TEMP row of the run's API batch: the flag column := true. A missing
// row is not reported; a failing statement is.
bool MarkApiEmployee(const IncomeTaxWriter& writer, const QString& empNo, const QString& flagColumn, QString* error);
