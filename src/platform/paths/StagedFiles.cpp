#include "StagedFiles.h"

#include "BusyTimeout.h"
#include "WholeFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace paths {

namespace {

std::function<void(int)> renameHook;
int renameStep = 0;
std::function<void(const QString&)> removeHook;
std::function<void(const QString&, const QString&)> changeHook;
std::function<void(const QString&)> folderHeldHook;
int busyTimeout = BusyTimeoutMs;

// Every hidden name of a set is "." + final name + "." + the set's token + "." + kind, where the
// token has a fixed length so that the final name can be read back from it. The kinds: "part", a new
// file under its temporary name; "old", an earlier file set aside; "none", the mark that the name held
// no file when the set was put in place; "journal", the publish's plan; "placed", its witness that
// every new file stood in place; "folders", in a set that reaches several folders, the list of them,
// so that each folder tells where the rest of its set lies. Writers that keep a temporary file of
// their own add to the name (".XXXXXX").
constexpr int TokenLength = 13;
const char* const LockName = ".kovra-iras-files.lock";
// Held alone by the run that moves its set into the folder; every run that does holds the folder's
// lock above too, so a run that holds that one alone knows that nobody publishes there.
const char* const PublishLockName = ".kovra-iras-publish.lock";

QString systemError(int code = errno) { return QString::fromLocal8Bit(std::strerror(code)); }

// From the system's source, never from a generator state that a forked process shares with its parent.
QString newToken()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36).rightJustified(TokenLength, QLatin1Char('0'));
}

QString besideAs(const QString& finalPath, const QString& token, const char* kind)
{
    const QFileInfo info(finalPath);
    return info.dir().filePath(QStringLiteral(".%1.%2.%3").arg(info.fileName(), token, QLatin1String(kind)));
}

struct TemporaryName {
    QString finalName;
    QString token;
    QString kind;
    QString fileName;
    // A writer's own temporary file beside the set's (".XXXXXX" added): never part of a published set.
    bool ownWriter = false;
};

bool readTemporaryName(const QString& fileName, TemporaryName* out)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(.+)\\.([0-9a-z]{%1})\\.(part|old|none|placed|journal|folders)(\\..+)?$").arg(TokenLength));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    *out = {match.captured(1), match.captured(2), match.captured(3), fileName, !match.captured(4).isEmpty()};
    return true;
}

bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Whether `first` was last written before `second`; files written at the same moment are ordered by
// name, so that every run picks the same one.
bool writtenBefore(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 || ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return first < second;
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec)
        return a.st_mtim.tv_sec < b.st_mtim.tv_sec;
    if (a.st_mtim.tv_nsec != b.st_mtim.tv_nsec)
        return a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
    return first < second;
}

// A folder by its real path where it exists, so that one folder reached under two spellings (a
// symbolic link) is one folder with one lock.
QString folderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? folder : real;
}

QByteArray lockPath(const QString& folder, const char* name)
{
    return QFile::encodeName(QDir(folder).filePath(QLatin1String(name)));
}

