#pragma once
// A piece of a test run in a forked child process: killed at a chosen moment, so that what a killed
// run leaves on disk can be checked, held half-way while the test acts beside it, or run on a small
// device of its own, so that a write fails for want of space without filling a real disk.
#include "platform/paths/StagedFiles.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace testing_support {

// Every file of `folder` with its bytes, hidden ones included, so that a left-over temporary shows.
inline std::map<QString, QByteArray> FolderContents(const QString& folder)
{
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile file(dir.filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

// Ends the calling child process at once, as a kill ends a program: no destructor, no clean-up.
[[noreturn]] inline void KillThisProcess()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(99);
}

// Runs `work` in a child process and waits for it: true when the child was killed (KillThisProcess),
// false when it returned or ended otherwise.
inline bool KilledInChild(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// `previous` written into `folder` as the only files there, then `run` in a child process killed
// just before rename number `killedBefore` of its publish, then `nextRun` in this process: the folder's
// files afterwards. *killed tells whether the child was killed there.
inline std::map<QString, QByteArray> AfterKilledPublish(const QString& folder, const std::map<QString, QByteArray>& previous,
                                                        int killedBefore, const std::function<void()>& run,
                                                        const std::function<void()>& nextRun, bool* killed)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
    for (const auto& [name, bytes] : previous) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    *killed = KilledInChild([&] {
        paths::StagedFiles::setRenameHookForTests([&](int step) {
            if (step == killedBefore)
                KillThisProcess();
        });
        run();
    });
    nextRun();
    return FolderContents(folder);
}

// Work in a child process that stops where it calls its `hold` function until the test lets it go,
// so that the test can act while the child is half-way. The child's exit code is what `work` returned.
class HeldChild {
public:
    explicit HeldChild(const std::function<int(const std::function<void()>& hold)>& work)
    {
        int held[2];
        int release[2];
        if (::pipe(held) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(held[0]);
            ::close(release[1]);
            const int code = work([&] {
                char byte = 'h';
                if (::write(held[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1)
                    ::_exit(98);
            });
            ::_exit(code);
        }
        ::close(held[1]);
        ::close(release[0]);
        held_ = held[0];
        release_ = release[1];
    }
    ~HeldChild()
    {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (held_ >= 0)
            ::close(held_);
        if (release_ >= 0)
            ::close(release_);
    }
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    // True once the child called `hold`; false when it ended without.
    bool WaitUntilHeld()
    {
        char byte = 0;
        ssize_t n = 0;
        while ((n = ::read(held_, &byte, 1)) < 0 && errno == EINTR) {
        }
        return n == 1;
    }
    // The same, waiting up to `milliseconds`: false too when the child has not called `hold` by then.
    bool WaitUntilHeld(int milliseconds)
    {
        pollfd ready{held_, POLLIN, 0};
        int n = 0;
        while ((n = ::poll(&ready, 1, milliseconds)) < 0 && errno == EINTR) {
        }
        return n == 1 && WaitUntilHeld();
    }
    // Lets the child go on, at once or when it calls `hold` later.
    void LetGo()
    {
        char byte = 'g';
        (void)!::write(release_, &byte, 1);
    }
    // Lets the child go on and waits for its end: its exit code, or -1 when it did not exit.
    int LetGoAndWait()
    {
        LetGo();
        int status = 0;
        waited_ = true;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return -1;
        return ExitCode(status);
    }
    // Waits up to `milliseconds` for the child's end: its exit code, or -1 when it did not exit. A
    // child still running then is killed, and none is given.
    std::optional<int> WaitAtMost(int milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        int status = 0;
        pid_t ended = 0;
        while (pid_ > 0 && (ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && !deadline.hasExpired()) {
            const timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
        if (ended == 0 && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            waited_ = true;
            return std::nullopt;
        }
        waited_ = true;
        return ended == pid_ ? ExitCode(status) : -1;
    }

private:
    static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

    pid_t pid_ = -1;
    int held_ = -1;
    int release_ = -1;
    bool waited_ = false;
};

// Another run's publish for a HeldChild: `set` (file name, bytes) staged in `folder` and published,
// held before rename `heldBefore` of its publish. The child's exit code is 0 when the publish
// succeeded, 1 when it failed, 2 when the set could not be written.
inline std::function<int(const std::function<void()>&)> PublishHeldBefore(const QString& folder,
                                                                         const std::map<QString, QByteArray>& set,
                                                                         int heldBefore)
{
    return [folder, set, heldBefore](const std::function<void()>& hold) {
        const QDir dir(folder);
        QStringList names;
        for (const auto& entry : set)
            names << dir.filePath(entry.first);
        paths::StagedFiles files;
        if (!files.begin(names))
            return 2;
        for (const auto& [name, bytes] : set) {
            QFile file(files.stage(dir.filePath(name)));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return 2;
        }
        paths::StagedFiles::setRenameHookForTests([&](int step) {
            if (step == heldBefore)
                hold();
        });
        return files.publish() ? 0 : 1;
    };
}

namespace detail {

inline bool WriteProcFile(const char* path, const QByteArray& text)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A mount namespace of the child's own with a tmpfs of `bytes` over `folder`; an unprivileged user
// gets it inside a user namespace of its own.
inline bool MountSmallDevice(const QString& folder, qint64 bytes)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        if (!WriteProcFile("/proc/self/setgroups", "deny")
            || !WriteProcFile("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
            || !WriteProcFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

} // namespace detail

// Runs `work` in a child process that sees a device of `bytes` over `folder` (empty at first) and
// returns the text it gave back; none where this machine lets no such device be made.
inline std::optional<QString> RunOnSmallDevice(const QString& folder, qint64 bytes, const std::function<QString()>& work)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        QByteArray answer = detail::MountSmallDevice(folder, bytes) ? "1" + work().toUtf8() : QByteArray("0");
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(pipe[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0 && errno != EINTR)
                break;
            done += n > 0 ? n : 0;
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n > 0)
            answer.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !answer.startsWith('1'))
        return std::nullopt;
    return QString::fromUtf8(answer.mid(1));
}

} // namespace testing_support
