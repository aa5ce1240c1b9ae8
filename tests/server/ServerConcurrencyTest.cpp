// Two program instances on one company on a PostgreSQL server: every change waits for the company's
// write lock as on SQLite, a generation and another user's edit both land, a run that meets the lock
// past its busy timeout ends with the words it has on SQLite, and a logon waits for another user's
// Period Initialize or returns to the picker.
#include "PickerLogon.h"
#include "RunFileOptions.h"
#include "ServerAndFileDemo.h"

#include "app/LogonSequence.h"
#include "engine/DataModule3.h"
#include "engine/GenerationDump.h"
#include "engine/GenerationFixture.h"
#include "engine/GenerationModules.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "shell/Connections.h"
#include "shell/EmpServRows.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

// Another program instance on a logon of its own: its own connection to the company, in a thread of
// the test, doing `work`. The constructor returns once the work calls `ready` (or has ended).
class OtherUser {
public:
    using Work = std::function<QString(db::Connection&, const std::function<void()>& ready)>;

    OtherUser(const QString& address, const QString& user, const QString& password, Work work)
    {
        std::promise<void> readyPromise;
        std::future<void> readyFuture = readyPromise.get_future();
        thread_ = std::thread([=, this, promise = std::move(readyPromise)]() mutable {
            bool signalled = false;
            const std::function<void()> ready = [&] {
                if (!signalled)
                    promise.set_value();
                signalled = true;
            };
            {
                db::Connection conn(QStringLiteral("other-user"));
                conn.setKind(db::Kind::Dictionary);
                conn.setConnectPath(address);
                conn.setUserName(user);
                conn.setPassword(password);
                error_ = conn.connect() ? work(conn, ready) : conn.lastError();
            }
            ready();
        });
        readyFuture.wait();
    }
    ~OtherUser() { finish(); }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Waits for the work to end; its error, empty when it went well.
    QString finish()
    {
        if (thread_.joinable())
            thread_.join();
        return error_;
    }

    // Whether the other user has held the lock long enough, asked every few milliseconds on its own
    // connection while it holds the lock.
    using Hold = std::function<bool(db::Connection&)>;

    // Until a session of this database waits for the company's write lock: the run that must wait for
    // the other user has met the lock, however loaded the machine is.
    static Hold untilAnotherSessionWaits()
    {
        return [](db::Connection& conn) {
            return testing_support::column(conn, QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' "
                                                                "AND NOT granted AND database = (SELECT oid FROM "
                                                                "pg_database WHERE datname = current_database())"))
                       .value(0)
                       .toInt()
                   > 0;
        };
    }

    // Until the test lets go, once the run that must give up on the lock has ended.
    class Release {
    public:
        Release() : released_(promise_.get_future().share()) {}
        void now() { promise_.set_value(); }
        Hold hold() const
        {
            return [released = released_](db::Connection&) {
                return released.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            };
        }

    private:
        std::promise<void> promise_;
        std::shared_future<void> released_;
    };

    // Holds the company's write lock as a writing run does, after `writes` ran in it, until `hold` says
    // so; at most a minute, and then the test is told, so that a run that never came cannot hang it.
    static Work holdingTheWriteLock(Hold hold, QStringList writes = {})
    {
        return [hold, writes](db::Connection& conn, const std::function<void()>& ready) -> QString {
            db::Transaction tx(conn);
            if (!tx.isOpen())
                return conn.lastError();
            for (const QString& sql : writes) {
                db::Query q(conn);
                q.setSql(sql);
                if (!q.exec())
                    return q.lastError();
            }
            ready();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!hold(conn)) {
                if (std::chrono::steady_clock::now() > limit)
                    return QStringLiteral("held the write lock for a minute: the run it waited for never came");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return tx.commit() ? QString() : conn.lastError();
        };
    }

private:
    std::thread thread_;
    QString error_;
};

const QString LockSentence = QStringLiteral("is locked: another user is writing to this company, for example a Period "
                                            "Initialize or a generation; try again when it has finished.");