// Opens the lock file `path` and locks it with `operation` (LOCK_SH or LOCK_EX, with LOCK_NB only
// to try). A run that gave the lock back may have removed the file meanwhile: only a lock on the
// file that stands under the name counts, so the name is opened again then. The descriptor, or -1
// with errno (EWOULDBLOCK: another run holds it).
int lockFile(const QByteArray& path, int operation)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        int locked = 0;
        while ((locked = ::flock(fd, operation)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int code = errno;
            ::close(fd);
            errno = code;
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Tries `attempt` (a lock taken with LOCK_NB) again every 20 ms while another run holds the lock, up
// to `deadline`. Never a blocking wait: the caller may hold other folders alone meanwhile, and a run
// waiting for one of those would wait for ever. The descriptor, or -1 with errno.
int lockWithin(const QDeadlineTimer& deadline, const std::function<int()>& attempt)
{
    for (;;) {
        const int fd = attempt();
        const int code = errno;
        if (fd >= 0 || code != EWOULDBLOCK || deadline.hasExpired()) {
            errno = code;
            return fd;
        }
        const timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// A file name that one of `patterns` matches whole.
bool matchesAny(const QList<QRegularExpression>& patterns, const QString& name)
{
    for (const QRegularExpression& pattern : patterns)
        if (pattern.match(name).hasMatch())
            return true;
    return false;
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
        *reason = writeFailureReason(path, systemError(), errno);
    ::close(fd);
    return ok;
}

void aboutToChange(const char* action, const QString& path)
{
    if (changeHook)
        changeHook(QLatin1String(action), path);
}

bool move(const QString& from, const QString& to, QString* reason)
{
    if (renameHook)
        renameHook(++renameStep);
    aboutToChange("rename", from);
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

void flushFolders(const QSet<QString>& folders)
{
    for (const QString& folder : folders)
        flushFolder(folder);
}

bool removeFile(const QString& path, QString* reason)
{
    if (removeHook)
        removeHook(path);
    aboutToChange("remove", path);
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    *reason = systemError();
    return false;
}

// One file of a journal: where it ends, the new file's temporary name (empty for a name the new set
// does not hold), where the previous file was set aside (empty when there was none) and, for a new
// file whose name held none, the mark that says so (empty in a journal of an earlier version).
struct JournalEntry {
    QString finalPath;
    QString newPath;
    QString oldPath;
    QString nonePath;
};

// A publish's journal. `marked`: its publish marks every name it puts a new file under, sets aside or
// marks before the first placing, and leaves a witness once every new file stands in place; a journal
// of an earlier version, left by a run killed before an upgrade, has neither and is read as then.
struct Journal {
    QString token;
    std::vector<JournalEntry> entries;
    bool marked = false;
};

constexpr int JournalVersion = 2;

QByteArray journalText(const Journal& journal)
{
    QJsonArray files;
    for (const JournalEntry& entry : journal.entries)
        files.append(QJsonObject{{QStringLiteral("final"), entry.finalPath},
                                 {QStringLiteral("new"), entry.newPath},
                                 {QStringLiteral("old"), entry.oldPath},
                                 {QStringLiteral("none"), entry.nonePath}});
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), JournalVersion}, {QStringLiteral("files"), files}})
        .toJson(QJsonDocument::Compact);
}

// False for a journal cut short while it was written: nothing had been renamed yet.
bool readJournal(const QString& path, Journal* journal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return false;
    journal->marked = document.object().value(QStringLiteral("version")).toInt() >= JournalVersion;
    for (const QJsonValue& value : document.object().value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const JournalEntry entry{file.value(QStringLiteral("final")).toString(), file.value(QStringLiteral("new")).toString(),
                                 file.value(QStringLiteral("old")).toString(), file.value(QStringLiteral("none")).toString()};
        if (entry.finalPath.isEmpty())
            return false;
        journal->entries.push_back(entry);
    }
    return true;
}

// A hidden file with its text on disk (a journal or a set's list of folders); none is left where it
// cannot be written whole.
bool writeHidden(const QString& path, const QByteArray& text, QString* reason)
{
    aboutToChange("create", path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *reason = systemError();
        return false;
    }
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *reason = writeFailureReason(path, systemError(), n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return false;
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        *reason = writeFailureReason(path, systemError(), errno);
    ::close(fd);
    if (!synced)
        ::unlink(QFile::encodeName(path).constData());
    return synced;
}

// An empty hidden file whose name is all it says: a mark or a witness.
bool createMark(const QString& path, QString* reason)
{
    aboutToChange("create", path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *reason = systemError();
        return false;
    }
    ::close(fd);
    return true;
}

void removeIfThere(const QString& path)
{
    QString ignored;
    if (exists(path))
        removeFile(path, &ignored);
}

QSet<QString> foldersOf(const std::vector<JournalEntry>& entries)
{
    QSet<QString> folders;
    for (const JournalEntry& entry : entries)
        folders.insert(folderOf(entry.finalPath));
    return folders;
}

// A hidden file of a publish in every folder of its set, beside the first of its names there: its
// journal, so that a run that takes any of those folders finds it, or its witness.
QStringList besideEachFolder(const Journal& journal, const char* kind)
{
    QStringList paths;
    QSet<QString> folders;
    for (const JournalEntry& entry : journal.entries) {
        const QString folder = folderOf(entry.finalPath);
        if (!folders.contains(folder)) {
            folders.insert(folder);
            paths << besideAs(entry.finalPath, journal.token, kind);
        }
    }
    return paths;
}

// A set that reaches several folders leaves the list of them beside its first name in each, before
// its journals and until its last other hidden file is gone: whatever single file of it is removed,
// each folder that holds a file of it tells where the rest lies, so that it is decided once from all
// of them. A set in one folder needs none: a run that sees a file of it sees it whole.
QStringList reachRecords(const Journal& journal)
{
    return foldersOf(journal.entries).size() > 1 ? besideEachFolder(journal, "folders") : QStringList();
}

QByteArray reachText(const Journal& journal)
{
    QStringList folders = foldersOf(journal.entries).values();
    folders.sort();
    return QJsonDocument(QJsonObject{{QStringLiteral("folders"), QJsonArray::fromStringList(folders)}})
        .toJson(QJsonDocument::Compact);
}

// The folders a list names; none where it was cut short while written (nothing had been renamed yet).
QStringList readReach(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList folders;
    for (const QJsonValue& folder : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("folders")).toArray())
        if (!folder.toString().isEmpty())
            folders << folder.toString();
    return folders;
}

void removeReachRecords(const Journal& journal)
{
    for (const QString& path : besideEachFolder(journal, "folders"))
        removeIfThere(path);
}

// The end of a publish that put every new file in place: its point of no return. Its witness goes
// into every folder first, so that from then on the set is known to go forward whatever single hidden
// file of it is removed: with the witness gone the journal still stands. Then its set-aside copies
// and marks go, in the journal's order, so that while one is left the last one set aside is among
// them and the journal alone shows every new file placed; then the journals, and the witnesses last.
// False with the reason in *error where a witness cannot be made: the set has not passed that point,
// the witnesses made here are gone again, and its journal and set-aside copies stand.
bool closeForward(const Journal& journal, QString* error)
{
    const QSet<QString> folders = foldersOf(journal.entries);
    const QStringList witnesses = besideEachFolder(journal, "placed");
    QStringList made;
    for (const QString& witness : witnesses) {
        if (exists(witness))
            continue;
        QString reason;
        if (!createMark(witness, &reason)) {
            for (const QString& path : made)
                removeIfThere(path);
            *error = QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(witness), reason);
            return false;
        }
        made << witness;
    }
    flushFolders(folders);
    for (const JournalEntry& entry : journal.entries) {
        removeIfThere(entry.oldPath);
        removeIfThere(entry.nonePath);
    }
    flushFolders(folders);
    for (const QString& path : besideEachFolder(journal, "journal"))
        removeIfThere(path);
    flushFolders(folders);
    for (const QString& witness : witnesses)
        removeIfThere(witness);
    removeReachRecords(journal);
    return true;
}

// A publish cut short by a kill, seen through the files it left. It set the previous files aside (and
// marked the names that held none) in the order of its journal, then moved the new ones into place in
// that order, so the files that stand tell how many of those steps were done. Hidden files, final
// ones or a whole folder may have been removed by hand since, but none put there: every count of
// steps that fits the files that stand is a reading. Of those, the readings that ask the fewest
// removals by hand (a tidy-up of every temporary file counts as one) are taken, and only what holds
// under all of them is known: a set-aside copy is the earlier set's last copy of a file, and a reading
// in which several were removed by hand never outweighs one in which the temporary files were tidied
// away. A new file left under its temporary name is complete, as the publish wrote its journal only
// once every one was on disk.
class CutShort {
public:
    enum class File { None, Earlier, New, Unknown };

    explicit CutShort(const std::vector<JournalEntry>& entries)
    {
        int step = 0;
        for (const JournalEntry& entry : entries) {
            Seen seen;
            seen.hasOld = !entry.oldPath.isEmpty();
            seen.hasNew = !entry.newPath.isEmpty();
            seen.temporary = seen.hasNew && exists(entry.newPath);
            seen.setAside = seen.hasOld && exists(entry.oldPath);
            seen.hasMark = !entry.nonePath.isEmpty();
            seen.marked = seen.hasMark && exists(entry.nonePath);
            seen.final = exists(entry.finalPath);
            if (seen.hasOld || seen.hasMark)
                seen.setAsideAt = ++step;
            seen_.push_back(seen);
        }
        setAsides_ = step;
        for (Seen& seen : seen_) {
            if (seen.hasNew)
                seen.placedAt = ++step;
        }
        int fewest = 0;
        for (int done = 0; done <= step; ++done) {
            if (!std::all_of(seen_.begin(), seen_.end(), [&](const Seen& seen) { return fitsAt(seen, done); }))
                continue;
            const int removals = removedAt(done);
            if (!readings_.empty() && removals > fewest)
                continue;
            if (readings_.empty() || removals < fewest) {
                readings_.clear();
                fewest = removals;
            }
            readings_.push_back(done);
        }
    }

