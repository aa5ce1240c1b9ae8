#pragma once
#include <QString>

namespace shell {

// Opens the file with the desktop's default application (the spreadsheet program for .xls/.xlsx);
// without one, tells the user where the file was saved.
bool OpenInExcel(const QString& path);

} // namespace shell
