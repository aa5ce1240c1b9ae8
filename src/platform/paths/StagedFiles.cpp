#include "StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace paths {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString besideAs(const QString& finalPath, const char* kind)
{
    const QFileInfo info(finalPath);
    const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
    return info.dir().filePath(QStringLiteral(".%1.%2.%3").arg(info.fileName(), suffix, QLatin1String(kind)));
}

bool exists(const QString& path)
{
    return QFileInfo(path).isFile() || QFileInfo(path).isSymLink();
}

// A rename only survives a power cut once the file's data is on disk.
bool flush(const QString& path, QString* reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = systemError();
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        *reason = systemError();
    ::close(fd);
    return ok;
}

bool move(const QString& from, const QString& to, QString* reason)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *reason = systemError();
    return false;
}

void flushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

StagedFiles::~StagedFiles() { discard(); }

QString StagedFiles::stage(const QString& finalPath)
{
    for (const Entry& entry : entries_)
        if (entry.finalPath == finalPath)
            return entry.temporaryPath;
    entries_.push_back({finalPath, besideAs(finalPath, "part")});
    return entries_.back().temporaryPath;
}

QStringList StagedFiles::finalPaths() const
{
    QStringList paths;
    for (const Entry& entry : entries_)
        paths << entry.finalPath;
    return paths;
}

bool StagedFiles::publish(QString* error)
{
    std::vector<const Entry*> written;
    for (const Entry& entry : entries_)
        if (exists(entry.temporaryPath))
            written.push_back(&entry);

    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        discard();
        return false;
    };

    QString reason;
    for (const Entry* entry : written)
        if (!flush(entry->temporaryPath, &reason))
            return fail(QStringLiteral("Cannot write the file %1: %2").arg(entry->finalPath, reason));

    // The previous files are set aside rather than overwritten one by one, so that a move that fails
    // half-way can put the previous set back whole.
    std::vector<std::pair<QString, QString>> setAside; // final path, its previous file's name now
    auto putBack = [&]() {
        QString ignored;
        for (auto it = setAside.rbegin(); it != setAside.rend(); ++it)
            move(it->second, it->first, &ignored);
    };
    for (const Entry* entry : written) {
        if (!exists(entry->finalPath))
            continue;
        const QString aside = besideAs(entry->finalPath, "old");
        if (!move(entry->finalPath, aside, &reason)) {
            putBack();
            return fail(QStringLiteral("Cannot replace the file %1: %2").arg(entry->finalPath, reason));
        }
        setAside.emplace_back(entry->finalPath, aside);
    }

    std::vector<const Entry*> placed;
    for (const Entry* entry : written) {
        if (!move(entry->temporaryPath, entry->finalPath, &reason)) {
            for (const Entry* done : placed)
                QFile::remove(done->finalPath);
            putBack();
            return fail(QStringLiteral("Cannot move the file %1 into place: %2").arg(entry->finalPath, reason));
        }
        placed.push_back(entry);
    }

    QSet<QString> folders;
    for (const auto& [finalPath, aside] : setAside)
        QFile::remove(aside);
    for (const Entry* entry : written)
        folders.insert(QFileInfo(entry->finalPath).absolutePath());
    for (const QString& folder : folders)
        flushFolder(folder);
    entries_.clear();
    return true;
}

void StagedFiles::discard()
{
    for (const Entry& entry : entries_)
        QFile::remove(entry.temporaryPath);
    entries_.clear();
}

} // namespace paths
