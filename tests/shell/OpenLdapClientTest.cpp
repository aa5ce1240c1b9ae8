// The directory check over OpenLDAP: against a slapd of our own on 127.0.0.1 (skipped where slapd is
// not installed), and against servers that refuse the connection or never answer.
#include "shell/OpenLdapClient.h"

#include "platform/settings/PrivateSettings.h"
#include "shell/ADLogonUtil.h"
#include "support/LocalSocket.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The address slapd listens on and also the tail of the bind name. The strings below are built
// from one another as the program starts, so their order matters.
const QString Host = QStringLiteral("127.0.0.1");
// Active Directory takes "user@domain" as a bind name, slapd only DNs. The test directory's suffix
// ends in "@127.0.0.1", so the name the login composes from an id and the host is its account's DN.
const QString Suffix = QStringLiteral("dc=kovra,dc=test@127.0.0.1");
// Upper case on purpose: the loaded entry is "uid=jtan,dc=kovra,...", and slapd compares these
// names without regard to case.
const QString AccountId = QStringLiteral("UID=JTAN,DC=KOVRA,DC=TEST");
const QString AccountDn = AccountId + QLatin1Char('@') + Host;
const QString AccountPw = QStringLiteral("ad-pw");

using testing_support::LocalSocket;

// A port nothing listens on once this returns.
quint16 freePort() { return LocalSocket(false).port(); }

// Tells by a real TCP connection whether something listens on the loopback port; the connection is
// closed at once and no LDAP is spoken.
bool accepting(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// A slapd with an in-folder configuration and database holding the test account; ldap:// on
// 127.0.0.1 only, no TLS.
class LocalSlapd {
public:
    static constexpr const char* Binary = "/usr/sbin/slapd";
    static constexpr const char* Loader = "/usr/sbin/slapadd";

    // Runs before the members are destroyed, so slapd has ended by the time dir_ removes the
    // database under it.
    ~LocalSlapd() { stop(); }

    // Writes the configuration and the accounts, loads them with slapadd, then starts slapd and
    // waits for its port. On false, `why` holds the reason; it must not be null.
    bool start(QString* why)
    {
        const QString folder = dir_.path();
        // The "db" folder has to exist beforehand, as the mdb backend does not create its
        // directory.
        if (!dir_.isValid() || !QDir(folder).mkpath(QStringLiteral("db")))
            return fail(why, QStringLiteral("no work folder"));
        const QString conf = folder + QStringLiteral("/slapd.conf");
        pidFile_ = folder + QStringLiteral("/slapd.pid");
        // The lines after "database mdb" belong to that database, and inetorgperson.schema builds
        // on the two schemas included before it. The texts are filled in by a single arg call
        // each, so a value containing a percent sign would not be expanded again.
        if (!writeFile(conf, QStringLiteral("include /etc/ldap/schema/core.schema\n"
                                            "include /etc/ldap/schema/cosine.schema\n"
                                            "include /etc/ldap/schema/inetorgperson.schema\n"
                                            "modulepath /usr/lib/ldap\n"
                                            "moduleload back_mdb\n"
                                            "pidfile %1\n"
                                            "argsfile %2/slapd.args\n"
                                            "database mdb\n"
                                            "maxsize 10485760\n"
                                            "suffix \"%3\"\n"
                                            "directory %2/db\n")
                                 .arg(pidFile_, folder, Suffix)) ||
            !writeFile(folder + QStringLiteral("/accounts.ldif"),
                       QStringLiteral("dn: %1\nobjectClass: dcObject\nobjectClass: organization\ndc: kovra\no: Kovra\n\n"
                                      "dn: uid=jtan,%1\nobjectClass: inetOrgPerson\nuid: jtan\ncn: J Tan\nsn: Tan\n"
                                      "userPassword: %2\n")
                           .arg(Suffix, AccountPw)))
            return fail(why, QStringLiteral("cannot write the configuration"));

        // slapadd writes straight into the database files, so it has to finish before slapd opens
        // them. It also needs no administrator account in the configuration.
        QProcess load;
        load.setProcessChannelMode(QProcess::MergedChannels);
        load.start(QString::fromLatin1(Loader), {QStringLiteral("-f"), conf, QStringLiteral("-l"), folder + QStringLiteral("/accounts.ldif")});
        // A loader that could not be started fails here too, since waitForFinished then gives
        // false. The exit code means something only after a normal exit, so that is checked first.
        if (!load.waitForFinished(30000) || load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
            return fail(why, QStringLiteral("slapadd: ") + QString::fromLocal8Bit(load.readAll()));

        // A free port can be taken by another process before slapd binds it, so up to three
        // attempts are made, each with a port of its own. port_ stays 0 until one succeeds, which
        // also ends the loop.
        for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
            const quint16 port = freePort();
            server_.setProcessChannelMode(QProcess::MergedChannels);
            // -d keeps slapd in the foreground, so it is our child and ends with us.
            server_.start(QString::fromLatin1(Binary),
                          {QStringLiteral("-f"), conf, QStringLiteral("-h"),
                           QStringLiteral("ldap://%1:%2/").arg(Host).arg(port), QStringLiteral("-d"), QStringLiteral("0")});
            // A program that cannot be launched will not do better on another port, so this ends
            // the whole start instead of the attempt.
            if (!server_.waitForStarted(10000))
                return fail(why, QStringLiteral("slapd does not start: ") + server_.errorString());
            if (waitUntilListening(port))
                port_ = port;
            else
                stop();
        }
        return port_ != 0 || fail(why, QStringLiteral("slapd did not listen: ") + output_);
    }

    quint16 port() const { return port_; }

private:
    static bool fail(QString* why, const QString& text)
    {
        *why = text;
        return false;
    }

    // The file is closed, and so flushed, when f goes out of scope; slapadd and slapd therefore
    // find the whole text.
    static bool writeFile(const QString& path, const QString& text)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
    }

    // Polls because a started process is not yet a listening one: up to 400 tries with 50 ms
    // between them, about 20 seconds.
    bool waitUntilListening(quint16 port)
    {
        for (int i = 0; i < 400; ++i) {
            if (server_.state() != QProcess::Running)
                return false;
            if (accepting(port))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Called after a failed attempt and again by the destructor, so it does nothing when no
    // process runs. slapd first gets 10 seconds to close its database in order, and is killed only
    // after that. Waiting for the end also leaves server_ free to be started again.
    void stop()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
        output_ += QString::fromLocal8Bit(server_.readAll());
    }

    QTemporaryDir dir_;
    QProcess server_;
    QString pidFile_;
    QString output_;
    // 0 as long as no slapd has been seen to listen.
    quint16 port_ = 0;
};

class LocalDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before slapd is started, and the test body is not run.
        if (!QFileInfo(QString::fromLatin1(LocalSlapd::Binary)).isExecutable())
            GTEST_SKIP() << "slapd is not installed";
        QString why;
        ASSERT_TRUE(slapd.start(&why)) << why.toStdString();
    }

    DirectorySettings settings(const QString& scheme, bool plain) const
    {
        DirectorySettings s;
        s.scheme = scheme;
        s.allowPlainBind = plain;
        s.port = slapd.port();
        s.timeoutSeconds = 5;
        return s;
    }

    testing_support::TestEnvironment env;
    testing_support::RecordingUiGuard ui;
    // Declared last and so destroyed first: the server is gone before ui and env are.
    LocalSlapd slapd;
};

