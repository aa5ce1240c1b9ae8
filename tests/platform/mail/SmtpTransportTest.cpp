/*
 * Sends mails through mail::SmtpTransport to a local test server and compares what the server
 * stored with what the transport reported. The usual path is to start a server, derive settings
 * from it, compose a message and send it. A result carries the accepted flag, an error number that
 * matches libcurl's codes where a test names one, and the server's reply. The refusal tests also
 * check that the server stored nothing, or that no connection was even tried. The settings need
 * the server's port, so it has to be running before they are made.
 */
#include "platform/mail/SmtpTransport.h"

#include "platform/mail/MailMessage.h"
#include "support/LocalSocket.h"
#include "support/SmtpTestServer.h"

#include <QElapsedTimer>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

using testing_support::ReceivedMail;
using testing_support::SmtpTestServer;
using Mode = SmtpTestServer::Mode;
using testing_support::LocalSocket;

const char* const sender = "payroll@demo.test";

// Composes a valid message with two attachments for the given recipient. The address is also
// passed to send() separately, because the envelope recipient and the To header are independent of
// each other in SMTP.
QByteArray composed(const QString& to, const QString& subject = QStringLiteral("Mail IRAS"))
{
    mail::MailMessage m;
    m.from = sender;
    m.to = to;
    m.subject = subject;
    m.body = "Dear TAN AH KOW";
    m.attachments = {{"E001IR8A.pdf", "%PDF-1.4 one"}, {"E001PAYHIS.pdf", "%PDF-1.4 two"}};
    const auto result = mail::composeMail(m);
    EXPECT_TRUE(result.ok());
    return result.bytes;
}

// Without trustTestCa no CA file is set, so the server's certificate comes from an unknown issuer
// and verification has to fail. The timeouts keep a stuck connection from blocking the test run
// for long.
mail::SmtpSettings settingsFor(const SmtpTestServer& server, mail::SmtpSecurity security, bool trustTestCa = true)
{
    mail::SmtpSettings s;
    s.server = "127.0.0.1";
    s.port = server.port();
    s.security = security;
    if (trustTestCa)
        s.caFile = server.caFile();
    s.connectTimeoutSeconds = 10;
    s.timeoutSeconds = 30;
    return s;
}

// The ASSERT ends only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
// before they use a server that is not running.
void startServer(SmtpTestServer& server, SmtpTestServer::Options options)
{
    // A server that cannot start fails the test: a skipped mail test would hide a broken setup.
    ASSERT_TRUE(server.start(options)) << server.error().toStdString();
}

TEST(SmtpTransport, DeliversOverPlainTextWithoutLogin)
{
    SmtpTestServer server;
    ASSERT_NO_FATAL_FAILURE(startServer(server, {}));
    // Blanks fill the address up to 50 characters. It goes padded into both the message and the
    // envelope, and the server must see it trimmed in RCPT TO.
    const QString padded = QStringLiteral("e001@demo.test").leftJustified(50);
    const auto result =
        mail::SmtpTransport(settingsFor(server, mail::SmtpSecurity::None)).send(sender, padded, composed(padded));
    ASSERT_TRUE(result.accepted) << result.errorNumber << ' ' << result.description.toStdString();
    EXPECT_EQ(result.errorNumber, 0);
    EXPECT_TRUE(result.reply.startsWith("250")) << result.reply.toStdString();

    const QList<ReceivedMail> mails = server.messages();
    // This must be an ASSERT, since the lines below read the first element.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].mailFrom, sender);
    EXPECT_EQ(mails[0].recipients, QStringList{"e001@demo.test"});
    EXPECT_FALSE(mails[0].tls);
    EXPECT_TRUE(mails[0].authMechanism.isEmpty());
    EXPECT_EQ(mails[0].header("Subject"), "Mail IRAS");
    // The composed body has no line end of its own. The line break before a MIME boundary belongs
    // to the boundary, so none may appear here.
    EXPECT_EQ(mails[0].body, "Dear TAN AH KOW");
    EXPECT_EQ(mails[0].attachmentNames(), (QStringList{"E001IR8A.pdf", "E001PAYHIS.pdf"}));
    EXPECT_EQ(mails[0].attachments[1].content, "%PDF-1.4 two");
}

