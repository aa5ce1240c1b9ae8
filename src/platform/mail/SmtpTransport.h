#pragma once
// Hands composed messages to an SMTP server with libcurl, one connection per message. TLS always
// verifies the server's certificate and host name; STARTTLS, when asked for, is required and never
// falls back to plain text.
#include <QByteArray>
#include <QString>

namespace mail {

enum class SmtpSecurity { None, StartTls, ImplicitTls };

struct SmtpSettings {
    QString server;
    int port = 25;
    SmtpSecurity security = SmtpSecurity::None;
    // libcurl's CURLOPT_SSLVERSION: 0 its default, 1 any TLS, 4 to 7 TLS 1.0 to 1.3 as the minimum.
    int tlsVersion = 0;
    bool login = false;  // AUTH LOGIN with the user name and password
    QString userName;
    QString password;
    QString caFile;  // certificates to trust instead of the system's store
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 120;
};

struct [[nodiscard]] SmtpResult {
    bool accepted = false;
    // Accepted: the server's last reply line. Refused: its failing reply (4xx or 5xx); empty when it
    // sent none, as when the connection dropped.
    QString reply;
    int errorNumber = 0;  // libcurl's code, 0 when accepted
    QString description;  // libcurl's text for it, with the detail it gave
    // The server could not be reached, the secure connection or the login failed, or the connection
    // broke without a refusal: the next message will most likely fare no better.
    bool connectionFailed = false;
};

class SmtpTransport {
public:
    explicit SmtpTransport(SmtpSettings settings);

    // Sends `message` (composed bytes) from `sender` to `to`, addresses taken as composeMail takes
    // them. Settings that cannot make a connection are refused before anything is sent.
    SmtpResult send(const QString& sender, const QString& to, const QByteArray& message) const;

    // Whether `value` is one of the TLS settings above.
    static bool isKnownTlsVersion(int value);

private:
    SmtpSettings settings_;
};

}  // namespace mail
