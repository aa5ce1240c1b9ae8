/*
 * Finds the password of each encrypted free table and sets it on a query, which has to happen
 * before the query opens.
 */
#include "shell/core/FreeTablePassword.h"

#include "common/StoredPasswords.h"
#include "platform/db/Db.h"

namespace shell {

QString FreeTablePasswordFor(const db::Connection& conn, const QString& table)
{
    // Tables of a dictionary connection and unencrypted tables get no password of their own.
    if (conn.isDictionary() || !conn.isEncrypted(table))
        return {};
    const std::optional<QString> password =
        db::isSecurityTable(table) ? GetSecurityTablePassword() : GetTablePassword();
    // An unreadable password gives the same empty text as an unneeded one.
    return password.value_or(QString());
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
