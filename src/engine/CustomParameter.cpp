/*
 * Asks the database afresh on each call and keeps nothing between calls; when several rows match
 * the module and parameter, the first one the query returns gives the value.
 */
#include "CustomParameter.h"

#include "platform/db/Query.h"
#include "shell/core/DbHelpers.h"

QString ReadCustomParameter(db::Connection& connection, const QString& module, const QString& parameter)
{
    db::Query q(connection);
    q.addLine(QStringLiteral("select PARAMETER_VALUE from  CUSTOM"));
    q.addLine(QStringLiteral("where MODULE=:MODULE AND parameter=:PARAMETER"));
    q.bind(QStringLiteral("MODULE"), module);
    q.bind(QStringLiteral("PARAMETER"), parameter);
    shell::GiveTablePassword(q, QStringLiteral("CUSTOM"));
    if (!q.open() || q.eof())
        return {};
    return q.asString(QStringLiteral("parameter_value"));
}