TEST(SmtpTransport, DeliversOverTlsWithAuthLogin)
{
    struct Case {
        const char* what;
        Mode mode;
        mail::SmtpSecurity security;
        // Takes libcurl's CURL_SSLVERSION values. 0 leaves the choice to libcurl, the others set
        // the lowest version allowed.
        int tlsVersion;
    };
    const Case cases[] = {
        {"STARTTLS", Mode::StartTls, mail::SmtpSecurity::StartTls, 0},
        {"implicit TLS", Mode::ImplicitTls, mail::SmtpSecurity::ImplicitTls, 0},
        {"STARTTLS, at least TLS 1.2", Mode::StartTls, mail::SmtpSecurity::StartTls, CURL_SSLVERSION_TLSv1_2},
        {"implicit TLS, at least TLS 1.3", Mode::ImplicitTls, mail::SmtpSecurity::ImplicitTls, CURL_SSLVERSION_TLSv1_3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpTestServer server;
        // The options are the mode, the user name, the password and the recipients to refuse. The
        // password contains a blank, so it must arrive whole and not end at the first word.
        ASSERT_NO_FATAL_FAILURE(startServer(server, {c.mode, "mailer", "S3cret pass", {}}));
        auto settings = settingsFor(server, c.security);
        settings.login = true;
        settings.userName = "mailer";
        settings.password = "S3cret pass";
        settings.tlsVersion = c.tlsVersion;
        const auto result = mail::SmtpTransport(settings).send(sender, "e001@demo.test", composed("e001@demo.test"));
        ASSERT_TRUE(result.accepted) << result.errorNumber << ' ' << result.description.toStdString();
        const QList<ReceivedMail> mails = server.messages();
        ASSERT_EQ(mails.size(), 1);
        // A send that was accepted is not enough: the server must also have seen the encryption
        // and the login, otherwise a silent fall back to plain text would pass.
        EXPECT_TRUE(mails[0].tls);
        EXPECT_EQ(mails[0].authMechanism, "LOGIN");
        EXPECT_EQ(mails[0].authLogin, "mailer");
        EXPECT_EQ(mails[0].attachments.size(), 2);
    }
}

// Encryption that was asked for must not be dropped. A server without STARTTLS, an unknown issuer
// and a wrong host name must each end the attempt with the matching libcurl error, before a
// message is handed over.
TEST(SmtpTransport, RefusesWithoutSendingWhenTheConnectionCannotBeTrusted)
{
    struct Case {
        const char* what;
        Mode mode;
        mail::SmtpSecurity security;
        bool trustTestCa;
        QString host;
        int expectedError;
    };
    // "localhost" reaches the server under a name its certificate (made for 127.0.0.1) does not carry.
    const Case cases[] = {
        {"STARTTLS required, server without it", Mode::Plain, mail::SmtpSecurity::StartTls, true, "127.0.0.1",
         CURLE_USE_SSL_FAILED},
        {"STARTTLS, certificate of an unknown CA", Mode::StartTls, mail::SmtpSecurity::StartTls, false, "127.0.0.1",
         CURLE_PEER_FAILED_VERIFICATION},
        {"implicit TLS, certificate of an unknown CA", Mode::ImplicitTls, mail::SmtpSecurity::ImplicitTls, false,
         "127.0.0.1", CURLE_PEER_FAILED_VERIFICATION},
        {"implicit TLS, certificate for another host", Mode::ImplicitTls, mail::SmtpSecurity::ImplicitTls, true, "localhost",
         CURLE_PEER_FAILED_VERIFICATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpTestServer server;
        ASSERT_NO_FATAL_FAILURE(startServer(server, {c.mode, {}, {}, {}}));
        auto settings = settingsFor(server, c.security, c.trustTestCa);
        // Replaces the address that settingsFor filled in. In the "localhost" case the CA is
        // trusted, so the host name check is the only one left that can fail.
        settings.server = c.host;
        const auto result = mail::SmtpTransport(settings).send(sender, "e001@demo.test", composed("e001@demo.test"));
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.errorNumber, c.expectedError) << result.description.toStdString();
        EXPECT_FALSE(result.description.isEmpty());
        // Each case has its own server, so an empty list speaks for this case alone.
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SmtpTransport, ARefusedRecipientGivesTheServersReplyAndTheNextMessageStillGoes)
{
    SmtpTestServer server;
    ASSERT_NO_FATAL_FAILURE(startServer(server, {Mode::Plain, {}, {}, {"e001@demo.test"}}));
    // One transport is used for both messages, to show that a refused send leaves nothing behind
    // that disturbs the next one.
    const mail::SmtpTransport transport(settingsFor(server, mail::SmtpSecurity::None));

    const auto refused = transport.send(sender, "e001@demo.test", composed("e001@demo.test"));
    EXPECT_FALSE(refused.accepted);
    EXPECT_NE(refused.errorNumber, 0);
    // The blank after 550 matters: in SMTP it marks the last line of a reply, while a hyphen would
    // announce more lines.
    EXPECT_TRUE(refused.reply.startsWith("550 ")) << refused.reply.toStdString();
    EXPECT_TRUE(refused.reply.contains("e001@demo.test"));

    const auto next = transport.send(sender, "e002@demo.test", composed("e002@demo.test"));
    EXPECT_TRUE(next.accepted) << next.description.toStdString();
    const QList<ReceivedMail> mails = server.messages();
    // Two messages were sent but only the second is stored, so the refused one did not get in with
    // another recipient.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipients, QStringList{"e002@demo.test"});
}

TEST(SmtpTransport, AWrongPasswordIsRefused)
{
    SmtpTestServer server;
    ASSERT_NO_FATAL_FAILURE(startServer(server, {Mode::ImplicitTls, "mailer", "right", {}}));
    // The test CA is trusted here, so the connection itself succeeds and the wrong password is the
    // only reason left for a refusal.
    auto settings = settingsFor(server, mail::SmtpSecurity::ImplicitTls);
    settings.login = true;
    settings.userName = "mailer";
    settings.password = "wrong";
    const auto result = mail::SmtpTransport(settings).send(sender, "e001@demo.test", composed("e001@demo.test"));
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.errorNumber, CURLE_LOGIN_DENIED) << result.description.toStdString();
    EXPECT_TRUE(result.reply.startsWith("535")) << result.reply.toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SmtpTransport, SettingsThatCannotWorkAreRefusedBeforeConnecting)
{
    // A listener that never answers: any attempt to talk to it would hang until the timeout.
    const LocalSocket silent(true);
    ASSERT_NE(silent.port(), 0);
    struct Case {
        const char* what;
        QString server;
        int port;
        int tlsVersion;
        QString from;
        QString to;
    };
    const QString ok = "e001@demo.test";
    const Case cases[] = {
        {"TLS setting 2 (SSL 2)", "127.0.0.1", silent.port(), 2, sender, ok},
        {"TLS setting 8", "127.0.0.1", silent.port(), 8, sender, ok},
        {"server with a path", "127.0.0.1/x", silent.port(), 0, sender, ok},
        {"server with a user", "u@127.0.0.1", silent.port(), 0, sender, ok},
        {"empty server", "", silent.port(), 0, sender, ok},
        {"port 0", "127.0.0.1", 0, 0, sender, ok},
        {"port 70000", "127.0.0.1", 70000, 0, sender, ok},
        {"recipient carrying a command", "127.0.0.1", silent.port(), 0, sender, ok + "\r\nRCPT TO:<x@evil.test>"},
        {"empty recipient", "127.0.0.1", silent.port(), 0, sender, ""},
        {"sender carrying a command", "127.0.0.1", silent.port(), 0, "a@b.test>\r\nRSET", ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mail::SmtpSettings s;
        s.server = c.server;
        s.port = c.port;
        s.tlsVersion = c.tlsVersion;
        // Well above the 5 seconds allowed below, so an attempt that waits for the silent listener
        // shows up as a failed time check.
        s.connectTimeoutSeconds = 20;
        s.timeoutSeconds = 20;
        QElapsedTimer timer;
        timer.start();
        // The content is a single letter because the refusal has to come from the settings or
        // addresses, before the message matters.
        const auto result = mail::SmtpTransport(s).send(c.from, c.to, "x");
        EXPECT_FALSE(result.accepted);
        EXPECT_NE(result.errorNumber, 0);
        EXPECT_FALSE(result.description.isEmpty());
        EXPECT_LT(timer.elapsed(), 5000);
    }
    // Checked once after the loop. A connection from any of the cases would still be waiting here,
    // as nobody accepts it, so this catches an attempt that gave up quickly and passed the time
    // check.
    EXPECT_FALSE(silent.connectionWaiting());
}

TEST(SmtpTransport, NoServerListeningIsAConnectionError)
{
    // With false the socket provides a port number on which a connection is refused, unlike the
    // listener that true gives in the test above.
    const LocalSocket refusing(false);
    ASSERT_NE(refusing.port(), 0);
    // Security and timeouts keep their defaults, since the attempt must fail before either comes
    // into play.
    mail::SmtpSettings s;
    s.server = "127.0.0.1";
    s.port = refusing.port();
    const auto result = mail::SmtpTransport(s).send(sender, "e001@demo.test", composed("e001@demo.test"));
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.errorNumber, CURLE_COULDNT_CONNECT) << result.description.toStdString();
}

TEST(SmtpTransport, KnowsTheTlsSettingsItCanHonour)
{
    // The numbers follow libcurl's CURL_SSLVERSION list: 0 is the default, 1 and 4 to 7 are TLS
    // versions. 2 and 3 stand for SSL 2 and SSL 3 and are refused, as are values outside the list.
    for (int value : {0, 1, 4, 5, 6, 7})
        EXPECT_TRUE(mail::SmtpTransport::isKnownTlsVersion(value)) << value;
    for (int value : {-1, 2, 3, 8, 100})
        EXPECT_FALSE(mail::SmtpTransport::isKnownTlsVersion(value)) << value;
}

} // namespace
