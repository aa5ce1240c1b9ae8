#pragma once
// Counts the statements an SQLite connection runs whose text holds a piece (letter case aside;
// parameters show as ":0", ":1", ...): how often a run reads a table, told without any timing.
#include "platform/db/Connection.h"

#include <QByteArray>
#include <sqlite3.h>

namespace testing_support {

class StatementCounter {
public:
    StatementCounter(db::Connection& conn, const QByteArray& piece)
        : handle_(conn.sqliteHandle()), piece_(piece.toUpper())
    {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::traced, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int count() const { return count_; }

private:
    static int traced(unsigned, void* self, void* statement, void*)
    {
        auto* counter = static_cast<StatementCounter*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && QByteArray(sql).toUpper().contains(counter->piece_))
            ++counter->count_;
        return 0;
    }

    sqlite3* handle_;
    QByteArray piece_;
    int count_ = 0;
};

} // namespace testing_support
