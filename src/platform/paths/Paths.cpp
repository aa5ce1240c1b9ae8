/*
 * Turns Windows-style paths into Linux ones and supplies the folders they are built on. One shared
 * pattern decides whether a path names a drive, and both the mapping and the folder creation use
 * it, so they agree on which paths belong under userRoot. The only setting kept between calls is
 * the override folder, which programFolder consults first.
 */
#include "Paths.h"
#include "DriveFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace paths {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    // applicationDirPath needs an application object; until one exists the current folder stands
    // in.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setProgramFolder(const QString& folder) { overrideFolder() = folder; }

QString userRoot()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(base + "/kovra-iras");
}

namespace {
const QRegularExpression& drivePath()
{
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):[\\\\/]?(.*)$"));
    return drive;
}
} // namespace

QString mapWindowsPath(const QString& path)
{
    const auto m = drivePath().match(path);
    if (m.hasMatch()) {
        // The separator after the colon is optional: "c:tmp\a" leaves "tmp\a" here and ends as
        // <userRoot>/C/tmp/a. The upper-cased letter makes c: and C: one folder.
        QString rest = m.captured(2);
        rest.replace('\\', '/');
        QString mapped = userRoot() + "/" + m.captured(1).toUpper();
        if (!rest.isEmpty())
            mapped += "/" + rest;
        return QDir::cleanPath(mapped);
    }
    QString out = path;
    out.replace('\\', '/');
    return out;
}

bool makeDriveFolderOf(const QString& windowsPath, QString* error)
{
    // A path without a drive is no failure: nothing is created for it.
    if (!drivePath().match(windowsPath).hasMatch())
        return true;
    const QString folder = QFileInfo(mapWindowsPath(windowsPath)).absolutePath();
    if (QDir().mkpath(folder))
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    return false;
}

QString executableName(const QString& windowsName)
{
    QString name = windowsName;
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    QString f = folder;
    // Stopping at one character keeps a root folder from becoming empty, while "a//" shrinks to
    // "a".
    while (f.size() > 1 && (f.endsWith('/') || f.endsWith('\\')))
        f.chop(1);
    QString n = name;
    while (n.startsWith('/') || n.startsWith('\\'))
        n.remove(0, 1);
    // The root folder keeps its one separator.
    if (f == "/" || f == "\\")
        return "/" + n;
    return f + "/" + n;
}

} // namespace paths
