#pragma once
// One run of the IR8A form dialog after its checks: regenerate the user's tax records with the
// dialog's options and range, report the counters, then run the mode's report step. A failed or
// cancelled generation ends the run before the step with the engine's message.
#include "FormRunOptions.h"
#include "ReportStepFactory.h"
#include "engine/Generation.h"

#include <functional>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;

// The dispatch's checks, in order: a company chosen in multi-company mode, then a range whose last
// employee number does not sort before the first (the text order the statements use). Empty when
// both pass, else the message.
QString FormDialogCheck(const shell::WorkingContext& context, const QString& empNo1, const QString& empNo2);

struct [[nodiscard]] FormRunResult : RunResult {
    bool Generated = false; // the generation ran to its end
    GenerationResult Generation;
    bool StepRan = false; // the report step ran and returned (its outcome is the run's)
    int Documents = 0;
    QString ExcelFile; // the report step's workbook, to be opened before its lines are shown
};

// Called after a successful generation, before the generation modules are freed and the report step
// runs: the dialog writes its count labels and shows the negative-amount report there.
using AfterGeneration = std::function<void(const GenerationResult&)>;

// The generation of a run; tests put a double in its place.
using GenerationRunner = std::function<GenerationResult(db::Connection&, const shell::WorkingContext&,
                                                        const GenerationOptions&, RunFeedback&)>;
// The engine's generation: the three modules created, the run, the modules freed.
GenerationResult RunDialogGeneration(db::Connection& connection, const shell::WorkingContext& context,
                                     const GenerationOptions& options, RunFeedback& feedback);

FormRunResult RunFormDialog(db::Connection& connection, const shell::WorkingContext& context,
                            const FormRunOptions& options, const ReportStepFactory& factory,
                            RunFeedback& feedback, const AfterGeneration& afterGeneration = {},
                            const GenerationRunner& generate = RunDialogGeneration,
                            PdfRunDiagnostics* diagnostics = nullptr);
