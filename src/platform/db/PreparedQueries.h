#pragma once
// The statements of one run, each prepared on its first use and kept for the rows after it, so that
// a loop over many rows compiles each SQL text once instead of once a row.
#include "platform/db/Query.h"

#include <QHash>
#include <QString>
#include <memory>

namespace db {

class PreparedQueries {
public:
    explicit PreparedQueries(Connection& connection) : conn_(connection) {}
    PreparedQueries(const PreparedQueries&) = delete;
    PreparedQueries& operator=(const PreparedQueries&) = delete;

    Connection& connection() const { return conn_; }
    // The query of that text, its values of the last use cleared: every parameter is bound again.
    Query& query(const QString& sql);

private:
    Connection& conn_;
    QHash<QString, std::shared_ptr<Query>> queries_;
};

} // namespace db
