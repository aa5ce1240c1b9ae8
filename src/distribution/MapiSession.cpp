/*
 * Logs on to and off from Exchange through a MapiSession and turns the result codes into notices
 * and a panel text for the window. ProfileMapiSession answers those calls from a mail profile in a
 * folder, with the profile's outbox as the store. LogonExchange goes from initialize to logon to
 * the default store; LogoffExchange undoes this in reverse. The session in use is one object for
 * the whole process, created on first use and replaceable through InstallMapiSession.
 */
#include "distribution/MapiSession.h"

#include "platform/mail/RWEmailProfile.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace distribution {

ProfileMapiSession::ProfileMapiSession(QString folder) : folder_(std::move(folder)) {}

quint32 ProfileMapiSession::initialize() { return mapi::Ok; }

quint32 ProfileMapiSession::logon(quintptr, quint32)
{
    // An empty folder means the program folder, looked up at each call rather than fixed in the
    // constructor.
    const QString folder = folder_.isEmpty() ? paths::programFolder() : folder_;
    const mail::RWEmailProfile profile = mail::readRWEmailProfile(folder);
    // No profile and a profile without a sender give different codes, so that MapiLogonText can
    // tell the user which it is.
    if (!profile.found)
        return mapi::Unconfigured;
    if (profile.sender.isEmpty())
        return mapi::LogonFailed;
    loggedOn_ = true;
    return mapi::Ok;
}

quint32 ProfileMapiSession::openDefaultStore()
{
    const QString folder = folder_.isEmpty() ? paths::programFolder() : folder_;
    // Read afresh instead of kept from the logon, so a profile changed in between takes effect
    // when the store is opened again.
    const mail::RWEmailProfile profile = mail::readRWEmailProfile(folder);
    // A profile without an outbox is NotFound; an outbox that cannot be used is NoAccess.
    // OpenDefaultStore reports the two differently.
    if (profile.outbox.isEmpty())
        return mapi::NotFound;
    const QString outbox = mail::rwEmailOutbox(profile, folder);
    if (!paths::makePrivateFolder(outbox))
        return mapi::NoAccess;
    // Writable means a file can really be made there, whatever the mode bits say.
    QTemporaryFile probe(QDir(outbox).filePath(QStringLiteral(".probe-XXXXXX")));
    // The probe file gets a unique name and is removed when the object goes out of scope.
    if (!probe.open())
        return mapi::NoAccess;
    storeOpen_ = true;
    return mapi::Ok;
}

void ProfileMapiSession::closeStore() { storeOpen_ = false; }

void ProfileMapiSession::logoff(quintptr, quint32) { loggedOn_ = false; }

void ProfileMapiSession::uninitialize() {}

namespace {

std::unique_ptr<MapiSession>& installed()
{
    static std::unique_ptr<MapiSession> session;
    return session;
}

} // namespace

MapiSession& CurrentMapiSession()
{
    std::unique_ptr<MapiSession>& session = installed();
    // Also true after a null session was installed, so the reference returned is never to nothing.
    // It is good only until InstallMapiSession replaces the session and the old one is destroyed.
    if (!session)
        session = std::make_unique<ProfileMapiSession>(QString());
    return *session;
}

std::unique_ptr<MapiSession> InstallMapiSession(std::unique_ptr<MapiSession> next)
{
    // The old session goes to the caller, who can put it back later. Null comes back when none had
    // been created yet.
    std::unique_ptr<MapiSession> previous = std::move(installed());
    installed() = std::move(next);
    return previous;
}

QString MapiInitializeText(quint32 code)
{
    // Codes from initialize only; logon codes have their own table in MapiLogonText.
    switch (code) {
    case 0x80040108:
        return QStringLiteral("May fail if system resources are exhausted.");
    case 0x8004010E:
        return QStringLiteral("Not enough system resources were available to complete the operation.");
    case 0x80040110:
        return QStringLiteral("The version of OLE installed on the workstation is not compatible with this version of MAPI.");
    case 0x80040112:
        return QStringLiteral("MAPI sets up context specific to the current process.") + QLatin1Char('\r')
               + QStringLiteral("Failures may occur on Win16 if the number of processes exceeds a certain number,")
               + QLatin1Char('\r') + QStringLiteral("or on any system if available memory is exhausted.");
    case 0x80040117:
        return QStringLiteral("The keys required by MAPI could not be initialized.");
    case 0x80040605:
        return QStringLiteral("The MAPI profile provider has encountered an error.");
    case 0x80070157:
        return QStringLiteral("Invalid parameter or flag!");
    default:
        return QStringLiteral("The MAPI Error!");
    }
}