    // Some reading fits: where none does, a file was put under one of its names by hand.
    bool fits() const { return !readings_.empty(); }
    // A new file stands in place, so every previous file had been set aside.
    bool placingBegun() const
    {
        return always([&](int done) { return done > setAsides_; });
    }
    bool newWhole() const
    {
        return always([&](int done) {
            return std::all_of(seen_.begin(), seen_.end(), [&](const Seen& seen) {
                return !seen.hasNew || seen.temporary || (seen.final && standing(seen, done) == File::New);
            });
        });
    }
    bool earlierWhole() const
    {
        return always([&](int done) {
            return std::all_of(seen_.begin(), seen_.end(), [&](const Seen& seen) {
                return !seen.hasOld || seen.setAside || (seen.final && standing(seen, done) == File::Earlier);
            });
        });
    }
    // No set-aside copy, mark or temporary file is left: no step of it can be undone or done.
    bool nothingLeftToMove() const
    {
        return std::none_of(seen_.begin(), seen_.end(),
                            [](const Seen& seen) { return seen.setAside || seen.marked || seen.temporary; });
    }
    // The file under the final name of entry `index`: None where there is none, Unknown where the
    // readings differ.
    File underName(std::size_t index) const
    {
        const Seen& seen = seen_[index];
        if (!seen.final || readings_.empty())
            return seen.final ? File::Unknown : File::None;
        const File first = standing(seen, readings_.front());
        for (int done : readings_) {
            if (standing(seen, done) != first)
                return File::Unknown;
        }
        return first;
    }
    bool setAside(std::size_t index) const { return seen_[index].setAside; }
    bool temporary(std::size_t index) const { return seen_[index].temporary; }

private:
    struct Seen {
        bool hasOld = false;
        bool hasNew = false;
        bool temporary = false;
        bool setAside = false;
        bool hasMark = false;
        bool marked = false;
        bool final = false;
        int setAsideAt = 0;
        int placedAt = 0;
    };

    // What stands under the final name once `done` steps were made.
    static File standing(const Seen& seen, int done)
    {
        if (seen.hasOld && done < seen.setAsideAt)
            return File::Earlier;
        if (seen.hasNew && done >= seen.placedAt)
            return File::New;
        return File::None;
    }
    static bool fitsAt(const Seen& seen, int done)
    {
        return !(seen.temporary && done >= seen.placedAt) && !((seen.setAside || seen.marked) && done < seen.setAsideAt)
               && !(seen.final && standing(seen, done) == File::None);
    }
    // The removals by hand that reading `done` asks: each file it expects that is missing, every
    // temporary file missing counting once.
    int removedAt(int done) const
    {
        int removals = 0;
        bool temporaries = false;
        for (const Seen& seen : seen_) {
            const bool setAsideDone = done >= seen.setAsideAt;
            removals += int(seen.hasOld && setAsideDone && !seen.setAside) + int(seen.hasMark && setAsideDone && !seen.marked)
                        + int(standing(seen, done) != File::None && !seen.final);
            temporaries = temporaries || (seen.hasNew && done < seen.placedAt && !seen.temporary);
        }
        return removals + int(temporaries);
    }
    bool always(const std::function<bool(int)>& holds) const
    {
        return !readings_.empty() && std::all_of(readings_.begin(), readings_.end(), holds);
    }

    std::vector<Seen> seen_;
    std::vector<int> readings_;
    int setAsides_ = 0;
};

// What finishing a killed publish came to: `stuck` when its files do not fit its journal, and nothing
// was changed; in `unrestored` the names whose earlier file is lost and that hold a file of the
// unfinished set, or one that cannot be told from it.
struct Finished {
    bool stuck = false;
    QStringList unrestored;
};

// Goes on with the publish where it stopped: the previous files still under their names are set
// aside and the names that held none marked, then every new file is moved into place, in the journal's
// order, so that a run killed here leaves what the publish itself would have left (a new file in place
// whose mark is missing would read as the earlier file of its name).
bool goForward(const Journal& journal, const CutShort& cut, QString* reason)
{
    const std::vector<JournalEntry>& entries = journal.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (cut.underName(i) == CutShort::File::Earlier && !move(entries[i].finalPath, entries[i].oldPath, reason))
            return false;
        if (!entries[i].nonePath.isEmpty() && !exists(entries[i].nonePath) && !createMark(entries[i].nonePath, reason))
            return false;
    }
    for (const JournalEntry& entry : entries) {
        if (!entry.newPath.isEmpty() && exists(entry.newPath) && !move(entry.newPath, entry.finalPath, reason))
            return false;
    }
    return closeForward(journal, reason);
}

// Undoes the publish, the renames backwards: each new file in place goes back under its temporary
// name, then each set-aside file back under its name and each mark gone, so that a run killed here
// leaves what the publish would have left a few steps earlier, and the run after it comes to the same
// end (a journal left in one folder while the other's is gone still fits the files). Where an earlier
// file is lost, the name keeps the new file that stands there, or gets its complete temporary file,
// rather than stay empty: that name is in finished->unrestored. The journals go before the temporary
// files, which say, once the journals are gone, that the names go back.
bool goBack(const Journal& journal, const CutShort& cut, Finished* finished, QString* reason)
{
    const std::vector<JournalEntry>& entries = journal.entries;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const JournalEntry& entry = entries[i];
        const bool replacedBack = entry.oldPath.isEmpty() || cut.setAside(i);
        if (cut.underName(i) == CutShort::File::New && replacedBack && !move(entry.finalPath, entry.newPath, reason))
            return false;
    }
    // Each earlier file back, and each mark gone, in the reverse order of the publish's set-asides, so
    // that the files left always read as a publish stopped before its first placing.
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (cut.setAside(i) && !move(entries[i].oldPath, entries[i].finalPath, reason))
            return false;
        if (!entries[i].nonePath.isEmpty())
            removeIfThere(entries[i].nonePath);
    }
    // Temporary file and final name.
    std::vector<std::pair<QString, QString>> placeLater;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        if (entry.oldPath.isEmpty() || cut.setAside(i) || cut.underName(i) == CutShort::File::Earlier)
            continue;
        if (cut.underName(i) != CutShort::File::None) {
            finished->unrestored << entry.finalPath;
        } else if (cut.temporary(i)) {
            finished->unrestored << entry.finalPath;
            placeLater.emplace_back(entry.newPath, entry.finalPath);
        }
    }
    flushFolders(foldersOf(entries));
    for (const QString& path : besideEachFolder(journal, "journal"))
        removeIfThere(path);
    // Put in place only now: with its journal standing, a new file under a name whose neighbours went
    // back could be read as the earlier one.
    for (const auto& [temporary, finalPath] : placeLater) {
        if (!move(temporary, finalPath, reason))
            return false;
    }
    for (const JournalEntry& entry : entries) {
        if (!entry.newPath.isEmpty())
            removeIfThere(entry.newPath);
        removeIfThere(entry.nonePath);
    }
    removeReachRecords(journal);
    return true;
}

