#include "shell/FreeTablePassword.h"

#include "platform/db/Db.h"

namespace shell {

QString FreeTablePasswordFor(const db::Connection& conn, const QString& table)
{
    if (conn.isDictionary() || !conn.isEncrypted(table))
        return {};
    // The layer's gate compares with the same providers, so what is given here is what it expects.
    const db::PasswordProviders& providers = db::passwordProviders();
    const auto& provider = db::isSecurityTable(table) ? providers.securityTable : providers.table;
    return provider ? provider() : QString();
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
