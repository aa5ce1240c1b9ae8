/*
 * Reads the directory settings over built-in defaults and hands out the client for the password
 * check. makeDirectoryClient asks the process-wide factory first; with none installed it builds an
 * OpenLdapClient and asks for the settings anew at each call.
 */
#include "shell/DirectoryClient.h"

#include "platform/settings/PrivateSettings.h"
#include "shell/OpenLdapClient.h"

namespace {

DirectoryClientFactory& installedFactory()
{
    // Built on first use, so it does not depend on the initialisation order of other source files;
    // it starts empty, which means the default client.
    static DirectoryClientFactory factory;
    return factory;
}

bool truthy(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
}

} // namespace

DirectorySettings DirectorySettings::fromPrivateSettings()
{
    DirectorySettings s;
    if (const auto v = PrivateSettings::value("Directory/TimeoutSeconds")) {
        bool ok = false;
        const int seconds = v->trimmed().toInt(&ok);
        // Text that is no number, zero or a negative leaves the default of 10 standing; 900 is cut
        // to 300.
        if (ok && seconds > 0)
            s.timeoutSeconds = qMin(seconds, 300);
    }
    if (const auto v = PrivateSettings::value("Directory/AllowPlainBind"))
        s.allowPlainBind = truthy(*v);
    if (const auto v = PrivateSettings::value("Directory/Port")) {
        bool ok = false;
        const int port = v->trimmed().toInt(&ok);
        if (ok && port > 0 && port < 65536)
            s.port = port;
    }
    if (const auto v = PrivateSettings::value("Directory/Scheme")) {
        const QString scheme = v->trimmed().toLower();
        if (scheme == QLatin1String("ldap") || scheme == QLatin1String("ldaps"))
            s.scheme = scheme;
    }
    return s;
}

std::unique_ptr<DirectoryClient> makeDirectoryClient()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<OpenLdapClient>(DirectorySettings::fromPrivateSettings());
}

DirectoryClientFactory setDirectoryClientFactory(DirectoryClientFactory factory)
{
    // The old factory must be moved out before the next line overwrites it.
    DirectoryClientFactory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}