QString MapiLogonText(quint32 code)
{
    switch (code) {
    case 8:
        return QStringLiteral("The user had too many sessions open simultaneously. No session handle was returned.");
    case mapi::LogonFailed:
        return QStringLiteral("The logon did not succeed, either because one or more of the parameters to Profile were "
                              "invalid or because there were too many sessions open already.");
    case mapi::UserCancel:
        return QStringLiteral("The user canceled the operation, typically by choosing the Cancel button in a dialog box.");
    case mapi::Unconfigured:
        return QStringLiteral("A service provider has not been configured, and therefore the operation did not complete.");
    case 0x80040401:
        return QStringLiteral("MAPI serializes all logons through a mutex. This is returned if the another thread held "
                              "the mutex.");
    default:
        return QStringLiteral("The logon did not succeed");
    }
}

// Breaks the text into lines of at most `width` characters. The width must be positive: at 0
// nothing would be cut off and the loop would not end.
QString WrapMapiText(const QString& text, int width)
{
    QStringList lines;
    QString rest = text;
    while (rest.size() > width) {
        // The last blank or full stop that keeps the line within the width.
        int cut = -1;
        // Searches backwards from the last character that fits. The break character stays on the
        // line, where trimming drops a blank but keeps a full stop: with width 10, "Hello big
        // world" has a blank at index 9, so the cut is 10 and the lines are "Hello big" and
        // "world".
        for (int i = width - 1; i > 0; --i) {
            if (rest[i] == QLatin1Char(' ') || rest[i] == QLatin1Char('.')) {
                cut = i + 1;
                break;
            }
        }
        // A word longer than the line is cut hard: with width 4, "abcdefgh" gives "abcd" and
        // "efgh".
        if (cut < 0)
            cut = width;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty())
        lines << rest;
    return lines.join(QStringLiteral("\r\n"));
}

MapiStep LogonExchange(MapiSession& session, quintptr window, quint32 flags)
{
    MapiStep step;
    const quint32 init = session.initialize();
    // Nothing has been started yet, so there is nothing to log off or uninitialize.
    if (init != mapi::Ok) {
        step.Notices.push_back({MapiNotice::Kind::MapiSubsystem, MapiInitializeText(init)});
        return step;
    }
    // Extended and NewSession are added whatever flags the caller passes.
    const quint32 code = session.logon(window, flags | mapi::Extended | mapi::NewSession);
    if (code != mapi::Ok) {
        // The user's own cancel is no error and gets a plain notice; the other texts are wrapped
        // at 42 characters for the error box.
        if (code == mapi::UserCancel)
            step.Notices.push_back({MapiNotice::Kind::Plain, MapiLogonText(code)});
        else
            step.Notices.push_back({MapiNotice::Kind::Error, WrapMapiText(MapiLogonText(code), 42)});
        // A failed logon undoes the initialize above, so the next attempt starts from the
        // beginning.
        session.logoff(window, 0);
        session.uninitialize();
        return step;
    }
    // If the store fails to open, the session stays logged on, and LogoffExchange is what ends it.
    return OpenDefaultStore(session);
}

MapiStep OpenDefaultStore(MapiSession& session)
{
    MapiStep step;
    // An open store is closed first, so this can be called again on a session already in use.
    if (session.storeOpen())
        session.closeStore();
    const quint32 code = session.openDefaultStore();
    // This case sets no panel text, unlike the other failures below.
    if (code == mapi::NotFound) {
        step.Notices.push_back({MapiNotice::Kind::Plain, QStringLiteral("Can't perform \"Find Default MsgStore\"")});
        return step;
    }
    if (code != mapi::Ok) {
        session.closeStore();
        step.Notices.push_back({MapiNotice::Kind::Plain, QStringLiteral("Can't perform \"Open Private Store\"")});
        step.Panel = QStringLiteral("MS Exchange Connection Failed");
        return step;
    }
    step.Panel = QStringLiteral("MS Exchange Connection Established");
    return step;
}

MapiStep LogoffExchange(MapiSession& session, quintptr window)
{
    MapiStep step;
    // The store is closed before the logoff and the subsystem is released last, the reverse of
    // LogonExchange.
    session.closeStore();
    session.logoff(window, mapi::LogonUi);
    step.Panel = QStringLiteral("MS Exchange Connection not connected.");
    session.uninitialize();
    return step;
}

} // namespace distribution
