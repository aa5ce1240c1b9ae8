/*
 * Inserts one audit row per call: AppendAuditRow makes a short-lived object whose constructor sets
 * the SQL, then binds the seven values and executes it.
 */
#include "AuditUtil.h"

TAUDIT_UTIL::TAUDIT_UTIL(db::Connection& connection) : AuditQuery(connection)
{
    AuditQuery.setSql(QStringLiteral("INSERT INTO AUDITDET (userid, PERIOD, CYCLE, OPERATION, empcode, DATE, Time) "
                                     "VALUES (:userid, :PERIOD, :CYCLE, :OPERATION, :empcode, :DATE, :Time)"));
}

bool TAUDIT_UTIL::AppendAuditRow(db::Connection& connection, const QString& operation, const QString& userId,
                                 const QString& cycle, const QString& period, const QString& empCode, QString* error,
                                 const QDateTime& now)
{
    TAUDIT_UTIL audit(connection);
    audit.AuditQuery.bind(QStringLiteral("userid"), userId);
    audit.AuditQuery.bind(QStringLiteral("PERIOD"), period);
    audit.AuditQuery.bind(QStringLiteral("CYCLE"), cycle);
    audit.AuditQuery.bind(QStringLiteral("OPERATION"), operation);
    audit.AuditQuery.bind(QStringLiteral("empcode"), empCode);
    // Date and time are bound as text, for example 2024-03-05 and 09:07:00, both from the one now,
    // so they cannot straddle midnight.
    audit.AuditQuery.bind(QStringLiteral("DATE"), now.date().toString(Qt::ISODate));
    audit.AuditQuery.bind(QStringLiteral("Time"), now.time().toString(QStringLiteral("HH:mm:ss")));
    if (audit.AuditQuery.exec())
        return true;
    // The error text is optional; a caller that passes null still gets false.
    if (error)
        *error = audit.AuditQuery.lastError();
    return false;
}
