#pragma once
// Many rows added to one table, in order. On SQLite each row runs one kept insert statement; on a
// database server the rows go in multi-row inserts of up to RowsPerServerStatement rows, so a loop
// over thousands of rows costs a round trip to the server per batch instead of per row. Either way
// the table ends with the same rows in the same insertion order.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {

class InsertRows {
public:
    static constexpr int RowsPerServerStatement = 100;

    // `columns` names the table's columns in the order add() gives their values.
    InsertRows(Connection& connection, const QString& table, const QStringList& columns);
    InsertRows(const InsertRows&) = delete;
    InsertRows& operator=(const InsertRows&) = delete;

    // Adds a row of values, one per column. On a server the row may wait for the rows after it; a
    // failing statement is reported by the add() or finish() that sent it, with lastError(). Meant
    // for a write transaction: rows sent before a failure stay until it is rolled back.
    [[nodiscard]] bool add(const QVariantList& values);
    // Sends the rows still waiting; every row added is in the table when it returns true.
    [[nodiscard]] bool finish();
    QString lastError() const { return error_; }
    // The text of the statement that failed.
    QString failedSql() const { return failedSql_; }

private:
    bool send(Query& query);
    QString statement(int rows) const;

    Connection& conn_;
    QString table_;
    QStringList columns_;
    bool batched_;
    QVariantList waiting_;  // the values of the rows not sent yet, row after row
    int rows_ = 0;
    Query full_;  // the statement of a whole batch (of one row on SQLite), kept prepared
    QString error_;
    QString failedSql_;
};

} // namespace db
