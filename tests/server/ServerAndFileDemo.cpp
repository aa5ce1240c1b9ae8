/*
 * Builds the same demo company twice, on a test server and in a file, and brings both to the
 * program's level before a suite's tests run. Each demo is upgraded over a payroll-user
 * connection, then its cast is completed over an administrator's. The two installs are static and
 * shared by the tests, which open their own connections to them; errors travel back as text, with
 * empty meaning success.
 */
#include "ServerAndFileDemo.h"

#include "engine/CpfDemoFixture.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/ServerAdmin.h"
#include "shell/SchemaUpgrade.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

namespace servertest {

QString upgradeDemo(const testing_payroll::DemoInstall& demo)
{
    if (!demo.ok())
        return demo.error();
    {
        // This connection lives only in the inner block, so it is gone before the administrator's
        // is opened.
        auto conn = demo.open(QStringLiteral("DEMO"), db::Kind::Dictionary, QString::fromLatin1(db::PayrollUser),
                              payroll::demoPasswords().payrollUser);
        if (!conn->isConnected())
            return conn->lastError();
        testing_support::DemoScope scope(demo);
        RecordingRunFeedback steps;
        const shell::UpgradeResult upgraded = shell::UpgradeCompanyDatabase(*conn, steps);
        // The messages of the steps so far are added, to show how far the upgrade came.
        if (!upgraded.complete)
            return upgraded.error + QLatin1Char(' ') + steps.Messages().join(QLatin1Char('\n'));
    }
    auto admin = demo.openAsAdmin(QStringLiteral("DEMO"));
    if (!admin->isConnected())
        return admin->lastError();
    QString error;
    if (!payroll::completeDemoCastAfterUpgrade(*admin, &error))
        return error;
    return {};
}

void ServerAndFileDemo::SetUpTestSuite()
{
    // The lambda needs no captures because it fills static members; it returns at the first demo
    // that fails, with a prefix saying which one.
    setUpSuite([] {
        listDatabase = uniqueDatabaseName(QStringLiteral("pair"));
        payroll::DemoOptions onServer;
        onServer.server = address(listDatabase);
        server = new testing_payroll::DemoInstall(onServer);
        files = new testing_payroll::DemoInstall();
        for (const testing_payroll::DemoInstall* demo : {server, files}) {
            const QString error = upgradeDemo(*demo);
            if (!error.isEmpty())
                return (demo == server ? QStringLiteral("The demo on the server: ") : QStringLiteral("The demo in a file: "))
                       + error;
        }
        return QString();
    });
}

void ServerAndFileDemo::TearDownTestSuite()
{
    // googletest calls this even after a failed setup, so `server` may still be null. The database
    // is dropped first, while the install it needs exists.
    if (server)
        dropDemo(server, listDatabase);
    delete server;
    delete files;
    // Suites derived from this class share these pointers, so none may be left dangling.
    server = files = nullptr;
}

std::unique_ptr<db::Connection> ServerAndFileDemo::open(const testing_payroll::DemoInstall& demo)
{
    auto conn = demo.openAsAdmin(QStringLiteral("DEMO"));
    // EXPECT does not stop the test, so a failed connection is still returned.
    EXPECT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    return conn;
}

shell::WorkingContext ServerAndFileDemo::contextOf(db::Connection& conn)
{
    shell::WorkingContext context = cpf_demo::contextFor(QStringLiteral("MASTER"));
    // The registration number comes from the company itself; without a row for 2022 it becomes an
    // empty string.
    context.CoReg = testing_support::column(conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
    return context;
}

} // namespace servertest
