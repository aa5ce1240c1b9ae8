#pragma once
// "Pay History Report - Archive and Manifest File": the generation run, one pay-history PDF per
// employee written by the pay-history dialog in archive mode, then the zip and the manifest of the
// user's P_HIST4 rows in the archive root. Never shown: the dialog, the zip step and the questions
// come in as callbacks that the windows provide.
#include "common/RunResult.h"
#include "distribution/ArchiveKit.h"
#include "forms/FormDialogRun.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;

namespace distribution {

inline constexpr char PayHistoryTemplateKey[] = "PHIST";

// Shows the pay-history dialog in archive mode for `folder` (Windows spelling) and the file-name
// template; true when its PDF run ended normally (not refused, closed, stopped or failed).
using PayHistoryDialogStep = std::function<bool(const QString& folder, const QString& fileTemplate)>;

class TFormEHISTZIP {
public:
    TFormEHISTZIP(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback);

    const QString ArchiveModule = QString::fromLatin1(PayHistoryArchiveModule);
    ArchiveSettings Settings;
    ArchiveFolders Folders;
    QDateTime RunDateTime;

    GenerationRunner Generate = RunDialogGeneration;
    PayHistoryDialogStep ShowDialog;
    ZipStep Zip;
    ArchiveQuestion Ask;
    ArchiveNotice Notice;

    // The run: the names checked before anything is removed, the user's old rows and PDFs removed,
    // the PDFs written, then zip, manifest and clean-up. A stop or failure before the zip leaves the
    // PDFs written so far and no archive; Cancelled when the PDF step did not end normally.
    [[nodiscard]] RunResult RunPayHistoryArchive();
    // The user's P_HIST4 rows of the module.
    [[nodiscard]] RunResult ClearDocumentLog();
    // The generation with default options, then the dialog with the "PHIST" template.
    [[nodiscard]] RunResult GeneratePayHistoryArchive();
    // The manifest of the user's P_HIST4 rows by employee, after the zip; the PDFs removed then.
    [[nodiscard]] RunResult WriteManifest();

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
    RunFeedback& feedback_;
};

// The text of a run whose PDF step did not end normally.
inline constexpr char PayHistoryArchiveNotWritten[] = "The archive was not written.";

} // namespace distribution
