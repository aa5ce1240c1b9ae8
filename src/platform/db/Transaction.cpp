/*
 * Opens and ends transactions on a Connection so that callers can nest them. Transaction begins a
 * real one when none is running and otherwise sets a savepoint inside it; without a successful
 * commit() its destructor rolls the work back. ReadSnapshot joins a running transaction or begins
 * its own, and ends only the one it began.
 */
#include "platform/db/Transaction.h"

#include "platform/db/PreparedQueries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <utility>

namespace db {

namespace {
std::atomic<int> savepointCounter{0};

bool execOn(Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql)) {
        c.setDriverError(q.lastError());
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

// A failure leaves the object not open, so callers must check isOpen() before they write, as
// Table::post() does.
void Transaction::begin()
{
    if (!conn_.isConnected() && !conn_.connect())
        return;
    if (conn_.inTransaction()) {
        // A name used again refers to the innermost savepoint of that name, so one fixed name serves
        // nested and successive savepoints alike and keeps its statements' text the same.
        savepoint_ = queries_ ? QStringLiteral("kovra_sp") : QStringLiteral("kovra_sp%1").arg(++savepointCounter);
        const bool lock = conn_.changeNeedsWriteLock();
        open_ = run(QStringLiteral("SAVEPOINT ") + savepoint_);
        // Taken inside the savepoint: a lock that times out undoes only the savepoint, not the run.
        if (open_ && lock) {
            snapshotLock_ = conn_.lockSnapshotWrites();
            if (!snapshotLock_) {
                // The rollback runs statements that may replace the connection's error, so the
                // lock's error is saved and put back.
                const QString error = conn_.lastError();
                rollback();
                conn_.setLastError(error, true);
            }
        }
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

// A failed commit leaves open_ set, so the destructor still rolls back.
bool Transaction::commit()
{
    if (!open_)
        return false;
    const bool ok = savepoint_.isEmpty() ? conn_.commit() : run(QStringLiteral("RELEASE ") + savepoint_);
    if (ok) {
        open_ = false;
        unlock();
    }
    return ok;
}

void Transaction::unlock()
{
    if (std::exchange(snapshotLock_, false))
        conn_.unlockSnapshotWrites();
}

bool Transaction::rollback()
{
    if (!open_)
        return false;
    // Cleared first, so that a failed rollback is not tried again by the destructor.
    open_ = false;
    if (savepoint_.isEmpty())
        return conn_.rollback();
    // ROLLBACK TO undoes the work but keeps the savepoint itself; RELEASE then removes it.
    const bool ok = run(QStringLiteral("ROLLBACK TO ") + savepoint_) && run(QStringLiteral("RELEASE ") + savepoint_);
    unlock();
    return ok;
}

bool ReadSnapshot::begin()
{
    if (began_ || (!conn_.isConnected() && !conn_.connect()))
        return began_;
    // began_ stays false here, so end() does not commit a transaction that belongs to the caller.
    if (conn_.inTransaction())
        return true;
    if (!conn_.beginSnapshot(writes_ != Writes::None))
        return false;
    began_ = conn_.inTransaction();
    return true;
}

bool ReadSnapshot::end()
{
    return !std::exchange(began_, false) || conn_.commit();
}

bool ReadSnapshot::storing(Connection** connection, QString* error)
{
    *connection = &conn_;
    if (writes_ != Writes::StoredApart || !began_ || !conn_.isServer())
        return true;
    // The second connection is made on first need and kept for later calls; one that fails to
    // connect is dropped, so the next call tries again.
    if (!storing_) {
        std::unique_ptr<Connection> made = conn_.makeLike(conn_.name() + QStringLiteral("-store"));
        if (!made->connect()) {
            *error = made->lastError();
            return false;
        }
        storing_ = std::move(made);
    }
    *connection = storing_.get();
    return true;
}

QString ReadSnapshot::shared()
{
    return began_ ? conn_.exportSnapshot() : QString();
}

ReadSnapshot::~ReadSnapshot()
{
    (void)end();
}

} // namespace db
