#include "shell/Credentials.h"

#include "shell/StoredSecrets.h"
#include "platform/db/Db.h"
#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/FreeTablePassword.h"

namespace shell {

namespace {

const QString Version2019 = QStringLiteral("@2019");

bool connectOrReport(db::Connection& conn, QString* error)
{
    if (conn.connect())
        return true;
    if (error)
        *error = conn.lastError();
    ui::showError(conn.lastError());
    return false;
}

} // namespace

std::optional<QString> GETUSERPASSWORD() { return GetUserPassword(); }

bool IsDictionaryVersion2019(db::Connection& conn)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM PAYPARA LIMIT 1"));
    ApplyFreeTablePasswords(q, {QStringLiteral("PAYPARA")});
    if (!q.open() || !q.hasField(QStringLiteral("DBVERSION")))
        return false;
    return q.asString(QStringLiteral("DBVERSION")).trimmed() == Version2019;
}

std::optional<QString> GETADMINPASSWORD(db::Connection& conn)
{
    const std::optional<QString> userPassword = GETUSERPASSWORD();
    if (!userPassword)
        return std::nullopt;
    conn.disconnect();
    conn.setUserName(QString::fromLatin1(db::PayrollUser));
    conn.setPassword(*userPassword);
    if (!connectOrReport(conn, nullptr))
        return std::nullopt;
    const bool version2019 = IsDictionaryVersion2019(conn);
    const std::optional<QString> adminPassword = GetAdminPassword(version2019);
    conn.disconnect();
    if (!adminPassword)
        return std::nullopt;
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(*adminPassword);
    return adminPassword;
}

bool SwitchToAdmin(db::Connection& conn, QString* error)
{
    if (!GETADMINPASSWORD(conn)) {
        if (error)
            *error = conn.lastError().isEmpty() ? QStringLiteral("The administrator password is not available.")
                                                : conn.lastError();
        return false;
    }
    return connectOrReport(conn, error);
}

bool SwitchToPayrollUser(db::Connection& conn, QString* error)
{
    const std::optional<QString> password = GETUSERPASSWORD();
    if (!password) {
        if (error)
            *error = QStringLiteral("The database user password is not available.");
        return false;
    }
    conn.disconnect();
    conn.setUserName(QString::fromLatin1(db::PayrollUser));
    conn.setPassword(*password);
    return connectOrReport(conn, error);
}

} // namespace shell
