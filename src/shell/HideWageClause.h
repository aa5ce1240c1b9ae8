#pragma once
// The hide-wage condition: the one text that hides protected-wage employees for a user's hide-wage
// right. The login puts it into the working context's HideWageFilter; every statement over the
// user's employees reads it from there.
#include <QString>

namespace shell {

// Right "T": the employees whose HIDE_WAGE flag is 'T' are left out (an empty flag never hides);
// "Q": `negatedQuery`, the user's negated hide-wage query; any other right: no condition.
QString HideWageClause(const QString& hideWageRight, const QString& negatedQuery = {});

// Turns a condition built by QueryToSql round: its first six characters (" and (") are replaced by
// "AND NOT" and the brackets they held, and a row for which the condition is unknown (an empty
// column) counts as not matching, so it is not hidden. A blank condition gives an empty text.
QString NegateHideWageQuery(const QString& condition);

} // namespace shell
