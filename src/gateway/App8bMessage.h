#pragma once
// The Appendix 8B gateway message: for each employee of the run with share acquisitions in the
// groups 1 to 9999, the employee's group, four plan sections (ESOP, EESOP, CSOP, NSOP) with a block
// per row and the section totals; a trailer with the count and 23 totals.
#include "GatewayRun.h"

namespace gateway {

// The share-plan sections' duplicate rows of the run's employees, one message per duplicate group.
QStringList App8bDuplicateMessages(const GatewayWriter& writer, QString* error);

// Writes the options' App8bFile. No acquisitions in the year: no file (an earlier one is removed).
// Duplicates: their rows and an empty file. A database error, the duplicate statement's included,
// ends the step with Error.
IncomeTaxFileResult WriteApp8bFile(const GatewayWriter& writer);

} // namespace gateway
