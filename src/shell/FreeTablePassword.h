#pragma once
// The one rule that gives free-table passwords: the security-table password for PASS and PASSTBL,
// the table password (the administrator password) for every other encrypted table, both from the
// private settings. The database layer asks it for each statement, so no caller lists tables.
#include "platform/db/Query.h"

#include <QString>

namespace shell {

// The password the rule gives the table; empty when the private settings do not hold it (the
// layer's gate then refuses the statement with its own error). Shows nothing.
QString FreeTablePassword(const QString& table);

// Makes the database layer give every statement its passwords by FreeTablePassword.
void InstallFreeTablePasswordRule();

// The password the rule gives the table on this connection; empty on a dictionary or for a table
// that is not encrypted.
QString FreeTablePasswordFor(const db::Connection& conn, const QString& table);

// Sets the rule's passwords on the query by hand. Not needed: the layer gives every statement its
// passwords; kept until no caller lists tables any more.
void ApplyFreeTablePasswords(db::Query& query, const QStringList& tables);

} // namespace shell
