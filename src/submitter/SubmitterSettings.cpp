/*
 * Reads the submitter's settings through PrivateSettings and gives either a complete Settings or
 * nothing with a reason in *error. ReadSettings fetches the four required texts first, then checks
 * the path and both addresses, then the sign-in mode and the timeouts, and ends at the first
 * failure. CheckAddress reports the other way round: its returned text is the reason, and an empty
 * one means accepted.
 */
#include "SubmitterSettings.h"

#include "platform/settings/PrivateSettings.h"

#include <QUrl>

namespace submitter {

namespace {

// Shared by the check in ReadSettings and the cut in apiBase, so what is removed has the length of
// what was checked.
const QString SubmitSuffix = QStringLiteral("/EmpIncomeRecords/Submit");

// A missing setting gives the fallback, but a bad one is an error and never falls back: " 30 "
// gives 30, while "0", "-5" and "1.5" are refused.
std::optional<int> seconds(const char* key, int fallback, QString* error)
{
    const std::optional<QString> text = PrivateSettings::value(key);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    if (!ok || value <= 0) {
        *error = QStringLiteral("The setting %1 must be a whole number of seconds above 0, not \"%2\".")
                     .arg(QLatin1String(key), *text);
        return std::nullopt;
    }
    return value;
}

} // namespace

// Cuts by length without looking, so it relies on ReadSettings having checked the ending. A path
// "/v1/EmpIncomeRecords/Submit" becomes "/v1", whatever the letter case of the part removed.
QString Settings::apiBase() const { return url.left(url.size() - SubmitSuffix.size()); }

bool IsLoopbackHost(const QString& host)
{
    const QString h = host.toLower();
    return h == QLatin1String("127.0.0.1") || h == QLatin1String("::1") || h == QLatin1String("[::1]")
           || h == QLatin1String("localhost");
}

QString CheckAddress(const QString& url, const QString& what)
{
    // Strict mode rejects malformed text where the tolerant mode would try to repair it. A
    // relative address parses but has no host, so the next test refuses it.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return QStringLiteral("%1 is not a valid address.").arg(what);
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && IsLoopbackHost(u.host()))
        return {};
    return QStringLiteral("%1 must be an https address (http only to this computer).").arg(what);
}

std::optional<QString> ReadPayrollPassword(QString* error)
{
    return PrivateSettings::require(PrivateSettings::PayrollUserPassword, QStringLiteral("The database user password"), error);
}

std::optional<Settings> ReadSettings(QString* error)
{
    Settings s;
    const auto url = PrivateSettings::require(PrivateSettings::ApiUrl, QStringLiteral("The IRAS API address"), error);
    if (!url)
        return std::nullopt;
    const auto id = PrivateSettings::require(PrivateSettings::ApiClientId, QStringLiteral("The IRAS API client id"), error);
    if (!id)
        return std::nullopt;
    const auto secret =
        PrivateSettings::require(PrivateSettings::ApiClientSecret, QStringLiteral("The IRAS API client secret"), error);
    if (!secret)
        return std::nullopt;
    const auto callback =
        PrivateSettings::require(PrivateSettings::ApiCallbackUrl, QStringLiteral("The sign-in callback address"), error);
    if (!callback)
        return std::nullopt;
    s.url = *url;
    s.clientId = *id;
    s.clientSecret = *secret;
    s.callbackUrl = *callback;
    // Must hold before the Settings leave this function, because apiBase depends on it. Case is
    // ignored here, and the address keeps the case it was written in.
    if (!s.url.endsWith(SubmitSuffix, Qt::CaseInsensitive)) {
        *error = QStringLiteral("The IRAS API address (Api/Url) must end with \"%1\".").arg(SubmitSuffix);
        return std::nullopt;
    }
    // The API address comes first, so when both are bad its reason is the one shown.
    for (const auto& [address, what] : {std::pair{s.url, QStringLiteral("The IRAS API address (Api/Url)")},
                                        std::pair{s.callbackUrl, QStringLiteral("The sign-in callback (Api/CallbackUrl)")}}) {
        const QString why = CheckAddress(address, what);
        if (!why.isEmpty()) {
            *error = why;
            return std::nullopt;
        }
    }
    // The default applies only when the lookup gives nothing; any other text must match one of the
    // two words, in any case.
    const QString mode = PrivateSettings::value(PrivateSettings::ApiSignIn).value_or(QStringLiteral("browser")).trimmed();
    if (mode.compare(QLatin1String("browser"), Qt::CaseInsensitive) == 0) {
        s.signIn = SignInMode::Browser;
    } else if (mode.compare(QLatin1String("loopback"), Qt::CaseInsensitive) == 0) {
        s.signIn = SignInMode::Loopback;
    } else {
        *error = QStringLiteral("The setting Api/SignIn must be \"browser\" or \"loopback\", not \"%1\".").arg(mode);
        return std::nullopt;
    }
    // The fallbacks 15 and 120 repeat the defaults in Settings and overwrite them, so a new
    // default has to be changed in both places.
    const auto connect = seconds(PrivateSettings::ApiConnectTimeoutSeconds, 15, error);
    if (!connect)
        return std::nullopt;
    const auto request = seconds(PrivateSettings::ApiRequestTimeoutSeconds, 120, error);
    if (!request)
        return std::nullopt;
    s.connectTimeoutSeconds = *connect;
    s.requestTimeoutSeconds = *request;
    return s;
}

} // namespace submitter
