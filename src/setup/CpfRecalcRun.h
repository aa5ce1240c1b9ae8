#pragma once
// A headless CPF recalculation: the run's data read once, the engine driven over the given steps
// for every employee, and what changed written back inside the caller's transaction.
#include "CountPayTrxObject.h"
#include "common/RunFeedback.h"
#include "common/RunResult.h"

#include <vector>

namespace setup {

// The fewest employee-steps between two passes to the run's feedback, whatever the clock says.
inline constexpr int CpfRecalcStepsPerFeedback = 128;

struct CpfRecalcStep {
    QString period;
    QString cycle;
    int runYear = 0;
};

struct [[nodiscard]] CpfRecalcResult : RunResult {
    QStringList Notices;  // what could not be recomputed, missing set-up
};

// The message-list window's caption while a step runs: "Process End Month Payroll Period : 202201".
QString PeriodCycleCaption(const QString& period, const QString& cycle);

// Steps in the order given, every employee within a step. An error (the income year's IRAS
// parameters missing, a failing statement) writes nothing. With feedback, each step gets its own
// message list (the employees' lines and " - END OF PROCESS - ", shown under the step's caption)
// and window messages are let through once per employee; a run has no stop.
CpfRecalcResult RecalculateCpf(db::Connection& conn, const CpfRecalcOptions& options, const QStringList& employees,
                               const std::vector<CpfRecalcStep>& steps, RunFeedback* feedback = nullptr);

} // namespace setup
