#pragma once
// Another program's connection that takes a company database's write lock, writes a row and holds
// the lock for a while before it commits: the program's own writers must wait for it, not fail.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace testing_support {

class WriteLockHolder {
public:
    // Returns once the lock is held (or taking it failed: see held()). Every statement of
    // `writes` runs inside the held transaction.
    WriteLockHolder(const QString& databaseFile, std::chrono::milliseconds hold, QStringList writes = {})
    {
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("write-lock-holder-%1").arg(++serial);
        writes.prepend(QStringLiteral("INSERT OR REPLACE INTO _kovra_meta (key, value) VALUES ('write-lock-holder', '%1')")
                           .arg(serial.load()));
        std::promise<QString> taken;
        std::future<QString> result = taken.get_future();
        thread_ = std::thread([=, this, taken = std::move(taken)]() mutable {
            QString error;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(databaseFile);
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
                if (!db.open())
                    error = db.lastError().text();
                QSqlQuery q(db);
                if (error.isEmpty() && !q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                    error = q.lastError().text();
                for (const QString& sql : writes)
                    if (error.isEmpty() && !q.exec(sql))
                        error = q.lastError().text() + QStringLiteral(" SQL: ") + sql;
                taken.set_value(error);
                if (error.isEmpty()) {
                    std::this_thread::sleep_for(hold);
                    if (!q.exec(QStringLiteral("COMMIT")))
                        commitError_ = q.lastError().text();
                }
                q.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        error_ = result.get();
    }
    ~WriteLockHolder() { release(); }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

    bool held() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    // Waits until the holder has committed; its commit error, if any.
    QString release()
    {
        if (thread_.joinable())
            thread_.join();
        return commitError_;
    }

private:
    std::thread thread_;
    QString error_;
    QString commitError_;
};

} // namespace testing_support
