// A free-table company on a PostgreSQL server: the demo builder and the first logon bring it to the
// program's level as they bring the same company in a file, an upgrade cut short there is finished by
// the next logon, and its generation and income-tax files are those of the company in a file.
#include "IncomeTaxFiles.h"
#include "PickerLogon.h"
#include "ServerSuite.h"

#include "engine/CpfDemoFixture.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/ServerAdmin.h"
#include "shell/SchemaUpgrade.h"
#include "support/DemoCompany.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

using servertest::LogonSeen;
using testing_support::DemoCompany;

// Builds one free-table company in a server database and the same company in a file, and holds
// what the server shows equal to what the file shows. The suite's pair is created once in its
// state before the upgrade; a logon through the picker upgrades each, after which level, schema,
// re-index messages and income-tax files are compared. The upgrade cut short and the demo
// builder's run use companies of their own under separate list names, which they drop themselves.
// An empty server address, the default here, is what puts a company in a file.
payroll::DemoOptions freeTablesBeforeUpgrade(const QString& server = {})
{
    payroll::DemoOptions options;
    options.freeTables = true;
    options.beforeUpgrade = true;
    options.server = server;
    return options;
}

// The level the upgrade wrote into PAYPARA, as the program reads it.
QString upgradeLevel(const DemoCompany& demo)
{
    testing_support::DemoScope scope(demo);
    const auto conn = demo.connectToWork();
    // An error text takes the place of the level, so a test that expects "2.6" fails and prints
    // the cause.
    if (!conn->isConnected())
        return conn->lastError();
    db::Query q(*conn);
    q.setSql(QStringLiteral("SELECT IR8A_VERSION FROM PAYPARA"));
    if (!q.open())
        return q.lastError();
    return q.asString(QStringLiteral("IR8A_VERSION"));
}

// Every table with its columns and their declared types.
QStringList schema(const DemoCompany& demo)
{
    testing_support::DemoScope scope(demo);
    const auto conn = demo.connectToWork();
    EXPECT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    QStringList lines;
    for (const QString& table : db::tables(*conn))
        for (const db::ColumnInfo& c : db::columns(*conn, table))
            lines << table.toUpper() + QLatin1Char('.') + c.name.toUpper() + QLatin1Char(' ') + c.declaredType;
    return lines;
}

// The generation and the income-tax files of MASTER on the company, its demo cast completed first as
// the demo builder completes it after an upgrade.
servertest::WrittenFiles incomeTaxFiles(const DemoCompany& demo)
{
    testing_support::DemoScope scope(demo);
    const auto conn = demo.connectToWork();
    EXPECT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    QString error;
    EXPECT_TRUE(payroll::completeDemoCastAfterUpgrade(*conn, &error)) << error.toStdString();
    shell::WorkingContext context = cpf_demo::contextFor(QStringLiteral("MASTER"));
    // Taken from the company's own 2022 row; without such a row value(0) gives an empty string
    // instead of failing.
    context.CoReg = testing_support::column(*conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
    return servertest::writeIncomeTaxFiles(*conn, context);
}

class ServerFreeTables : public servertest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        setUpSuite([] {
            // The name comes first because the server company's address is made from it, and the
            // teardown needs the same name to drop what was built.
            listDatabase = servertest::uniqueDatabaseName(QStringLiteral("free"));
            server = std::make_unique<DemoCompany>(db::Kind::FreeTables, freeTablesBeforeUpgrade(servertest::address(listDatabase)));
            files = std::make_unique<DemoCompany>(db::Kind::FreeTables, freeTablesBeforeUpgrade());
            return !server->ok() ? server->error() : files->error();
        });
    }
    static void TearDownTestSuite()
    {
        // Null when the set-up ended before the company was created. The drop needs the object, so
        // it precedes the reset.
        if (server)
            servertest::dropDemo(server.get(), listDatabase);
        server.reset();
        files.reset();
    }

    static LogonSeen logonAsMaster(const DemoCompany& demo)
    {
        return servertest::logonThroughPicker(demo, demo.code(), QStringLiteral("MASTER"), payroll::demoMasterPassword());
    }

    // Static, because both companies outlive the single test: once a test has upgraded them they
    // stay upgraded for those after it.
    static inline QString listDatabase;
    static inline std::unique_ptr<DemoCompany> server;
    static inline std::unique_ptr<DemoCompany> files;
};

TEST_F(ServerFreeTables, TheFirstLogonUpgradesTheCompanyAndItsFilesAreThoseOfTheCompanyInAFile)
{
    const LogonSeen onServer = logonAsMaster(*server);
    const LogonSeen inFile = logonAsMaster(*files);
    EXPECT_TRUE(onServer.mainWindow) << onServer;
    // Equality also carries the main window check over to the file's logon.
    EXPECT_EQ(onServer, inFile);
    EXPECT_EQ(upgradeLevel(*server).toStdString(), "2.6");
    EXPECT_EQ(schema(*server), schema(*files));
    const QStringList reindexed = servertest::reindexThroughPicker(*server, server->code());
    EXPECT_TRUE(reindexed.contains(QStringLiteral("Re-indexing tables completed ."))) << reindexed.join(" | ").toStdString();
    EXPECT_EQ(reindexed, servertest::reindexThroughPicker(*files, files->code()));

    // The file's result is the reference, so it is checked first: two empty sets of files would
    // compare equal and prove nothing.
    const servertest::WrittenFiles fromFile = incomeTaxFiles(*files);
    ASSERT_TRUE(fromFile.error.isEmpty()) << fromFile.error.toStdString();
    ASSERT_FALSE(fromFile.files.isEmpty());
    const servertest::WrittenFiles fromServer = incomeTaxFiles(*server);
    ASSERT_TRUE(fromServer.error.isEmpty()) << fromServer.error.toStdString();
    servertest::expectSameFiles(fromServer, fromFile);
}