// Ends a publish that a kill cut short, one decision for its whole set. A set whose witness stands in
// one of its folders had put every new file in place: it goes forward, and a name whose new file was
// removed since stays empty. Else the new set is completed when every new file of it is there (in
// place or under its temporary name) and one of them provably stands in place; else the previous set
// is put back when every previous file of it is there (set aside or still under its name); else the
// new set is completed when it is whole, as the previous one cannot be. Where neither can be whole,
// the previous files that are left come back and a name whose previous file is lost keeps its new one
// (see goBack). Where the files do not fit the journal, nothing is changed and finished->stuck tells
// so.
bool carryOut(const Journal& journal, Finished* finished, QString* reason)
{
    const std::vector<JournalEntry>& entries = journal.entries;
    const QStringList journals = besideEachFolder(journal, "journal");
    if (journal.marked) {
        const QStringList witnesses = besideEachFolder(journal, "placed");
        if (std::any_of(witnesses.begin(), witnesses.end(), [](const QString& witness) { return exists(witness); }))
            return closeForward(journal, reason);
    }
    const CutShort cut(entries);
    if (!cut.fits()) {
        finished->stuck = true;
        for (const JournalEntry& entry : entries) {
            if (exists(entry.finalPath))
                finished->unrestored << entry.finalPath;
        }
        return true;
    }
    // Its names hold what they held before its first step or after its last one: only its journals
    // are left to go.
    if (journal.marked && cut.nothingLeftToMove()) {
        for (const QString& path : journals)
            removeIfThere(path);
        return true;
    }
    // A publish of the earlier version removed its journals right after its last move: one of them
    // gone while no temporary file of it is left and a new file of it stands in place tells that every
    // new file of it was put in place, as its other folders show.
    const auto gone = [](const QString& path) { return !exists(path); };
    const auto temporaryLeft = [](const JournalEntry& entry) { return exists(entry.newPath); };
    const bool moved = !journal.marked && std::any_of(journals.begin(), journals.end(), gone)
                       && std::none_of(entries.begin(), entries.end(), temporaryLeft) && cut.placingBegun();
    if (moved || (cut.placingBegun() && cut.newWhole()) || (!cut.earlierWhole() && cut.newWhole()))
        return goForward(journal, cut, reason);
    return goBack(journal, cut, finished, reason);
}

// A hidden file of a killed run's set.
struct Leftover {
    QString folder;
    TemporaryName name;
    QString path() const { return QDir(folder).filePath(name.fileName); }
    QString finalPath() const { return QDir(folder).filePath(name.finalName); }
    bool is(const char* kind) const { return name.kind == QLatin1String(kind) && !name.ownWriter; }
};

// Whether `path` is one of `names` (file names by folder).
bool holdsName(const QHash<QString, QSet<QString>>& names, const QString& path)
{
    return names.value(folderOf(path)).contains(QFileInfo(path).fileName());
}

// A name that a run may finish: one it writes, or in a folder of its set one that a pattern of its
// other runs' names matches.
bool mayFinish(const QHash<QString, QSet<QString>>& names, const QList<QRegularExpression>& alsoNamed,
               const QString& path)
{
    return holdsName(names, path) || (names.contains(folderOf(path)) && matchesAny(alsoNamed, QFileInfo(path).fileName()));
}

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A killed run's set, told by its token, as its hidden files show it in every folder it is known to
// reach: those where a file of it was found, those its lists of folders name and those of its journal.
struct KilledSet {
    QString token;
    QStringList folders;
    std::vector<Leftover> files;
    bool journalRead = false;
    Journal journal;

    // Temporary files alone: the run never began to put its set in place.
    bool published() const
    {
        return std::any_of(files.begin(), files.end(), [](const Leftover& left) { return left.name.kind != QLatin1String("part"); });
    }
    bool witnessed() const
    {
        return std::any_of(files.begin(), files.end(), [](const Leftover& left) { return left.is("placed"); });
    }
    // The final names of the set: each hidden file lies beside one.
    QStringList names() const
    {
        QStringList paths;
        for (const Leftover& left : files)
            paths << left.finalPath();
        for (const JournalEntry& entry : journal.entries)
            paths << entry.finalPath;
        return paths;
    }
};

KilledSet readSet(const QString& token, const QStringList& from)
{
    KilledSet set;
    set.token = token;
    QStringList toRead = from;
    while (!toRead.isEmpty()) {
        const QString folder = toRead.takeFirst();
        if (set.folders.contains(folder))
            continue;
        set.folders << folder;
        for (const QString& fileName : hiddenFiles(folder)) {
            Leftover left{folder, {}};
            if (!readTemporaryName(fileName, &left.name) || left.name.token != token)
                continue;
            set.files.push_back(left);
            if (left.is("folders"))
                toRead << readReach(left.path());
            Journal journal;
            journal.token = token;
            if (left.is("journal") && !set.journalRead && readJournal(left.path(), &journal)) {
                set.journalRead = true;
                set.journal = journal;
                for (const JournalEntry& entry : journal.entries)
                    toRead << folderOf(entry.finalPath);
            }
        }
    }
    set.folders.sort();
    return set;
}

// The tokens of the killed sets whose hidden files lie in `folder` (of their journals only, where
// `journalsOnly`), in the order of the files' names.
QStringList tokensIn(const QString& folder, bool journalsOnly)
{
    QStringList tokens;
    for (const QString& fileName : hiddenFiles(folder)) {
        TemporaryName name;
        if (readTemporaryName(fileName, &name) && (!journalsOnly || name.kind == QLatin1String("journal"))
            && !tokens.contains(name.token))
            tokens << name.token;
    }
    return tokens;
}

// Whether a set found without its journal had put every new file in place. Its witness says so. A
// publish sets every earlier file aside and marks every name that held none before it places any, so a
// set that left no temporary file, and whose every name set aside or marked holds a file, had placed
// them all: one of an earlier build, which left no marks or witness and removed its journals right
// after its last placing, or one whose journal and witness were tidied away in its clean-up.
bool wentForward(const KilledSet& set)
{
    if (set.witnessed())
        return true;
    bool named = false;
    for (const Leftover& left : set.files) {
        if (left.name.kind == QLatin1String("part"))
            return false;
        if (left.is("old") || left.is("none")) {
            if (!exists(left.finalPath()))
                return false;
            named = true;
        }
    }
    return named;
}

