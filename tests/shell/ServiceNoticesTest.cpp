// The shell's services tell what went wrong in their results; they never show a window themselves.
// Each case runs a service against a company database that lacks what it reads.
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/ADLogonUtil.h"
#include "shell/AccessRightUtil.h"
#include "shell/CompanySelection.h"
#include "shell/Connections.h"
#include "shell/Credentials.h"
#include "shell/DbHelpers.h"
#include "shell/EmployeeList.h"
#include "shell/FreeTablePassword.h"
#include "shell/QueryValuePick.h"
#include "support/DemoCompany.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The services read this password from the private settings and the empty company is opened with
// it, so both uses below have to name the same value.
const QString AdminPw = "Admin1234";

// Opens a company database without the tables the services read, and records what reaches the user
// interface so that a test can show nothing did.
class ServiceNoticesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the administrator password is configured. The database user password and the DES
        // key stay missing, and the last two cases of the first test fail on exactly those.
        ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::AdminPassword, AdminPw}}));
        QString error;
        conn = testing_support::openEmptyCompany(env.path() + "/COMPANY/EMPTY", "NoticesCompany", AdminPw, &error);
        ASSERT_TRUE(conn) << error.toStdString();
    }
    void TearDown() override
    {
        // The connection goes first, then the password hooks. The hooks are set through free
        // functions, not on conn, and one of those the second test installs captures a local
        // vector by reference, so they must not outlast the test.
        conn.reset();
        db::setPasswordProviders({});
        db::setTablePasswordRule({});
        releaseConnections();
    }

    testing_support::TestEnvironment env;
    testing_support::RecordingUiGuard ui;
    std::unique_ptr<db::Connection> conn;
};

