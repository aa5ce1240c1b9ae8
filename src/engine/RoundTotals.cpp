#include "engine/RoundTotals.h"

RoundTotalsResult RoundTotals(QList<Currency>& totals, bool roundDown, RunFeedback& feedback)
{
    RoundTotalsResult result;
    feedback.BeginProgress(10, QStringLiteral("Calculate Total record Record,please wait !"));
    for (Currency& total : totals) {
        if (!feedback.StepProgress()) {
            result.cancelled = true;
            break;
        }
        if (roundDown) total = total.truncatedWhole();
        ++result.rounded;
    }
    return result;
}
