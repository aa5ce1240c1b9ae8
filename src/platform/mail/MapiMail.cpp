/*
 * Loads a library at run time, calls its one function and unloads it. The result starts out as a
 * load failure and is turned into a success only after the call has returned, so the early returns
 * need no text of their own.
 */
#include "platform/mail/MapiMail.h"

#include "platform/paths/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdint>

namespace mail {

MapiCallResult CallSendMapiMail(const QString& library, const TMailSetting& settings)
{
    using SendMapiMail = int (*)(uintptr_t, const char*, const char*, const char*, const char*, const char*,
                                 const char*, const char*, const char*);
    // QLibrary adds the platform's own prefix and suffix, so the Windows ending has to go:
    // "RWEmail.DLL" leaves "RWEmail".
    QString baseName = library;
    if (baseName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        baseName.chop(4);

    MapiCallResult result;
    result.error = QStringLiteral("Unable to load DLL ") + library;
    QLibrary loaded(QDir(paths::programFolder()).filePath(baseName));
    if (!loaded.load()) {
        // A bare name without a folder leaves the search to the system's loader.
        loaded.setFileName(baseName);
        if (!loaded.load())
            return result;
    }
    // The symbol carries no types: SendMapiMail must match the library's function argument for
    // argument.
    const auto send = reinterpret_cast<SendMapiMail>(loaded.resolve("SendMAPIMail"));
    if (!send) {
        loaded.unload();
        return result;
    }
    // Named variables keep the UTF-8 bytes alive until the call returns; constData() only points
    // into them.
    const QByteArray recipient = settings.recipient.toUtf8();
    const QByteArray subject = settings.subject.toUtf8();
    const QByteArray bodyFile = settings.bodyFile.toUtf8();
    const QByteArray ir8a = settings.ir8a.toUtf8();
    const QByteArray ir8s = settings.ir8s.toUtf8();
    const QByteArray app8a = settings.app8a.toUtf8();
    const QByteArray app8b = settings.app8b.toUtf8();
    const QByteArray payHistory = settings.payHistory.toUtf8();
    const int code = send(uintptr_t(settings.window), recipient.constData(), subject.constData(), bodyFile.constData(),
                          ir8a.constData(), ir8s.constData(), app8a.constData(), app8b.constData(),
                          payHistory.constData());
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    loaded.unload();
    result.called = true;
    // Failure codes have the top bit set and arrive as negative numbers: -2147467259 becomes
    // 0x80004005.
    result.code = quint32(code);
    result.error.clear();
    return result;
}

}  // namespace mail
