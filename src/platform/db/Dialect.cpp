#include "platform/db/Dialect.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerSql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace db {

namespace {
QString qualified(const QString& qualifier, const QString& name)
{
    return qualifier.isEmpty() ? name : qualifier + QLatin1Char('.') + name;
}
} // namespace

Engine engineOf(const Connection& conn) { return conn.isServer() ? Engine::PostgreSQL : Engine::SQLite; }

QString rowId(const Connection& conn, const QString& qualifier)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        return qualified(qualifier, QStringLiteral("rowid"));
    case Engine::PostgreSQL:
        // The identity column the layer adds to every table on the server.
        return qualified(qualifier, QLatin1Char('"') + QLatin1String(ServerRowIdColumn) + QLatin1Char('"'));
    }
    return {};
}

QString scanTerm(const Connection& conn, const QString& column)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        // The unary plus leaves the value as it is and keeps the planner from any index on it.
        return QLatin1Char('+') + column;
    case Engine::PostgreSQL:
        // The server's planner weighs a scan against its index by the table's statistics.
        return column;
    }
    return column;
}

QString insertionOrder(const Connection& conn, const QString& qualifier)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        // A new row gets one more than the largest rowid in use.
        return rowId(conn, qualifier);
    case Engine::PostgreSQL:
        // The identity never hands out a number twice.
        return rowId(conn, qualifier);
    }
    return {};
}

QString replaceOrInsert(const Connection& conn, const QString& table, const QStringList& columns, const QStringList& keyColumns)
{
    QStringList params;
    for (const QString& c : columns)
        params << QLatin1Char(':') + c.toUpper();
    switch (engineOf(conn)) {
    case Engine::SQLite:
        // Replaces on any unique constraint the new row breaks; the key columns have one.
        return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    case Engine::PostgreSQL: {
        // As SQLite's replace, the row comes last in insertion order: it takes a new identity.
        QStringList updates = {rowId(conn) + QStringLiteral(" = DEFAULT")};
        for (const QString& c : columns)
            if (!keyColumns.contains(c, Qt::CaseInsensitive))
                updates << c + QStringLiteral(" = EXCLUDED.") + c;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO %5")
            .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")),
                 keyColumns.join(QStringLiteral(", ")),
                 QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", ")));
    }
    }
    return {};
}

QString inList(const Connection& conn, const QString& prefix, const QVariantList& values, QVariantMap& binds)
{
    const bool texts = std::all_of(values.cbegin(), values.cend(),
                                   [](const QVariant& v) { return v.typeId() == QMetaType::QString; });
    if (engineOf(conn) != Engine::SQLite || !texts)
        return inListPlaceholders(prefix, values, binds);
    QJsonArray list;
    for (const QVariant& v : values)
        list.append(v.toString());
    const QString name = prefix.toUpper() + QStringLiteral("_LIST");
    binds.insert(name, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    return QStringLiteral("SELECT value FROM json_each(:") + name + QLatin1Char(')');
}

QString upperText(const Connection& conn, const QString& expression)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        // SQLite's own UPPER changes only A-Z; UCASE is the after-connect step's.
        return QStringLiteral("UCASE(") + expression + QLatin1Char(')');
    case Engine::PostgreSQL:
        // The server's upper case follows its character type (C.UTF-8: all of Unicode).
        return QStringLiteral("upper(") + expression + QLatin1Char(')');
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
    case Engine::PostgreSQL: {
        // The functions each server database is given at its creation.
        const char* function = part == DatePart::Year ? "year" : part == DatePart::Month ? "month" : "dayofmonth";
        return QLatin1String(function) + QLatin1Char('(') + expression + QLatin1Char(')');
    }
    }
    return {};
}

QString numberOrNull(const Connection& conn, const QString& column)
{
    switch (engineOf(conn)) {
    case Engine::SQLite:
        return QStringLiteral("NULLIF(") + column + QStringLiteral(", '')");
    case Engine::PostgreSQL:
        return column;
    }
    return column;
}

QString engineLibraryVersion(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
    case Engine::PostgreSQL: {
        // libpq numbers its releases major * 10000 + minor.
        const int version = PQlibVersion();
        return QStringLiteral("PostgreSQL %1.%2").arg(version / 10000).arg(version % 10000);
    }
    }
    return {};
}

} // namespace db
