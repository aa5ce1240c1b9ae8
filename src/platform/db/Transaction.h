#pragma once
// A transaction scope on a connection: BEGIN IMMEDIATE when none is open, a savepoint inside one
// (inside a run's snapshot on a server, one that holds the company's write lock while it is open).
// Rolled back on destruction unless committed, so an error or a cancel leaves nothing half-written.
#include "platform/db/Connection.h"

#include <memory>

namespace db {

class PreparedQueries;

class Transaction {
public:
    explicit Transaction(Connection& connection);
    // The same, whose savepoint statements stay prepared in `queries`: a run that gives each row a
    // savepoint of its own prepares them once.
    explicit Transaction(PreparedQueries& queries);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin (the connection's lastError() says why).
    bool isOpen() const { return open_; }
    bool commit();
    bool rollback();

private:
    void begin();
    bool run(const QString& sql);
    void unlock();

    Connection& conn_;
    PreparedQueries* queries_ = nullptr;
    QString savepoint_;
    bool open_ = false;
    bool snapshotLock_ = false;  // a write transaction inside a run's snapshot holds the write lock
};

// A reading run's one view of the company (Connection::beginSnapshot), from begin() to end() or the
// scope's end. Inside a transaction of the caller it begins nothing: that transaction decides what
// the run sees. The run's own write transactions inside it are savepoints that hold the company's
// write lock while they are open; what they wrote is committed when the snapshot ends.
//
// A run that stores an item per employee (Writes::StoredApart) stores them through storing(): its
// transactions there take the company's write lock and commit as they end, each seeing what other
// users committed before it, as on SQLite; so two such runs at once leave one row per item, the
// one stored last, and neither waits for the other's end.
class ReadSnapshot {
public:
    enum class Writes { None, OwnRows, StoredApart };
    ReadSnapshot(Connection& connection, Writes writes) : conn_(connection), writes_(writes) {}
    // Ends it as end() does: what the run stored before it stopped is kept.
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // False when it could not begin (the connection's lastError() says why).
    bool begin();
    // False when the rows the run stored could not be committed.
    bool end();
    // The name under which the run's other connections share it; empty when there is none to share.
    QString shared();
    // Where the run stores its items: on a server inside the snapshot a second connection of the
    // run (made and connected at the first call; false with its error when it cannot connect), else
    // the run's own connection.
    bool storing(Connection** connection, QString* error);

private:
    Connection& conn_;
    const Writes writes_;
    bool began_ = false;
    std::unique_ptr<Connection> storing_;
};

} // namespace db
