#include "platform/db/Dialect.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

namespace db {

namespace {
QString qualified(const QString& qualifier, const QString& name)
{
    return qualifier.isEmpty() ? name : qualifier + QLatin1Char('.') + name;
}
} // namespace

Engine engineOf(const Connection&) { return Engine::SQLite; }

QString rowId(const Connection& conn, const QString& qualifier)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        return qualified(qualifier, QStringLiteral("rowid"));
    }
    return {};
}

QString insertionOrder(const Connection& conn, const QString& qualifier)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        // A new row gets one more than the largest rowid in use.
        return rowId(conn, qualifier);
    }
    return {};
}

QString replaceOrInsert(const Connection& conn, const QString& table, const QStringList& columns, const QStringList&)
{
    QStringList params;
    for (const QString& c : columns)
        params << QLatin1Char(':') + c.toUpper();
    switch (engineOf(conn)) {
    case Engine::SQLite:
        // Replaces on any unique constraint the new row breaks; the key columns have one.
        return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    }
    return {};
}

QString upperText(const Connection& conn, const QString& expression)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        // SQLite's own UPPER changes only A-Z; UCASE is the after-connect step's.
        return QStringLiteral("UCASE(") + expression + QLatin1Char(')');
    }
    return {};
}

QString datePart(const Connection& conn, DatePart part, const QString& expression)
{
    switch (engineOf(conn)) {
    case Engine::SQLite: {
        const char* function = part == DatePart::Year ? "YEAR" : part == DatePart::Month ? "MONTH" : "DAYOFMONTH";
        return QLatin1String(function) + QLatin1Char('(') + expression + QLatin1Char(')');
    }
    }
    return {};
}

QString engineLibraryVersion() { return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion()); }

} // namespace db
