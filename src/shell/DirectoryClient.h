#pragma once
// The directory password check behind an interface: production binds against the domain's LDAP
// server, tests plug in a fake. Connection settings beyond host, user and password come from the
// private settings, with safe defaults: TLS required, a bounded wait.
#include <QString>
#include <functional>
#include <memory>

struct DirectorySettings {
    // Seconds to wait for the server before giving up.
    int timeoutSeconds = 10;
    // A bind over an unencrypted connection is tried only when this is set explicitly.
    bool allowPlainBind = false;
    // 0: the scheme's default (636 for ldaps, 389 for ldap with StartTLS).
    int port = 0;
    // "ldaps" (TLS from the start) or "ldap" (StartTLS, or plain when allowed).
    QString scheme = QStringLiteral("ldaps");

    // Keys "Directory/TimeoutSeconds", "Directory/AllowPlainBind", "Directory/Port", "Directory/Scheme".
    static DirectorySettings fromPrivateSettings();
};

class DirectoryClient {
public:
    enum class Outcome {
        Success,      // the server accepted the password
        Failed,       // the server answered and refused it
        Unreachable,  // no server answered in time, or TLS could not be set up
        Error         // anything else; see errorText
    };

    virtual ~DirectoryClient() = default;
    // A simple bind of `user` with `password` on `host`.
    virtual Outcome simpleBind(const QString& host, const QString& user, const QString& password) = 0;
    // The client's text for the last Error or Unreachable outcome.
    virtual QString errorText() const = 0;
};

using DirectoryClientFactory = std::function<std::unique_ptr<DirectoryClient>()>;

// The client the login uses: OpenLDAP with the private settings, unless a test installed another.
std::unique_ptr<DirectoryClient> makeDirectoryClient();
// Installs a factory and returns the one it replaces; an empty factory restores the default.
DirectoryClientFactory setDirectoryClientFactory(DirectoryClientFactory factory);
