/*
 * Checks the dialog's input, then chains the generation, the caller's callback and the report step
 * into a single result. RunFormDialog does not call FormDialogCheck, so the caller has to run it
 * first. One feedback object is shared by the generation and the step.
 */
#include "FormDialogRun.h"

#include "common/RunFeedback.h"
#include "engine/GenerationModules.h"
#include "shell/WorkingContext.h"

QString FormDialogCheck(const shell::WorkingContext& context, const QString& empNo1, const QString& empNo2) {
    if (context.MultiCompany && context.SelectedCompany.isEmpty())
        return QStringLiteral("Please select Company Code to generate The Report.");
    // Text order, not numeric: "9" to "10" is refused because "1" sorts before "9". Equal numbers,
    // or two empty ones, pass.
    if (QString::compare(empNo2, empNo1, Qt::CaseSensitive) < 0)
        return QStringLiteral("Invalid Employee No# range !");
    return {};
}

GenerationResult RunDialogGeneration(db::Connection& connection, const shell::WorkingContext& context,
                                     const GenerationOptions& options, RunFeedback& feedback) {
    feedback.ClearMessages();
    GenerationModules modules(connection, context, feedback);
    if (!modules.Created().IsOk()) {
        GenerationResult failed;
        failed.Status = RunStatus::Error;
        failed.Message = modules.Created().Message;
        return failed;
    }
    // The modules are local, so they outlive the generation and are freed before the caller sees
    // its result.
    return RunGeneration(modules, options, feedback);
}

FormRunResult RunFormDialog(db::Connection& connection, const shell::WorkingContext& context,
                            const FormRunOptions& options, const ReportStepFactory& factory,
                            RunFeedback& feedback, const AfterGeneration& afterGeneration,
                            const GenerationRunner& generate, PdfRunDiagnostics* diagnostics) {
    FormRunResult result;
    // Also used for the successful end: it copies whatever status and message it is given.
    const auto fail = [&result](RunStatus status, const QString& message) {
        result.Status = status;
        result.Message = message;
        return result;
    };

    result.Generation = generate(connection, context, GenerationOptionsFor(options), feedback);
    if (!result.Generation.IsOk())
        return fail(result.Generation.Status, result.Generation.Message);
    result.Generated = true;
    if (afterGeneration)
        afterGeneration(result.Generation);

    const ReportStep step = StepForMode(options.ReportMode, options.CheckBox1.ticked);
    const ReportStepResult stepResult =
        factory.Run(step, {connection, context, options, feedback, diagnostics});
    // Taken from the factory, not from the step's status, so a supported step that fails still
    // counts as run.
    result.StepRan = factory.Supports(step, options.ReportMode);
    result.Documents = stepResult.Documents;
    result.Lines = stepResult.Lines;
    result.ExcelFile = stepResult.ExcelFile;
    return fail(stepResult.Status, stepResult.Message);
}
