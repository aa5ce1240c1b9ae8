#pragma once
// TAUDIT_UTIL: appends rows to the payroll audit table AUDITDET. The database layer gives its
// statement the table's password on free tables, as for every statement.
#include "platform/db/Query.h"

#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

class TAUDIT_UTIL {
public:
    explicit TAUDIT_UTIL(db::Connection& connection);

    // One AUDITDET row with DATE and Time from `now`; false with *error when it cannot be written.
    static bool AppendAuditRow(db::Connection& connection, const QString& operation, const QString& userId,
                               const QString& cycle, const QString& period, const QString& empCode, QString* error,
                               const QDateTime& now = QDateTime::currentDateTime());

    db::Query AuditQuery;
};