// Clears killed runs' sets found without a journal in any of their folders (removed by hand, or gone
// in a publish's last steps), one decision for each whole set. A set that went forward (see
// wentForward) keeps its new files: its hidden files go, and a name whose new file was removed since
// stays empty. Any other never put its whole set in place: it goes back, whatever of it was tidied
// away. A name it marked as holding no file is emptied of its new one, every earlier file it set aside
// comes back under its name, over the new file it may have put there, and its temporary files
// (perhaps half written) and marks go. Two runs killed one after the other may each have set a file of
// one name aside: each set aside what stood there for a file written after it, so the copy written
// last is the one that stood there last: it comes back where its set goes back, and where its set went
// forward the name keeps what stands there. Its witness and its lists of folders go last. A run killed
// on the way leaves a set that reads the same: an empty name stays among those it set aside or marked
// until its last step. False with the reason in *error when a file cannot be moved.
bool clearLeftovers(const std::vector<KilledSet>& sets, QString* error)
{
    struct Copy {
        QString path;
        bool forward = false;
    };
    // By final name, its set-aside copies; the names emptied; the hidden files that go once the names
    // are settled, and those that go last.
    QMap<QString, std::vector<Copy>> copies;
    QStringList emptied;
    QStringList hidden;
    QStringList last;
    for (const KilledSet& set : sets) {
        const bool forward = wentForward(set);
        for (const Leftover& left : set.files) {
            if (left.is("old"))
                copies[left.finalPath()].push_back({left.path(), forward});
            else if (left.is("placed") || left.is("folders"))
                last << left.path();
            else
                hidden << left.path();
            if (!forward && left.is("none"))
                emptied << left.finalPath();
        }
    }
    // Copy and final name. The names that hold a file come back first, the empty ones last.
    std::vector<std::pair<QString, QString>> comingBack;
    QSet<QString> restored;
    for (auto name = copies.cbegin(); name != copies.cend(); ++name) {
        const Copy* newest = nullptr;
        for (const Copy& copy : name.value()) {
            if (!newest || writtenBefore(newest->path, copy.path))
                newest = &copy;
        }
        if (!newest->forward) {
            comingBack.emplace_back(newest->path, name.key());
            restored.insert(name.key());
        }
    }
    for (const QString& path : emptied) {
        if (!restored.contains(path))
            removeIfThere(path);
    }
    std::stable_partition(comingBack.begin(), comingBack.end(), [](const auto& back) { return exists(back.second); });
    QString reason;
    for (const auto& [copy, name] : comingBack) {
        if (!move(copy, name, &reason)) {
            if (error)
                *error = QStringLiteral("Cannot put back the file %1 that an earlier run set aside as %2: %3")
                             .arg(QDir::toNativeSeparators(name), QFileInfo(copy).fileName(), reason);
            return false;
        }
    }
    for (const std::vector<Copy>& ofName : copies) {
        for (const Copy& copy : ofName)
            removeIfThere(copy.path);
    }
    for (const QStringList* files : {&hidden, &last}) {
        for (const QString& path : *files)
            removeIfThere(path);
    }
    return true;
}

bool somebodyPublishesIn(const QString& folder)
{
    const int fd = lockFile(lockPath(folder, PublishLockName), LOCK_EX | LOCK_NB);
    if (fd < 0)
        return errno == EWOULDBLOCK;
    ::close(fd);
    return false;
}

QString unfinishedSetMessage(const QString& folder, const QString& busy)
{
    // A folder on a drive that is not there, or removed: waiting for other runs brings nothing.
    if (!QFileInfo::exists(busy))
        return QStringLiteral("An earlier run left its files in %1 half-way, and they cannot be finished while the "
                              "folder %2 is missing. The files were not written; run again when the folder %2 (or "
                              "the drive it is on) is back.")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(busy));
    return QStringLiteral("An earlier run left its files in %1 half-way, and they cannot be finished while another "
                          "run works in the folder %2 or it cannot be reached. The files were not written; try again "
                          "when the other run has finished.")
        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(busy));
}

} // namespace

StagedFiles::StagedFiles() : token_(newToken()) {}

StagedFiles::~StagedFiles()
{
    discard();
    unlockFolders();
}

void StagedFiles::setRenameHookForTests(std::function<void(int)> hook)
{
    renameHook = std::move(hook);
    renameStep = 0;
}

void StagedFiles::setRemoveHookForTests(std::function<void(const QString&)> hook)
{
    removeHook = std::move(hook);
}

void StagedFiles::setChangeHookForTests(std::function<void(const QString&, const QString&)> hook)
{
    changeHook = std::move(hook);
}

void StagedFiles::setBusyTimeoutForTests(int milliseconds)
{
    busyTimeout = milliseconds < 0 ? BusyTimeoutMs : milliseconds;
}

void StagedFiles::setFolderHeldHookForTests(std::function<void(const QString&)> hook)
{
    folderHeldHook = std::move(hook);
}

// One lock file per folder, held shared by every set under way there. Only a run that can hold it
// alone knows that the temporary files in the folder belong to no running process. The lock goes
// with its process, so a killed run's lock is free again. A run holds folders alone only inside
// begin, and waits there for nothing without a limit; so a run that waits for a folder's lock
// without one (stage) is sure to get it.
const StagedFiles::FolderLock* StagedFiles::heldLock(const QString& folder) const
{
    for (const FolderLock& lock : locks_)
        if (lock.folder == folder)
            return &lock;
    return nullptr;
}

// A folder of the set for begin: alone where nobody else works there (when `tryExclusive`), else
// beside the runs that have sets under way there. A run that holds it alone is finishing what a
// killed run left there, and is waited for up to `deadline`; false then, with the reason in *error.
// A lock that cannot be made is no error: writing into the folder fails later with its own message.
bool StagedFiles::takeFolder(const QString& folder, bool tryExclusive, const QDeadlineTimer& deadline, QString* error)
{
    if (heldLock(folder))
        return true;
    const QByteArray path = lockPath(folder, LockName);
    bool alone = false;
    const int fd = lockWithin(deadline, [&] {
        if (tryExclusive) {
            const int held = lockFile(path, LOCK_EX | LOCK_NB);
            if (held >= 0 || errno != EWOULDBLOCK) {
                alone = held >= 0;
                return held;
            }
        }
        alone = false;
        return lockFile(path, LOCK_SH | LOCK_NB);
    });
    if (fd < 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (busy && error)
            *error = QStringLiteral("Another run is finishing the files that an earlier run left in the folder %1. "
                                    "The files of this run were not written; try again when the other run has "
                                    "finished.")
                         .arg(QDir::toNativeSeparators(folder));
        return !busy;
    }
    locks_.push_back({folder, fd, alone});
    if (alone && folderHeldHook)
        folderHeldHook(folder);
    return true;
}

