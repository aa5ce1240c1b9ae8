/*
 * Runs the pay-history archive form with real windows behind its hooks: one opens the pay-history
 * dialog in archive mode, the others zip files, show texts and ask questions. The form, the dialog
 * and the zip step share one feedback, the caller's or the shell's. The hooks capture locals by
 * reference, so they are valid only while this function runs.
 */
#include "distribution/ui/PayHistoryArchiveCommand.h"

#include "distribution/PayHistoryArchive.h"
#include "distribution/ui/QRprnForm.h"
#include "distribution/ui/ZipFolder.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QScopeGuard>

void RunPayHistoryArchiveCommand(db::Connection& connection, shell::WorkingContext& context,
                                 const QString& paperName, RunFeedback* runFeedback) {
    ShellRunFeedback shellFeedback;
    RunFeedback& feedback = runFeedback ? *runFeedback : shellFeedback;
    distribution::TFormEHISTZIP form(connection, context, feedback);
    form.ShowDialog = [&](const QString& folder, const QString& fileTemplate) {
        QRprnForm = new TQRprnForm(connection, context, feedback, paperName);
        const auto release = qScopeGuard([] {
            delete QRprnForm;
            QRprnForm = nullptr;
        });
        if (!QRprnForm->FormShow())
            return false;
        // Set before the dialog is shown; form.ArchiveModule is read at this moment, not when the
        // hook was assigned.
        QRprnForm->SetArchiveMode(form.ArchiveModule, folder, fileTemplate);
        ui::execDialog(*QRprnForm);
        return QRprnForm->PdfsGenerated;
    };
    form.Zip = [&feedback](const distribution::ZipJob& job, int* count) { return ZipRunFiles(job, count, &feedback); };
    form.Notice = [](const QString& text) { ui::showMessage(text); };
    form.Ask = [](const QString& question) { return ui::confirm(question, ui::Answer::No); };
    const RunResult run = form.RunPayHistoryArchive();
    if (run.IsError())
        ui::showError(run.Message);
    else if (run.IsCancelled() && !run.Message.isEmpty())
        ui::showMessage(run.Message);
}