TEST_F(LocalDirectoryTest, SimpleBindOverPlainLdapOnlyWhenTheSettingsAllowIt)
{
    using O = DirectoryClient::Outcome;
    struct Case {
        QString scheme;
        bool plain;
        QString dn;
        QString password;
        O outcome;
    };
    // Well formed and under the served suffix, but never loaded. The expected outcome is the same
    // as for a wrong password, so a caller cannot tell the two apart.
    const QString nobody = QStringLiteral("uid=nobody,") + Suffix;
    const std::vector<Case> cases = {
        {"ldap", true, AccountDn, AccountPw, O::Success},
        {"ldap", true, AccountDn.toLower(), AccountPw, O::Success},
        {"ldap", true, AccountDn, "wrong", O::Failed},
        {"ldap", true, nobody, AccountPw, O::Failed},
        // This server offers no StartTLS, so without the setting the password is never sent.
        {"ldap", false, AccountDn, AccountPw, O::Error},
        // Nor does it speak TLS from the start.
        {"ldaps", true, AccountDn, AccountPw, O::Unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.scheme + (c.plain ? " plain " : " tls ") + c.dn + " " + c.password).toStdString());
        OpenLdapClient client(settings(c.scheme, c.plain));
        EXPECT_EQ(client.simpleBind(Host, c.dn, c.password), c.outcome) << client.errorText().toStdString();
        // A refused password is an answer from the directory and leaves the error text empty; only
        // Error and Unreachable come with one.
        EXPECT_EQ(client.errorText().isEmpty(), c.outcome == O::Success || c.outcome == O::Failed)
            << client.errorText().toStdString();
    }
}

