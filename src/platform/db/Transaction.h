#pragma once
// A transaction scope on a connection: BEGIN IMMEDIATE when none is open, a savepoint inside one.
// Rolled back on destruction unless committed, so an error or a cancel leaves nothing half-written.
#include "platform/db/Connection.h"

namespace db {

class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin (the connection's lastError() says why).
    bool isOpen() const { return open_; }
    bool commit();
    bool rollback();

private:
    Connection& conn_;
    QString savepoint_;
    bool open_ = false;
};

} // namespace db
