#pragma once
// The "Query Selection" command's look-up of the stored selections.
#include "shell/SelectionQuery.h"

namespace shell {

// The whole "Query Selection" command: clears the filters, lets the user pick a stored selection in
// the look-up dialog (Cancel: nothing else changes), applies it and shows what the selection said
// (its refusal, or the condition for the support login).
QuerySelectionOutcome QueryClick(db::Connection& conn, WorkingContext& context);

} // namespace shell
