/*
 * Writes a byte array out so that a failed write surfaces as an error with a readable reason. One
 * writer goes through QSaveFile and commitWhole(), so the final path changes only after a
 * successful flush; the other writes in place and deletes the file on failure. Both hold an
 * OutputScope, which applies the process-wide limit kept in outputLimit while they run.
 */
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace paths {

namespace {

std::atomic<qint64> outputLimit{0};

} // namespace

QString writeFailureReason(const QString& path, const QString& reason, int code)
{
    if (code != ENOSPC && code != EDQUOT)
        return reason;
    return QStringLiteral("no space left on the device of %1")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

QString writeFailureReason(const QFileDevice& file, const QString& path, int code)
{
    // ResourceError counts as a full device whatever `code` holds, since errno may have been
    // overwritten by the time the caller reads it.
    return writeFailureReason(path, file.errorString(), file.error() == QFileDevice::ResourceError ? ENOSPC : code);
}

bool commitWhole(QSaveFile& file, QString* error)
{
    // Cleared so that a stale ENOSPC from an earlier call is not reported as a full device.
    errno = 0;
    const bool flushed = file.flush() && file.error() == QFileDevice::NoError;
    if (!flushed) {
        // The reason is read before cancelWriting(), which replaces the file's error with its own.
        if (error)
            *error = writeFailureReason(file, file.fileName(), errno);
        file.cancelWriting();
        // After cancelWriting() commit() only removes the temporary file.
        (void)file.commit();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        if (error)
            *error = writeFailureReason(file, file.fileName(), errno);
        return false;
    }
    return true;
}

bool writeWholeFile(const QByteArray& bytes, const QString& path, QString* error)
{
    const OutputScope scope;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString());
        return false;
    }
    QString reason;
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        reason = writeFailureReason(file, path, errno);
        // With `reason` set, commitWhole() is skipped below and the QSaveFile destructor drops the
        // temporary file.
        file.cancelWriting();
    }
    if (!reason.isEmpty() || !commitWhole(file, &reason)) {
        *error = QStringLiteral("Cannot write the file %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

bool writeScratchFile(const QByteArray& bytes, const QString& path, QString* error)
{
    const OutputScope scope;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString());
        return false;
    }
    errno = 0;
    if (file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError)
        return true;
    *error = QStringLiteral("Cannot write the file %1: %2").arg(path, writeFailureReason(file, path, errno));
    file.close();
    file.remove();
    return false;
}

void setOutputSizeLimitForTests(qint64 bytes) { outputLimit = bytes > 0 ? bytes : 0; }

OutputScope::OutputScope()
{
    const qint64 bytes = outputLimit;
    rlimit current{};
    if (bytes <= 0 || ::getrlimit(RLIMIT_FSIZE, &current) != 0)
        return;
    previousLimit_ = current.rlim_cur;
    // Ignored before the limit is lowered, because the default action of SIGXFSZ ends the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = current;
    // Only the soft limit goes down, so the destructor can raise it again without privileges.
    lowered.rlim_cur = rlim_t(bytes);
    limited_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    if (!limited_)
        std::signal(SIGXFSZ, previousHandler_);
}

OutputScope::~OutputScope()
{
    if (!limited_)
        return;
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    // The limit goes back before the handler, so no write meets the lowered limit with the signal
    // active.
    current.rlim_cur = rlim_t(previousLimit_);
    ::setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, previousHandler_);
}

} // namespace paths
