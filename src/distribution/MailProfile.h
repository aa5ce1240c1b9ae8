#pragma once
// The e-mail profile the sending runs read (the first EMAILPROFILE row), its checks, and the SMTP
// connection it describes.
#include "platform/mail/SmtpTransport.h"

#include <QString>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace distribution {

struct MailProfile {
    QString UserId;
    QString Name;      // SMTP user name
    QString Ip;        // SMTP server
    QString Email;     // sender address
    QString Pwd;
    QString DataPath;
    QString Desc1;     // subject of document mails
    QString Desc2;     // subject of password mails
    QString Memo;      // body of document mails
    QString Memo2;     // body of password mails
    QString Memo3;     // the password file
    QString LoginRequired;  // "TRUE" or "FALSE"
    bool HasPortNo = false;
    QString PortNo;
    bool HasSslProtocol = false;
    QString SslMode;
    QString SslProtocol;
    bool HasClientEmail = false;
    QString ClientEmail;
    bool HasTempFolder = false;
    QString TempFolder;
};

struct [[nodiscard]] MailProfileRead {
    MailProfile Profile;
    // One of the profile messages, in the order they are checked, or a database error.
    QString Error;
    bool ok() const { return Error.isEmpty(); }
};

// The first row, checked: no row, then USERID, NAME, IP, EMAIL and DATAPATH must not be blank.
MailProfileRead ReadMailProfile(db::Connection& conn);

// The checked profile; nothing after `inform` was given the profile's message.
std::optional<MailProfile> CheckedMailProfile(db::Connection& conn, const std::function<void(const QString&)>& inform);

struct [[nodiscard]] SmtpSetup {
    mail::SmtpSettings Settings;
    QString Error;  // a setting that cannot make a connection, named
    bool ok() const { return Error.isEmpty(); }
};

// Port 25 unless PORT_NO says otherwise; SSLMODE "None" or empty no TLS, "Use StartTLS" STARTTLS,
// anything else TLS from the start; SSL_PROTOCAL as the minimum TLS version; AUTH LOGIN when
// LOGIN_REQUIRED is "TRUE". `caFile` replaces the system's certificate store (tests).
SmtpSetup SmtpSettingsFor(const MailProfile& profile, const QString& caFile = {});

} // namespace distribution
