#pragma once
// "The user's employees": EMPLOYEE joined with the logged-in user's work rows (EMPSERV.USERID),
// limited by the access filter, the current selection and the hide-wage filter of the working
// context, always in that order. Every statement over the user's employees takes them from here,
// after its own select list.
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QString>

namespace shell {

// Which of the context's filters a statement leaves out, where its Part does. The access filter
// always applies.
struct UserEmployeeFilters {
    bool selection = true;  // SelectionFilter
    bool hideWage = true;   // HideWageFilter
};

// Appends to the query's SQL, after the caller's select list:
//   FROM EMPLOYEE INNER JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO [joins]
//   WHERE EMPSERV.USERID = :USERID
// then AccessFilter, SelectionFilter and HideWageFilter, one line each when not blank, and binds
// USERID. The caller adds its own conditions (each beginning with AND) and ordering after.
void AppendUserEmployees(db::Query& query, const WorkingContext& context, UserEmployeeFilters filters = {},
                         const QString& joins = {});

} // namespace shell
