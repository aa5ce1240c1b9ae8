#pragma once
// The rows of a report form's statements as its layout reads them: columns by upper-case name.
#include "common/RunResult.h"
#include "platform/report/MemoryDataSource.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace db {
class Connection;
class Query;
} // namespace db

// The first row of a statement; empty when it has none or fails (with the driver's message in
// `error`, when given).
QVariantMap ReadFirstRow(db::Connection& connection, const QString& sql, const QVariantMap& binds,
                         QString* error = nullptr);

// Opens the query and replaces the rows by its rows, each kept when `keep` (if given) accepts it.
RunResult LoadQueryRows(db::Query& query, report::MemoryDataSource& rows,
                        const std::function<bool(const QVariantMap& row)>& keep = {});
