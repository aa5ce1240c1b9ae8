#pragma once
// The CorpPass sign-in, once a run: the authority gives a login address, the user signs in there
// (in the desktop's browser, or for the tests' fake authority by fetching the address on this
// computer), the callback brings a code with our state back, and the code buys the access token.
// Neither the code nor the token ever leaves this module but in the requests that need them.
#include "SubmitterSettings.h"
#include "Transport.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace submitter {

// The browser step: opens the login address and gives back the address the browser ended at, or
// nothing when the user cancelled.
using BrowserSignIn = std::function<std::optional<QString>(const QUrl& loginUrl)>;

struct SignInResult {
    bool ok = false;
    QString token;
    QString error;  // never holds the code or the token
};

// The client headers of every request to the API.
QList<QPair<QByteArray, QByteArray>> ClientHeaders(const Settings& settings);

SignInResult SignIn(Transport& transport, const Settings& settings, const QString& taxAgent, const BrowserSignIn& browser);

} // namespace submitter