TEST_F(ServiceNoticesTest, AFailedServiceCallReturnsItsMessageAndShowsNothing)
{
    using Kind = shell::Notice::Kind;
    shell::WorkingContext context;
    context.UserId = "U1";
    context.IncomeYear = "2022";
    struct Case {
        const char* name;
        std::function<bool(shell::Notices&)> call;  // false: the call reported a failure
        Kind kind;
        // Only a fragment of the text. Cases that start at " SQL : " leave the database's own
        // wording before it open.
        QString contains;
    };
    const Case cases[] = {
        {"RunSql",
         [&](shell::Notices& n) {
             // The notice joins the database error and the statement that was sent, so the table
             // name turns up in both halves of the expected text.
             db::Query q(*conn);
             return shell::RunSql(q, "SELECT X FROM NOTABLE", shell::SqlOpen, n);
         },
         Kind::Error, "no such table: NOTABLE SQL : SELECT X FROM NOTABLE"},
        {"company selection",
         [&](shell::Notices& n) {
             // The other cases share context by reference, so the selection gets a copy and
             // whatever it writes there stays in this case.
             shell::WorkingContext c = context;
             shell::CompanySelectionOutcome outcome =
                 shell::ApplyCompanySelection(*conn, c, shell::PayCompanyRow{"KVA", "Kova A", "201912345K"});
             n.Append(std::move(outcome.notices));
             return outcome.ok;
         },
         Kind::Error, " SQL : UPDATE EMPSERV SET COMPANY=:COMPANY"},
        {"registration check",
         [&](shell::Notices& n) { return shell::CheckSameCoReg(*conn, context, n); }, Kind::Error,
         "no such table: PAYPARA2"},
        {"menu access", [&](shell::Notices& n) { return HasMenuAccess(*conn, "CLERK", "PayHistory1", n); },
         Kind::Error, "no such table: PASSTBL"},
        {"Windows id",
         [&](shell::Notices& n) {
             TADLogonUtil util(*conn);
             const QString id = util.FindUserByWindowsId("TST", "corp\\jtan");
             // The util holds its notices until they are taken, so they have to be moved out
             // before it goes out of scope. An empty id is how the lookup shows its failure.
             n.Append(util.TakeNotices());
             return !id.isEmpty();
         },
         Kind::Error, " SQL select PASS.*,USER_ENTITY.*"},
        {"payroll user",
         [&](shell::Notices& n) {
             TADLogonUtil util(*conn);
             const bool found = util.LocateUser(false, "TST", "CLERK");
             n.Append(util.TakeNotices());
             return found;
         },
         Kind::Error, "no such table: PASS"},
        {"selected employees",
         [&](shell::Notices& n) {
             db::Query q(*conn);
             QStringList numbers;
             return shell::SelectUserEmployeeNumbers(q, false, context, numbers, n);
         },
         Kind::Error, " SQL : "},
        {"pay group of the year",
         [&](shell::Notices& n) {
             // The one case that expects a Message instead of an Error: accepts is called just for
             // the notice it leaves in the filter, so its answer is dropped.
             shell::PayGroupYearFilter year(*conn, context);
             (void)year.accepts("E1", "G1", QDate(2020, 1, 1), QDate());
             n.Append(year.TakeNotices());
             return false;  // the filter goes on; what it has to say is the notice
         },
         Kind::Message, "Employee#E1 undefined PAY GROUP : G1"},
        {"administrator switch",
         [&](shell::Notices& n) {
             // This connection is given a path but is not opened here; the switch stops at the
             // missing user password.
             db::Connection other("NoticesAdmin");
             other.setConnectPath(conn->connectPath());
             return shell::SwitchToAdmin(other, n);
         },
         Kind::Error, "The database user password"},
        {"rights database",
         [&](shell::Notices& n) {
             // The constructor itself tries to connect, so the outcome is read from a field and
             // not from a return value.
             TACCESSRIGHT_UTIL rights(*conn, env.path() + "/RIGHTS/RIGHTS.ADD");
             n.Append(rights.TakeNotices());
             return rights.RightsConnected;
         },
         Kind::Error, "The DES key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case makes the count of one below belong to that case alone.
        shell::Notices notices;
        EXPECT_FALSE(c.call(notices));
        // An assertion, since front() on an empty list is undefined. A failure here ends the whole
        // test, so the later cases do not run.
        ASSERT_EQ(notices.items().size(), 1u) << notices.Texts().join('|').toStdString();
        EXPECT_EQ(notices.items().front().kind, c.kind);
        EXPECT_TRUE(notices.items().front().text.contains(c.contains)) << notices.items().front().text.toStdString();
        // The recorder is not cleared between cases, so a window shown by one case fails the
        // following ones too; the first trace that fails names the culprit.
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
    }
}

// The layer asks for the expected table password with nobody to tell; when the settings cannot give
// it, why goes to the program's report.
TEST_F(ServiceNoticesTest, AMissingTablePasswordIsToldToTheInstalledReport)
{
    std::vector<shell::Notices> reported;
    shell::InstallTablePasswords([] { return QString(); },
                                 [&reported](shell::Notices&& n) { reported.push_back(std::move(n)); });
    // A statement that brings its own password, so that the layer asks for the expected one.
    db::setTablePasswordRule([](const QString&) { return db::TablePassword(AdminPw); });
    db::Query create(*conn);
    create.setSql("CREATE TABLE IR8AR (EMPCODE CHAR(12))");
    ASSERT_TRUE(create.exec()) << create.lastError().toStdString();
    ASSERT_TRUE(db::markEncrypted(*conn, "IR8AR"));
    db::Query read(*conn);
    read.setSql("SELECT * FROM IR8AR");
    // The control run: with the settings in place the password from the rule matches the expected
    // one, and nothing is reported.
    EXPECT_TRUE(read.open()) << read.lastError().toStdString();
    EXPECT_TRUE(reported.empty());

    // The same query is opened again after the settings file is gone. It has to fail, so an
    // expected password remembered from the first open would break this test.
    QFile::remove(PrivateSettings::filePath());
    EXPECT_FALSE(read.open());
    // How often the layer asks during one open is left open, but each report must carry exactly
    // one notice.
    ASSERT_FALSE(reported.empty());
    for (const shell::Notices& n : reported) {
        ASSERT_EQ(n.items().size(), 1u);
        EXPECT_EQ(n.items().front().kind, shell::Notice::Kind::Error);
        EXPECT_TRUE(n.items().front().text.startsWith("The table password is not configured: "))
            << n.items().front().text.toStdString();
    }
    EXPECT_TRUE(ui->texts().isEmpty());
}

} // namespace
