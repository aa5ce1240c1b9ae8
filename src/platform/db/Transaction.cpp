#include "platform/db/Transaction.h"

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
    if (!conn_.isConnected() && !conn_.connect())
        return;
    if (conn_.inTransaction()) {
        savepoint_ = QStringLiteral("kovra_sp%1").arg(++savepointCounter);
        open_ = execOn(conn_, QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        open_ = conn_.beginImmediate();
    }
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
    const bool ok = savepoint_.isEmpty() ? conn_.commit() : execOn(conn_, QStringLiteral("RELEASE ") + savepoint_);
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
    return execOn(conn_, QStringLiteral("ROLLBACK TO ") + savepoint_)
        && execOn(conn_, QStringLiteral("RELEASE ") + savepoint_);
}

} // namespace db
