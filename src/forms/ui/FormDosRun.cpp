/*
 * Runs the text form job and brings its outcome to the screen: messages first, then a failure,
 * then the viewer if the job asks for it.
 */
#include "FormDosRun.h"

#include "platform/ui/Ui.h"
#include "shell/ui/FormViewer.h"

DosRunResult PrintIr8aAsText(db::Connection& connection, const shell::WorkingContext& context,
                             const FormRunOptions& options, RunFeedback& feedback) {
    TFormDos form(connection, context, options);
    for (const QString& message : form.Messages)
        ui::showMessage(message);
    // Emptied so that the second loop shows only what beginwrite adds.
    form.Messages.clear();
    DosRunResult printed = form.beginwrite(feedback);
    for (const QString& message : form.Messages)
        ui::showMessage(message);
    if (printed.IsError()) {
        ui::showError(printed.Message);
        printed.Message.clear();
    }
    // Reached after a failure too, since ShowViewer is decided apart from the status.
    if (printed.ShowViewer)
        ShowTextViewer(form.ViewerLines, QStringLiteral("CUSTOM"));
    return printed;
}
