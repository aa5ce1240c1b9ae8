// The database users of a company on a PostgreSQL server: a password changed through the layer is the
// password of the user's server role, and only the company's administrator may change one.
#include "TestServer.h"

#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerAdmin.h"

#include <gtest/gtest.h>

namespace {

// The steps build on one another. The refused attempt comes first, while userPw still opens
// PENDRA8, and the administrator's own change comes last of the changes, so admin has to be logged
// on again before the unknown names are tried.
TEST(ServerUsers, AStoredPasswordIsTheRolesPasswordAndOnlyTheAdministratorChangesIt)
{
    ASSERT_TRUE(servertest::testServer().error.isEmpty()) << servertest::testServer().error.toStdString();
    const QString adminPw = QStringLiteral("Admin1234");
    const QString userPw = QStringLiteral("PayrollUser");
    const QString database = servertest::uniqueDatabaseName(QStringLiteral("users"));
    QString error;
    ASSERT_TRUE(db::createCompanyDatabase(servertest::address(database), db::Kind::Dictionary, adminPw, userPw, &error))
        << error.toStdString();
    {
        // EXPECT_TRUE lets a failed connect record its error and still return the connection, so
        // the test goes on and the steps below fail as well.
        const auto connectAs = [&](const char* user, const QString& password) {
            auto c = std::make_unique<db::Connection>(QString::fromLatin1(user));
            c->setKind(db::Kind::Dictionary);
            c->setConnectPath(servertest::address(database));
            c->setUserName(QString::fromLatin1(user));
            c->setPassword(password);
            EXPECT_TRUE(c->connect()) << c->lastError().toStdString();
            return c;
        };
        auto admin = connectAs(db::AdminUser, adminPw);
        auto user = connectAs(db::PayrollUser, userPw);

        // Here the payroll user tries to change its own password. The reconnect with userPw
        // afterwards shows that the refusal left the old password in force.
        EXPECT_FALSE(db::setUserPassword(*user, QStringLiteral("PENDRA8"), QStringLiteral("mine"), &error));
        EXPECT_NE(error.indexOf(QLatin1String("User PENDRA8 has no right to change the password")), -1) << error.toStdString();
        EXPECT_TRUE(user->reconnectAs(QStringLiteral("PENDRA8"), userPw)) << user->lastError().toStdString();

        // The name is given in lower case while the reconnects use PENDRA8, so this also checks
        // that case does not matter. The old password has to fail too, otherwise a change that
        // reached no role would go unnoticed.
        ASSERT_TRUE(db::setUserPassword(*admin, QStringLiteral("pendra8"), QStringLiteral("NewPass"), &error))
            << error.toStdString();
        EXPECT_FALSE(user->reconnectAs(QStringLiteral("PENDRA8"), userPw));
        EXPECT_TRUE(user->reconnectAs(QStringLiteral("PENDRA8"), QStringLiteral("NewPass"))) << user->lastError().toStdString();

        ASSERT_TRUE(db::setUserPassword(*admin, QStringLiteral("ADSSYS"), QStringLiteral("Admin5678"), &error))
            << error.toStdString();
        EXPECT_FALSE(admin->reconnectAs(QStringLiteral("ADSSYS"), adminPw));
        EXPECT_TRUE(admin->reconnectAs(QStringLiteral("ADSSYS"), QStringLiteral("Admin5678"))) << admin->lastError().toStdString();

        // Only the company's own users: no other role of the server, whatever the name says.
        for (const QString& nobody : {QStringLiteral("NOBODY"), QStringLiteral("../postgres"), QStringLiteral("")}) {
            EXPECT_FALSE(db::setUserPassword(*admin, nobody, QStringLiteral("x"), &error)) << nobody.toStdString();
            // The message carries the name in upper case: "../postgres" is reported as "There is
            // no database user ../POSTGRES."
            EXPECT_EQ(error, QStringLiteral("There is no database user %1.").arg(nobody.toUpper()));
        }
    }
    EXPECT_TRUE(db::dropServerCompanyDatabase(servertest::serverAddress(database), &error)) << error.toStdString();
}

} // namespace
