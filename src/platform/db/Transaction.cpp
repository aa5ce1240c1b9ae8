#include "platform/db/Transaction.h"

#include "platform/db/PreparedQueries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace db {

namespace {
std::atomic<int> savepointCounter{0};

bool execOn(Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        c.setLastError(e.databaseText().isEmpty() ? e.driverText() : e.databaseText());
        return false;
    }
    return true;
}
} // namespace

Transaction::Transaction(Connection& connection) : conn_(connection)
{
    begin();
}

Transaction::Transaction(PreparedQueries& queries) : conn_(queries.connection()), queries_(&queries)
{
    begin();
}

void Transaction::begin()
{
    if (!conn_.isConnected() && !conn_.connect())
        return;
    if (conn_.inTransaction()) {
        // A name used again refers to the innermost savepoint of that name, so one fixed name serves
        // nested and successive savepoints alike and keeps its statements' text the same.
        savepoint_ = queries_ ? QStringLiteral("kovra_sp") : QStringLiteral("kovra_sp%1").arg(++savepointCounter);
        open_ = run(QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        open_ = conn_.beginImmediate();
    }
}

bool Transaction::run(const QString& sql)
{
    if (!queries_)
        return execOn(conn_, sql);
    Query& q = queries_->query(sql);
    if (q.exec())
        return true;
    conn_.setLastError(q.lastError());
    return false;
}

Transaction::~Transaction()
{
    if (open_)
        rollback();
}

bool Transaction::commit()
{
    if (!open_)
        return false;
    const bool ok = savepoint_.isEmpty() ? conn_.commit() : run(QStringLiteral("RELEASE ") + savepoint_);
    if (ok)
        open_ = false;
    return ok;
}

bool Transaction::rollback()
{
    if (!open_)
        return false;
    open_ = false;
    if (savepoint_.isEmpty())
        return conn_.rollback();
    return run(QStringLiteral("ROLLBACK TO ") + savepoint_) && run(QStringLiteral("RELEASE ") + savepoint_);
}

} // namespace db
