#pragma once
// The statements of the program as the PostgreSQL server takes them. The program's SQL is written
// once; on a server the layer rewrites what the server reads otherwise: quoted names (SQLite's are
// case-insensitive, the server's are not), the declared type words of CREATE TABLE and ADD COLUMN,
// and the identity column that the layer adds to every table on the server.
#include <QString>
#include <QStringList>

namespace db {

// The identity column of every table on a server, removed from the rows the layer returns.
inline constexpr const char* ServerRowIdColumn = "_kovra_rowid";

// The server's column type for a declared type of the layer: CHAR(n) and the date and time words
// become text (kept as written, no padding, no length refusal), CURDOUBLE and DOUBLE double
// precision, INTEGER and LOGICAL bigint, BLOB bytea, an AUTOINCREMENT key an identity column.
QString serverColumnType(const QString& declaredType);

// The statement for the server, then the statements that must follow it in the same transaction
// (the declared types kept as column comments for the catalog). Parameters ("?") are untouched.
struct ServerStatements {
    QString statement;
    QStringList following;
};
ServerStatements serverStatements(const QString& sql);

// A name as the server stores it: a plain word in lower case (the case an unquoted name folds to),
// any other name in upper case; ".ADT" is dropped as in table names.
QString serverName(const QString& name);

// The parts of a CREATE TABLE body split at top-level commas.
QStringList splitTopLevel(const QString& body);

} // namespace db
