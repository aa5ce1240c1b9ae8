#pragma once
// The error log of the adjustment imports: one ERRORLOG row per problem of the user's run, and the
// "error listing" printed over them.
#include "common/RunResult.h"
#include "platform/report/Layout.h"
#include "platform/report/MemoryDataSource.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

class TDataModule_LOGGER {
public:
    explicit TDataModule_LOGGER(db::Connection& connection);

    // The user whose rows the module works on; set before any other call.
    QString LogUserId;

    // Deletes the user's rows. A database error comes back with the driver's text.
    RunResult ClearLog();
    // Reads the user's rows; the run's messages are added after them.
    RunResult OpenLog();
    // Stores one message row of the user.
    RunResult AddLogMessage(const QString& message);

    // PrintLog's test (the current row carries a user id, so at least one row was logged); when it
    // holds, ppReportLog is ready to be shown. The showing is the window side's (maintenance/ui).
    bool PrepareLog();
    report::Layout ppReportLog;

    QStringList Messages() const;

private:
    db::Connection& conn_;
    report::MemoryDataSource rows_;
    bool open_ = false;
};
