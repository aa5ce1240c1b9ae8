/*
 * Runs the archive as a chain of steps that hand on a RunResult, the first one that is not Ok
 * ending the run. Settings and folders are loaded into members that the later steps read, so the
 * steps depend on the order in RunPayHistoryArchive. Old log rows and PDFs go first, the dialog
 * callback writes the new PDFs, and the P_HIST4 rows then feed the manifest.
 */
#include "distribution/PayHistoryArchive.h"

#include "distribution/ArchiveManifest.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

namespace distribution {

TFormEHISTZIP::TFormEHISTZIP(db::Connection& connection, const shell::WorkingContext& context,
                             RunFeedback& feedback)
    : Settings(QString::fromLatin1(PayHistoryArchiveModule)), conn_(connection), context_(context),
      feedback_(feedback) {}

RunResult TFormEHISTZIP::ClearDocumentLog() {
    db::Query remove(conn_);
    // Both conditions matter: rows of other users and of other modules share the table and must
    // stay.
    remove.setSql(QStringLiteral("DELETE FROM P_HIST4 WHERE USERID = :USERID AND DEPT_CODE = :RPTNAME"));
    remove.bind(QStringLiteral("USERID"), context_.UserId);
    remove.bind(QStringLiteral("RPTNAME"), ArchiveModule);
    if (!remove.exec())
        return RunResult::Failure(remove.lastError());
    return RunResult::Success();
}

RunResult TFormEHISTZIP::GeneratePayHistoryArchive() {
    const QString fileTemplate = Settings.Parameter(QLatin1String(PayHistoryTemplateKey));
    const GenerationResult generated = Generate(conn_, context_, GenerationOptions{}, feedback_);
    if (!generated.IsOk())
        return {generated.Status, generated.Message, generated.Lines};
    // An unset callback counts as a dialog that did not finish, so the run ends as Cancelled.
    if (!ShowDialog || !ShowDialog(Folders.UserArchiveFolder, fileTemplate))
        return {RunStatus::Cancelled, QString::fromLatin1(PayHistoryArchiveNotWritten), {}};
    return RunResult::Success();
}

RunResult TFormEHISTZIP::WriteManifest() {
    std::vector<ManifestRow> rows;
    QString error;
    if (!ReadPayHistoryManifestRows(conn_, context_.UserId, ArchiveModule, &rows, &error))
        return RunResult::Failure(error);
    return FinishArchive(Settings, Folders, RunDateTime, rows, Zip, Ask, Notice);
}

RunResult TFormEHISTZIP::RunPayHistoryArchive() {
    QString error;
    if (!ArchiveSettings::Load(conn_, ArchiveModule, &Settings, &error))
        return RunResult::Failure(error);
    RunResult result = CheckArchiveNames(Settings, QDateTime::currentDateTime());
    if (result.IsOk())
        result = LoadArchiveFolder(Settings, context_.UserId, context_.WorkFolder, &Folders);
    if (result.IsOk())
        result = ClearDocumentLog();
    if (result.IsOk())
        result = DeleteFolderPdfs(Folders.LocalUserFolder);
    if (result.IsOk())
        result = GeneratePayHistoryArchive();
    if (!result.IsOk())
        return result;
    // Taken after the PDF step, so FinishArchive gets the time at which the PDFs were done, not
    // the start of the run.
    RunDateTime = QDateTime::currentDateTime();
    return WriteManifest();
}

} // namespace distribution
