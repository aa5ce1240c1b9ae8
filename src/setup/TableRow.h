#pragma once
// A row of a table as a map of upper-case column names to values, and its write.
#include "platform/db/Connection.h"

#include <QVariantMap>

namespace setup {

// The key under which a row read from a table keeps its row identity (db::rowId).
inline constexpr const char* RowIdKey = "KOVRA_ROWID";

// Writes every column of the row (each key but RowIdKey) with bound values: an update of the row of
// its identity when it has one, else an insert. It runs inside the caller's transaction. `rowid` gets
// the row's identity. False with the driver's message in `error`.
bool WriteTableRow(db::Connection& conn, const QString& table, const QVariantMap& row, QString* error,
                   QVariant* rowid = nullptr);

} // namespace setup
