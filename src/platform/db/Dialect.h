#pragma once
// The pieces of SQL that differ from one database engine to another, given by the layer for the
// connection's engine so that no statement above the layer is written for one engine. Each call
// returns SQL text to splice into a statement; values still go in as bound parameters.
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// The database engine behind a connection: SQLite for a company file, PostgreSQL for a company on a
// database server.
enum class Engine { SQLite, PostgreSQL };
Engine engineOf(const Connection& conn);

// A row's identity in its table: a number the engine keeps for every row, unique in the table and
// unchanged while the row lives, so a row read earlier can be updated or deleted by it. `qualifier`
// names the table or its alias in the FROM list ("T" gives the identity of T's rows); empty for a
// statement on one table.
QString rowId(const Connection& conn, const QString& qualifier = {});

// The ORDER BY term that gives rows in the order they were added (a deleted row's place is not
// reused before any row added after it), as the last term of a total order.
QString insertionOrder(const Connection& conn, const QString& qualifier = {});

// A column as a term that the engine does not look up through an index, for a read that passes over
// most of a table's rows: one pass in storage order costs less there than a lookup of each row
// from an index entry.
QString scanTerm(const Connection& conn, const QString& column);

// An insert that replaces the row holding the same `keyColumns` values, if there is one; the values
// are the parameters ":<COLUMN>" in upper case.
QString replaceOrInsert(const Connection& conn, const QString& table, const QStringList& columns,
                        const QStringList& keyColumns);

// What goes inside "IN(...)" for a list of texts, the values appended to `binds` under names that
// begin with `prefix`. On SQLite the list is one bound JSON array read by json_each: the engine looks
// up every named parameter of a statement in a plain list, so one placeholder per value costs it the
// square of the list's length (seconds for the ten thousand employees of a company). The server,
// and a list holding anything but texts, get one placeholder per value (inListPlaceholders).
QString inList(const Connection& conn, const QString& prefix, const QVariantList& values, QVariantMap& binds);

// The upper case of a text expression in full Unicode (not only A-Z); NULL stays NULL.
QString upperText(const Connection& conn, const QString& expression);

// The year, month or day of month, as an integer, of a date expression stored as "YYYY-MM-DD"; NULL
// for NULL and for a text that is not such a date.
enum class DatePart { Year, Month, Day };
QString datePart(const Connection& conn, DatePart part, const QString& expression);

// A number column as a term of a condition, an empty text in it counting as no number (NULL): a
// column of a file may hold '' where a number belongs; a server's number column holds numbers only,
// and '' is no number it can be compared with.
QString numberOrNull(const Connection& conn, const QString& column);

// The SQL functions the after-connect step adds to the engine's own, by name; statements above the
// layer reach them through the calls of this header.
QStringList registeredFunctionNames();

// The engine and version of the client library the program reaches `engine` with ("SQLite 3.40.1",
// "PostgreSQL 15.5").
QString engineLibraryVersion(Engine engine);

} // namespace db
