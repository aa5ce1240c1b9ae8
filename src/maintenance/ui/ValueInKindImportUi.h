#pragma once
// The "&Import" menu of the benefits editor: the file chosen through the open dialog, then the
// value-in-kind import of the item's kind.
#include "maintenance/ValueInKindCsv.h"

class RunFeedback;

namespace maintenance {

// `kind` is the menu item's name: "BenInKind", "BenInKind2" or "Fitting" (which does nothing).
// False when nothing ran (no file chosen, "Fitting", or a file that cannot be read, whose message
// has been shown); otherwise the editor re-reads its records, the import having left it on the last
// line's employee. Failed lines are in the run's message list.
bool RunValueInKindImport(const QString& kind, db::Connection& connection, const shell::WorkingContext& context,
                          ValueInKindEditorState& editor, RunFeedback& feedback);

} // namespace maintenance
