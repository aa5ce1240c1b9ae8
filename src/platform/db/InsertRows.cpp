/*
 * Collects row values in one flat list and sends them, bound by position, whenever a batch is
 * full. For 250 rows on a server, add() sends two batches of 100 and finish() the last 50; on
 * SQLite a batch is one row, so finish() finds nothing waiting.
 */
#include "platform/db/InsertRows.h"

#include <utility>

namespace db {

namespace {
// The parameter of a row's column in a batch's statement.
QString parameter(int row, int column) { return QStringLiteral("R%1C%2").arg(row).arg(column); }
} // namespace

InsertRows::InsertRows(Connection& connection, const QString& table, const QStringList& columns)
    : conn_(connection), table_(table), columns_(columns), batched_(connection.isServer()), full_(connection)
{
    full_.setKeepPrepared(true);
    full_.setSql(statement(batched_ ? RowsPerServerStatement : 1));
    waiting_.reserve((batched_ ? RowsPerServerStatement : 1) * columns_.size());
}

QString InsertRows::statement(int rows) const
{
    QStringList values;
    for (int r = 0; r < rows; ++r) {
        QStringList placeholders;
        // Placeholders run row by row, the order of the waiting values; two rows of two columns
        // give R0C0, R0C1, R1C0, R1C1.
        for (int c = 0; c < columns_.size(); ++c)
            placeholders << QLatin1Char(':') + (batched_ ? parameter(r, c) : columns_[c]);
        values << QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table_, columns_.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

bool InsertRows::add(const QVariantList& values)
{
    // Refused before anything is queued, since a short row would shift the values of the rows
    // after it.
    if (values.size() != columns_.size()) {
        error_ = QStringLiteral("A row for %1 has %2 values for %3 columns.").arg(table_).arg(values.size()).arg(columns_.size());
        return false;
    }
    waiting_ << values;
    return ++rows_ < (batched_ ? RowsPerServerStatement : 1) || send(full_);
}

bool InsertRows::finish()
{
    if (rows_ == 0)
        return true;
    // A shorter batch needs its own text; the kept full-batch statement stays as it is.
    Query rest(conn_);
    rest.setSql(statement(rows_));
    return send(rest);
}

bool InsertRows::send(Query& query)
{
    // The queue is emptied before the statement runs, so a failed batch is not sent again.
    query.bindInOrder(std::exchange(waiting_, {}));
    waiting_.reserve((batched_ ? RowsPerServerStatement : 1) * columns_.size());
    rows_ = 0;
    if (query.exec())
        return true;
    error_ = query.lastError();
    failedSql_ = query.sql();
    return false;
}

} // namespace db
