/*
 * Packs the regular files lying directly in a folder, all of them or a named selection, into a zip
 * archive and reports progress on the way. zipFolder and zipFiles gather a sorted list of Entry
 * values and hand it to writeArchive, which gives libzip one FileSource per file. The files are
 * read only inside zip_close, which calls fileSourceCallback for each; the callback updates the
 * Tracker they share, and so the progress functions run within that call. Both progress functions
 * are optional, and every failure returns a count of 0 with a text.
 */
#include "platform/zip/FolderZip.h"
#include "platform/paths/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zipfile {
namespace {

struct Entry {
    QString name;
    QString path;
    zip_uint64_t size = 0;
    time_t mtime = 0;
};

// Shared by every entry's source while the archive is written: progress counts each file as its
// bytes plus one, so empty files move the bar too.
struct Tracker {
    const Progress* progress = nullptr;
    qint64 units = 0;
    qint64 done = 0;
    // Starts below any percentage, so that 0 is reported as well; after that a value is passed on
    // only when it changes.
    int lastOverall = -1;
    QString failedFile;

    // For files of 3 and 0 bytes, units is 4 + 1 = 5. Reading the first brings the bar to 60,
    // closing it to 80, and closing the empty one to 100.
    void advance(qint64 by)
    {
        done += by;
        const int percent = units > 0 ? int(done * 100 / units) : 100;
        if (percent != lastOverall && progress->overall) {
            lastOverall = percent;
            progress->overall(percent);
        }
    }
};

// A zip source reading one file with plain POSIX calls, so the library's error carries errno and
// every block read can be reported.
struct FileSource {
    Entry entry;
    Tracker* tracker = nullptr;
    int fd = -1;
    zip_uint64_t read = 0;
    int lastPercent = -1;
    zip_error_t error;

    void report(int percent)
    {
        if (percent != lastPercent && tracker->progress->file) {
            lastPercent = percent;
            tracker->progress->file(entry.name, percent);
        }
    }

    // Must be called straight after the failing system call, since it stores errno. It also notes
    // the file, which libzip's own error text does not name, and returns the -1 that tells libzip
    // to ask for the error.
    zip_int64_t fail(int zipError)
    {
        zip_error_set(&error, zipError, errno);
        tracker->failedFile = entry.name;
        return -1;
    }
};

zip_int64_t fileSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<FileSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // O_CLOEXEC keeps the descriptor from passing to a program started meanwhile.
        source->fd = ::open(QFile::encodeName(source->entry.path).constData(), O_RDONLY | O_CLOEXEC);
        if (source->fd < 0)
            return source->fail(ZIP_ER_OPEN);
        source->read = 0;
        source->report(0);
        return 0;
    case ZIP_SOURCE_READ: {
        ssize_t n;
        // A read interrupted by a signal is no failure and is simply repeated.
        do
            n = ::read(source->fd, data, length);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return source->fail(ZIP_ER_READ);
        source->read += zip_uint64_t(n);
        // An empty file is skipped to avoid dividing by zero; it gets its 100 on closing. The
        // minimum holds the figure at 100 if the file has grown since it was listed.
        if (source->entry.size > 0)
            source->report(int(std::min<zip_uint64_t>(source->read, source->entry.size) * 100 / source->entry.size));
        source->tracker->advance(n);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        if (source->fd >= 0)
            ::close(source->fd);
        source->fd = -1;
        source->report(100);
        // The extra unit that writeArchive counted for each file.
        source->tracker->advance(1);
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&source->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // Size and time come from the listing; the file is not examined again.
        st->size = source->entry.size;
        st->mtime = source->entry.mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        // The last call for this source: it closes a descriptor still open and deletes the state,
        // so nothing may use the state afterwards.
        if (source->fd >= 0)
            ::close(source->fd);
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // A command handled in this switch must also be listed here; -1 ends the list. Seeking is
        // not offered, so libzip reads the file as a stream from front to back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The regular files directly in the folder. QDir would hide an unreadable folder behind an empty
// list, so the folder is read with opendir to report why it cannot be read.
bool listFiles(const QString& folder, const QString& zipFile, QList<Entry>* entries, QString* error)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        *error = QStringLiteral("Cannot read the folder %1: %2").arg(folder, systemError(errno));
        return false;
    }
    // Compared below so that an archive lying in the folder it packs, perhaps from an earlier run,
    // does not become an entry of itself.
    const QString archive = QFileInfo(zipFile).absoluteFilePath();
    int readError = 0;
    for (;;) {
        // readdir tells the end from a failure only through errno, which the calls below may set.
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) {
            // Kept at once, because closedir may change errno.
            readError = errno;
            break;
        }
        const QString name = QFile::decodeName(item->d_name);
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        // lstat does not follow symbolic links, so links are left out along with subfolders and
        // the dot entries. A file that vanished since readdir is passed over too.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (QFileInfo(path).absoluteFilePath() == archive)
            continue;
        entries->append({name, path, zip_uint64_t(st.st_size), st.st_mtime});
    }
    ::closedir(dir);
    if (readError != 0) {
        *error = QStringLiteral("Cannot read the folder %1: %2").arg(folder, systemError(readError));
        return false;
    }
    // readdir gives no particular order; sorting makes the order of entries repeatable.
    std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

