#pragma once
// The annual tax statement archive: the five tax forms written as PDFs by the form dialog's archive
// modes, zipped with a manifest for the document-management system. The run's order and its stops
// are here; the window supplies what needs widgets (the hidden dialog of a step and the zip) and
// its feedback: a progress of the five steps, the question and the closing notice.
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
class RunFeedback;

namespace distribution {

struct TaxStatementStep {
    const char* Key;         // PSPARA key of its file-name template
    int ReportMode;          // the form dialog's archive mode
    const char* ReportName;  // DEPT_CODE of its P_HIST2 rows
    const char* Caption;     // the document as the window names it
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

// What the run has done for it that is not feedback.
struct TaxStatementArchiveTools {
    // Runs one document's dialog; anything but Ok ends the archive run (the dialog has shown why).
    std::function<RunResult(const TaxStatementStepInput& input)> RunStep;
    ZipStep Zip;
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
// The feedback's progress runs over the five steps: begun before anything else, a step's text
// ("Generating " and its caption) when it starts and a step when it is completed; a step the user
// stopped ends the run there, Cancelled. Its question is the manifest's replacement, its notice the
// count of files zipped.
TaxStatementArchiveResult RunTaxStatementArchive(db::Connection& conn, const shell::WorkingContext& context,
                                                 const QString& batch, const TaxStatementArchiveTools& tools,
                                                 RunFeedback& feedback);

} // namespace distribution
