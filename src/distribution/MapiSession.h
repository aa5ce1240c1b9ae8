#pragma once
// The mail-system logon of the e-mail window's "Login to MS Exchange" and "Log off MS Exchange
// Server": one session per process, reporting its state with HRESULT-like codes. The program's
// session reads the mail library's own profile (RWEmail.ini beside the program); tests install a
// fake. Sending never depends on it.
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace distribution {

namespace mapi {
inline constexpr quint32 Ok = 0;
inline constexpr quint32 NotFound = 0x8004010F;      // no default message store
inline constexpr quint32 LogonFailed = 0x80040111;
inline constexpr quint32 UserCancel = 0x80040113;
inline constexpr quint32 Unconfigured = 0x8004011C;
inline constexpr quint32 NoAccess = 0x80070005;      // the store cannot be opened
inline constexpr quint32 LogonUi = 0x1;              // the logoff's user-interface flag
inline constexpr quint32 UseDefault = 0x40;          // logon with the default profile
inline constexpr quint32 Extended = 0x20;
inline constexpr quint32 NewSession = 0x2;
} // namespace mapi

class MapiSession {
public:
    virtual ~MapiSession() = default;
    virtual quint32 initialize() = 0;
    virtual quint32 logon(quintptr window, quint32 flags) = 0;
    // mapi::NotFound when the logon has no default store, another failure when it cannot be opened.
    virtual quint32 openDefaultStore() = 0;
    virtual void closeStore() = 0;
    virtual void logoff(quintptr window, quint32 flags) = 0;
    virtual void uninitialize() = 0;
    virtual bool loggedOn() const = 0;
    virtual bool storeOpen() const = 0;
};

// Logs on when RWEmail.ini in `folder` names a sender; the default store is its outbox, which must
// exist or be made, and be writable.
class ProfileMapiSession : public MapiSession {
public:
    explicit ProfileMapiSession(QString folder);
    quint32 initialize() override;
    quint32 logon(quintptr window, quint32 flags) override;
    quint32 openDefaultStore() override;
    void closeStore() override;
    void logoff(quintptr window, quint32 flags) override;
    void uninitialize() override;
    bool loggedOn() const override { return loggedOn_; }
    bool storeOpen() const override { return storeOpen_; }

private:
    QString folder_;
    bool loggedOn_ = false;
    bool storeOpen_ = false;
};

// The process's session: a ProfileMapiSession over the program folder until another is installed.
MapiSession& CurrentMapiSession();
std::unique_ptr<MapiSession> InstallMapiSession(std::unique_ptr<MapiSession> next);

// What a logon or logoff step tells the user.
struct MapiNotice {
    enum class Kind { MapiSubsystem, Error, Plain, Information };
    Kind kind;
    QString text;
};
struct MapiStep {
    std::vector<MapiNotice> Notices;
    QString Panel;  // the fourth status panel's new text; empty leaves it
};

QString MapiInitializeText(quint32 code);
QString MapiLogonText(quint32 code);
// The text cut into lines of at most `width` characters, broken after blanks and full stops where
// possible, lines joined by CR LF.
QString WrapMapiText(const QString& text, int width);

MapiStep LogonExchange(MapiSession& session, quintptr window, quint32 flags);
MapiStep OpenDefaultStore(MapiSession& session);
MapiStep LogoffExchange(MapiSession& session, quintptr window);

} // namespace distribution
