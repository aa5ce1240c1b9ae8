/*
 * Keeps each logged message in memory and inserts it as an ERRORLOG row for the run's user.
 */
#include "IncomeTaxErrorLog.h"

#include "platform/db/Query.h"

IncomeTaxErrorLog::IncomeTaxErrorLog(db::Connection& conn, QString userId) : conn_(conn), userId_(std::move(userId)) {}

void IncomeTaxErrorLog::AppendErrorLog(const QString& message)
{
    // Listed before the insert, so ErrorsLogged() is true even when the row cannot be written.
    messages_ << message;
    db::Query q(conn_);
    q.setSql(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES (:USERID, :MSG)"));
    q.bind(QStringLiteral("USERID"), userId_);
    q.bind(QStringLiteral("MSG"), message);
    if (!q.exec() && error_.isEmpty())
        error_ = q.lastError();
}

void IncomeTaxErrorLog::AppendErrorLogOnce(const QString& message)
{
    if (once_.contains(message))
        return;
    once_.insert(message);
    AppendErrorLog(message);
}
