#pragma once
// A transaction scope on a connection: BEGIN IMMEDIATE when none is open, a savepoint inside one.
// Rolled back on destruction unless committed, so an error or a cancel leaves nothing half-written.
#include "platform/db/Connection.h"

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

    Connection& conn_;
    PreparedQueries* queries_ = nullptr;
    QString savepoint_;
    bool open_ = false;
};

} // namespace db
