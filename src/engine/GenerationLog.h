#pragma once
// What a generation run leaves behind besides its records: the diagnostic legend in IRASDIAGNOSTIC,
// the user's negative pay items in P_HIST1 (listed by the negative-amount checking report), and the
// texts of its message list.
#include "common/Currency.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The title the message list is shown under at the end of a run.
QString GenerationMessageTitle();
// "Employee : <emp> Processed skipped with IR21 indicator."
QString Ir21SkippedLine(const QString& empNo);

// The 36 lines of the diagnostic legend, in order.
QStringList DiagnosticHeaderLines();
// Empties IRASDIAGNOSTIC (it has no user column: every user's run empties it) and writes the legend.
bool WriteDiagnosticHeader(db::Connection& conn, QString* error);

// Tax lines whose negative items are listed: "4", "6", "61", "62", "63".
bool IsLoggedNegativeLine(const QString& taxLine);
// Appends the user's P_HIST1 row of a negative item of a listed line; any other item logs nothing.
bool LogNegativeItem(db::Connection& conn, const QString& userId, const QString& empNo, const QString& payCode,
                     const QString& description, Currency amount, const QString& taxLine, QString* error);
// Removes the user's P_HIST1 rows of the employee whose DESC01 is the tax line.
bool DeleteNegativeLog(db::Connection& conn, const QString& userId, const QString& empNo, const QString& taxLine,
                       QString* error);
// Deletes every P_HIST1 row of the user (the negative items and any pay-history lines).
bool ClearUserHistoryRows(db::Connection& conn, const QString& userId, QString* error);
// The number of the user's P_HIST1 rows; -1 with `error` when it cannot be read.
int CountUserHistoryRows(db::Connection& conn, const QString& userId, QString* error);
