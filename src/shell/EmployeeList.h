#pragma once
// The IN-list of the user's selected employees that the file generators put into their queries.
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace shell {

// The employee numbers of the user's employee query (see BuildEmployeeInList), in the rows' order.
// False after a message when the query fails.
bool SelectUserEmployeeNumbers(db::Query& query, bool excludeIr21, const WorkingContext& context,
                               QStringList& numbers);

// Runs the user's employee query (EMPLOYEE joined with EMPSERV for the context's UserId, with the
// AccessFilter and SelectionFilter; with `excludeIr21`, only employees with an EMPMISC row whose IR21
// is not 'T') on `query` and sets `condition` to "AND EMPLOYEE.EMP_NO IN('E1' , 'E2')" in the rows'
// order, the numbers as quoted literals; empty when there is nobody. False after a message when the
// query fails or there is no working context.
bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition, const WorkingContext& context);
bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition);

// The same list with one placeholder per employee ("AND EMPLOYEE.EMP_NO IN(:EMP1 , :EMP2)") and the
// values in `binds`, for callers that bind.
bool BuildEmployeeInListBound(db::Query& query, bool excludeIr21, QString& condition, QVariantMap& binds,
                              const WorkingContext& context);

} // namespace shell
