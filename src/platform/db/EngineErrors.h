#pragma once
// The engines' failures in the words the user reads.
#include <QString>

class QSqlError;

namespace db {

// The driver's error as the user reads it. SQLite's own failures (locked, read-only, not a
// database, disk full, disk error, damaged file) become a sentence that names `file`, says what
// happened and what to do, with SQLite's words after it; any other error keeps the driver's text.
QString sqliteErrorText(const QSqlError& error, const QString& file);
// True when the error is another connection's lock that the busy timeout did not outlast.
bool isLockError(const QSqlError& error);

// The server's own words of a driver error on a PostgreSQL connection, line by line without the
// indentation libpq gives them. Qt's driver closes them with the error's state in brackets, left
// empty when the session went before the server could name one: empty brackets are dropped.
QString serverErrorWords(const QSqlError& error);

} // namespace db
