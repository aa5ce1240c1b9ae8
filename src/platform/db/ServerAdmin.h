#pragma once
// Provisioning of company databases on a PostgreSQL server. The server's administrator (the one the
// environment of libpq names: PGUSER, PGPASSWORD or a password file) creates each company database
// with its two roles, PENDRA8 and ADSSYS of that database (serverRoleName), whose passwords are those
// the caller hands over from the private settings.
#include "platform/db/Admin.h"
#include "platform/db/ServerAddress.h"

#include <optional>

namespace db {

// Creates the database of `address` with the layer's tables, its two roles and their grants; the
// collation compares text byte by byte ("C"). Refuses a database that exists. On failure nothing is
// left: database and the roles it created are dropped again.
bool createServerCompanyDatabase(const ServerAddress& address, Kind kind, const QString& adminPassword,
                                 const QString& payrollUserPassword, QString* error = nullptr);

// Drops the database of `address` and its two roles, if they exist (tests and failed builds).
bool dropServerCompanyDatabase(const ServerAddress& address, QString* error = nullptr);

// The new password of a database user (PENDRA8, ADSSYS) of the company: its role's password on the
// server. Only the company's administrator may change it.
bool setServerUserPassword(Connection& conn, const QString& user, const QString& password, QString* error = nullptr);

// A lock of one kind of run on the company database (`name`), held by the connection until it
// closes, so a second run of that kind on any machine is turned away. True when taken, false when
// another connection holds it; nothing (and `error`) when the server could not be asked.
std::optional<bool> tryServerRunLock(Connection& conn, const QString& name, QString* error = nullptr);

// Gives up the connection's run lock `name` before the connection closes; false (and `error`) when
// the connection did not hold it or the server could not be asked.
bool releaseServerRunLock(Connection& conn, const QString& name, QString* error = nullptr);

// The server's grants of a table to the role of `grantee`, as the data dictionary records them.
bool grantServerTableRights(Connection& conn, const QString& table, const TableRights& rights, const QString& grantee,
                            QString* error = nullptr);

// The SQL functions the after-connect step gives an SQLite connection, created once in each server
// database so statements call them by the same names.
QStringList serverFunctionDefinitions();

} // namespace db
