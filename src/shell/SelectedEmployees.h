#pragma once
// The user's selected employees as the main window counts them ("Emp Size") and as the quick search
// lists them: EMPLOYEE joined with the user's EMPSERV rows, with the access and selection filters.
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

namespace shell {

// Counts the user's selected employees who are employed in the income year (EmployedInYear). False, with the
// database's message in `error`, when the query fails (a selection the database rejects).
bool CountSelectedEmployees(db::Connection& conn, const WorkingContext& context, int* count, QString* error = nullptr);

// Status panel 2: "Emp Size : " followed by the count.
QString EmpSizeText(int count);

// "Quick Search By NRIC": the user's selected employees in identity-number order, opened on `query`.
bool OpenNricSearch(db::Query& query, const WorkingContext& context);

} // namespace shell
