/*
 * Decides whether a user may use a menu by the ACCESS flag of a PASSTBL row. Both public routes
 * end in passtblAccess and differ only in the connection: HasAccess uses the consolidated one
 * while RightsConnected is true and the company's otherwise, HasMenuAccess the one it is given. A
 * failed consolidated connect therefore falls back to the company's rights instead of refusing
 * everybody.
 */
#include "shell/AccessRightUtil.h"

#include "shell/StoredSecrets.h"
#include "platform/db/Query.h"
#include "shell/DbHelpers.h"
#include "shell/LoginTables.h"

namespace {

bool passtblAccess(db::Connection& conn, const QString& userId, const QString& menu, shell::Notices& notices)
{
    // Answered before any query, so these accounts keep their access even when PASSTBL cannot be
    // read.
    if (login::isBuiltInAccount(userId))
        return true;
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM PASSTBL WHERE ID=:ID AND MENU=:MENU"));
    q.bind(QStringLiteral("ID"), userId);
    q.bind(QStringLiteral("MENU"), menu);
    if (!q.open()) {
        notices.Error(q.lastError());
        return false;
    }
    return !q.eof() && q.asBool(QStringLiteral("ACCESS"));
}

} // namespace

TACCESSRIGHT_UTIL::TACCESSRIGHT_UTIL(db::Connection& companyConnection, const QString& consolidatedPath)
    : company_(companyConnection), conn_(std::make_unique<db::Connection>(QStringLiteral("AdsConn")))
{
    if (consolidatedPath.trimmed().isEmpty())
        return;
    conn_->setKind(db::Kind::Dictionary);
    conn_->setConnectPath(consolidatedPath);
    conn_->setUserName(QString::fromLatin1(db::AdminUser));
    conn_->setReadOnly(true);
    const auto password = GetAdsSysPassword(notices_);
    if (!password)
        return;
    conn_->setPassword(*password);
    if (!conn_->connect()) {
        notices_.Error(conn_->lastError());
        return;
    }
    // Set last, so each early return above leaves HasAccess on the company database.
    RightsConnected = true;
}

TACCESSRIGHT_UTIL::~TACCESSRIGHT_UTIL()
{
    conn_->disconnect();
}

bool TACCESSRIGHT_UTIL::HasAccess(const QString& userId, const QString& menu)
{
    return passtblAccess(RightsConnected ? *conn_ : company_, userId, menu, notices_);
}

bool HasMenuAccess(db::Connection& companyConnection, const QString& userId, const QString& menu,
                   shell::Notices& notices)
{
    return passtblAccess(companyConnection, userId, menu, notices);
}
