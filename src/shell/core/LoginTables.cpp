#include "shell/core/LoginTables.h"

#include "common/PrivateSettings.h"
#include "common/StoredPasswords.h"
#include "platform/db/Db.h"

namespace login {

namespace {

std::optional<QString> passwordFor(const QString& table)
{
    return db::isSecurityTable(table) ? GetSecurityTablePassword() : GetTablePassword();
}

} // namespace

void giveTablePassword(db::Query& query, const QString& table)
{
    if (query.connection().isDictionary())
        return;
    if (const auto pw = passwordFor(table))
        query.setTablePassword(table, *pw);
}

void giveTablePassword(db::Connection& conn, db::Table& table)
{
    if (conn.isDictionary() || table.tableName().isEmpty())
        return;
    if (const auto pw = passwordFor(table.tableName()))
        table.setPassword(*pw);
}

QString customParameter(db::Connection& conn, const QString& module, const QString& parameter)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("select PARAMETER_VALUE from CUSTOM where MODULE=:MODULE AND parameter=:PARAMETER"));
    q.bind(QStringLiteral("MODULE"), module);
    q.bind(QStringLiteral("PARAMETER"), parameter);
    if (!q.open() || q.eof())
        return {};
    return q.asString(QStringLiteral("PARAMETER_VALUE")).trimmed();
}

QString supportAccountName()
{
    const auto name = PrivateSettings::value(PrivateSettings::SupportAccount);
    return name ? name->trimmed().toUpper() : QStringLiteral("OVERLORD");
}

bool isBuiltInAccount(const QString& userId)
{
    const QString id = userId.trimmed().toUpper();
    return id == QLatin1String("MASTER") || id == supportAccountName();
}

} // namespace login
