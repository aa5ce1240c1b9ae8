/*
 * Resolves a login to its PASS row and tests a password by a directory bind. LocateUser settles
 * FoundUserId, and findPassRow leaves the matching row open in passQuery_, where passValue reads
 * it as long as found_ is true. LdapLogin is independent of these look-ups. Database errors are
 * collected in notices_, while the caller sees only a false or empty result.
 */
#include "shell/ADLogonUtil.h"

#include "shell/DbHelpers.h"
#include "shell/DirectoryClient.h"

#include <QDate>

TADLogonUtil::TADLogonUtil(db::Connection& connection) : conn_(connection), passQuery_(connection) {}

bool TADLogonUtil::findPassRow(const QString& id)
{
    // Reset before anything can return, so an empty id or a failed query cannot leave the previous
    // user's row readable through passValue.
    found_ = false;
    passQuery_.clear();
    passQuery_.setSql(QStringLiteral("SELECT * FROM PASS WHERE ID=:ID"));
    passQuery_.bind(QStringLiteral("ID"), id);
    if (id.isEmpty())
        return false;
    if (!passQuery_.open()) {
        notices_.Error(passQuery_.lastError());
        return false;
    }
    found_ = !passQuery_.eof();
    return found_;
}

bool TADLogonUtil::LocateUser(bool byWindowsId, const QString& companyCode, const QString& id)
{
    if (byWindowsId) {
        FoundUserId = FindUserByWindowsId(companyCode, id);
        LoginName.clear();
    } else {
        FoundUserId = id;
        LoginName = id;
    }
    return findPassRow(FoundUserId);
}

QString TADLogonUtil::FindUserByWindowsId(const QString& companyCode, const QString& windowsId)
{
    // PASS and USER_ENTITY both have UID; the link is the user's UID in both.
    const QString sql = QStringLiteral(
        "select PASS.*,USER_ENTITY.* FROM PASS,USER_ENTITY WHERE USER_ENTITY.UID=PASS.UID AND "
        "upper(WIN_ID)=:WIN_ID AND COMPANY_CODE=:COMPANY_CODE ORDER BY USER_ENTITY.UID, PASS.ID");
    db::Query q(conn_);
    q.setSql(sql);
    q.bind(QStringLiteral("WIN_ID"), windowsId.toUpper());
    q.bind(QStringLiteral("COMPANY_CODE"), companyCode);
    if (!q.open()) {
        notices_.Error(q.lastError() + QStringLiteral(" SQL ") + sql);
        return {};
    }
    // Walked in UID order: an active row wins at once; a row deactivated in the future is used while
    // the walk goes on; one deactivated already (today included) is passed over, so a Windows account
    // whose every row is deactivated finds nobody.
    QString id;
    const QDate today = QDate::currentDate();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QDate deactivated = q.asDate(QStringLiteral("DEACTIVATE_DATE"));
        if (!deactivated.isValid())
            return q.asString(QStringLiteral("ID"));
        // Among several future dates the last row in the order wins: UID 3 ending next month and
        // UID 5 ending tomorrow give the ID of UID 5.
        if (deactivated > today)
            id = q.asString(QStringLiteral("ID"));
    }
    return id;
}

bool TADLogonUtil::LdapLogin(const QString& domain, const QString& user, QString& result, const QString& password)
{
    // In LDAP a simple bind with a name but no password counts as unauthenticated and may be
    // accepted by the server, so it must be stopped before the bind.
    if (password.isEmpty()) {
        result = QStringLiteral("Invalid blank password!");
        return false;
    }
    // Stays as the answer when the directory is unreachable; the other outcomes overwrite it.
    result = QStringLiteral("400. Unable to perform LDAP login!");
    std::unique_ptr<DirectoryClient> client = makeDirectoryClient();
    switch (client->simpleBind(domain, user + QLatin1Char('@') + domain, password)) {
    case DirectoryClient::Outcome::Success:
        result = QStringLiteral("100. Login successful");
        break;
    case DirectoryClient::Outcome::Failed:
        result = QStringLiteral("200. Login failed");
        break;
    case DirectoryClient::Outcome::Unreachable:
        break;
    case DirectoryClient::Outcome::Error:
        result = QStringLiteral("300.") + client->errorText();
        break;
    }
    // True even after a failed login: success has to be read from `result`.
    return true;
}

QVariant TADLogonUtil::passValue(const QString& column) const
{
    if (!found_ || !passQuery_.hasField(column))
        return {};
    return passQuery_.value(column);
}

bool TADLogonUtil::passHasColumn(const QString& column) const
{
    return passQuery_.hasField(column);
}
