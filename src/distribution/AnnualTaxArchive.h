#pragma once
// The annual tax statement archive: the five tax forms written as PDFs by the form dialog's archive
// modes, zipped with a manifest for the document-management system. The run's order and its stops
// are here; the window supplies what needs widgets (the hidden dialog of a step, the status labels,
// the zip and the questions).
#include "distribution/ArchiveKit.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

namespace distribution {

struct TaxStatementStep {
    const char* Key;         // PSPARA key of its file-name template
    int ReportMode;          // the form dialog's archive mode
    const char* ReportName;  // DEPT_CODE of its P_HIST2 rows
};

// The five documents in the order they are written: IR8A, IR8S, Appendix 8A, IR8A supplement,
// Appendix 8B.
const std::array<TaxStatementStep, 5>& TaxStatementSteps();

// What a step hands to the form dialog.
struct TaxStatementStepInput {
    const TaxStatementStep& Step;
    QString FileTemplate;   // empty when the key has no row
    QString ArchiveFolder;  // UserArchiveFolder
    QString Batch;          // "O", "A" or "Z"
};

enum class TaxStepState { Waiting, Generating, Completed };

struct TaxStatementArchiveHooks {
    // A step's status label; `index` into TaxStatementSteps().
    std::function<void(int index, TaxStepState state)> Status;
    // Runs one document's dialog; anything but Ok ends the archive run (the dialog has shown why).
    std::function<RunResult(const TaxStatementStepInput& input)> RunStep;
    ZipStep Zip;
    ArchiveQuestion Ask;
    ArchiveNotice Notice;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};

struct [[nodiscard]] TaxStatementArchiveResult : RunResult {
    int StoppedAtStep = -1;  // the step that ended the run; its dialog has shown the message
};

// "DELETE FROM P_HIST2 WHERE USERID = :USERID AND DEPT_CODE = :RPTNAME" for the user and name.
RunResult ClearDocumentLog(db::Connection& conn, const QString& userId, const QString& reportName);

// The run of "&Generate": the settings checked before anything is removed, the user's log rows of the
// five names cleared, the user's folder emptied of PDFs, the five steps, then the zip, the manifest
// and the clean-up of the archive kit. A stop leaves the PDFs written so far in the folder.
TaxStatementArchiveResult RunTaxStatementArchive(db::Connection& conn, const shell::WorkingContext& context,
                                                 const QString& batch, const TaxStatementArchiveHooks& hooks);

} // namespace distribution
