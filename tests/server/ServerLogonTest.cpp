// The demo installation on a PostgreSQL server, as the payroll application leaves it: the picker
// lists it from the server, the first logon upgrades each company, and every demo user's logon ends
// as it ends on the same demo in SQLite files.
#include "PickerLogon.h"
#include "ServerSuite.h"

#include "app/FormCompany.h"
#include "app/PickerGlobals.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "shell/Connections.h"
#include "support/DemoCompany.h"
#include "support/ScriptedUi.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

using servertest::LogonSeen;

// Two copies of the same demo are built once for the whole suite, one on the server and one in
// SQLite files. Each logon test puts the same logon to both copies and compares the two LogonSeen
// values, so the file copy serves as the expected result. The picker test has no logon and reads
// the window caption over each copy in turn. The copies are shared and not rebuilt between tests,
// so what one logon changes in a company stays for the next.
class ServerLogon : public servertest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        setUpSuite([] {
            listDatabase = servertest::uniqueDatabaseName(QStringLiteral("demo"));
            // The two option sets differ only in the server address, so a difference between the
            // results comes from where the data is kept.
            payroll::DemoOptions onServer;
            onServer.beforeUpgrade = true;
            onServer.server = servertest::address(listDatabase);
            payroll::DemoOptions inFiles;
            inFiles.beforeUpgrade = true;
            server = std::make_unique<testing_support::DemoCompany>(db::Kind::Dictionary, onServer);
            files = std::make_unique<testing_support::DemoCompany>(db::Kind::Dictionary, inFiles);
            // The returned text is the setup's error. The server demo's error goes first, so when
            // both copies fail the file demo's is not seen.
            return !server->ok() ? server->error() : files->error();
        });
    }
    static void TearDownTestSuite()
    {
        // The pointer is still null when setup never got as far as making the server demo. The
        // database is dropped before the reset because dropDemo works on the living object.
        if (server)
            servertest::dropDemo(server.get(), listDatabase);
        server.reset();
        files.reset();
    }

    static LogonSeen logon(const testing_support::DemoCompany& demo, const QString& code, const QString& id,
                           const QString& password)
    {
        return servertest::logonThroughPicker(demo, code, id, password);
    }

    static inline QString listDatabase;
    static inline std::unique_ptr<testing_support::DemoCompany> server;
    static inline std::unique_ptr<testing_support::DemoCompany> files;
};

TEST_F(ServerLogon, TheFirstLogonUpgradesEachCompanyOnTheServerAsInItsFile)
{
    for (const QString& code : {QStringLiteral("DEMO"), QStringLiteral("MULTI")}) {
        const LogonSeen onServer = logon(*server, code, QStringLiteral("MASTER"), payroll::demoMasterPassword());
        const LogonSeen inFile = logon(*files, code, QStringLiteral("MASTER"), payroll::demoMasterPassword());
        // Equality alone would also hold if both logons failed alike, so the server's must be seen
        // to reach the main window.
        EXPECT_TRUE(onServer.mainWindow) << code.toStdString() << ": " << onServer;
        EXPECT_EQ(onServer, inFile) << code.toStdString();

        // The program's tables and columns are those the upgrade gives a file.
        testing_support::DemoScope scope(*server);
        const auto onServerConn = server->connectAsAdmin(code);
        const auto inFileConn = files->connectAsAdmin(code);
        ASSERT_TRUE(onServerConn->isConnected()) << onServerConn->lastError().toStdString();
        ASSERT_TRUE(inFileConn->isConnected()) << inFileConn->lastError().toStdString();
        // The lists are compared as they come, so the order of the tables has to agree as well as
        // their names.
        EXPECT_EQ(db::tables(*onServerConn), db::tables(*inFileConn)) << code.toStdString();
        for (const QString& table : db::tables(*inFileConn)) {
            QStringList serverColumns;
            QStringList fileColumns;
            for (const db::ColumnInfo& c : db::columns(*onServerConn, table))
                serverColumns << c.name + QLatin1Char(' ') + c.declaredType;
            // Only the file's column names are put in upper case. A server column passes only if
            // its name is already in upper case, in the same position and with the same declared
            // type.
            for (const db::ColumnInfo& c : db::columns(*inFileConn, table))
                fileColumns << c.name.toUpper() + QLatin1Char(' ') + c.declaredType;
            EXPECT_EQ(serverColumns, fileColumns) << table.toStdString();
        }
        db::Query level(*onServerConn);
        level.setSql(QStringLiteral("SELECT IR8A_VERSION FROM PAYPARA"));
        ASSERT_TRUE(level.open()) << level.lastError().toStdString();
        EXPECT_EQ(level.asString(QStringLiteral("IR8A_VERSION")).toStdString(), "2.6");
    }
}

TEST_F(ServerLogon, EachDemoUserLogsOnToTheServerAsToTheFile)
{
    for (const payroll::DemoUser& user : payroll::demoUsers()) {
        const LogonSeen onServer = logon(*server, QStringLiteral("DEMO"), user.id, user.password);
        const LogonSeen inFile = logon(*files, QStringLiteral("DEMO"), user.id, user.password);
        // No main window is demanded here: a user who is refused on both sides passes, as long as
        // the refusal looks the same.
        EXPECT_EQ(onServer, inFile) << user.id.toStdString();
    }
    const LogonSeen wrongServer = logon(*server, QStringLiteral("DEMO"), QStringLiteral("MASTER"), QStringLiteral("wrong"));
    const LogonSeen wrongFile = logon(*files, QStringLiteral("DEMO"), QStringLiteral("MASTER"), QStringLiteral("wrong"));
    // The refusal is checked by itself first, since two logons that both wrongly succeeded would
    // compare equal.
    EXPECT_FALSE(wrongServer.mainWindow);
    EXPECT_EQ(wrongServer, wrongFile);
}

TEST_F(ServerLogon, ThePickersCaptionNamesTheEngineTheCompaniesAreOn)
{
    // Each pattern is anchored at the end of the caption and includes the brackets: two number
    // groups for PostgreSQL, three beginning with 3 for SQLite. The name in `other` must be
    // absent, which catches a caption naming both engines.
    const struct {
        const char* where;
        const testing_support::DemoCompany* demo;
        const char* engine;  // the client library's engine and version closing the caption
        const char* other;
    } cases[] = {{"on the server", server.get(), R"(\(PostgreSQL \d+\.\d+\)$)", "SQLite"},
                 {"in files", files.get(), R"(\(SQLite 3\.\d+\.\d+\)$)", "PostgreSQL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        testing_support::DemoScope scope(*c.demo);
        testing_support::ScriptedUiGuard ui;
        {
            // The inner block destroys the picker before AdsConnection2 is disconnected, while the
            // demo's scope and the scripted messages still stand.
            TFormCompany picker;
            EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
            EXPECT_EQ(picker.TableMCompany->rows().size(), 2u);
            const QString caption = picker.windowTitle();
            EXPECT_TRUE(caption.startsWith(QString::fromLatin1(ApplicationTitle) + QLatin1Char(' '))) << caption.toStdString();
            EXPECT_TRUE(caption.contains(QRegularExpression(QString::fromLatin1(c.engine)))) << caption.toStdString();
            EXPECT_FALSE(caption.contains(QLatin1String(c.other))) << caption.toStdString();
        }
        // This connection is global and outlives the round; left open, it could carry the server's
        // company list into the round for the files.
        AdsConnection2().disconnect();
    }
}

} // namespace
