// The submitter program against a company on a PostgreSQL server: it reaches the company from the
// address the console gives it, with the payroll user's password from the private settings, sends
// the stored documents to the fake tax authority on 127.0.0.1, and turns a second run away on any
// machine. A company on a server is never the local server of the design.
#include "ServerSuite.h"

#include "common/RunFeedback.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/Connections.h"
#include "shell/DbHelpers.h"
#include "shell/SchemaUpgrade.h"
#include "shell/WorkingContext.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ApiSubmission.h"
#include "submitter/SubmissionRun.h"
#include "support/DemoCompany.h"
#include "support/FakeAuthority.h"
#include "support/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::FakeAuthority;

// storeDocument writes this id into the document and arguments passes it to the submitter, so the
// run and the row it is to send must share the one constant.
const QString SubmissionId = QStringLiteral("221115093000");

// An exit code of -1 stands for a process that did not end normally, so it cannot be taken for an
// exit the submitter chose.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// One demo company on the server, with the submitter's executable copied beside it, serves all the
// tests; each test gets its own scope and connection. A test starts the fake authority, writes the
// settings with its port, stores a document, adds a log row and runs the real program as a
// separate process. It then reads the tables back through its own connection. storeDocument must
// come before logRow, because it empties the log table.
class ServerSubmitter : public servertest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        // The return type is written out because the lambda returns both strings and an empty
        // brace list, from which no type can be deduced. An empty result means the setup went
        // well.
        setUpSuite([]() -> QString {
            listDatabase = servertest::uniqueDatabaseName(QStringLiteral("api"));
            payroll::DemoOptions options;
            options.employees = 6;
            options.server = servertest::address(listDatabase);
            demo = new testing_support::DemoCompany(db::Kind::Dictionary, options);
            if (!demo->ok())
                return demo->error();
            testing_support::DemoScope scope(*demo);
            auto conn = demo->connect();
            if (!conn->isConnected())
                return conn->lastError();
            SilentRunFeedback feedback;
            if (const shell::UpgradeResult upgraded = shell::UpgradeCompanyDatabase(*conn, feedback); !upgraded.complete)
                return upgraded.error;
            // The folder is the one from which run starts the program. QFile::copy does not
            // overwrite, so an executable already there would also end the setup with this error.
            const QString folder = demo->programFolder() + QStringLiteral("/IRASAPI");
            QDir().mkpath(folder);
            if (!QFile::copy(QStringLiteral(KOVRA_SUBMITTER_EXE), folder + QStringLiteral("/Kovrasys.IRASAPI")))
                return QStringLiteral("The submitter cannot be copied into ") + folder;
            return {};
        });
    }
    static void TearDownTestSuite()
    {
        if (demo)
            servertest::dropDemo(demo, listDatabase);
        delete demo;
        demo = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked for here before the demo is used.
        ServerSuite::SetUp();
        if (HasFatalFailure())
            return;
        scope = std::make_unique<testing_support::DemoScope>(*demo);
        conn = demo->connect();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    }
    void TearDown() override
    {
        // The connection closes before the scope it was opened under ends, the reverse of SetUp.
        conn.reset();
        scope.reset();
    }

    // With no row found, value(0) gives an empty string, so a missing row shows up as a failed
    // comparison and not as an index out of range.
    QString one(const QString& sql, const QVariantMap& binds = {}) { return testing_support::column(*conn, sql, binds).value(0); }

    // One IR8A document of batch 0001 for one employee, its adjustment and Appendix 8A rows unlocked.
    qint64 storeDocument(const QString& employee)
    {
        // The tests share one company, so documents, details and log rows left by an earlier test
        // are cleared. The new document is then the only one a run can send, which the exact
        // output and request counts rely on.
        for (const char* table : {"IRASAPI", "IRASAPI_DTL", "IRASAPI_LOG"})
            testing_support::exec(*conn, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        testing_support::exec(*conn, QStringLiteral("DELETE FROM IR8A_ADJ WHERE EMPCODE = :E"), {{"E", employee}});
        // RECORDID 0 is the unlocked state. After an accepted run the first test expects the
        // document's own id here.
        testing_support::exec(*conn, QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, "
                                                    "RECORDID) VALUES (:E, '2022', 'C', 'O', 1, 0)"),
                              {{"E", employee}});
        db::Query q(*conn);
        // SUB_STATUS starts as 'U'. A run that is turned away must leave it so, and an accepted
        // one turns it into 'Y'.
        q.setSql(QStringLiteral("INSERT INTO IRASAPI (COMPANY_CODE, YEAR, BATCH, DOCUMENT_IND, DOCUMENTID, DOCUMENTDATA, "
                                "SUB_STATUS, USERID, TOTAL, REVISION, IR8ATYPE, SUBMISSIONID) VALUES ('', '2022', '0001', "
                                "'O', 'IR8A', :TEXT, 'U', 'ADMIN', 1, 1, 'C', :SUBMISSIONID)"));
        q.bindAll({{"TEXT", "0IR8A 2022\\r\\n1" + employee + "\\r\\n2TRAILER\\r\\n"}, {"SUBMISSIONID", SubmissionId}});
        // A method that returns a value cannot use ASSERT, so a failed insert is recorded and the
        // method goes on.
        EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
        const qint64 recordId = q.lastInsertId().toLongLong();
        testing_support::exec(*conn, QStringLiteral("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, ID, ACTIVE) VALUES (:R, "
                                                    ":E, 'S0000000A', 'Y')"),
                              {{"R", recordId}, {"E", employee}});
        return recordId;
    }

    // The log row of the run, as the console writes it.
    qint64 logRow(int port)
    {
        // The address and the client id are those writeSettings stores, so the log row and the
        // private settings describe the same authority. The port is known only once the fake has
        // started.
        ApiSubmitSettings settings;
        settings.UserId = QStringLiteral("ADMIN");
        settings.IRASYear = QStringLiteral("2022");
        settings.BatchInd = QStringLiteral("O");
        settings.APIUrl = apiUrl(port);
        settings.APIClientID = FakeAuthority::responses().value("client_id").toString();
        qint64 id = 0;
        QString error;
        EXPECT_TRUE(WriteSubmitLog(*conn, settings.UserId, ApiSubmitJson(settings), id, &error)) << error.toStdString();
        return id;
    }

    static QString apiUrl(int port) { return QStringLiteral("http://127.0.0.1:%1/iras/prod/EmpIncomeRecords/Submit").arg(port); }

    void writeSettings(int port)
    {
        const QJsonObject responses = FakeAuthority::responses();
        QString error;
        // The program runs in its own process and gets the client secret from these settings, so
        // they must be written before run. A failed ASSERT here leaves only this method; the
        // calling test continues.
        ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::ApiUrl, apiUrl(port)},
                                            {PrivateSettings::ApiClientId, responses.value("client_id").toString()},
                                            {PrivateSettings::ApiClientSecret, responses.value("client_secret").toString()},
                                            {PrivateSettings::ApiCallbackUrl, "https://kovra-iras.test.invalid/callback"},
                                            {PrivateSettings::ApiSignIn, "loopback"},
                                            {PrivateSettings::ApiConnectTimeoutSeconds, "10"},
                                            {PrivateSettings::ApiRequestTimeoutSeconds, "20"}},
                                           &error))
            << error.toStdString();
    }

    // The arguments the console gives the submitter for this company and run.
    QStringList arguments(qint64 logId) const
    {
        shell::WorkingContext context;
        context.UserId = QStringLiteral("ADMIN");
        context.IncomeYear = QStringLiteral("2022");
        SubmitterCall call;
        call.LogId = logId;
        call.Run.SubmissionId = SubmissionId;
        call.Run.BatchInd = QStringLiteral("O");
        call.Run.Revision = 1;
        call.Run.Kind = QStringLiteral("C");
        call.TaxAgent = QStringLiteral("false");
        // The list comes from the console's own function, so these tests also cover the agreement
        // between the console that builds the arguments and the program that reads them.
        return SubmitterArguments(*conn, context, call);
    }

    Finished run(const QStringList& args)
    {
        QProcess p;
        p.start(demo->programFolder() + QStringLiteral("/IRASAPI/Kovrasys.IRASAPI"), args);
        EXPECT_TRUE(p.waitForStarted(30000));
        // Two minutes leave ample room above the 10 and 20 second timeouts in the settings. A
        // program still running after that is killed and waited for, so that the QProcess is not
        // destroyed with a live child; the failure is recorded and the output so far is still
        // returned.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(10000);
            ADD_FAILURE() << "the submitter did not end";
        }
        Finished f;
        f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        f.out = QString::fromUtf8(p.readAllStandardOutput());
        f.err = QString::fromUtf8(p.readAllStandardError());
        return f;
    }

    static inline QString listDatabase;
    static inline testing_support::DemoCompany* demo = nullptr;
    // Members are destroyed in reverse order, so the connection declared after the scope also goes
    // before it when TearDown has not reset them.
    std::unique_ptr<testing_support::DemoScope> scope;
    std::unique_ptr<db::Connection> conn;
};

