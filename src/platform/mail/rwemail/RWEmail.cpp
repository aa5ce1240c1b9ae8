/*
 * Exports one C function that delivers a mail by writing it as a file into an outbox folder. It
 * reads the profile beside the library, checks sender and recipient, loads body and attachments,
 * composes the message and writes it as the last step. Each failure returns its own or a shared
 * code before that, so a refused mail leaves no message in the outbox.
 */
#include "platform/mail/MailMessage.h"
#include "platform/mail/RWEmailProfile.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdint>
#include <dlfcn.h>

// C linkage keeps the symbol's plain name and the visibility exports it, because callers look it
// up by that name at run time. Changing an argument here means changing the caller's function type
// too.
extern "C" __attribute__((visibility("default"))) int SendMAPIMail(uintptr_t window, const char* recipient,
                                                                   const char* subject, const char* bodyFile,
                                                                   const char* ir8a, const char* ir8s,
                                                                   const char* app8a, const char* app8b,
                                                                   const char* payHistory);

namespace {

// The codes the mail system gives for the same failures.
constexpr uint32_t noProfile = 0x8004011C;
constexpr uint32_t noSender = 0x80040111;
constexpr uint32_t invalidArgument = 0x80070057;
constexpr uint32_t failed = 0x80004005;

// The values exceed the largest int; the cast keeps their bits, so 0x80070057 goes out as
// -2147024809 and the caller turns it back into unsigned.
int code(uint32_t value) { return static_cast<int>(value); }

// A null pointer and an empty text both count as not given.
QString text(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

QString libraryFolder()
{
    // Asks the loader which file holds this very function, so the profile is found beside the
    // library wherever the program was started.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SendMAPIMail), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

bool readFile(const QString& path, QByteArray* content)
{
    QFile file(path);
    // A folder is turned away before opening. The error test after reading catches a read that
    // broke off midway, so half a file is not taken for a whole one.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return file.error() == QFileDevice::NoError;
}

}  // namespace

int SendMAPIMail(uintptr_t, const char* recipient, const char* subject, const char* bodyFile, const char* ir8a,
                 const char* ir8s, const char* app8a, const char* app8b, const char* payHistory)
{
    const QString folder = libraryFolder();
    const mail::RWEmailProfile profile = mail::readRWEmailProfile(folder);
    if (!profile.found)
        return code(noProfile);
    // The profile reader has already trimmed the sender, so it is tested as it stands.
    if (!mail::isPlainAddress(profile.sender))
        return code(noSender);

    mail::MailMessage message;
    message.from = profile.sender;
    message.to = text(recipient).trimmed();
    message.subject = text(subject);
    if (!mail::isPlainAddress(message.to))
        return code(invalidArgument);
    const QString body = text(bodyFile);
    // Without a body file the mail goes out with an empty text; a named file that cannot be read
    // stops it.
    if (!body.isEmpty()) {
        QByteArray content;
        if (!readFile(body, &content))
            return code(invalidArgument);
        message.body = QString::fromUtf8(content);
    }
    // This order is the order of the attachments in the mail. An empty path is skipped, but one
    // unreadable file fails the whole call rather than sending an incomplete set.
    for (const char* attachment : {ir8a, ir8s, app8a, app8b, payHistory}) {
        const QString path = text(attachment);
        if (path.isEmpty())
            continue;
        QByteArray content;
        if (!readFile(path, &content))
            return code(invalidArgument);
        message.attachments.append({QFileInfo(path).fileName(), content});
    }
    const auto composed = mail::composeMail(message);
    if (!composed.ok())
        return code(invalidArgument);

    // Tested on the setting as written, before it is resolved against the library's folder.
    if (profile.outbox.isEmpty())
        return code(failed);
    const QString outbox = mail::rwEmailOutbox(profile, folder);
    // Written privately under a temporary name and renamed, so whatever collects the outbox never
    // sees half a message.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-"))
                         + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".eml");
    // The folder is made first; when that fails, no write is tried.
    if (!paths::makePrivateFolder(outbox) || !paths::writePrivateFile(QDir(outbox).filePath(name), composed.bytes))
        return code(failed);
    return 0;
}
