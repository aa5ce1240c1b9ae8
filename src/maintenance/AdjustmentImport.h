#pragma once
// The two workbook imports of IR8A adjustments (IR8A_ADJ, type "C"): rows from 4, columns A to X.
// A checking pass logs every problem of every row, and duplicates, into the error log; only a file
// without any is saved, in one transaction, so an error leaves IR8A_ADJ as it was.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "maintenance/ImportLog.h"
#include "maintenance/ImportSummary.h"
#include "shell/WorkingContext.h"

#include <QString>

namespace db {
class Connection;
}

namespace maintenance {

enum class AdjustmentBatch {
    Amendment,  // batch "A": a new revision when the latest was submitted
    Original,   // batch "O": revision 1
};

struct [[nodiscard]] AdjustmentImportResult : RunResult {
    bool Logged = false;  // the checking pass logged lines: the caller prints the log's listing
    int Inserted = 0;
    int Updated = 0;
    ImportSummary Summary;  // rows saved and blank rows skipped (rows from 4 to the sheet's last row)
};

// Ok with "Import Amendment Adjustment Completed" (or its original twin) in Message; Error with the
// "... Fail. Please refer to the error report." text and Logged set, or with the reason of a refused
// workbook or of an error that rolled the saving pass back.
AdjustmentImportResult ImportAdjustments(db::Connection& connection, const shell::WorkingContext& context,
                                         const QString& fileName, AdjustmentBatch batch, TDataModule_LOGGER& log,
                                         RunFeedback& feedback);

inline AdjustmentImportResult ImportAmendmentAdjustments(db::Connection& connection, const shell::WorkingContext& context,
                                                         const QString& fileName, TDataModule_LOGGER& log, RunFeedback& feedback)
{
    return ImportAdjustments(connection, context, fileName, AdjustmentBatch::Amendment, log, feedback);
}

inline AdjustmentImportResult ImportOriginalAdjustments(db::Connection& connection, const shell::WorkingContext& context,
                                                        const QString& fileName, TDataModule_LOGGER& log, RunFeedback& feedback)
{
    return ImportAdjustments(connection, context, fileName, AdjustmentBatch::Original, log, feedback);
}

} // namespace maintenance
