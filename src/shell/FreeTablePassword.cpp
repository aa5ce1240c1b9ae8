#include "shell/FreeTablePassword.h"

#include "common/StoredPasswords.h"
#include "platform/db/Db.h"
#include "platform/settings/PrivateSettings.h"

namespace shell {

namespace {

QString securityTablePassword()
{
    const auto key = PrivateSettings::value(PrivateSettings::DesKey);
    const auto hex = PrivateSettings::value(PrivateSettings::SecurityTablePasswordHex);
    if (!key || !hex)
        return {};
    return DecryptDesHex(*hex, *key).value_or(QString());
}

} // namespace

QString FreeTablePassword(const QString& table)
{
    if (db::isSecurityTable(table))
        return securityTablePassword();
    return PrivateSettings::value(PrivateSettings::AdminPassword).value_or(QString());
}

void InstallFreeTablePasswordRule() { db::setTablePasswordRule(&FreeTablePassword); }

QString FreeTablePasswordFor(const db::Connection& conn, const QString& table)
{
    if (conn.isDictionary() || !conn.isEncrypted(table))
        return {};
    return FreeTablePassword(table);
}

void ApplyFreeTablePasswords(db::Query& query, const QStringList& tables)
{
    for (const QString& table : tables) {
        const QString password = FreeTablePasswordFor(query.connection(), table);
        if (!password.isEmpty())
            query.setTablePassword(table, password);
    }
}

} // namespace shell
