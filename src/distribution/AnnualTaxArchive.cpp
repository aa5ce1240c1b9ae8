/*
 * Runs the yearly tax statement archive from start to finish. Settings, names and folders are
 * tested first; only then are the user's log rows and old PDFs removed, after which each step
 * writes its document through the caller's RunStep. The manifest rows are then read from the
 * database, and FinishArchive zips the files. A step that fails or is stopped ends the run with
 * its index in the result, and the later stages are not reached.
 */
#include "AnnualTaxArchive.h"
#include "ArchiveManifest.h"

#include "common/RunFeedback.h"

#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QScopeGuard>

namespace distribution {

namespace {

TaxStatementArchiveResult resultOf(const RunResult& r, int step = -1)
{
    // StoppedAtStep stays -1 for an Ok result and for failures outside the step loop, which pass
    // no step. A failure at Appendix 8A gives 2.
    TaxStatementArchiveResult out;
    static_cast<RunResult&>(out) = r;
    out.StoppedAtStep = r.IsOk() ? -1 : step;
    return out;
}

// The settings a bad PSPARA row can spoil, checked before any log row or PDF is removed: both file
// names and everything the manifest takes from the settings ("RNO", delimiter, group).
RunResult checkSettings(const ArchiveSettings& settings, const QDateTime& at)
{
    RunResult checked = CheckArchiveNames(settings, at);
    if (!checked.IsOk())
        return checked;
    // Built without rows and thrown away; only the verdict on the settings counts.
    Manifest unused;
    return BuildManifest(settings, at, {}, &unused);
}

} // namespace

const std::array<TaxStatementStep, 5>& TaxStatementSteps()
{
    // The static array outlives a run, which TaxStatementStepInput needs because it holds a
    // reference to its step.
    static const std::array<TaxStatementStep, 5> steps = {{
        {"IR8A", 1001, "EIR8A", "IR8A"},
        {"IR8S", 1005, "EIR8S", "IR8S"},
        {"APP8A", 1003, "EAPP8A", "Appendix 8A"},
        {"IR8ASUP", 1002, "EIR8ASUP", "IR8A Supplement"},
        {"APP8B", 1004, "EAPP8B", "Appendix 8B"},
    }};
    return steps;
}

RunResult ClearDocumentLog(db::Connection& conn, const QString& userId, const QString& reportName)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM P_HIST2 WHERE USERID = :USERID AND DEPT_CODE = :RPTNAME "));
    q.bind(QStringLiteral("USERID"), userId);
    q.bind(QStringLiteral("RPTNAME"), reportName);
    // A user without rows of this name is no failure, as on a first run.
    if (!q.exec())
        return RunResult::Failure(QStringLiteral("Cannot clear the archive log %1: %2").arg(reportName, q.lastError()));
    return RunResult::Success();
}

TaxStatementArchiveResult RunTaxStatementArchive(db::Connection& conn, const shell::WorkingContext& context,
                                                 const QString& batch, const TaxStatementArchiveTools& tools,
                                                 RunFeedback& feedback)
{
    const auto& steps = TaxStatementSteps();
    feedback.BeginProgress(int(steps.size()), QString());
    const auto end = qScopeGuard([&feedback] { feedback.EndProgress(); });

    // Calling an empty function object would throw, so both are tested here; FinishArchive tests
    // the zip step itself.
    if (!tools.RunStep || !tools.Now)
        return resultOf(RunResult::Failure(QStringLiteral("The archive run has no form dialog to run.")));
    ArchiveSettings settings;
    QString error;
    if (!ArchiveSettings::Load(conn, QString::fromLatin1(TaxStatementArchiveModule), &settings, &error))
        return resultOf(RunResult::Failure(error));
    // This moment serves the check alone. The names in use are built from a second one taken after
    // the steps, and FinishArchive checks them again.
    RunResult r = checkSettings(settings, tools.Now());
    if (!r.IsOk())
        return resultOf(r);
    ArchiveFolders folders;
    r = LoadArchiveFolder(settings, context.UserId, context.WorkFolder, &folders);
    if (!r.IsOk())
        return resultOf(r);

    for (const TaxStatementStep& step : steps) {
        r = ClearDocumentLog(conn, context.UserId, QString::fromLatin1(step.ReportName));
        if (!r.IsOk())
            return resultOf(r);
    }
    r = DeleteFolderPdfs(folders.LocalUserFolder);
    if (!r.IsOk())
        return resultOf(r);

    for (int i = 0; i < int(steps.size()); ++i) {
        feedback.SetProgressText(QStringLiteral("Generating ") + QString::fromLatin1(steps[i].Caption));
        const TaxStatementStepInput input{steps[i], settings.Parameter(QString::fromLatin1(steps[i].Key)),
                                          folders.UserArchiveFolder, batch};
        r = tools.RunStep(input);
        if (!r.IsOk())
            return resultOf(r, i);
        // Asked after the fifth step too, so a stop there still prevents the zip, with
        // StoppedAtStep 4.
        if (!feedback.StepProgress())
            return resultOf(RunResult::Cancel(), i);
    }

    const QDateTime runDateTime = tools.Now();
    std::vector<ManifestRow> rows;
    if (!ReadTaxStatementManifestRows(conn, context.UserId, context.IncomeYear, &rows, &error))
        return resultOf(RunResult::Failure(error));
    return resultOf(FinishArchive(
        settings, folders, runDateTime, rows, tools.Zip,
        [&feedback](const QString& question) { return feedback.AskYesNo(question); },
        [&feedback](const QString& text) { feedback.Inform(text); }));
}

} // namespace distribution