// Whether this run holds `folder` alone, taking it now where nobody else holds it. Never a wait: the
// run asks while it holds the folder it clears alone.
bool StagedFiles::holdsAlone(const QString& folder, bool* unreachable)
{
    if (const FolderLock* lock = heldLock(folder))
        return lock->exclusive;
    const int fd = lockFile(lockPath(folder, LockName), LOCK_EX | LOCK_NB);
    if (fd < 0) {
        if (unreachable)
            *unreachable = errno != EWOULDBLOCK;
        return false;
    }
    locks_.push_back({folder, fd, true});
    return true;
}

// A folder beside the other runs' sets there. It waits only while a run in begin holds the folder
// alone, and such a run never waits without a limit; this run holds no folder alone by now.
void StagedFiles::shareFolder(const QString& folder)
{
    if (heldLock(folder))
        return;
    const int fd = lockFile(lockPath(folder, LockName), LOCK_SH);
    if (fd >= 0)
        locks_.push_back({folder, fd, false});
}

// Held alone only to look: from now on other runs may work in these folders beside this one. The
// system lets go of the lock before it shares it, and a run may take it in between, so the change is
// only tried; a lock lost that way is taken again as begin takes it, within `deadline`.
bool StagedFiles::shareTakenFolders(const QDeadlineTimer& deadline, QString* error)
{
    QStringList lost;
    for (auto lock = locks_.begin(); lock != locks_.end();) {
        if (lock->exclusive && ::flock(lock->fd, LOCK_SH | LOCK_NB) != 0) {
            ::close(lock->fd);
            lost << lock->folder;
            lock = locks_.erase(lock);
            continue;
        }
        lock->exclusive = false;
        ++lock;
    }
    bool ok = true;
    for (const QString& folder : lost)
        ok = ok && takeFolder(folder, false, deadline, error);
    return ok;
}

void StagedFiles::unlockFolders()
{
    releasePublish();
    for (const FolderLock& lock : locks_) {
        // The last one out removes the lock files, so that no hidden file stays behind; nobody
        // publishes in a folder whose lock this run holds alone, and a publish lock file found
        // there is a killed run's.
        if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(lockPath(lock.folder, PublishLockName).constData());
            ::unlink(lockPath(lock.folder, LockName).constData());
        }
        ::close(lock.fd);
    }
    locks_.clear();
}

// A killed set that holds a name this run writes must be finished before this run writes anything,
// or it would later put its files back over this run's; only a run that holds every folder of that
// set alone may finish it. It is looked for in every folder of this set: in those this run holds alone
// by any hidden file of it, where other runs work by its journal. The first folder of such a set that
// this run does not hold alone (taking it where nobody else does), with the folder where the set was
// found and *unreachable where that folder cannot be locked at all; empty when every such set can be
// finished now.
QString StagedFiles::folderKeepingACrossingSet(const QHash<QString, QSet<QString>>& names, QString* foundIn,
                                               bool* unreachable)
{
    for (auto folder = names.cbegin(); folder != names.cend(); ++folder) {
        if (!QFileInfo(folder.key()).isDir())
            continue;
        const FolderLock* lock = heldLock(folder.key());
        const bool alone = lock && lock->exclusive;
        // Where other runs work, a temporary file may be a running one's, and a journal stays only
        // while its run puts its files in place, holding the publish locks of its folders, or after
        // that run was killed. While the lock is held the journals may be a running publish's, which
        // goes on its own; a killed one is then found by this run's publish.
        if (!alone && somebodyPublishesIn(folder.key()))
            continue;
        for (const QString& token : tokensIn(folder.key(), !alone)) {
            const KilledSet set = readSet(token, {folder.key()});
            const QStringList setNames = set.names();
            if (!set.published()
                || std::none_of(setNames.begin(), setNames.end(), [&](const QString& name) { return holdsName(names, name); }))
                continue;
            for (const QString& needed : set.folders) {
                if (!holdsAlone(needed, unreachable)) {
                    *foundIn = folder.key();
                    return needed;
                }
            }
        }
    }
    return {};
}

// Every folder that the publish changes, taken alone in the order of their names, so that two runs
// publishing into the same folders never wait for each other in a circle. A folder held by another
// run is waited for up to the busy timeout.
bool StagedFiles::holdForPublish(const QStringList& folders, QString* error)
{
    QStringList ordered = folders;
    ordered.sort();
    const QDeadlineTimer deadline(busyTimeout);
    for (const QString& folder : ordered) {
        const QByteArray path = lockPath(folder, PublishLockName);
        const int fd = lockWithin(deadline, [&] { return lockFile(path, LOCK_EX | LOCK_NB); });
        if (fd < 0) {
            const int code = errno;
            releasePublish();
            if (error)
                *error = code == EWOULDBLOCK
                             ? QStringLiteral("Another run is putting its files into the folder %1. The files of this "
                                              "run were not put in place and the folder keeps its files; try again "
                                              "when the other run has finished.")
                                   .arg(QDir::toNativeSeparators(folder))
                             : QStringLiteral("Cannot lock the folder %1: %2")
                                   .arg(QDir::toNativeSeparators(folder), systemError(code));
            return false;
        }
        publishing_.push_back({folder, fd, true});
    }
    return true;
}

void StagedFiles::releasePublish()
{
    for (const FolderLock& lock : publishing_) {
        // Removed while still held, so that a run waiting on this file opens the name anew.
        ::unlink(lockPath(lock.folder, PublishLockName).constData());
        ::close(lock.fd);
    }
    publishing_.clear();
}

bool StagedFiles::begin(const QStringList& finalPaths, const QStringList& alsoEndingIn, QString* error)
{
    QList<QRegularExpression> endings;
    for (const QString& ending : alsoEndingIn)
        if (!ending.isEmpty())
            endings << QRegularExpression(QStringLiteral(".*") + QRegularExpression::escape(ending),
                                          QRegularExpression::CaseInsensitiveOption);
    return beginAlsoMatching(finalPaths, endings, error);
}

