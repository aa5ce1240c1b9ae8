#pragma once
// The free-table password convention for the shell core's own statements: on a free-table
// connection a statement is given the password of each encrypted table it reads (the security-table
// password for PASS and PASSTBL); on a dictionary nothing is given.
#include "platform/db/Query.h"

#include <QString>

namespace shell {

// The expected password of the table on this connection, or empty when none is needed or none is
// configured.
QString FreeTablePasswordFor(const db::Connection& conn, const QString& table);

// Gives the query the password of each named table that is encrypted on its free-table connection.
void ApplyFreeTablePasswords(db::Query& query, const QStringList& tables);

} // namespace shell
