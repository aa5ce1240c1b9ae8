/*
 * Maps report steps to the functions that run them, with an optional test of the report modes a
 * step serves. A run goes through the same check that callers can ask for beforehand, so an absent
 * step and an unserved mode end in the same failure result.
 */
#include "ReportStepFactory.h"

#include "Appendix8b.h"
#include "FormAppendix.h"
#include "FormIR8A.h"
#include "FormIRBLK.h"
#include "FormIR8SRB.h"
#include "FormIR8ACHK.h"
#include "FormTotal.h"

void ReportStepFactory::Register(ReportStep step, ReportStepFunction function,
                                 std::function<bool(int)> modes) {
    // Registering a step again replaces both its function and its mode test, so a new entry
    // without modes lifts an earlier restriction.
    steps_[step] = std::move(function);
    modes_[step] = std::move(modes);
}

bool ReportStepFactory::Has(ReportStep step) const {
    return steps_.count(step) > 0;
}

bool ReportStepFactory::Supports(ReportStep step, int mode) const {
    if (!Has(step))
        return false;
    const auto found = modes_.find(step);
    // An empty test stands for all modes.
    return found == modes_.end() || !found->second || found->second(mode);
}

ReportStepResult ReportStepFactory::Run(ReportStep step, const ReportStepInput& input) const {
    const auto found = steps_.find(step);
    if (found == steps_.end() || !Supports(step, input.options.ReportMode))
        return ReportStepResult::From(RunResult::Failure(
            QStringLiteral("The report step %1 is not available.").arg(ReportStepName(step))));
    return found->second(input);
}

ReportStepFactory& ReportStepFactory::Default() {
    // Filled once, on the first call. The reference returned is to the shared object, so a caller
    // that needs a special step for one run must register it in a copy.
    static ReportStepFactory factory = [] {
        ReportStepFactory f;
        f.Register(ReportStep::PrintGrandTotal, [](const ReportStepInput& in) {
            TFormTotal form(in.connection, in.context, in.options);
            return form.PrintGrandTotal();
        });
        RegisterIr8aFormSteps(f);
        RegisterAppendix8bSteps(f);
        RegisterIr8aStationerySteps(f);
        RegisterIr8sFormSteps(f);
        RegisterIr8aCheckingSteps(f);
        RegisterAppendix8aFormSteps(f);
        return f;
    }();
    return factory;
}
