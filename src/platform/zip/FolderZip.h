#pragma once
// Packs the regular files lying directly in one folder into a zip archive, the way the archive
// runs hand their folders over: bare entry names, deflate at its fastest level, and traditional
// PKWARE encryption when a password is given. The archive is always written anew; asking whether
// an existing one may be replaced is the caller's business.
#include <QString>
#include <QStringList>

#include <functional>

namespace zipfile {

struct Progress {
    // The file being packed (its bare name) and how far it is, 0 to 100.
    std::function<void(const QString& fileName, int percent)> file;
    // The whole archive, 0 to 100.
    std::function<void(int percent)> overall;
};

struct [[nodiscard]] FolderZipResult {
    bool ok = false;
    int count = 0;          // entries in the written archive
    QString libraryText;    // why it failed, in the zip library's words
};

// Writes `zipFile` from the regular files directly in `folder` (subfolders, links and the archive
// itself are left out), entries sorted by name. An empty password means no encryption. The file
// appears under its name only once it is complete; on failure an existing file is left as it was.
FolderZipResult zipFolder(const QString& folder, const QString& zipFile, const QString& password = {},
                          const Progress& progress = {});

// The same archive from the named files of `folder` only (bare names, each a regular file in it).
FolderZipResult zipFiles(const QString& folder, const QStringList& names, const QString& zipFile,
                         const QString& password = {}, const Progress& progress = {});

// The error text of a failed zipFolder, naming the archive, the folder and the library's reason.
QString zipFailureText(const QString& zipFile, const QString& folder, const QString& libraryText);

} // namespace zipfile