// libzip writes no file for an archive without entries; the end-of-central-directory record alone
// is a valid empty archive.
FolderZipResult writeEmptyArchive(const QString& zipFile, const Progress& progress)
{
    QSaveFile file(zipFile);
    if (!file.open(QIODevice::WriteOnly))
        return {false, 0, file.errorString()};
    QByteArray record("PK\x05\x06", 4);
    // The record is 4 bytes of signature and 18 zero bytes, 22 in all: no entries, no directory
    // and no comment.
    record.append(18, '\0');
    QString error;
    // After a short write commitWhole is not called and error stays empty, so the text then comes
    // from the file itself.
    if (file.write(record) != record.size() || !paths::commitWhole(file, &error))
        return {false, 0, error.isEmpty() ? file.errorString() : error};
    if (progress.overall)
        progress.overall(100);
    return {true, 0, {}};
}

// The named files of the folder, each a regular file lying directly in it.
bool namedFiles(const QString& folder, const QStringList& names, QList<Entry>* entries, QString* error)
{
    // Unlike listFiles, which passes over what it cannot use, this stops at the first unusable
    // name and refuses the whole request.
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (name.contains(QLatin1Char('/')) || ::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            *error = QStringLiteral("Cannot read the file %1: %2").arg(path, systemError(errno));
            return false;
        }
        // The lstat above does not follow links, so a symbolic link is refused here as a subfolder
        // is.
        if (!S_ISREG(st.st_mode)) {
            *error = QStringLiteral("%1 is not a regular file").arg(path);
            return false;
        }
        entries->append({name, path, zip_uint64_t(st.st_size), st.st_mtime});
    }
    std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

FolderZipResult writeArchive(const QList<Entry>& entries, const QString& zipFile, const QString& password,
                             const Progress& progress)
{
    if (QFileInfo(zipFile).isDir())
        return {false, 0, QStringLiteral("The archive path %1 is a folder").arg(zipFile)};
    if (entries.isEmpty())
        return writeEmptyArchive(zipFile, progress);

    int zipError = 0;
    // ZIP_TRUNCATE starts from an empty archive whatever the file held. libzip writes the result
    // only in zip_close, so giving up earlier leaves an existing file as it was.
    zip_t* archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, zipError);
        const QString text = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return {false, 0, text};
    }

    // The sources keep a pointer to this tracker, so it must live until zip_close has read them
    // all.
    Tracker tracker;
    tracker.progress = &progress;
    for (const Entry& entry : entries)
        tracker.units += qint64(entry.size) + 1;
    const QByteArray secret = password.toUtf8();

    // The text is taken from the archive before this runs, as discarding frees the archive and its
    // error string.
    auto abandon = [&](const QString& text) {
        zip_discard(archive);
        return FolderZipResult{false, 0, text};
    };
    for (const Entry& entry : entries) {
        auto* state = new FileSource;
        state->entry = entry;
        state->tracker = &tracker;
        zip_error_init(&state->error);
        zip_source_t* source = zip_source_function(archive, fileSourceCallback, state);
        if (!source) {
            // Without a source libzip never took over the state, so it is freed by hand.
            zip_error_fini(&state->error);
            delete state;
            return abandon(QString::fromUtf8(zip_strerror(archive)));
        }
        // On success the archive owns the source, and later failures need only discard the
        // archive. A name already added is refused, so a duplicate in the list fails the whole
        // archive.
        const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Frees the state as well, through ZIP_SOURCE_FREE.
            zip_source_free(source);
            return abandon(QString::fromUtf8(zip_strerror(archive)));
        }
        // Level 1 is the fastest deflate setting, trading size for speed.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
            return abandon(QString::fromUtf8(zip_strerror(archive)));
        // An empty password leaves the entries unencrypted.
        if (!secret.isEmpty()
            && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, secret.constData()) != 0)
            return abandon(QString::fromUtf8(zip_strerror(archive)));
    }
    // Counted now because a successful zip_close frees the archive. A failed one leaves it open,
    // which is why abandon may still discard it.
    const int count = int(zip_get_num_entries(archive, 0));
    if (zip_close(archive) != 0) {
        QString text = QString::fromUtf8(zip_strerror(archive));
        if (!tracker.failedFile.isEmpty())
            text += QStringLiteral(" (%1)").arg(tracker.failedFile);
        return abandon(text);
    }
    return {true, count, {}};
}

} // namespace

FolderZipResult zipFolder(const QString& folder, const QString& zipFile, const QString& password,
                          const Progress& progress)
{
    const paths::OutputScope scope;
    // Reported before the files are gathered, so the bar starts at 0 even when that step fails.
    if (progress.overall)
        progress.overall(0);
    QList<Entry> entries;
    QString error;
    if (!listFiles(folder, zipFile, &entries, &error))
        return {false, 0, error};
    return writeArchive(entries, zipFile, password, progress);
}

FolderZipResult zipFiles(const QString& folder, const QStringList& names, const QString& zipFile,
                         const QString& password, const Progress& progress)
{
    const paths::OutputScope scope;
    if (progress.overall)
        progress.overall(0);
    // The names are looked up in the folder and stored without it, so the archive holds bare file
    // names.
    QList<Entry> entries;
    QString error;
    if (!namedFiles(folder, names, &entries, &error))
        return {false, 0, error};
    return writeArchive(entries, zipFile, password, progress);
}

// Lines are separated by a carriage return alone, and the doubled one leaves a blank line after
// the heading.
QString zipFailureText(const QString& zipFile, const QString& folder, const QString& libraryText)
{
    return QStringLiteral("OnError event:  ZipFile ") + QStringLiteral("\r\r") + QStringLiteral("Zip Filename: ") + zipFile
           + QStringLiteral("\r") + QStringLiteral("Path: ") + folder + QStringLiteral("\r") + QStringLiteral("ECode Str: ")
           + libraryText;
}

} // namespace zipfile