bool StagedFiles::beginAlsoMatching(const QStringList& finalPaths, const QList<QRegularExpression>& alsoNamed,
                                    QString* error)
{
    QList<QRegularExpression> whole;
    for (const QRegularExpression& pattern : alsoNamed)
        whole << QRegularExpression(QRegularExpression::anchoredPattern(pattern.pattern()),
                                    pattern.patternOptions() | QRegularExpression::DotMatchesEverythingOption);
    // The names of the set, by folder.
    QHash<QString, QSet<QString>> names;
    QStringList folders;
    for (const QString& path : finalPaths) {
        if (path.trimmed().isEmpty())
            continue;
        const QString folder = folderOf(path);
        if (!names.contains(folder))
            folders << folder;
        names[folder].insert(QFileInfo(path).fileName());
    }
    // Every folder is taken, in the order of their names, before any is cleared: a run then waits for
    // a folder only while it holds folders that come before it, so two runs never wait in a circle,
    // and one that gives up has cleared nothing.
    QStringList ordered = folders;
    ordered.sort();
    const QDeadlineTimer deadline(busyTimeout);
    const std::size_t heldBefore = locks_.size();
    bool ok = true;
    for (;;) {
        for (const QString& folder : ordered)
            ok = ok && (!QFileInfo(folder).isDir() || takeFolder(folder, true, deadline, error));
        if (!ok)
            break;
        // A killed set that this run would write over waits for every run in its folders to finish.
        // Meanwhile this run holds nothing, so that those runs and others go on.
        QString foundIn;
        bool unreachable = false;
        const QString busy = folderKeepingACrossingSet(names, &foundIn, &unreachable);
        if (busy.isEmpty())
            break;
        if (unreachable || deadline.hasExpired()) {
            if (error)
                *error = unfinishedSetMessage(foundIn, busy);
            ok = false;
            break;
        }
        for (auto lock = locks_.begin() + qsizetype(heldBefore); lock != locks_.end(); ++lock)
            ::close(lock->fd);
        locks_.erase(locks_.begin() + qsizetype(heldBefore), locks_.end());
        const timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    QStringList cleared;
    for (const QString& folder : folders) {
        const FolderLock* lock = heldLock(folder);
        if (lock && lock->exclusive)
            cleared << folder;
    }
    if (ok)
        ok = finishKilledSets(cleared, names, whole, error);
    return shareTakenFolders(deadline, ok ? error : nullptr) && ok;
}

bool StagedFiles::finishKilledSets(const QStringList& cleared, const QHash<QString, QSet<QString>>& names,
                                   const QList<QRegularExpression>& alsoNamed, QString* error)
{
    QStringList tokens;
    QHash<QString, QStringList> foundIn;
    for (const QString& folder : cleared) {
        for (const QString& token : tokensIn(folder, false)) {
            if (!foundIn.contains(token))
                tokens << token;
            foundIn[token] << folder;
        }
    }
    // The sets this run finishes, with the folder each was found in and whether it holds a name of
    // this run; the names of those it leaves.
    struct Finishing {
        KilledSet set;
        QString folder;
        bool crosses = false;
    };
    std::vector<Finishing> finishing;
    QSet<QString> namesLeft;
    for (const QString& token : tokens) {
        KilledSet set = readSet(token, foundIn.value(token));
        const QString folder = foundIn.value(token).front();
        // A run killed before it put anything in place left temporary files alone: those of names this
        // run may finish go.
        if (!set.published()) {
            for (const Leftover& left : set.files) {
                if (mayFinish(names, alsoNamed, left.finalPath()))
                    removeIfThere(left.path());
            }
            continue;
        }
        // A set that holds names of another kind of run is left whole to a run of those names, unless
        // this run is about to replace one of its files: left, it would later overwrite this run's file.
        bool all = true;
        bool crosses = false;
        for (const QString& name : set.names()) {
            all = all && mayFinish(names, alsoNamed, name);
            crosses = crosses || holdsName(names, name);
        }
        // It is decided from every folder it reaches, only where no run is under way in any of them.
        QString busy;
        for (const QString& reached : set.folders) {
            if ((all || crosses) && busy.isEmpty() && !holdsAlone(reached))
                busy = reached;
        }
        if (!busy.isEmpty() && crosses) {
            if (error)
                *error = unfinishedSetMessage(folder, busy);
            return false;
        }
        if ((!all && !crosses) || !busy.isEmpty()) {
            const QStringList left = set.names();
            namesLeft.unite(QSet<QString>(left.begin(), left.end()));
            continue;
        }
        finishing.push_back({std::move(set), folder, crosses});
    }
    // The set-aside copies of one name are judged together, the one written last coming back: a set
    // without its journal that holds a name of a set left here is left with it (one that holds a name
    // of this run cannot be left: it would come back later over this run's file).
    for (bool more = true; more;) {
        more = false;
        for (auto it = finishing.begin(); it != finishing.end(); ++it) {
            const QStringList setNames = it->set.names();
            if (it->set.journalRead || it->crosses
                || std::none_of(setNames.begin(), setNames.end(), [&](const QString& name) { return namesLeft.contains(name); }))
                continue;
            namesLeft.unite(QSet<QString>(setNames.begin(), setNames.end()));
            finishing.erase(it);
            more = true;
            break;
        }
    }
    QString reason;
    std::vector<KilledSet> withoutJournal;
    for (const auto& [set, folder, crosses] : finishing) {
        if (!set.journalRead) {
            withoutJournal.push_back(set);
            continue;
        }
        const QString& token = set.token;
        Finished finished;
        if (!carryOut(set.journal, &finished, &reason)) {
            if (error)
                *error = QStringLiteral("Cannot finish the files that an earlier run left in %1: %2")
                             .arg(QDir::toNativeSeparators(folder), reason);
            return false;
        }
        QStringList named;
        for (const QString& path : finished.unrestored)
            named << QDir::toNativeSeparators(path);
        // Its journal stays, so every run of these names stops here until the files are moved away.
        if (finished.stuck) {
            if (error)
                *error = QStringLiteral("An earlier run left its files in %1 half-way, and files have been put under "
                                        "its names since, so its files cannot be told from the earlier ones. Nothing "
                                        "was changed and the files were not written; move %2 out of the folder, then "
                                        "run again.")
                             .arg(QDir::toNativeSeparators(folder), named.join(QStringLiteral(", ")));
            return false;
        }
        // What its journal does not name goes with it: a writer's own temporary file, a journal cut
        // short while it was written.
        withoutJournal.push_back(readSet(token, set.folders));
        // The folder then mixes two sets: this run stops and says so rather than go on as if it held
        // one. Its journal is gone, so the run after it goes on.
        if (!named.isEmpty()) {
            if (error)
                *error = QStringLiteral("An earlier run left its files in %1 half-way, and files of it and of the set "
                                        "before it have been removed since. The earlier files that were left are "
                                        "back under their names; the earlier copy of %2 was lost, and the file under "
                                        "that name is from the unfinished run or cannot be told from it. The files "
                                        "were not written; check those files, then run again.")
                             .arg(QDir::toNativeSeparators(folder), named.join(QStringLiteral(", ")));
            (void)clearLeftovers(withoutJournal, nullptr);
            return false;
        }
    }
    return clearLeftovers(withoutJournal, error);
}

QString StagedFiles::stage(const QString& finalPath)
{
    for (const Entry& entry : entries_)
        if (entry.finalPath == finalPath)
            return entry.temporaryPath;
    shareFolder(folderOf(finalPath));
    entries_.push_back({finalPath, besideAs(finalPath, token_, "part")});
    return entries_.back().temporaryPath;
}

bool StagedFiles::written(const QString& finalPath) const
{
    for (const Entry& entry : entries_)
        if (entry.finalPath == finalPath)
            return exists(entry.temporaryPath);
    return false;
}

void StagedFiles::retire(const QString& finalPath)
{
    (void)stage(finalPath);
    for (Entry& entry : entries_)
        if (entry.finalPath == finalPath)
            entry.retired = true;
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
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        discard();
        return false;
    };

    // The new files are made safe on disk before the folders are taken, so that they are held only
    // for the renames.
    QString reason;
    QStringList touched;
    for (const Entry& entry : entries_) {
        const bool isNew = exists(entry.temporaryPath);
        if (isNew && !flush(entry.temporaryPath, &reason))
            return fail(QStringLiteral("Cannot write the file %1: %2").arg(entry.finalPath, reason));
        if ((isNew || entry.retired) && !touched.contains(folderOf(entry.finalPath)))
            touched << folderOf(entry.finalPath);
    }
    if (touched.isEmpty()) {
        discard();
        return true;
    }
    // From here to the last rename no other run moves files in these folders: the previous set is
    // read and replaced as one.
    if (!holdForPublish(touched, &reason))
        return fail(reason);
    // A run killed while it put its files in place after this run began leaves a journal that would
    // later put its files back over this run's: this set waits until that one is finished.
    QHash<QString, QSet<QString>> toPlace;
    for (const Entry& entry : entries_)
        if (entry.retired || exists(entry.temporaryPath))
            toPlace[folderOf(entry.finalPath)].insert(QFileInfo(entry.finalPath).fileName());
    for (const QString& folder : touched) {
        for (const QString& token : tokensIn(folder, true)) {
            const KilledSet found = readSet(token, {folder});
            for (const JournalEntry& killed : found.journal.entries) {
                // Its journal lies in every folder of its set: the words name the folder of the file named.
                if (token != token_ && holdsName(toPlace, killed.finalPath))
                    return fail(QStringLiteral("An earlier run left its files in the folder %1 half-way, among "
                                               "them %2. The files of this run were not put in place and the "
                                               "folder keeps its files; run again, and the earlier files are "
                                               "finished first.")
                                    .arg(QDir::toNativeSeparators(QFileInfo(killed.finalPath).absolutePath()),
                                         QDir::toNativeSeparators(killed.finalPath)));
            }
        }
    }

    // The new set, and the previous files that it replaces or retires.
    Journal journal{token_, {}, true};
    for (const Entry& entry : entries_) {
        const bool isNew = exists(entry.temporaryPath);
        const bool hadOne = exists(entry.finalPath);
        if (isNew || (entry.retired && hadOne))
            journal.entries.push_back({entry.finalPath, isNew ? entry.temporaryPath : QString(),
                                       hadOne ? besideAs(entry.finalPath, token_, "old") : QString(),
                                       hadOne ? QString() : besideAs(entry.finalPath, token_, "none")});
    }
    if (journal.entries.empty()) {
        discard();
        return true;
    }

    const QSet<QString> folders = foldersOf(journal.entries);
    const QStringList journals = besideEachFolder(journal, "journal");
    const QStringList reach = reachRecords(journal);
    auto dropJournals = [&]() {
        for (const QString& path : journals)
            removeIfThere(path);
        for (const QString& path : reach)
            removeIfThere(path);
    };
    const std::pair<const QStringList*, QByteArray> hiddenTexts[] = {{&reach, reachText(journal)},
                                                                     {&journals, journalText(journal)}};
    for (const auto& [paths, text] : hiddenTexts) {
        for (const QString& path : *paths) {
            if (!writeHidden(path, text, &reason)) {
                dropJournals();
                return fail(QStringLiteral("Cannot write the file %1: %2").arg(path, reason));
            }
        }
    }
    flushFolders(folders);

    // The previous files are set aside rather than overwritten one by one, so that a move that fails
    // half-way can put the previous set back whole. A name that holds none is marked, so that every
    // name the set puts a file under is known from its hidden files alone, should its journal go.
    std::vector<const JournalEntry*> setAside;
    auto putBack = [&]() {
        QString ignored;
        for (auto it = setAside.rbegin(); it != setAside.rend(); ++it) {
            if ((*it)->oldPath.isEmpty())
                removeIfThere((*it)->nonePath);
            else
                move((*it)->oldPath, (*it)->finalPath, &ignored);
        }
        dropJournals();
    };
    for (const JournalEntry& entry : journal.entries) {
        if (!entry.oldPath.isEmpty() && !move(entry.finalPath, entry.oldPath, &reason)) {
            putBack();
            return fail(QStringLiteral("Cannot replace the file %1: %2").arg(entry.finalPath, reason));
        }
        if (entry.oldPath.isEmpty() && !createMark(entry.nonePath, &reason)) {
            putBack();
            return fail(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(entry.nonePath), reason));
        }
        setAside.push_back(&entry);
    }
    flushFolders(folders);

    // Until its witness stands, the run takes its files out again where a step fails.
    std::vector<const JournalEntry*> placed;
    auto takeBack = [&]() {
        for (const JournalEntry* done : placed)
            removeIfThere(done->finalPath);
        putBack();
    };
    for (const JournalEntry& entry : journal.entries) {
        if (entry.newPath.isEmpty())
            continue;
        if (!move(entry.newPath, entry.finalPath, &reason)) {
            takeBack();
            return fail(QStringLiteral("Cannot move the file %1 into place: %2").arg(entry.finalPath, reason));
        }
        placed.push_back(&entry);
    }

    if (!closeForward(journal, &reason)) {
        takeBack();
        return fail(reason);
    }
    entries_.clear();
    unlockFolders();
    return true;
}

void StagedFiles::discard()
{
    QString ignored;
    for (const Entry& entry : entries_)
        removeFile(entry.temporaryPath, &ignored);
    entries_.clear();
    unlockFolders();
}

} // namespace paths
