#pragma once
// The Excel 97 back-end on freexl. freexl is not ours to harden, so it runs in a child process with
// a time limit; a file that kills or stalls it is refused as unreadable.
#include "platform/xls/CellValues.h"

namespace xls {

bool readXls(const QString& fileName, const Limits& limits, CellMap* cells, QString* reason);

} // namespace xls
