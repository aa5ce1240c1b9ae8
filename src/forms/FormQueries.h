#pragma once
// Small reads the report forms share: the first row of a statement, a query's rows for a layout, and
// the dialog's grid choices as bound IN-lists.
#include "FormRunOptions.h"
#include "common/RunResult.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Connection;
class Query;
} // namespace db
namespace report {
class MemoryDataSource;
}

namespace forms {

// The first row of a select by upper-case field name; empty when there is none or it fails.
QVariantMap ReadFirstRow(db::Connection& connection, const QString& sql, const QVariantMap& binds);
// Opens the query and copies its rows (upper-case field names) into the source, at its first row.
RunResult LoadRows(db::Query& query, report::MemoryDataSource& into);
// "AND COLUMN in (:P0, :P1)" with one bound placeholder per value; nothing for no values.
void AddSelectedCodes(db::Query& query, const QString& column, const QStringList& values,
                      const QString& prefix);
// The codes ticked in the dialog's EMPLOYEE, DEPARTMENT and COST CENTRE grids, in that order.
void AddGridSelections(db::Query& query, const FormRunOptions& options);

} // namespace forms
