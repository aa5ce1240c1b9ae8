#pragma once
// The search of the "Search Dialog": the caller's base select with a condition on one of the columns
// the caller lists, the typed text bound as a contained, case-ignoring match.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

namespace shell {

// True for a column name the statement may carry: a (possibly table-qualified) identifier.
bool IsSearchableColumnName(const QString& column);

// base + "WHERE UCASE(COALESCE(column, '')) LIKE :SEARCHTEXT ORDER BY column" on `query`, with "%" + the upper-cased
// text + "%" bound; "%" and "_" typed by the user keep their wildcard meaning. False, without
// touching the query, when the column is not one of `allowed`.
bool SetSearchStatement(db::Query& query, const QString& baseSql, const QString& column, const QStringList& allowed,
                        const QString& text);

} // namespace shell
