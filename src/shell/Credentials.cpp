/*
 * Moves a company connection between the payroll user and the dictionary administrator. Each
 * switch drops the connection, sets user and password, and connects again. The administrator
 * password depends on the dictionary version, which can be read only once logged in, so the way to
 * the administrator leads through a payroll login first.
 */
#include "shell/Credentials.h"

#include "shell/StoredSecrets.h"
#include "platform/db/Db.h"
#include "platform/db/Query.h"

namespace shell {

namespace {

const QString Version2019 = QStringLiteral("@2019");

bool connectOrReport(db::Connection& conn, Notices& notices, QString* error)
{
    if (conn.connect())
        return true;
    if (error)
        *error = conn.lastError();
    notices.Error(conn.lastError());
    return false;
}

} // namespace

std::optional<QString> GETUSERPASSWORD(Notices& notices) { return GetUserPassword(notices); }

bool IsDictionaryVersion2019(db::Connection& conn)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM PAYPARA LIMIT 1"));
    // A failed query or a PAYPARA without the DBVERSION column counts as the older kind of
    // dictionary, not as an error.
    if (!q.open() || !q.hasField(QStringLiteral("DBVERSION")))
        return false;
    return q.asString(QStringLiteral("DBVERSION")).trimmed() == Version2019;
}

std::optional<QString> GETADMINPASSWORD(db::Connection& conn, Notices& notices)
{
    // Fetched before disconnecting, so a missing password leaves the current connection as it is.
    const std::optional<QString> userPassword = GETUSERPASSWORD(notices);
    if (!userPassword)
        return std::nullopt;
    conn.disconnect();
    conn.setUserName(QString::fromLatin1(db::PayrollUser));
    conn.setPassword(*userPassword);
    if (!connectOrReport(conn, notices, nullptr))
        return std::nullopt;
    const bool version2019 = IsDictionaryVersion2019(conn);
    const std::optional<QString> adminPassword = GetAdminPassword(version2019, notices);
    // Dropped whether or not the password was found; on failure the connection stays closed with
    // the payroll user set, and the caller must reconnect.
    conn.disconnect();
    if (!adminPassword)
        return std::nullopt;
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(*adminPassword);
    return adminPassword;
}

bool SwitchToAdmin(db::Connection& conn, Notices& notices, QString* error)
{
    if (!GETADMINPASSWORD(conn, notices)) {
        // An empty driver message means that a password was missing rather than a login refused,
        // hence the general text.
        if (error)
            *error = conn.lastError().isEmpty() ? QStringLiteral("The administrator password is not available.")
                                                : conn.lastError();
        return false;
    }
    return connectOrReport(conn, notices, error);
}

bool SwitchToPayrollUser(db::Connection& conn, Notices& notices, QString* error)
{
    const std::optional<QString> password = GETUSERPASSWORD(notices);
    if (!password) {
        if (error)
            *error = QStringLiteral("The database user password is not available.");
        return false;
    }
    conn.disconnect();
    conn.setUserName(QString::fromLatin1(db::PayrollUser));
    conn.setPassword(*password);
    return connectOrReport(conn, notices, error);
}

} // namespace shell
