/*
 * Previews the log's report only after PrepareLog has succeeded.
 */
#include "maintenance/ui/PrintLog.h"

#include "platform/report/Output.h"

bool PrintLog(TDataModule_LOGGER& log)
{
    if (!log.PrepareLog())
        return false;
    report::preview(log.ppReportLog);
    return true;
}
