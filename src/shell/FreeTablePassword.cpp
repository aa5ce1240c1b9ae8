/*
 * Chooses the password of a free table from the private settings, with the reason in the result
 * when there is none. Once InstallFreeTablePasswordRule has run, the database layer calls
 * FreeTablePassword itself; FreeTablePasswordFor is the direct way for code that holds a
 * connection.
 */
#include "shell/FreeTablePassword.h"

#include "common/StoredPasswords.h"
#include "platform/db/Db.h"
#include "platform/settings/PrivateSettings.h"

namespace shell {

namespace {

QString notConfigured(const QString& what, const char* key)
{
    return QStringLiteral("%1 (%2) is not configured in kovra-private.ini.").arg(what, QString::fromLatin1(key));
}

db::TablePassword securityTablePassword()
{
    // The stored password is DES-encrypted hex, so two settings are needed. Each failure gives its
    // own reason, which tells a missing key from a missing password or a failed decryption.
    const auto key = PrivateSettings::value(PrivateSettings::DesKey);
    if (!key)
        return {QString(), notConfigured(QStringLiteral("The DES key"), PrivateSettings::DesKey)};
    const auto hex = PrivateSettings::value(PrivateSettings::SecurityTablePasswordHex);
    if (!hex)
        return {QString(), notConfigured(QStringLiteral("The security table password"), PrivateSettings::SecurityTablePasswordHex)};
    QString why;
    const auto plain = DecryptDesHex(*hex, *key, &why);
    if (!plain)
        return {QString(), QStringLiteral("The security table password in kovra-private.ini cannot be decrypted: %1.").arg(why)};
    return *plain;
}

} // namespace

db::TablePassword FreeTablePassword(const QString& table)
{
    if (db::isSecurityTable(table))
        return securityTablePassword();
    const auto password = PrivateSettings::value(PrivateSettings::AdminPassword);
    if (!password)
        return {QString(), notConfigured(QStringLiteral("The table password"), PrivateSettings::AdminPassword)};
    return *password;
}

void InstallFreeTablePasswordRule() { db::setTablePasswordRule(&FreeTablePassword); }

QString FreeTablePasswordFor(const db::Connection& conn, const QString& table)
{
    // Tested before the rule is asked, so a table that needs no password does not depend on the
    // settings. The reason for a missing password is dropped here.
    if (conn.isDictionary() || !conn.isEncrypted(table))
        return {};
    return FreeTablePassword(table).password;
}

} // namespace shell
