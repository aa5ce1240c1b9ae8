#pragma once
// The rebuild of the income year's MOSQ/MENDAKI split in CONTR_FUND from the year's MOSQ deductions.
// Only the income year's rows (in multi-company mode, of the selected company's employees) are
// replaced, inside one transaction; rows the user overwrote ("T") and other years' rows stay.
#include "common/RunFeedback.h"
#include "common/RunResult.h"

#include <QString>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// An Error with the reason (a failing statement, or "Employee# ... Invalid MOSQ amount found!")
// leaves CONTR_FUND as it was. Message-list lines (empty amounts, deductions below the band's MOSQ
// part) go to the feedback's message list and the result.
[[nodiscard]] RunResult GenerateMosqSplit(db::Connection& connection, const shell::WorkingContext& context,
                                          RunFeedback& feedback);