TEST_F(ServerSubmitter, TheSubmitterReachesTheCompanyOnTheServerFromTheConsolesArguments)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo->folder() + "/accept.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const QString employee = one(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE"));
    const qint64 recordId = storeDocument(employee);
    const qint64 logId = logRow(fake.port());

    const QStringList args = arguments(logId);
    // The count is an ASSERT because the lines below index into the list.
    ASSERT_EQ(args.size(), 15);
    EXPECT_EQ(args[0], demo->connectPath(QStringLiteral("DEMO")));
    EXPECT_EQ(args[1], db::parseServerAddress(demo->connectPath(QStringLiteral("DEMO")))->database);
    // Index 4 is the fifth argument, the flag that must be "1" for a company at a server address;
    // the last test sets it against the address.
    EXPECT_EQ(args[4], QStringLiteral("1"));
    const Finished f = run(args);
    EXPECT_EQ(f.exitCode, submitter::ExitAccepted) << f.err.toStdString();
    EXPECT_EQ(f.out, QStringLiteral("Batch 0001: accepted (IR8A)\n"));
    // The two columns are joined so that one comparison covers both: 'Y' and 200 give Y200. A null
    // in either makes the whole SQL expression null, and the comparison fails.
    EXPECT_EQ(one(QStringLiteral("SELECT SUB_STATUS || IRAS_STATUSCODE FROM IRASAPI WHERE RECORDID = :R"), {{"R", recordId}}),
              QStringLiteral("Y200"));
    EXPECT_FALSE(one(QStringLiteral("SELECT SUB_DATE FROM IRASAPI WHERE RECORDID = :R"), {{"R", recordId}}).isEmpty());
    EXPECT_EQ(one(QStringLiteral("SELECT RECORDID FROM IR8A_ADJ WHERE EMPCODE = :E"), {{"E", employee}}),
              QString::number(recordId));
    EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM IRASAPI_LOG WHERE ID = :ID"), {{"ID", logId}}), QStringLiteral("COMPLETED"));
    // Only requests to the submit path are counted, so those made for signing in do not matter,
    // while a document sent twice would.
    EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 1);
}