TEST_F(LocalDirectoryTest, LdapLoginTakesTheConnectionSettingsFromThePrivateSettings)
{
    // Here the settings go the way the program reads them, as text under their keys, instead of
    // being handed to the client. The port has to be written after SetUp, which is when it becomes
    // known.
    ASSERT_TRUE(PrivateSettings::write({{"Directory/Scheme", "ldap"},
                                        {"Directory/Port", QString::number(slapd.port())},
                                        {"Directory/AllowPlainBind", "yes"},
                                        {"Directory/TimeoutSeconds", "5"}}));
    // Only there because the constructor takes a connection; the test never opens it.
    db::Connection unused(QStringLiteral("ldap-test"));
    TADLogonUtil logon(unused);
    struct Case {
        QString id;
        QString password;
        QString result;
    };
    const std::vector<Case> cases = {
        {AccountId, AccountPw, "100. Login successful"},
        {AccountId, "wrong", "200. Login failed"},
        // A bare user name is no DN to slapd: its refusal is passed on.
        {"JTAN", AccountPw, "300.Invalid DN syntax"},
    };
    for (const Case& c : cases) {
        QString result;
        // The return value is true for refused logins as well, so the outcome must be read from
        // the number that starts `result`.
        EXPECT_TRUE(logon.LdapLogin(Host, c.id, result, c.password));
        EXPECT_EQ(result, c.result) << c.id.toStdString();
    }

    // Only this key is written; scheme and port from above have to remain, or the server would not
    // be reached and the result would begin with 400. The same logon object now answers
    // differently, so the settings are read at each login and not kept from its construction.
    ASSERT_TRUE(PrivateSettings::write({{"Directory/AllowPlainBind", "no"}}));
    QString result;
    EXPECT_TRUE(logon.LdapLogin(Host, AccountId, result, AccountPw));
    EXPECT_TRUE(result.startsWith("300.")) << result.toStdString();
    EXPECT_TRUE(ui->texts().isEmpty());
}

// A server that takes the connection and then says nothing, as a hung directory does.
TEST(SilentDirectoryTest, ClientGivesUpAfterTheConfiguredTimeout)
{
    // The system completes the TCP connection for a listening socket even though nobody accepts
    // it, so the client connects and then waits for a reply that never comes.
    const LocalSocket silent(true);
    ASSERT_NE(silent.port(), 0);
    // Held for the whole test, so that no server of another test can be given its port meanwhile.
    const LocalSocket refusing(false);
    ASSERT_NE(refusing.port(), 0);
    // Four combinations: without plain binds the silence meets the client before any password is
    // sent, with them the bind itself goes unanswered. The refusing port fails at once, the silent
    // one only after the timeout.
    for (const bool plain : {false, true}) {
        for (const quint16 port : {silent.port(), refusing.port()}) {
            SCOPED_TRACE(std::to_string(port) + (plain ? " plain" : " tls"));
            DirectorySettings s;
            s.scheme = QStringLiteral("ldap");
            s.allowPlainBind = plain;
            s.port = port;
            s.timeoutSeconds = 1;
            OpenLdapClient client(s);
            // Refused and timed out are one outcome to the caller, and unlike a wrong password
            // both leave an error text.
            EXPECT_EQ(client.simpleBind(Host, AccountDn, AccountPw), DirectoryClient::Outcome::Unreachable);
            EXPECT_FALSE(client.errorText().isEmpty());
        }
    }

    testing_support::TestEnvironment env;
    // The same silence through the login, with the shortest timeout used here. Plain binds are not
    // mentioned, which does not matter: the loop above has shown both ways to end as Unreachable.
    ASSERT_TRUE(PrivateSettings::write({{"Directory/Scheme", "ldap"},
                                        {"Directory/Port", QString::number(silent.port())},
                                        {"Directory/TimeoutSeconds", "1"}}));
    db::Connection unused(QStringLiteral("ldap-silent-test"));
    TADLogonUtil logon(unused);
    QString result;
    EXPECT_TRUE(logon.LdapLogin(Host, AccountId, result, AccountPw));
    // An unreachable server gives this fixed text in place of the client's own error, and
    // LdapLogin still returns true.
    EXPECT_EQ(result, "400. Unable to perform LDAP login!");
}

} // namespace
