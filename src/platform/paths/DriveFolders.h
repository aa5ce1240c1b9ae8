#pragma once
// The drive folders that the program proposes for its output files.
#include <QString>

namespace paths {

// Creates the folder of a file given as a drive path ("C:\TEMP\X.xlsx" -> <userRoot>/C/TEMP) when it
// is missing: the drive folders that the program proposes are there on a Windows machine's drives,
// but not under a fresh per-user root. Other paths are left alone. False, with the reason, when it cannot.
bool makeDriveFolderOf(const QString& windowsPath, QString* error = nullptr);

} // namespace paths
