#pragma once
#include "maintenance/ImportLog.h"

// The error listing of the log's rows in the print preview; false, showing nothing, when no row was
// logged.
bool PrintLog(TDataModule_LOGGER& log);
