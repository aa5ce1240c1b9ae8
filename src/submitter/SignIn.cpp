/*
 * Signs in with two calls to the service and a user login between them. The first call yields a
 * login address, the login leads to a callback address carrying a code, and the second call trades
 * that code for a token. One random state value runs through all the steps and ties the callback
 * to this attempt; the first step that fails ends the sign-in with its reason.
 */
#include "SignIn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace submitter {

namespace {

const QString Scope = QStringLiteral("EmpIncomeSub");

SignInResult failed(const QString& why)
{
    SignInResult r;
    r.error = QStringLiteral("Sign-in failed: ") + why;
    return r;
}

QString randomState()
{
    // Four 32-bit words from the system's generator make 16 bytes, or 32 hex digits, which need no
    // escaping in an address.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

// The "data" object of an answer with returnCode 10, or why not.
std::optional<QJsonObject> dataOf(const HttpResponse& response, const QString& step, QString* why)
{
    if (response.outcome != HttpResponse::Outcome::Answered) {
        *why = step + QStringLiteral(": ") + response.error;
        return std::nullopt;
    }
    // A body that is not JSON gives an empty document, so the code below is undefined and the
    // answer is refused by the isObject test.
    const QJsonDocument json = QJsonDocument::fromJson(response.body);
    const QJsonObject o = json.object();
    const QJsonValue code = o.value(QStringLiteral("returnCode"));
    // The code is accepted as the number 10 or the text "10"; toString() on a number gives an
    // empty string, so the two tests do not overlap.
    const bool ten = (code.isDouble() && code.toInt() == 10) || code.toString() == QLatin1String("10");
    if (response.status != 200 || !json.isObject() || !ten) {
        *why = step + QStringLiteral(": IRAS answered HTTP %1").arg(response.status)
               + (code.isUndefined() ? QString() : QStringLiteral(", returnCode %1").arg(code.toVariant().toString()))
               + QStringLiteral(".");
        return std::nullopt;
    }
    // A missing "data" comes back as an empty object, not as a failure, which is why SignIn checks
    // the address and the token itself.
    return o.value(QStringLiteral("data")).toObject();
}

} // namespace

QList<QPair<QByteArray, QByteArray>> ClientHeaders(const Settings& settings)
{
    return {{"X-IBM-Client-Id", settings.clientId.toUtf8()},
            {"X-IBM-Client-Secret", settings.clientSecret.toUtf8()},
            {"Accept", "application/json"}};
}

SignInResult SignIn(Transport& transport, const Settings& settings, const QString& taxAgent, const BrowserSignIn& browser)
{
    const QString state = randomState();
    QUrl authUrl(settings.apiBase() + QStringLiteral("/Authentication/CorpPassAuth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("scope"), Scope);
    // QUrlQuery expects values already percent-encoded, so the address is encoded first: its ":"
    // becomes %3A and each "/" becomes %2F, and a "&" inside it cannot start a new item.
    query.addQueryItem(QStringLiteral("callback_url"), QString::fromLatin1(QUrl::toPercentEncoding(settings.callbackUrl)));
    query.addQueryItem(QStringLiteral("tax_agent"), taxAgent);
    query.addQueryItem(QStringLiteral("state"), state);
    authUrl.setQuery(query);

    QString why;
    const auto auth = dataOf(transport.send({"GET", authUrl.toString(QUrl::FullyEncoded), ClientHeaders(settings), {}}),
                             QStringLiteral("CorpPassAuth"), &why);
    if (!auth)
        return failed(why);
    const QUrl loginUrl(auth->value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // The host test also turns away a relative or empty address, which has no place to send the
    // user.
    if (!loginUrl.isValid() || loginUrl.host().isEmpty())
        return failed(QStringLiteral("CorpPassAuth gave no login address."));

    QString returned;
    if (settings.signIn == SignInMode::Loopback) {
        if (!IsLoopbackHost(loginUrl.host()))
            return failed(QStringLiteral("the loopback sign-in only serves a login address on this computer."));
        // Sent without the client headers, so the client id and secret go to the service's own
        // calls and not to the login address. The step depends on a transport that reports a
        // redirect instead of following it.
        const HttpResponse login = transport.send({"GET", loginUrl.toString(QUrl::FullyEncoded), {}, {}});
        if (login.outcome != HttpResponse::Outcome::Answered || login.redirectUrl.isEmpty())
            return failed(QStringLiteral("the login address did not lead to the callback."));
        returned = login.redirectUrl;
    } else {
        // A missing browser function is treated like a user who gave up.
        const std::optional<QString> address = browser ? browser(loginUrl) : std::nullopt;
        if (!address)
            return failed(QStringLiteral("cancelled."));
        returned = address->trimmed();
    }

    const QUrlQuery callback(QUrl(returned).query());
    // Checked before the code is read, so a callback from another attempt is refused. A callback
    // without a state gives an empty string, which cannot equal the 32 digits.
    if (callback.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state)
        return failed(QStringLiteral("the callback did not bring back the state of this sign-in."));
    const QString code = callback.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return failed(QStringLiteral("the callback brought no code."));

    QJsonObject body;
    body.insert(QStringLiteral("scope"), Scope);
    // Here the address goes in as it is, because JSON does its own escaping; the encoded form
    // belongs to the query of the first call.
    body.insert(QStringLiteral("callback_url"), settings.callbackUrl);
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("state"), state);
    auto headers = ClientHeaders(settings);
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const auto token = dataOf(transport.send({"POST", settings.apiBase() + QStringLiteral("/Authentication/CorpPassToken"),
                                              headers, QJsonDocument(body).toJson(QJsonDocument::Compact)}),
                              QStringLiteral("CorpPassToken"), &why);
    if (!token)
        return failed(why);
    SignInResult r;
    r.token = token->value(QStringLiteral("token")).toString();
    if (r.token.isEmpty())
        return failed(QStringLiteral("CorpPassToken gave no token."));
    // Set last, so a result marked ok has a token that is not empty.
    r.ok = true;
    return r;
}

} // namespace submitter