TEST(ServerWriteLock, AChangeOutsideATransactionWaitsForTheCompanysWriteLockAsOnSqlite)
{
    ASSERT_TRUE(servertest::testServer().error.isEmpty()) << servertest::testServer().error.toStdString();
    const QString adminPw = QStringLiteral("Admin1234");
    const QString database = servertest::uniqueDatabaseName(QStringLiteral("waits"));
    QString error;
    ASSERT_TRUE(db::createCompanyDatabase(servertest::address(database), db::Kind::Dictionary, adminPw,
                                          QStringLiteral("PayrollUser"), &error))
        << error.toStdString();
    {
        db::Connection mine(QStringLiteral("AdsConnection1"));
        mine.setKind(db::Kind::Dictionary);
        mine.setConnectPath(servertest::address(database));
        mine.setUserName(QString::fromLatin1(db::AdminUser));
        mine.setPassword(adminPw);
        ASSERT_TRUE(mine.connect()) << mine.lastError().toStdString();
        testing_support::exec(mine, QStringLiteral("CREATE TABLE SEEN (N INTEGER)"));
        // Each change counts the rows it finds: one that ran beside the other user's open
        // transaction would not see that user's row.
        const QString countingInsert = QStringLiteral("INSERT INTO SEEN (N) SELECT COUNT(*) + 1 FROM SEEN");
        const QString counts = QStringLiteral("SELECT N FROM SEEN ORDER BY N");

        {
            OtherUser other(servertest::address(database), QString::fromLatin1(db::AdminUser), adminPw,
                            OtherUser::holdingTheWriteLock(OtherUser::untilAnotherSessionWaits(), {countingInsert}));
            db::Query q(mine);
            q.setSql(countingInsert);
            EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
            EXPECT_EQ(other.finish(), QString());
        }
        EXPECT_EQ(testing_support::column(mine, counts), (QStringList{"1", "2"}));
        EXPECT_FALSE(mine.inTransaction());

        // Held past the busy timeout: the change is refused with the lock's words and leaves nothing.
        mine.disconnect();
        mine.setBusyTimeout(200);
        ASSERT_TRUE(mine.connect()) << mine.lastError().toStdString();
        {
            OtherUser::Release release;
            OtherUser other(servertest::address(database), QString::fromLatin1(db::AdminUser), adminPw,
                            OtherUser::holdingTheWriteLock(release.hold(), {countingInsert}));
            db::Query q(mine);
            q.setSql(countingInsert);
            EXPECT_FALSE(q.exec());
            EXPECT_NE(q.lastError().indexOf(LockSentence), -1) << q.lastError().toStdString();
            EXPECT_TRUE(mine.lastErrorIsLock());
            EXPECT_FALSE(mine.inTransaction());
            // A reader is not held up.
            EXPECT_EQ(testing_support::column(mine, counts), (QStringList{"1", "2"}));
            release.now();
            EXPECT_EQ(other.finish(), QString());
        }
        EXPECT_EQ(testing_support::column(mine, counts), (QStringList{"1", "2", "3"}));
    }
    EXPECT_TRUE(db::dropServerCompanyDatabase(servertest::serverAddress(database), &error)) << error.toStdString();
}

// The demo on a server, at the program's level, for runs and logons of two users at once.
class ServerConcurrency : public servertest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        setUpSuite([] {
            listDatabase = servertest::uniqueDatabaseName(QStringLiteral("two"));
            payroll::DemoOptions onServer;
            onServer.server = servertest::address(listDatabase);
            demo = new testing_payroll::DemoInstall(onServer);
            return servertest::upgradeDemo(*demo);
        });
    }
    static void TearDownTestSuite()
    {
        if (demo)
            servertest::dropDemo(demo, listDatabase);
        delete demo;
        demo = nullptr;
    }

    static QString address() { return demo->connectPath(QStringLiteral("DEMO")); }
    static QString adminPw() { return payroll::demoPasswords().admin; }
    // The company as messages name it: its database on the server host:port, the socket folder
    // spelled as a path.
    static QString companyName()
    {
        const std::optional<db::ServerAddress> a = db::parseServerAddress(address());
        return a ? a->database + QStringLiteral(" on the server ") + a->host + QLatin1Char(':') + QString::number(a->port)
                 : QString();
    }

    static shell::WorkingContext contextOf(db::Connection& conn)
    {
        shell::WorkingContext context = cpf_demo::contextFor(QStringLiteral("MASTER"));
        context.CoReg = testing_support::column(conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
        return context;
    }
    static GenerationOptions original()
    {
        GenerationOptions options;
        options.Batch = QStringLiteral("O");
        options.Revision = 1;
        return options;
    }

    static inline QString listDatabase;
    static inline testing_payroll::DemoInstall* demo = nullptr;
};

