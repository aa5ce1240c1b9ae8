#pragma once
// Windows paths mapped onto Linux: the program folder is the executable's folder,
// drive paths ("C:\TEMP") lie under a per-user root, backslashes become slashes.
#include <QString>

namespace paths {

// The folder of the running executable, unless a test set another.
QString programFolder();
void setProgramFolder(const QString& folder);  // an empty text restores the executable's folder

// The per-user root for drive paths: $XDG_DATA_HOME (or ~/.local/share) + "/kovra-iras".
QString userRoot();

// "C:\TEMP\SQL.txt" -> <userRoot>/C/TEMP/SQL.txt; other paths only get their backslashes turned round.
QString mapWindowsPath(const QString& path);

// A file name of one of our own executables: ".exe" dropped.
QString executableName(const QString& windowsName);

// Joins a folder and a name with exactly one separator between them.
QString join(const QString& folder, const QString& name);

} // namespace paths
