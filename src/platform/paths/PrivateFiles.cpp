/*
 * Creates folders and files with owner-only permissions and reports the mode of existing ones. The
 * restrictive mode is requested at creation, not applied afterwards, and failures go through one
 * helper that fills the optional message and returns false. Message texts come from errno, so they
 * must be read before another system call changes it.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paths {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

bool makePrivateFolder(const QString& folder, QString* error)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    // mkdir makes one level only, so parents come first; the recursion ends at an existing folder
    // or at the root, which is its own parent.
    if (parent != path && !makePrivateFolder(parent, error))
        return false;
    // EEXIST can mean that another process made the folder since the check above; the test below
    // tells a folder from a file.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return fail(error, QStringLiteral("Cannot create the folder %1: %2").arg(path, systemError()));
    if (!QFileInfo(path).isDir())
        return fail(error, QStringLiteral("Cannot create the folder %1: a file of that name exists").arg(path));
    return true;
}

bool writePrivateFile(const QString& path, const QByteArray& content, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    // mkstemp creates the file with mode 0600 whatever the umask says.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, systemError()));
    const char* data = content.constData();
    qsizetype left = content.size();
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write may be partial: with 10 bytes left and 4 written, data advances by 4 and 6
        // remain.
        ok = written > 0;
        if (ok) {
            data += written;
            left -= written;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // Read before close can overwrite errno; left empty on success, so that a failing close or
    // rename supplies the reason below.
    const QString reason = ok ? QString() : systemError();
    // close stands first in the condition so that the descriptor is released after an earlier
    // failure too.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    const QString why = reason.isEmpty() ? systemError() : reason;
    ::unlink(temporary.constData());
    return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, why));
}

QString modeText(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The mask drops the file-type bits: 0100644 becomes "0644".
    return QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

} // namespace paths
