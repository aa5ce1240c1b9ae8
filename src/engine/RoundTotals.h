#pragma once
// The last pass of a generation run: every TOTAL of the user's records rounded the way the run
// rounds amounts (whole dollars cut toward zero when the run rounds down, else unchanged).
#include "common/RunFeedback.h"

class Ir8aRecordSet;

struct RoundTotalsResult {
    int rounded = 0;  // the first `rounded` records (in index order) were rounded; the rest are as they were
    bool cancelled = false;
};

// Starts the progress bar and steps it once per record; the caller ends it with the run. A stop
// leaves the remaining totals unrounded (the run then drops all of its work).
[[nodiscard]] RoundTotalsResult RoundTotals(Ir8aRecordSet& records, bool roundDown, RunFeedback& feedback);