TEST_F(ServerSubmitter, ASecondRunOnTheSameCompanyIsTurnedAwayWhereverItRuns)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo->folder() + "/second.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const qint64 recordId = storeDocument(one(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE")));
    const qint64 logId = logRow(fake.port());
    {
        // Another machine's run holds the company's submitter lock on the server.
        auto running = demo->connect();
        QString error;
        // The optional has to hold true: a lock held elsewhere gives false, and an empty optional
        // fails too. The lock belongs to the connection `running`, which therefore stays open
        // until the submitter has ended.
        ASSERT_EQ(db::tryServerRunLock(*running, QStringLiteral("IRASAPI"), &error), std::optional<bool>(true)) << error.toStdString();
        const Finished turnedAway = run(arguments(logId));
        EXPECT_EQ(turnedAway.exitCode, submitter::ExitAnotherRun) << turnedAway.err.toStdString();
        EXPECT_EQ(one(QStringLiteral("SELECT MSG FROM IRASAPI_LOG WHERE ID = :ID"), {{"ID", logId}}), submitter::AnotherRunMessage);
        EXPECT_EQ(one(QStringLiteral("SELECT SUB_STATUS FROM IRASAPI WHERE RECORDID = :R"), {{"R", recordId}}), QStringLiteral("U"));
        // No path is given, so not even a sign-in request may have reached the authority before
        // the run was turned away.
        EXPECT_TRUE(fake.requests().isEmpty());
    }
    // Its connection gone, the lock goes with it.
    const Finished next = run(arguments(logRow(fake.port())));
    // The refused run left the document at 'U', so this one still has something to send. It gets a
    // log row of its own, as the earlier row already carries the refusal message.
    EXPECT_EQ(next.exitCode, submitter::ExitAccepted) << next.err.toStdString();
}

