#pragma once
// The hide-wage condition that employee queries append for the user's hide-wage right.
#include "shell/WorkingContext.h"

#include <QString>

namespace shell {

// Right "T": the employees flagged HIDE_WAGE = 'T' are left out; "Q": the working context's
// HideWageFilter (the negated hide-wage query); any other right: no condition.
QString HideWageClause(const QString& hideWageRight, const WorkingContext& context);
// As above with the current working context (no context: only "T" gives a condition).
QString HideWageClause(const QString& hideWageRight);

// Turns a condition built by QueryToSql round: its first six characters (" and (") are replaced by
// "AND NOT" and the brackets they held, and a row for which the condition is unknown (an empty
// column) counts as not matching, so it is not hidden. A blank condition gives an empty text.
QString NegateHideWageQuery(const QString& condition);

} // namespace shell
