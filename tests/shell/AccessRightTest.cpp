/*
 * Tests who may open a menu item and which payroll user belongs to a Windows account. Menu rights
 * come from PASSTBL rows, except for built-in accounts, and are asked for both through a free
 * function and through a checker object, which must agree. The Windows part fills PASS and
 * USER_ENTITY and looks accounts up by company, skipping deactivated rows. Rights and users are
 * written by the tests themselves, which first empty the demo's rows where these would get in the
 * way.
 */
#include "shell/ADLogonUtil.h"
#include "shell/AccessRightUtil.h"

#include "LoginFixture.h"
#include "shell/LoginTables.h"

#include <gtest/gtest.h>

namespace {

// Keeps one list of notices for the whole test. A read that fails would look like a denied right,
// so the list is checked at the end to tell the two apart.
class AccessRightTest : public logintest::LoginFixture {
protected:
    // The checks tell a failed read through the notices; no window is shown from them.
    void TearDown() override
    {
        EXPECT_TRUE(notices.empty()) << notices.Texts().join('|').toStdString();
        EXPECT_TRUE(ui->texts().isEmpty());
        LoginFixture::TearDown();
    }

    testing_support::RecordingUiGuard ui;
    shell::Notices notices;
};

// A right needs a row that grants it: a row with false and no row at all both deny. The built-in
// names pass for a menu that has no row, and "master" shows that case does not matter there.
TEST_F(AccessRightTest, MenuAccessComesFromPasstblAndBuiltInAccountsAlwaysPass)
{
    // The test's grants are the only ones.
    empty({"PASSTBL"});
    grant("CLERK", "PayHistory1", true);
    grant("CLERK", "Processitem", false);
    struct Case {
        const char* user;
        const char* menu;
        bool access;
    };
    const Case cases[] = {
        {"CLERK", "PayHistory1", true}, {"CLERK", "Processitem", false}, {"CLERK", "Other", false},
        {"NOBODY", "PayHistory1", false}, {"master", "Anything", true}, {"OVERLORD", "Anything", true},
    };
    TACCESSRIGHT_UTIL checker(*conn, {});
    EXPECT_FALSE(checker.RightsConnected);
    // OVERLORD counts as built in only after a verified support login, so without this line the
    // last case would be denied.
    login::setSupportLoginVerified(true);
    for (const Case& c : cases) {
        EXPECT_EQ(HasMenuAccess(*conn, c.user, c.menu, notices), c.access) << c.user << " " << c.menu;
        EXPECT_EQ(checker.HasAccess(c.user, c.menu), c.access) << c.user << " " << c.menu;
    }
}

// The rows give OVERLORD one right and deny another, so following the rows and passing as built in
// give different results for PayHistory1.
TEST_F(AccessRightTest, SupportAccountNameAloneIsNotBuiltIn)
{
    grant("OVERLORD", "PayHistory1", false);
    grant("OVERLORD", "Processitem", true);
    TACCESSRIGHT_UTIL checker(*conn, {});
    struct Case {
        bool verified;
        const char* menu;
        bool access;
    };
    // Without a verified support login the name follows its own PASSTBL rows.
    const Case cases[] = {
        {false, "PayHistory1", false}, {false, "Processitem", true}, {false, "Anything", false},
        {true, "PayHistory1", true},   {true, "Anything", true},
    };
    for (const Case& c : cases) {
        // The state changes while the same checker lives on, so PayHistory1 must go from denied to
        // allowed without a new object. MASTER passes in either state.
        login::setSupportLoginVerified(c.verified);
        EXPECT_EQ(HasMenuAccess(*conn, "OVERLORD", c.menu, notices), c.access) << c.verified << " " << c.menu;
        EXPECT_EQ(checker.HasAccess("OVERLORD", c.menu), c.access) << c.verified << " " << c.menu;
        EXPECT_TRUE(HasMenuAccess(*conn, "MASTER", c.menu, notices));
    }
}

TEST_F(AccessRightTest, WindowsIdMapsToPassUserSkippingDeactivatedRows)
{
    // The demo's users hold the UIDs the test gives its own.
    empty({"PASS", "USER_ENTITY"});
    // The last argument is the UID, which the first column of USER_ENTITY refers to.
    addUser("OLDID", "x", "N", "N", "F", 1);
    addUser("NEWID", "x", "N", "N", "F", 2);
    addUser("LATER", "x", "N", "N", "F", 3);
    addUser("OTHERCO", "x", "N", "N", "F", 4);
    exec("INSERT INTO USER_ENTITY VALUES (1, 'corp\\jtan', 'TST', '2000-01-01')");
    exec("INSERT INTO USER_ENTITY VALUES (3, 'corp\\jtan', 'TST', '2999-01-01')");
    exec("INSERT INTO USER_ENTITY VALUES (2, 'CORP\\JTAN', 'TST', NULL)");
    exec("INSERT INTO USER_ENTITY VALUES (4, 'corp\\ali', 'XYZ', NULL)");
    exec("INSERT INTO USER_ENTITY VALUES (3, 'corp\\lee', 'TST', '2999-01-01')");
    TADLogonUtil util(*conn);
    // Three rows match in spite of their different case. UID 1 ended in 2000 and is skipped; of
    // UID 2, without an end date, and UID 3, ending in 2999, the lower one wins.
    EXPECT_EQ(util.FindUserByWindowsId("TST", "corp\\JTan"), "NEWID");
    // An end date still to come leaves the account active.
    EXPECT_EQ(util.FindUserByWindowsId("TST", "corp\\lee"), "LATER");
    // The row for this account belongs to company XYZ, so asking for TST finds nobody.
    EXPECT_EQ(util.FindUserByWindowsId("TST", "corp\\ali"), "");
    // Every row deactivated: refused as an unknown account, whatever row comes first.
    addUser("GONE", "x", "N", "N", "F", 5);
    addUser("GONE2", "x", "N", "N", "F", 6);
    exec("INSERT INTO USER_ENTITY VALUES (6, 'corp\\gone', 'TST', '2001-01-01')");
    // An end date of today already counts as deactivated. It is bound as a parameter so that the
    // test holds on whatever day it runs.
    exec("INSERT INTO USER_ENTITY VALUES (5, 'corp\\gone', 'TST', :D)", {{"D", QDate::currentDate()}});
    EXPECT_EQ(util.FindUserByWindowsId("TST", "corp\\gone"), "");
    EXPECT_FALSE(util.LocateUser(true, "TST", "corp\\gone"));
    // Several active rows: the lowest UID, whatever order the rows were written in.
    addUser("SECOND", "x", "N", "N", "F", 8);
    addUser("FIRST", "x", "N", "N", "F", 7);
    exec("INSERT INTO USER_ENTITY VALUES (8, 'corp\\two', 'TST', NULL)");
    exec("INSERT INTO USER_ENTITY VALUES (7, 'corp\\two', 'TST', NULL)");
    EXPECT_EQ(util.FindUserByWindowsId("TST", "corp\\two"), "FIRST");
    // With true the text is taken as a Windows account: FoundUserId is filled and LoginName stays
    // empty. With false, further down, it is taken as a user id and LoginName is filled.
    ASSERT_TRUE(util.LocateUser(true, "TST", "corp\\jtan"));
    EXPECT_EQ(util.FoundUserId, "NEWID");
    EXPECT_TRUE(util.LoginName.isEmpty());
    EXPECT_FALSE(util.LocateUser(true, "TST", "corp\\nobody"));
    ASSERT_TRUE(util.LocateUser(false, "TST", "LATER"));
    EXPECT_EQ(util.LoginName, "LATER");
}

} // namespace
