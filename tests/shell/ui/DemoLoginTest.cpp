// A login through the login dialog on the demo company: a user whose id is a reserved selection code
// sees what the user whose rows it copies sees.
#include "../DemoCompanyFixture.h"
#include "../UserEmployeeNumbers.h"
#include "shell/ui/FormLogin.h"
#include "support/ScriptedUi.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using shelltest::DemoCompanyFixture;
using shelltest::userEmployees;

namespace {

// The demo company with the payroll users of the demo: a user whose id is a reserved selection code
// logs in like anybody else.
class DemoLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
        admin = demo.connect({}, QStringLiteral("ADSSYS"));
        conn = demo.connect();
    }
    void TearDown() override
    {
        conn->disconnect();
        admin->disconnect();
    }

    // Logs the user in through the login dialog, puts the rights into `context` and refreshes the
    // user's work rows as the logon does.
    void logIn(const QString& id, const QString& password)
    {
        LoginSettings settings;
        settings.company = conn.get();
        settings.context = &context;
        TFormLogin form(settings);
        FormLogin = &form;
        ui->onDialog([&](QDialog& d) {
            auto& f = static_cast<TFormLogin&>(d);
            f.EditUser->setText(id);
            f.EditPwd->setText(password);
            f.BitBtn1Click();
            return f.result();
        });
        const bool ok = form.Execute(QStringLiteral("DEMO"));
        EXPECT_TRUE(ok) << ui->texts().join('|').toStdString();
        context.UserId = form.Rights.UserId;
        context.AccessFilter = form.Rights.AccessFilter;
        context.SelectionFilter = form.Rights.SelectionFilter;
        context.HideWageRight = form.Rights.HideWageRight;
        context.HideWageFilter = form.Rights.HideWageFilter;
        EXPECT_TRUE(RefreshLoginWorkRows(*conn, context.UserId, context.IncomeYearNo()));
        FormLogin = nullptr;
    }

    DemoCompanyFixture demo{db::Kind::Dictionary, false};
    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<db::Connection> admin;
    std::unique_ptr<db::Connection> conn;
    shell::WorkingContext context;
};

TEST_F(DemoLoginTest, UserCalledAllWithHrUsersRowsSeesHrUsersEmployees)
{
    const QString hrPassword = QStringLiteral("Hr#2022");
    DemoCompanyFixture::exec(*admin, "INSERT INTO PASS (ID, PASSWORD, UID, USER_NAME, HIDEWAGE, VIEWDATA, QUERY) "
                                     "SELECT 'ALL', PASSWORD, 99, USER_NAME, HIDEWAGE, VIEWDATA, QUERY FROM PASS "
                                     "WHERE ID = 'HRUSER'", {"PASS"});
    DemoCompanyFixture::exec(*admin, "INSERT INTO PQUERY (CODE, STATUS, FIELDNO, DESCRIPTION, OP, VALUE, STATUS2, "
                                     "RELATION, TYPE, FIELD) SELECT 'ALL', STATUS, FIELDNO, DESCRIPTION, OP, VALUE, "
                                     "STATUS2, RELATION, TYPE, FIELD FROM PQUERY WHERE CODE = 'HRUSER'", {"PQUERY"});
    // Both users' work rows come from their own logon.
    DemoCompanyFixture::exec(*admin, "DELETE FROM EMPSERV WHERE USERID = 'HRUSER'", {"EMPSERV"});
    // HRUSER hides flagged wages: an empty flag, NULL or '', hides nobody.
    const auto unflagged = DemoCompanyFixture::rows(
        *admin, "SELECT EMP_NO FROM EMPLOYEE WHERE COALESCE(DEPARTMENT_CODE, '') <> 'MGT' AND HIRED_DATE <= "
                "'2022-01-01' AND LAST_PAYMENT_DATE IS NULL ORDER BY EMP_NO LIMIT 3", {"EMPLOYEE"});
    ASSERT_EQ(unflagged.size(), 3u);
    const QString flagged = unflagged[2].value("EMP_NO").toString();
    DemoCompanyFixture::exec(*admin, "UPDATE EMPLOYEE SET HIDE_WAGE = 'T' WHERE EMP_NO = :E", {"EMPLOYEE"},
                             {{"E", flagged}});
    DemoCompanyFixture::exec(*admin, "UPDATE EMPLOYEE SET HIDE_WAGE = NULL WHERE EMP_NO = :E", {"EMPLOYEE"},
                             {{"E", unflagged[0].value("EMP_NO")}});
    DemoCompanyFixture::exec(*admin, "UPDATE EMPLOYEE SET HIDE_WAGE = '' WHERE EMP_NO = :E", {"EMPLOYEE"},
                             {{"E", unflagged[1].value("EMP_NO")}});

    logIn(QStringLiteral("HRUSER"), hrPassword);
    EXPECT_FALSE(context.AccessFilter.isEmpty());
    const QStringList hrUser = userEmployees(*conn, context);
    logIn(QStringLiteral("ALL"), hrPassword);
    EXPECT_EQ(context.UserId, "ALL");
    const QStringList all = userEmployees(*conn, context);
    EXPECT_EQ(all.join(QLatin1Char(' ')).toStdString(), hrUser.join(QLatin1Char(' ')).toStdString());

    QStringList expected;
    for (const QVariantMap& r : DemoCompanyFixture::rows(
             *admin, "SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO "
                     "WHERE EMPSERV.USERID = 'ALL' AND COALESCE(DEPARTMENT_CODE, '') <> 'MGT' "
                     "AND COALESCE(HIDE_WAGE, '') <> 'T' ORDER BY EMPLOYEE.EMP_NO", {"EMPLOYEE", "EMPSERV"}))
        expected << r.value("EMP_NO").toString();
    EXPECT_EQ(all.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_TRUE(all.contains(unflagged[0].value("EMP_NO").toString()));
    EXPECT_TRUE(all.contains(unflagged[1].value("EMP_NO").toString()));
    EXPECT_FALSE(all.contains(flagged));
    EXPECT_TRUE(userEmployees(*conn, context, {true, false}).contains(flagged));
}

} // namespace
