#pragma once
// The one rule that gives free-table passwords: the security-table password for PASS and PASSTBL,
// the table password (the administrator password) for every other encrypted table, both from the
// private settings. The database layer asks it for each statement, so no caller lists tables.
#include "platform/db/Query.h"

#include <QString>

namespace shell {

// The password the rule gives the table, or why the private settings do not give one (the layer's
// gate then refuses the statement with its error, ending with that reason). Shows nothing.
db::TablePassword FreeTablePassword(const QString& table);

// Makes the database layer give every statement its passwords by FreeTablePassword.
void InstallFreeTablePasswordRule();

// The password the rule gives the table on this connection; empty on a dictionary, for a table that
// is not encrypted, or when the settings do not give one.
QString FreeTablePasswordFor(const db::Connection& conn, const QString& table);

} // namespace shell
