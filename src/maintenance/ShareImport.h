#pragma once
// The share-option import: the year's APPD8B rows of the user's employees replaced by the rows of a
// workbook filled from the share template (data from row 10 to the sheet's last row, columns A to Q;
// blank rows skipped) or of a comma-separated text file (from line 10, columns A to P). Every row is checked first and nothing changes when a check fails; the deletion
// and the new rows are then written in one transaction, so any error leaves the year as it was.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "maintenance/ImportSummary.h"
#include "shell/WorkingContext.h"

#include <QString>

namespace db {
class Connection;
}

namespace maintenance {

// The cell holds a number whose fractional part, written with ten decimals, has nothing beyond n
// digits; the sign does not count. *isNumber is cleared for a cell that is not a number.
bool HasAtMostDecimals(const QString& cell, int n, bool* isNumber = nullptr);

// Lines: the findings of a refused file, or the rows that found no free slot ("Employee# " + B +
// " Record not appended."). Status Error with Message "Validation failed. please check the log" for
// findings, or with the reason for a file that cannot be read or an error that rolled the import back.
struct [[nodiscard]] ShareImportResult : RunResult {
    ShareImportResult() = default;
    ShareImportResult(const RunResult& run) : RunResult(run) {}
    ImportSummary Summary;  // of a run that saved: rows written, rows skipped by reason
};

ShareImportResult ReplaceYearShares(db::Connection& connection, const shell::WorkingContext& context,
                                          const QString& fileName, RunFeedback& feedback);

inline const QString kShareValidationFailed = QStringLiteral("Validation failed. please check the log");
inline const QString kShareImportCompleted = QStringLiteral(" Import data completed");

} // namespace maintenance
