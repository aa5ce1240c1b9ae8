#pragma once
// The Excel 97 back-end on freexl. freexl is not ours to harden, so it runs in a child process with
// a time limit; a file that kills or stalls it is refused as unreadable.
#include "platform/xls/CellValues.h"

namespace xls {

// The first worksheet into cells and, when asked, its name into sheetName.
bool readXls(const QString& fileName, const Limits& limits, CellMap* cells, QString* reason, QString* sheetName = nullptr);

} // namespace xls
