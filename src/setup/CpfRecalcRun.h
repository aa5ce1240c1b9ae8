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

// Steps in the order given for every employee, in EMP_NO order, inside one transaction (a savepoint
// inside the caller's). An error (the income year's IRAS parameters missing, a failing statement)
// writes nothing. With feedback, a progress bar over the employees' steps, which the user may stop
// (nothing is then written), and at the end each step's own message list (the lines of the
// employees it computed first, and " - END OF PROCESS - ", shown under the step's caption).
CpfRecalcResult RecalculateCpf(db::Connection& conn, const CpfRecalcOptions& options, const QStringList& employees,
                               const std::vector<CpfRecalcStep>& steps, RunFeedback* feedback = nullptr);

} // namespace setup
