/*
 * Rounds the TOTAL of each record in place, stepping the progress bar as it goes.
 */
#include "engine/RoundTotals.h"

#include "engine/Ir8aRecord.h"

RoundTotalsResult RoundTotals(Ir8aRecordSet& records, bool roundDown, RunFeedback& feedback)
{
    RoundTotalsResult result;
    feedback.BeginProgress(10, QStringLiteral("Calculate Total record Record,please wait !"));
    for (Ir8aRecord* row : records.Rows()) {
        // Asked before rounding, so the record at which the user stops is neither changed nor
        // counted.
        if (!feedback.StepProgress()) {
            result.cancelled = true;
            break;
        }
        row->TOTAL = RoundAmount(row->TOTAL, roundDown);
        ++result.rounded;
    }
    return result;
}
