#pragma once
// The submitter's settings from kovra-private.ini of the program folder. The client secret lives
// only here and in the one request header that needs it.
#include <QString>
#include <optional>

namespace submitter {

enum class SignInMode { Browser, Loopback };

struct Settings {
    QString url;           // Api/Url, the Submit endpoint
    QString clientId;
    QString clientSecret;
    QString callbackUrl;
    SignInMode signIn = SignInMode::Browser;
    int connectTimeoutSeconds = 15;
    int requestTimeoutSeconds = 120;

    // Api/Url less its final "/EmpIncomeRecords/Submit".
    QString apiBase() const;
};

// The payroll user's password for the company database.
std::optional<QString> ReadPayrollPassword(QString* error);
// Every API setting, checked: the addresses https (http only to a loopback host), the Submit path,
// the sign-in mode and whole positive timeouts.
std::optional<Settings> ReadSettings(QString* error);

// 127.0.0.1, ::1 or localhost (any case).
bool IsLoopbackHost(const QString& host);
// Empty when the address may be used: https, or http to a loopback host; otherwise why not.
QString CheckAddress(const QString& url, const QString& what);

} // namespace submitter
