// kovra-demo --server: the demo companies and their list as databases on a server, built as an
// administrator builds them (the server's administrator from PGUSER and PGPASSWORD).
#include "TestServer.h"

#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/CompanyList.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The exit code stays -1 unless the process ended normally, so a crash can't be taken for the
// program's own 0 or 1.
struct DemoRun {
    int exitCode = -1;
    QString output;
};

// Runs the demo program to its end and returns its exit code with everything it printed. Standard
// output and error are merged, so a test can look for a message without knowing which stream
// carried it.
DemoRun runDemo(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KOVRA_DEMO_EXE), arguments);
    // -1 turns off the default 30 second limit, since building several databases on a server can
    // take longer.
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Every statement the cluster runs goes to its log (the server's log file in the socket folder) while
// this lives; text() is what was logged since.
class StatementLog {
public:
    // The log's size is taken before logging is switched on, so text() starts just ahead of the
    // first statement logged for this object and skips what earlier tests left in the file.
    StatementLog()
    {
        file_.setFileName(servertest::testServer().host + QStringLiteral("/server.log"));
        start_ = file_.size();
        ok_ = set(QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"), QStringLiteral("all"));
    }
    // Waits, as the constructor does, until new sessions see the setting back at "none", so that
    // sessions of later tests aren't logged in full. The setting holds for the whole cluster and
    // would outlast this process if it weren't reset.
    ~StatementLog() { set(QStringLiteral("ALTER SYSTEM RESET log_statement"), QStringLiteral("none")); }

    bool ok() const { return ok_; }
    // Reads from the remembered offset to the present end of the file. The file is closed again,
    // so a later call returns the same start plus whatever was added. An unreadable file gives an
    // empty string.
    QString text()
    {
        if (!file_.open(QIODevice::ReadOnly))
            return {};
        file_.seek(start_);
        const QString logged = QString::fromUtf8(file_.readAll());
        file_.close();
        return logged;
    }

private:
    // Runs the change and reloads the settings, then waits until a new session has them.
    bool set(const QString& change, const QString& wanted)
    {
        // The two statements are sent separately because PostgreSQL refuses ALTER SYSTEM inside a
        // transaction block, which a combined string would form. The first only writes the setting
        // to the configuration; the reload makes the running server read it.
        if (!admin(QStringLiteral("statement-log"), [&](QSqlQuery& q) { return q.exec(change) && q.exec(QStringLiteral("SELECT pg_reload_conf()")); }))
            return false;
        QElapsedTimer waited;
        waited.start();
        // pg_reload_conf() only signals the server and returns before the setting is in force, so
        // the value is polled every 50 ms for up to 10 seconds. Each poll opens a new connection,
        // because the program under test will also start with new sessions.
        while (waited.elapsed() < 10000) {
            QString value;
            admin(QStringLiteral("statement-log-check"), [&](QSqlQuery& q) {
                const bool read = q.exec(QStringLiteral("SHOW log_statement")) && q.next();
                // A failed read leaves the value empty, which matches neither "all" nor "none", so
                // the loop tries again.
                value = read ? q.value(0).toString() : QString();
                return read;
            });
            if (value == wanted)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // Opens a short-lived connection to the "postgres" database, hands a query to the work and
    // returns the work's result. A failure to connect and a failure of the work are both recorded
    // as test failures here, so callers only need the bool. No user is set, which leaves it to
    // libpq to take the user and password from the environment.
    template <typename Work>
    static bool admin(const QString& name, Work work)
    {
        bool done = false;
        {
            // The database handle and the query live in this inner block because Qt requires them
            // to be gone before removeDatabase(). Otherwise it warns that the connection is still
            // in use, and the name couldn't be reused cleanly by the next poll.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(servertest::testServer().host);
            db.setPort(servertest::testServer().port);
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                done = work(q);
                EXPECT_TRUE(done) << q.lastError().text().toStdString();
            } else {
                ADD_FAILURE() << db.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return done;
    }

    QFile file_;
    qint64 start_ = 0;
    bool ok_ = false;
};

// Each test gets its own list name, from which the company databases are derived: for a list "x"
// they are "x_demo" and "x_multi". This keeps tests apart on the shared cluster.
class ServerDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(servertest::testServer().error.isEmpty()) << servertest::testServer().error.toStdString();
        list = servertest::uniqueDatabaseName(QStringLiteral("demo"));
    }
    void TearDown() override
    {
        // The results are ignored because not every test creates all three databases; the refused
        // address, for one, creates none.
        for (const QString& database : {list + QStringLiteral("_demo"), list + QStringLiteral("_multi"), list})
            db::dropServerCompanyDatabase(servertest::serverAddress(database));
    }

    // The staff of each company in the list, read as the picker reads it.
    QStringList companyList()
    {
        db::Connection conn(QStringLiteral("list"));
        conn.setPassword(payroll::demoPasswords().payrollUser);
        // The list is addressed with a trailing slash, the same form that the settings file is
        // expected to hold after DIR=.
        if (!db::openCompanyList(conn, servertest::address(list) + QLatin1Char('/'))) {
            ADD_FAILURE() << conn.lastError().toStdString();
            return {};
        }
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT COMPANY_CODE, TOTAL_STAFF FROM MCOMPANY ORDER BY COMPANY_CODE"));
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        QStringList rows;
        // Each row becomes one string such as "DEMO 12", and the query's ORDER BY makes the whole
        // list comparable in one step.
        for (q.first(); !q.eof(); q.next())
            rows << q.asString(QStringLiteral("COMPANY_CODE")) + QLatin1Char(' ') + q.asString(QStringLiteral("TOTAL_STAFF"));
        return rows;
    }

    // Counts the employees by logging in to the company's own database as its administrator, so a
    // right count also shows that the password works. The code is given in lower case, as in the
    // database name. A failed login returns -1, which no real count can equal.
    int employees(const QString& code, const QString& adminPassword)
    {
        db::Connection conn(QStringLiteral("company"));
        conn.setKind(db::Kind::Dictionary);
        conn.setConnectPath(servertest::address(list + QLatin1Char('_') + code));
        conn.setUserName(QString::fromLatin1(db::AdminUser));
        conn.setPassword(adminPassword);
        if (!conn.connect()) {
            ADD_FAILURE() << conn.lastError().toStdString();
            return -1;
        }
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM EMPLOYEE"));
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        return q.asInt(QStringLiteral("N"));
    }

    QString list;
    // Stands in for the program's folder, where the demo writes KOVRA.ini. It is deleted with the
    // fixture.
    QTemporaryDir program;
};

TEST_F(ServerDemo, BuildsTheCompaniesAndTheListAndASecondRunChangesNothing)
{
    const QStringList arguments = {QStringLiteral("--server"), servertest::address(list), QStringLiteral("--employees"),
                                   QStringLiteral("12"), QStringLiteral("--program-folder"), program.path()};
    const DemoRun first = runDemo(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("Demo companies DEMO, MULTI written to ") + servertest::address(list)))
        << first.output.toStdString();

    QFile ini(program.path() + QStringLiteral("/KOVRA.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    EXPECT_TRUE(settings.contains("DIR=" + servertest::address(list).toUtf8() + "/\r\n")) << settings.constData();
    EXPECT_FALSE(settings.contains(payroll::demoPasswords().payrollUser.toUtf8()));

    EXPECT_EQ(companyList(), (QStringList{QStringLiteral("DEMO 12"), QStringLiteral("MULTI 42")}));
    EXPECT_EQ(employees(QStringLiteral("demo"), payroll::demoPasswords().admin), 12);
    // The two companies have different administrator passwords, so MULTI is opened with admin2019
    // rather than admin.
    EXPECT_EQ(employees(QStringLiteral("multi"), payroll::demoPasswords().admin2019), 42);

    // The same arguments again must end in exit code 1. The counts read afterwards show that the
    // failing run neither altered nor dropped what the first had built.
    const DemoRun second = runDemo(arguments);
    EXPECT_EQ(second.exitCode, 1) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("already exists on the server"))) << second.output.toStdString();
    EXPECT_EQ(companyList(), (QStringList{QStringLiteral("DEMO 12"), QStringLiteral("MULTI 42")}));
    EXPECT_EQ(employees(QStringLiteral("demo"), payroll::demoPasswords().admin), 12);
}

TEST_F(ServerDemo, TheServersStatementLogHoldsTheRolesVerifiersAndNoPassword)
{
    // Must exist before the demo runs, so that the statements creating the roles are logged, and
    // must outlive the password change below.
    StatementLog log;
    ASSERT_TRUE(log.ok());
    const DemoRun run = runDemo({QStringLiteral("--server"), servertest::address(list), QStringLiteral("--employees"),
                                 QStringLiteral("3"), QStringLiteral("--program-folder"), program.path()});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString newPassword = QStringLiteral("Fresh#Payroll2023");
    {
        db::Connection admin(QStringLiteral("company"));
        admin.setKind(db::Kind::Dictionary);
        admin.setConnectPath(servertest::address(list + QStringLiteral("_demo")));
        admin.setUserName(QString::fromLatin1(db::AdminUser));
        admin.setPassword(payroll::demoPasswords().admin);
        ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
        QString error;
        ASSERT_TRUE(db::setUserPassword(admin, QStringLiteral("PENDRA8"), newPassword, &error)) << error.toStdString();
        db::Connection user(QStringLiteral("user"));
        user.setKind(db::Kind::Dictionary);
        user.setConnectPath(servertest::address(list + QStringLiteral("_demo")));
        user.setUserName(QString::fromLatin1(db::PayrollUser));
        user.setPassword(newPassword);
        // Logging in with the new password proves that the change took effect, so the log really
        // covers a working password change.
        EXPECT_TRUE(user.connect()) << user.lastError().toStdString();
    }
    const QString text = log.text();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The roles of this build and the password change, each with a verifier.
    for (const QString& wanted : {QStringLiteral("CREATE ROLE ") + list + QStringLiteral("_demo_adssys"),
                                  QStringLiteral("CREATE ROLE ") + list + QStringLiteral("_demo_pendra8"),
                                  QStringLiteral("CREATE ROLE ") + list + QStringLiteral("_pendra8"),
                                  QStringLiteral("_kovra_set_password")}) {
        // A prepared statement's values follow on the next line of the same server process (other
        // tests' lines may come between: the cluster is shared).
        const QRegularExpression process(QStringLiteral("\\[(\\d+)\\]"));
        bool withVerifier = false;
        // A name may turn up on several lines, and one occurrence with a verifier is enough. The
        // search goes on through the others until it finds one.
        for (qsizetype i = 0; i < lines.size() && !withVerifier; ++i) {
            if (!lines[i].contains(wanted))
                continue;
            if (lines[i].contains(QLatin1String("SCRAM-SHA-256$"))) {
                withVerifier = true;
                break;
            }
            // captured(0) keeps the brackets, so "[471]" can't match inside "[4712]" and pick up
            // another process's line.
            const QString pid = process.match(lines[i]).captured(0);
            // Only the next line of the same process counts. With "[471]" naming the role, then
            // "[472]", then "[471]" again, the middle line is passed over and the third decides.
            // If it holds no verifier, the outer loop moves on to the next occurrence.
            for (qsizetype j = i + 1; j < lines.size() && !pid.isEmpty(); ++j) {
                if (lines[j].contains(pid)) {
                    withVerifier = lines[j].contains(QLatin1String("SCRAM-SHA-256$"));
                    break;
                }
            }
        }
        EXPECT_TRUE(withVerifier) << wanted.toStdString();
    }
    // The search covers the new password and the demo's own, line by line, so a failure shows the
    // statement that gave one away.
    QStringList secrets{newPassword};
    const payroll::DemoPasswords& p = payroll::demoPasswords();
    secrets << p.payrollUser << p.admin << p.admin2019 << p.consolidatedAdmin << p.securityTable << p.support;
    for (const QString& secret : secrets)
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(secret)) << secret.toStdString() << ": " << line.toStdString();
}

TEST_F(ServerDemo, AFailedBuildLeavesNoDatabaseOfItsOwnAndKeepsTheOthers)
{
    // MULTI's database is there already: the build stops at it and drops the DEMO it made.
    QString error;
    // Made with passwords of its own, so that the login further down can tell this database from
    // one the demo would have built in its place.
    ASSERT_TRUE(db::createServerCompanyDatabase(servertest::serverAddress(list + QStringLiteral("_multi")),
                                                db::Kind::Dictionary, QStringLiteral("Other-Admin1"),
                                                QStringLiteral("Other-User1"), &error))
        << error.toStdString();
    const DemoRun run = runDemo({QStringLiteral("--server"), servertest::address(list), QStringLiteral("--employees"),
                             QStringLiteral("3"), QStringLiteral("--program-folder"), program.path()});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Company MULTI"))) << run.output.toStdString();

    db::Connection other(QStringLiteral("other"));
    other.setKind(db::Kind::Dictionary);
    other.setConnectPath(servertest::address(list + QStringLiteral("_multi")));
    other.setUserName(QString::fromLatin1(db::AdminUser));
    other.setPassword(QStringLiteral("Other-Admin1"));
    EXPECT_TRUE(other.connect()) << other.lastError().toStdString();

    db::Connection demo(QStringLiteral("demo"));
    demo.setKind(db::Kind::Dictionary);
    demo.setConnectPath(servertest::address(list + QStringLiteral("_demo")));
    demo.setUserName(QString::fromLatin1(db::AdminUser));
    demo.setPassword(payroll::demoPasswords().admin);
    // This is the password a finished DEMO accepts, as the first test shows, so the refusal points
    // to the missing database and not to a wrong password.
    EXPECT_FALSE(demo.connect());
    // The settings file must not appear after a failed build, or it would point the program to a
    // list that isn't there.
    EXPECT_FALSE(QFile::exists(program.path() + QStringLiteral("/KOVRA.ini")));
}

TEST_F(ServerDemo, AnAddressThatIsNoServerAddressIsRefusedBeforeAnythingIsMade)
{
    const DemoRun run = runDemo({QStringLiteral("--server"), QStringLiteral("postgresql://db/Kovra"),
                             QStringLiteral("--program-folder"), program.path()});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    // The message has to quote the database name, which shows that the address itself was turned
    // down and not that a connection to the host "db" failed.
    EXPECT_TRUE(run.output.contains(QStringLiteral("database name \"Kovra\""))) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(program.path() + QStringLiteral("/KOVRA.ini")));
}

} // namespace
