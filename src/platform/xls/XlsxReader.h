#pragma once
// The Excel 2007 back-end: the zip parts through libzip, the XML through QXmlStreamReader.
#include "platform/xls/CellValues.h"

namespace xls {

// Reads the first worksheet of the workbook into cells and, when asked, its name into sheetName.
// False with the reason (without the file name) when the file is refused.
bool readXlsx(const QString& fileName, const Limits& limits, CellMap* cells, QString* reason, QString* sheetName = nullptr);

} // namespace xls
