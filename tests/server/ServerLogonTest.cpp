// The demo installation on a PostgreSQL server, as the payroll application leaves it: the picker
// lists it from the server, the first logon upgrades each company, and every demo user's logon ends
// as it ends on the same demo in SQLite files.
#include "TestServer.h"

#include "app/FormCompany.h"
#include "app/FormMain.h"
#include "app/PickerGlobals.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "shell/Connections.h"
#include "shell/ui/FormLogin.h"
#include "shell/ui/FormMsg.h"
#include "support/DemoCompany.h"
#include "support/LoginAnswer.h"
#include "support/ScriptedUi.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::ScriptedUiGuard;

// What one logon showed, to compare the two engines.
struct LogonSeen {
    QStringList messages;
    bool mainWindow = false;
    QStringList panels;
    QString queryName;
    int employeeCount = -1;
    int quitCode = -1;

    bool operator==(const LogonSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LogonSeen& s)
{
    return out << "messages [" << s.messages.join(QStringLiteral(" | ")).toStdString() << "] main window "
               << s.mainWindow << " panels [" << s.panels.join(QStringLiteral(" | ")).toStdString() << "] query "
               << s.queryName.toStdString() << " employees " << s.employeeCount << " quit " << s.quitCode;
}

class ServerLogon : public ::testing::Test {
protected:
    // A failure here is recorded and fails each test in SetUp: GoogleTest would skip the tests of a
    // suite whose SetUpTestSuite fails.
    static void SetUpTestSuite()
    {
        setUpError = servertest::testServer().error;
        if (!setUpError.isEmpty())
            return;
        listDatabase = servertest::uniqueDatabaseName(QStringLiteral("demo"));
        payroll::DemoOptions onServer;
        onServer.beforeUpgrade = true;
        onServer.server = servertest::address(listDatabase);
        payroll::DemoOptions inFiles;
        inFiles.beforeUpgrade = true;
        server = std::make_unique<testing_support::DemoCompany>(db::Kind::Dictionary, onServer);
        files = std::make_unique<testing_support::DemoCompany>(db::Kind::Dictionary, inFiles);
    }
    static void TearDownTestSuite()
    {
        if (server && server->ok())
            for (const QString& code : server->summary().companies)
                db::dropServerCompanyDatabase(*db::parseServerAddress(server->connectPath(code)));
        if (!listDatabase.isEmpty())
            db::dropServerCompanyDatabase(servertest::serverAddress(listDatabase));
        server.reset();
        files.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(setUpError.isEmpty()) << setUpError.toStdString();
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        ASSERT_TRUE(files->ok()) << files->error().toStdString();
    }

    // The logon of `id` to `code` of the installation, through the picker as a user runs it.
    LogonSeen logon(const testing_support::DemoCompany& demo, const QString& code, const QString& id, const QString& password)
    {
        LogonSeen seen;
        testing_support::DemoScope scope(demo);
        ScriptedUiGuard ui;
        {
            TFormCompany picker;
            picker.show();
            int row = -1;
            for (int r = 0; r < static_cast<int>(picker.TableMCompany->rows().size()); ++r)
                if (picker.TableMCompany->rows().at(r).code == code)
                    row = r;
            EXPECT_GE(row, 0) << code.toStdString() << " is not in the company list: " << ui->texts().join(' ').toStdString();
            if (row < 0)
                return seen;
            picker.setCurrentRow(row);
            AnswerLogin(*ui, id, password);
            ui->onDialog([&seen](QDialog& d) {
                auto& m = dynamic_cast<TFormMain&>(d);
                seen.mainWindow = true;
                for (int i = 0; i < 4; ++i)
                    seen.panels << m.panelText(i);
                seen.queryName = m.Context.QueryName;
                seen.employeeCount = m.employeeCount();
                return int(QDialog::Rejected);
            });
            picker.BitBtn3Click();
            seen.messages = ui->messages();
            seen.quitCode = ui->quitCode;
            delete FormMain;
            FormMain = nullptr;
            FreeFormMsg();
        }
        AdsConnection1().disconnect();
        AdsConnection2().disconnect();
        return seen;
    }

    static inline QString setUpError;
    static inline QString listDatabase;
    static inline std::unique_ptr<testing_support::DemoCompany> server;
    static inline std::unique_ptr<testing_support::DemoCompany> files;
};

TEST_F(ServerLogon, TheFirstLogonUpgradesEachCompanyOnTheServerAsInItsFile)
{
    for (const QString& code : {QStringLiteral("DEMO"), QStringLiteral("MULTI")}) {
        const LogonSeen onServer = logon(*server, code, QStringLiteral("MASTER"), payroll::demoMasterPassword());
        const LogonSeen inFile = logon(*files, code, QStringLiteral("MASTER"), payroll::demoMasterPassword());
        EXPECT_TRUE(onServer.mainWindow) << code.toStdString() << ": " << onServer;
        EXPECT_EQ(onServer, inFile) << code.toStdString();

        // The program's tables and columns are those the upgrade gives a file.
        testing_support::DemoScope scope(*server);
        const auto onServerConn = server->connectAsAdmin(code);
        const auto inFileConn = files->connectAsAdmin(code);
        ASSERT_TRUE(onServerConn->isConnected()) << onServerConn->lastError().toStdString();
        ASSERT_TRUE(inFileConn->isConnected()) << inFileConn->lastError().toStdString();
        EXPECT_EQ(db::tables(*onServerConn), db::tables(*inFileConn)) << code.toStdString();
        for (const QString& table : db::tables(*inFileConn)) {
            QStringList serverColumns;
            QStringList fileColumns;
            for (const db::ColumnInfo& c : db::columns(*onServerConn, table))
                serverColumns << c.name + QLatin1Char(' ') + c.declaredType;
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
        EXPECT_EQ(onServer, inFile) << user.id.toStdString();
    }
    const LogonSeen wrongServer = logon(*server, QStringLiteral("DEMO"), QStringLiteral("MASTER"), QStringLiteral("wrong"));
    const LogonSeen wrongFile = logon(*files, QStringLiteral("DEMO"), QStringLiteral("MASTER"), QStringLiteral("wrong"));
    EXPECT_FALSE(wrongServer.mainWindow);
    EXPECT_EQ(wrongServer, wrongFile);
}

} // namespace
