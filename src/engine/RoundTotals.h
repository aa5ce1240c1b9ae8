#pragma once
// The last pass of a generation run: every TOTAL of the user's records rounded the way the run
// rounds amounts (whole dollars cut toward zero when the run rounds down, else unchanged).
#include "common/Currency.h"
#include "common/RunFeedback.h"

#include <QList>

struct RoundTotalsResult {
    int rounded = 0;  // the first `rounded` totals were rounded; the rest are as they were
    bool cancelled = false;
};

// Starts the progress bar and steps it once per total; the caller ends it with the run. A stop
// leaves the remaining totals unrounded.
[[nodiscard]] RoundTotalsResult RoundTotals(QList<Currency>& totals, bool roundDown, RunFeedback& feedback);
