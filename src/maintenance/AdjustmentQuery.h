#pragma once
// "&Query" of the benefits editor's "IR8A Adjustment" page: the employee's current-year record as a
// generation computes it, copied into the employee's adjustment row of IR8A_ADJ.
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QString>

class RunFeedback;

namespace db {
class Connection;
class RecordSet;
}

namespace maintenance {

// The page's choices, which a new row takes on its first store: "Current Year" C or "Last Year" L,
// "Original" O or "Amendment" A.
struct AdjustmentPageChoices {
    QString Type = QStringLiteral("C");
    QString Batch = QStringLiteral("A");
};

// A new adjustment row of the page: the employee, the income year, TYPE "C" and BATCH_IND "A".
void FillNewAdjustmentRow(db::RecordSet& rows, const QString& empNo, const shell::WorkingContext& context);

// The first store of a new row takes the page's choices; a stored row keeps its own.
void ApplyAdjustmentPageChoices(db::RecordSet& rows, const AdjustmentPageChoices& choices);

// `rows` are the employee's adjustment rows of the income year (IR8A_ADJ by EMPCODE and IRYEAR),
// open. The generation runs for the employee (PopulateFromGeneration); when it gives the employee a
// record, the current row (a new one when there is none) takes its amounts (GRATUITYAMT without
// GRATUITY2, PROFIT_AFTER_2003 = PROFIT) and is stored. The user's IR8AR rows are gone afterwards.
// An engine that cannot be created, a cancel, a failed run or a refused store change nothing of the
// row and come back with their message.
RunResult RunAdjustmentQuery(db::Connection& connection, const shell::WorkingContext& context, db::RecordSet& rows,
                             const QString& empNo, const AdjustmentPageChoices& choices, RunFeedback& feedback);

} // namespace maintenance