// Steps the run as a user watches it; at the first step, inside the run's transaction, `atFirstStep`.
class SteppingFeedback : public RecordingRunFeedback {
public:
    explicit SteppingFeedback(std::function<void()> atFirstStep) : atFirstStep_(std::move(atFirstStep)) {}
    bool StepProgress() override
    {
        if (atFirstStep_) {
            const auto once = std::move(atFirstStep_);
            atFirstStep_ = nullptr;
            once();
        }
        return RecordingRunFeedback::StepProgress();
    }

private:
    std::function<void()> atFirstStep_;
};

TEST_F(ServerConcurrency, AGenerationInOneInstanceAndAnEditInTheOtherBothLand)
{
    auto conn = demo->openAsAdmin(QStringLiteral("DEMO"));
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    const shell::WorkingContext context = contextOf(*conn);
    const QString someone =
        testing_support::column(*conn, QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
    ASSERT_FALSE(someone.isEmpty());
    testing_support::exec(*conn, QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));

    // The other user saves an employee's address in the editor while the generation runs: the save
    // waits for the generation's write lock and is stored after it.
    std::unique_ptr<OtherUser> editor;
    SteppingFeedback feedback([&] {
        editor = std::make_unique<OtherUser>(
            address(), QString::fromLatin1(db::AdminUser), adminPw(),
            [someone](db::Connection& other, const std::function<void()>& ready) -> QString {
                db::Table employee(other, QStringLiteral("EMPLOYEE"));
                employee.setFilter(QStringLiteral("EMP_NO = :E"), {{QStringLiteral("E"), someone}});
                if (!employee.open() || !employee.edit() || !employee.setValue(QStringLiteral("ADDR3"), QStringLiteral("MOVED")))
                    return employee.lastError();
                ready();
                return employee.post() ? QString() : employee.lastError();
            });
    });
    GenerationModules modules(*conn, context, feedback);
    ASSERT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
    const GenerationResult result = RunGeneration(modules, original(), feedback);
    EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
    ASSERT_TRUE(editor) << "the run made no step";
    EXPECT_EQ(editor->finish().toStdString(), "");

    EXPECT_GT(testing_support::column(*conn, QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'")).value(0).toInt(), 10);
    EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT ADDR3 FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", someone}}),
              QStringList{"MOVED"});
}

TEST_F(ServerConcurrency, AGenerationWaitsForAnotherUsersRunOrEndsBusyWithItsRowsIntactAsOnSqlite)
{
    auto conn = demo->openAsAdmin(QStringLiteral("DEMO"));
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    const shell::WorkingContext context = contextOf(*conn);
    // The other user holds the lock until the generation waits for it (`waits`), or until the
    // generation has given up on it.
    const auto run = [&](int busyTimeout, bool waits, const QStringList& otherWrites) {
        conn->disconnect();
        conn->setBusyTimeout(busyTimeout);
        EXPECT_TRUE(conn->connect()) << conn->lastError().toStdString();
        OtherUser::Release release;
        OtherUser other(address(), QString::fromLatin1(db::AdminUser), adminPw(),
                        OtherUser::holdingTheWriteLock(waits ? OtherUser::untilAnotherSessionWaits() : release.hold(), otherWrites));
        RecordingRunFeedback feedback;
        GenerationModules modules(*conn, context, feedback);
        RunResult result = modules.Created();
        if (result.IsOk())
            result = RunGeneration(modules, original(), feedback);
        release.now();
        EXPECT_EQ(other.finish(), QString());
        return result;
    };

    const RunResult waited = run(10000, true, {"INSERT INTO IR8AR (USERID, EMPCODE, TYPE, TOTAL) VALUES ('HRUSER', 'OTHER-1', 'C', 5)"});
    EXPECT_TRUE(waited.IsOk()) << waited.Message.toStdString();
    EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'HRUSER'")),
              QStringList{"OTHER-1"});
    const QStringList mine = generation_test::DumpGenerationRows(*conn, QStringLiteral("MASTER"));
    EXPECT_GT(mine.size(), 10);

    const RunResult busy = run(200, false, {});
    EXPECT_TRUE(busy.IsError());
    EXPECT_EQ(busy.Message,
              QStringLiteral("The company database %1 is locked: another user is writing to this company, for example a "
                             "Period Initialize or a generation; your previous records are unchanged, so run the "
                             "generation again when that has finished.")
                  .arg(companyName()));
    EXPECT_EQ(generation_test::DumpGenerationRows(*conn, QStringLiteral("MASTER")), mine);
    testing_support::exec(*conn, QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'HRUSER'"));
}

// The logon of `id` to DEMO through the picker, as a user runs it, with the company connection's
// busy timeout.
servertest::LogonSeen logon(const testing_support::DemoCompany& demo, const QString& id, const QString& password,
                            int busyTimeout)
{
    return servertest::logonThroughPicker(demo, QStringLiteral("DEMO"), id, password, busyTimeout);
}

// The server ends the run's session at its first step, as a shutdown of the server ends every session
// (pg_terminate_backend gives the connection what a fast shutdown gives it).
TEST_F(ServerConcurrency, ASessionEndedDuringAGenerationOrTheIncomeTaxFilesIsToldInTheProgramsWordsAndTheNextRunWorks)
{
    auto conn = demo->openAsAdmin(QStringLiteral("DEMO"));
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    const shell::WorkingContext context = contextOf(*conn);
    const std::optional<db::ServerAddress> server = db::parseServerAddress(address());
    ASSERT_TRUE(server);
    const QString sentence = QStringLiteral("The connection to the database server %1:%2 (database %3) was lost; nothing "
                                            "more was saved. Try again when the server can be reached.")
                                 .arg(server->host)
                                 .arg(server->port)
                                 .arg(server->database);
    const auto endSession = [&] {
        const int process = servertest::sessionProcess(*conn);
        QString error;
        EXPECT_TRUE(process > 0 && servertest::endSession(process, &error)) << error.toStdString();
    };
    const auto told = [&](const QString& message) {
        // The program's sentence first; the server's words only in the brackets after it.
        EXPECT_TRUE(message == sentence || (message.startsWith(sentence + QStringLiteral(" (")) && message.endsWith(QLatin1Char(')'))))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("%2F"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("()"))) << "no empty brackets: " << message.toStdString();
    };

    testing_support::exec(*conn, QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
    {
        RecordingRunFeedback feedback;
        GenerationModules modules(*conn, context, feedback);
        ASSERT_TRUE(RunGeneration(modules, original(), feedback).IsOk());
    }
    const QStringList mine = generation_test::DumpGenerationRows(*conn, QStringLiteral("MASTER"));
    ASSERT_GT(mine.size(), 10);
    {
        SCOPED_TRACE("generation");
        SteppingFeedback feedback(endSession);
        GenerationModules modules(*conn, context, feedback);
        ASSERT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
        const GenerationResult result = RunGeneration(modules, original(), feedback);
        EXPECT_TRUE(result.IsError());
        told(result.Message);
    }
    // A new session for the next statement: the rows are those of the run before, and a run works.
    EXPECT_EQ(generation_test::DumpGenerationRows(*conn, QStringLiteral("MASTER")), mine);
    {
        RecordingRunFeedback feedback;
        GenerationModules modules(*conn, context, feedback);
        const GenerationResult again = RunGeneration(modules, original(), feedback);
        EXPECT_TRUE(again.IsOk()) << again.Message.toStdString();
    }

    QTemporaryDir dir;
    const IncomeTaxRunOptions options = servertest::runFilesIn(dir);
    const auto writeFiles = [&](RunFeedback& feedback) {
        TDataModule4 dm(*conn, context, feedback);
        GenerationModules modules(*conn, context, feedback);
        IncomeTaxErrorLog log(*conn, context.UserId);
        return GenerateIncomeTaxFiles(dm, &modules, options, log, feedback);
    };
    {
        SCOPED_TRACE("income-tax files");
        SteppingFeedback feedback(endSession);
        const IncomeTaxRunResult result = writeFiles(feedback);
        EXPECT_FALSE(result.IsOk());
        told(result.Message);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
            << QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString();
    }
    RecordingRunFeedback feedback;
    const IncomeTaxRunResult again = writeFiles(feedback);
    EXPECT_TRUE(again.IsOk()) << again.Message.toStdString();
    EXPECT_TRUE(QFile::exists(options.Ir8aFile));
    testing_support::exec(*conn, QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
}

TEST_F(ServerConcurrency, ALogonDuringAnotherUsersPeriodInitializeWaitsForItOrReturnsToThePicker)
{
    // Period Initialize holds the company's write lock for its whole run.
    {
        OtherUser initializing(address(), QString::fromLatin1(db::AdminUser), adminPw(),
                               OtherUser::holdingTheWriteLock(OtherUser::untilAnotherSessionWaits()));
        const servertest::LogonSeen waited = logon(*demo, QStringLiteral("MASTER"), payroll::demoMasterPassword(), 10000);
        EXPECT_TRUE(waited.mainWindow) << waited.messages.join('|').toStdString();
        EXPECT_EQ(waited.panels.value(0), QStringLiteral("User ID :MASTER"));
        EXPECT_EQ(initializing.finish(), QString());
    }
    {
        OtherUser::Release release;
        OtherUser initializing(address(), QString::fromLatin1(db::AdminUser), adminPw(),
                               OtherUser::holdingTheWriteLock(release.hold()));
        const servertest::LogonSeen refused = logon(*demo, QStringLiteral("MASTER"), payroll::demoMasterPassword(), 100);
        release.now();
        EXPECT_FALSE(refused.mainWindow);
        ASSERT_EQ(refused.messages.size(), 1) << refused.messages.join('|').toStdString();
        EXPECT_TRUE(refused.messages.first().startsWith(QStringLiteral("The company database %1 ").arg(companyName())))
            << refused.messages.first().toStdString();
        EXPECT_NE(refused.messages.first().indexOf(LockSentence), -1) << refused.messages.first().toStdString();
        EXPECT_EQ(initializing.finish(), QString());
    }
    const servertest::LogonSeen after = logon(*demo, QStringLiteral("MASTER"), payroll::demoMasterPassword(), 10000);
    EXPECT_TRUE(after.mainWindow) << after.messages.join('|').toStdString();
    EXPECT_TRUE(after.messages.isEmpty()) << after.messages.join('|').toStdString();
}

TEST_F(ServerConcurrency, TwoLogonsAtOnceBothGetInAndLoseNothing)
{
    const payroll::DemoUser& second = payroll::demoUsers().at(1);
    ASSERT_NE(second.id, QStringLiteral("MASTER"));
    // The other instance logs on again and again while this one logs on: the settings rows and the
    // work rows that every logon writes.
    OtherUser otherLogons(address(), QString::fromLatin1(db::PayrollUser), payroll::demoPasswords().payrollUser,
                          [&second](db::Connection& other, const std::function<void()>& ready) -> QString {
                              ready();
                              for (int i = 0; i < 5; ++i) {
                                  QString error;
                                  if (!UpsertApiSetup(other, &error))
                                      return error;
                                  // The same user on another machine too, whose work rows this logon rewrites.
                                  for (const QString& user : {second.id, QStringLiteral("MASTER")}) {
                                      SilentRunFeedback feedback;
                                      const RunResult rows = RefreshUserEmpServ(other, user, 2022, feedback);
                                      if (!rows.IsOk())
                                          return rows.Message;
                                  }
                              }
                              return {};
                          });
    const servertest::LogonSeen mine = logon(*demo, QStringLiteral("MASTER"), payroll::demoMasterPassword(), 10000);
    EXPECT_EQ(otherLogons.finish(), QString());
    EXPECT_TRUE(mine.mainWindow) << mine.messages.join('|').toStdString();
    EXPECT_TRUE(mine.messages.isEmpty()) << mine.messages.join('|').toStdString();

    auto conn = demo->openAsAdmin(QStringLiteral("DEMO"));
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT CODE || ' ' || COUNT(*) FROM IRASAPI_SETUP WHERE CODE "
                                                            "LIKE 'API%' GROUP BY CODE ORDER BY CODE")),
              (QStringList{"API_CLIENTID 1", "API_CLIENTSECRET 1", "API_URL 1"}));
    // Each user's work rows once each: no refresh landed in the middle of another.
    for (const QString& user : {QStringLiteral("MASTER"), second.id}) {
        const QStringList rows = testing_support::column(
            *conn, QStringLiteral("SELECT COUNT(*) || ' ' || COUNT(DISTINCT EMP_NO) FROM EMPSERV WHERE USERID = :U"),
            {{"U", user}});
        const QStringList counts = rows.value(0).split(' ');
        EXPECT_GT(counts.value(0).toInt(), 0) << user.toStdString();
        EXPECT_EQ(counts.value(0), counts.value(1)) << user.toStdString();
    }
}

} // namespace