// Ends every new login of the company's administrator once the upgrade reaches its first index, as
// a login the server refuses there did; the administrator's session already open goes on.
class RefusedAtTheFirstIndex : public RecordingRunFeedback {
public:
    explicit RefusedAtTheFirstIndex(QString role) : role_(std::move(role)) {}
    void SetProgressText(const QString& text) override
    {
        // The flag keeps the role from being altered again when the same text returns; a failed
        // statement leaves it false.
        if (text == QLatin1String("Creating Index - IRASAPI_TEMP") && !refused)
            refused = servertest::asServerAdmin([this](QSqlQuery& q) {
                // PostgreSQL checks the limit when a session starts, so 0 refuses new logins only.
                // A role name cannot be bound as a parameter and is therefore put into the text,
                // quoted to keep its case.
                return q.exec(QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT 0").arg(role_));
            });
        RecordingRunFeedback::SetProgressText(text);
    }
    bool refused = false;

private:
    QString role_;
};

TEST_F(ServerFreeTables, AnUpgradeCutShortIsFinishedByTheNextLogon)
{
    const QString list = listDatabase + QStringLiteral("_cut");
    DemoCompany demo(db::Kind::FreeTables, freeTablesBeforeUpgrade(servertest::address(list)));
    // A scope guard, not an owner: the deleter drops the databases and leaves the local object
    // alone. Declared after the company, it runs while that still exists, and declared before the
    // first assertion, it also cleans up after a failed build.
    const std::unique_ptr<DemoCompany, std::function<void(DemoCompany*)>> dropped(
        &demo, [&list](DemoCompany* d) { servertest::dropDemo(d, list); });
    ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
    const QString adminRole =
        db::serverRoleName(db::parseServerAddress(demo.connectPath())->database, QString::fromLatin1(db::AdminUser));
    {
        testing_support::DemoScope scope(demo);
        const auto conn = demo.connect();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        RefusedAtTheFirstIndex steps(adminRole);
        const shell::UpgradeResult cut = shell::UpgradeCompanyDatabase(*conn, steps);
        // Shows that the refusal took place; without it, an upgrade failing for another reason
        // would pass the two checks below.
        ASSERT_TRUE(steps.refused);
        EXPECT_FALSE(cut.ok);
        EXPECT_FALSE(cut.complete);
    }
    // A limit of -1 means no limit; it has to be lifted before the next logon can finish the
    // upgrade.
    ASSERT_TRUE(servertest::asServerAdmin([&](QSqlQuery& q) {
        return q.exec(QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT -1").arg(adminRole));
    }));
    // The program's tables are there, the level is not.
    EXPECT_NE(upgradeLevel(demo).toStdString(), "2.6");

    const LogonSeen seen = logonAsMaster(demo);
    EXPECT_TRUE(seen.mainWindow) << seen;
    EXPECT_EQ(upgradeLevel(demo).toStdString(), "2.6");
    // Built here at the program's level, because the suite's file company may still be waiting for
    // its upgrade, depending on which tests ran before.
    DemoCompany upgradedInAFile(db::Kind::FreeTables);
    ASSERT_TRUE(upgradedInAFile.ok()) << upgradedInAFile.error().toStdString();
    EXPECT_EQ(schema(demo), schema(upgradedInAFile));
}

// kovra-demo --server --free-tables, as the README gives it to an administrator.
TEST_F(ServerFreeTables, TheDemoBuilderWritesAFreeTableCompanyAtTheProgramsLevel)
{
    const QString list = servertest::uniqueDatabaseName(QStringLiteral("freedemo"));
    QTemporaryDir program;
    QProcess demo;
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(QStringLiteral(KOVRA_DEMO_EXE), {QStringLiteral("--server"), servertest::address(list), QStringLiteral("--free-tables"),
                                                QStringLiteral("--employees"), QStringLiteral("5"),
                                                QStringLiteral("--program-folder"), program.path()});
    // Waits without a time limit; false here means the program could not be started.
    ASSERT_TRUE(demo.waitForFinished(-1));
    const QString output = QString::fromUtf8(demo.readAll());
    EXPECT_EQ(demo.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("DEMOFT"))) << output.toStdString();

    // The level as the company's administrator reads it on the server.
    const db::ServerAddress company = *db::parseServerAddress(db::companyServerAddress(servertest::address(list), QStringLiteral("DEMOFT")));
    // Collects every row, so the comparison also demands exactly one; a failed query leaves the
    // list empty.
    QStringList level;
    {
        // The inner block destroys the connection and query objects before removeDatabase, which
        // Qt requires to release the name cleanly.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("built"));
        admin.setHostName(company.host);
        admin.setPort(company.port);
        admin.setDatabaseName(company.database);
        admin.setUserName(db::serverRoleName(company.database, QString::fromLatin1(db::AdminUser)));
        admin.setPassword(payroll::demoPasswords().admin);
        EXPECT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        QSqlQuery q(admin);
        if (q.exec(QStringLiteral("SELECT ir8a_version FROM paypara")))
            while (q.next())
                level << QString::number(q.value(0).toDouble(), 'f', 1);
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("built"));
    EXPECT_EQ(level, QStringList{QStringLiteral("2.6")});
    // Comes after the session above is closed, since PostgreSQL refuses an ordinary drop of a
    // database in use.
    db::dropServerCompanyDatabase(company);
    db::dropServerCompanyDatabase(servertest::serverAddress(list));
}

} // namespace
