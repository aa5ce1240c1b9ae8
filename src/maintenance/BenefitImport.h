#pragma once
// The benefits-in-kind workbook import: rows from 9 of the first worksheet, one Appendix 8A original
// record (IRDX8A, document "O", revision 1) per row and address. A checking pass lists every problem
// of the file; only a file without any is saved, in one transaction with the recomputed residence
// values, so an error or a stop leaves IRDX8A as it was.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "maintenance/ImportSummary.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace maintenance {

struct [[nodiscard]] BenefitImportResult : RunResult {
    // Error with Lines: the checking pass's problems, for the "Error Listing Dialog"; nothing saved.
    // Error without Lines: the import stopped on Message; nothing saved.
    int Inserted = 0;
    int Updated = 0;
    // Rows saved, and rows left out: blank rows, submitted records, employees outside the user's list.
    ImportSummary Summary;
};

// Both passes over the workbook, from row 9 to the sheet's last row (blank rows are skipped). The
// checking pass also refuses a row without employee and a second row of one employee and address. The record checks' messages of the recomputed rows go to the
// feedback's message list, each with its employee, shown once when the import is saved.
BenefitImportResult ImportBenefitInKind(db::Connection& connection, const shell::WorkingContext& context,
                                        const QString& fileName, RunFeedback& feedback);

} // namespace maintenance
