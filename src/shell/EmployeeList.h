#pragma once
// The IN-list of the user's selected employees that the file generators put into their queries.
#include "platform/db/Query.h"
#include "shell/Notices.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace shell {

// The employee numbers of the user's selected employees (AppendUserEmployees without the hide-wage
// filter; with `excludeIr21`, only employees with an EMPMISC row whose IR21 is not 'T'), in the rows'
// order. False with the query's error in `notices` when it fails.
bool SelectUserEmployeeNumbers(db::Query& query, bool excludeIr21, const WorkingContext& context,
                               QStringList& numbers, Notices& notices);

// Runs the user's employee query on `query` and sets `condition` to "AND EMPLOYEE.EMP_NO IN(...)"
// over the numbers found (db::inList on the query's connection), with the numbers in `binds`; empty
// when there is nobody. False with the query's error in `notices` when
// it fails.
bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition, QVariantMap& binds,
                         const WorkingContext& context, Notices& notices);

} // namespace shell
