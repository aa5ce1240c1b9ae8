/*
 * Loads the mail profile, rejects one with blank required fields and turns it into SMTP settings.
 * ReadMailProfile does the reading and checking, CheckedMailProfile wraps it for runs that only
 * need a profile or a message to the user, and SmtpSettingsFor works on the loaded profile without
 * touching the database.
 */
#include "distribution/MailProfile.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace distribution {

MailProfileRead ReadMailProfile(db::Connection& conn)
{
    MailProfileRead read;
    db::Query q(conn);
    // The first profile entered is the one in use.
    q.setSql(QStringLiteral("Select * from EMAILPROFILE ORDER BY ") + db::insertionOrder(conn));
    if (!q.open()) {
        read.Error = q.lastError();
        return read;
    }
    if (!q.first()) {
        read.Error = QStringLiteral("Please define user profile.");
        return read;
    }
    // CHAR columns come back padded; a profile field of blanks is as good as empty.
    const auto text = [&q](const char* field) { return q.asString(QString::fromLatin1(field)).trimmed(); };
    // A reference into the result: when a check below fails, the profile is still filled, and only
    // ok() tells that it must not be used.
    MailProfile& p = read.Profile;
    p.UserId = text("USERID");
    p.Name = text("NAME");
    p.Ip = text("IP");
    p.Email = text("EMAIL");
    // Not trimmed, since a blank at either end may belong to the password; the memos below keep
    // their text as stored as well.
    p.Pwd = q.asString(QStringLiteral("PWD"));
    p.DataPath = text("DATAPATH");
    p.Desc1 = text("DESC1");
    p.Desc2 = text("DESC2");
    p.Memo = q.asString(QStringLiteral("MEMO"));
    p.Memo2 = q.asString(QStringLiteral("MEMO2"));
    p.Memo3 = q.asString(QStringLiteral("MEMO3"));
    p.LoginRequired = text("LOGIN_REQUIRED");
    p.HasPortNo = q.hasField(QStringLiteral("PORT_NO"));
    p.PortNo = text("PORT_NO");
    p.SslMode = text("SSLMODE");
    p.HasSslProtocol = q.hasField(QStringLiteral("SSL_PROTOCAL"));
    p.SslProtocol = text("SSL_PROTOCAL");
    p.HasClientEmail = q.hasField(QStringLiteral("CLIENT_EMAIL"));
    p.ClientEmail = text("CLIENT_EMAIL");
    p.HasTempFolder = q.hasField(QStringLiteral("TEMPFOLDER"));
    p.TempFolder = text("TEMPFOLDER");

    // The entries refer to the fields filled above, so this must come after them. Only the first
    // blank one is reported: with IP and EMAIL both blank the user sees the IP message.
    const struct {
        const QString& value;
        const char* message;
    } required[] = {{p.UserId, "Please define USER ID in user profile."},
                    {p.Name, "Please define USER NAME in user profile."},
                    {p.Ip, "Please define IP in user profile."},
                    {p.Email, "Please define EMAIL ACCOUNT in user profile."},
                    {p.DataPath, "Please define DATA PATH in user profile."}};
    for (const auto& r : required) {
        if (r.value.isEmpty()) {
            read.Error = QString::fromLatin1(r.message);
            break;
        }
    }
    return read;
}

std::optional<MailProfile> CheckedMailProfile(db::Connection& conn, const std::function<void(const QString&)>& inform)
{
    MailProfileRead read = ReadMailProfile(conn);
    if (read.ok())
        return std::move(read.Profile);
    inform(read.Error);
    return std::nullopt;
}

// On an error the settings are only partly filled, so callers check ok() before using them.
SmtpSetup SmtpSettingsFor(const MailProfile& profile, const QString& caFile)
{
    SmtpSetup setup;
    mail::SmtpSettings& s = setup.Settings;
    s.server = profile.Ip;
    s.caFile = caFile;
    // "587" is taken as it is; "0", "70000" and "abc" end with the error. A blank or absent
    // PORT_NO leaves the default of the settings.
    if (profile.HasPortNo && !profile.PortNo.isEmpty()) {
        bool ok = false;
        s.port = profile.PortNo.toInt(&ok);
        if (!ok || s.port < 1 || s.port > 65535) {
            setup.Error = QStringLiteral("The IP Port \"%1\" of the user profile is not a port number.").arg(profile.PortNo);
            return setup;
        }
    }
    // An unrecognised mode falls to the last branch, so a mistyped one leads to TLS and not to a
    // plain connection.
    if (profile.SslMode.isEmpty() || profile.SslMode.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        s.security = mail::SmtpSecurity::None;
    else if (profile.SslMode.compare(QLatin1String("Use StartTLS"), Qt::CaseInsensitive) == 0)
        s.security = mail::SmtpSecurity::StartTls;
    else
        s.security = mail::SmtpSecurity::ImplicitTls;
    if (profile.HasSslProtocol && !profile.SslProtocol.isEmpty()) {
        bool ok = false;
        s.tlsVersion = profile.SslProtocol.toInt(&ok);
        if (!ok || !mail::SmtpTransport::isKnownTlsVersion(s.tlsVersion)) {
            setup.Error = QStringLiteral("The SSL Protocal \"%1\" of the user profile is not one of 0, 1, 4, 5, 6 and 7.")
                              .arg(profile.SslProtocol);
            return setup;
        }
    }
    // Anything but TRUE, a blank included, means no login; user name and password are filled in
    // either way.
    s.login = profile.LoginRequired.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    s.userName = profile.Name;
    s.password = profile.Pwd;
    return setup;
}

} // namespace distribution