// The console purging the unsent documents on another machine holds the same lock: the run waits
// for nothing and sends nothing.
TEST_F(ServerSubmitter, ARunWhileAConsolePreparesIsTurnedAway)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo->folder() + "/preparing.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const qint64 recordId = storeDocument(one(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE")));
    {
        auto console = demo->connect();
        // The lock is declared after its connection, so it is released first, while that
        // connection is still open.
        const ApiSubmitterLock preparing(*console);
        ASSERT_TRUE(preparing.held()) << preparing.error().toStdString();
        // The log row is written through the test's own connection while the lock is held: the
        // lock keeps out other runs, not writes to the tables.
        const qint64 logId = logRow(fake.port());
        const Finished turnedAway = run(arguments(logId));
        EXPECT_EQ(turnedAway.exitCode, submitter::ExitAnotherRun) << turnedAway.err.toStdString();
        EXPECT_EQ(one(QStringLiteral("SELECT MSG FROM IRASAPI_LOG WHERE ID = :ID"), {{"ID", logId}}), submitter::AnotherRunMessage);
        EXPECT_EQ(one(QStringLiteral("SELECT SUB_STATUS FROM IRASAPI WHERE RECORDID = :R"), {{"R", recordId}}), QStringLiteral("U"));
        EXPECT_TRUE(fake.requests().isEmpty());
    }
    // The preparation over, its connection still open, the lock is given back.
    auto console = demo->connect();
    {
        // Here the inner block ends the lock but not the connection, unlike the test before, where
        // closing the connection freed it. The run that follows succeeds only if the lock's
        // destructor gives it back.
        const ApiSubmitterLock preparing(*console);
        ASSERT_TRUE(preparing.held());
    }
    const Finished next = run(arguments(logRow(fake.port())));
    EXPECT_EQ(next.exitCode, submitter::ExitAccepted) << next.err.toStdString();
}

TEST_F(ServerSubmitter, ACompanyOnAServerIsNeverTheLocalServerAndTheRemoteFlagMustMatchTheAddress)
{
    const QString database = servertest::uniqueDatabaseName(QStringLiteral("ft"));
    QString error;
    ASSERT_TRUE(db::createCompanyDatabase(servertest::address(database), db::Kind::FreeTables, QStringLiteral("Admin1234"),
                                          QStringLiteral("PayrollUser"), &error))
        << error.toStdString();
    // IsLocalServer takes no connection, so the global one is set up by hand. It is disconnected
    // first, in case it is still open on something else, and given the free-tables kind before it
    // connects.
    db::Connection& c = AdsConnection1();
    c.disconnect();
    c.setKind(db::Kind::FreeTables);
    c.setConnectPath(servertest::address(database));
    c.setUserName(QString::fromLatin1(db::PayrollUser));
    c.setPassword(QStringLiteral("PayrollUser"));
    ASSERT_TRUE(c.connect()) << c.lastError().toStdString();
    EXPECT_EQ(c.connectionType(), QStringLiteral("Remote"));
    EXPECT_FALSE(shell::IsLocalServer());
    // PostgreSQL refuses to drop a database that still has a session on it, so the connection
    // closes first.
    c.disconnect();
    EXPECT_TRUE(db::dropServerCompanyDatabase(servertest::serverAddress(database), &error)) << error.toStdString();

    // A server address with the local flag, or the remote flag with a folder, is no start.
    QStringList mixed = arguments(1);
    // The address stays that of a server while the flag says local. No settings, document or log
    // row are prepared for these runs, since the arguments alone must stop them.
    mixed[4] = QStringLiteral("2");
    EXPECT_EQ(run(mixed).exitCode, submitter::ExitBadStart);
    mixed = arguments(1);
    // The opposite mix: a folder and a company code, with the flag left at "1" as arguments gave
    // it.
    mixed[0] = demo->dataFolder() + QStringLiteral("/COMPANY/DEMO");
    mixed[1] = QStringLiteral("DEMO");
    const Finished folderAsRemote = run(mixed);
    EXPECT_EQ(folderAsRemote.exitCode, submitter::ExitBadStart);
    // The message counts from one, so "Argument 5" is mixed[4]. It shows that the flag was the
    // reason for the refusal, which the exit code alone does not tell.
    EXPECT_NE(folderAsRemote.err.indexOf(QLatin1String("Argument 5")), -1) << folderAsRemote.err.toStdString();
}

} // namespace
