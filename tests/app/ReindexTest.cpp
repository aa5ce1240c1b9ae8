// F10 in the picker's company grid re-indexes the chosen company and sets its upgrade level back.
#include "app/FormCompany.h"

#include "payroll/DemoSecrets.h"
#include "shell/Connections.h"
#include "shell/ui/FormUpdate.h"
#include "common/RunFeedback.h"
#include "shell/SchemaUpgrade.h"
#include "support/DemoCompany.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Presses keys in the company grid and reads the stored upgrade level afterwards. SetUp proves
// that the level starts at 2.6, so a later 2.0 can only come from the re-indexing.
class ReindexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        payroll::DemoOptions options;
        options.employees = 5;
        QString error;
        ASSERT_TRUE(testing_support::installDemo(env.path(), options, nullptr, &error)) << error.toStdString();
        // Removes the waiting time between update steps. The setting is static and must be in
        // place before a test starts the update.
        TFormUpdate::StepDelayMs = 0;
        form = std::make_unique<TFormCompany>();
        ASSERT_EQ(form->currentCompanyCode(), "DEMO");

        // The company is at the current level, as a logon leaves it.
        db::Connection& conn = form->AdsConnection1;
        conn.setConnectPath(TFormCompany::companyDbPathFor("DEMO"));
        ASSERT_TRUE(conn.connect()) << conn.lastError().toStdString();
        ASSERT_EQ(shell::ReadUpgradeLevel(conn).toString(1), "2.6");
        // The test starts with a closed connection and an empty message list, so nothing from the
        // preparation counts in its checks.
        conn.disconnect();
        ui->clear();
    }

    QString levelNow()
    {
        db::Connection& conn = form->AdsConnection1;
        // Connects afresh as the payroll user, so the level is read from the database and not
        // through whatever connection the re-indexing left.
        conn.disconnect();
        conn.setUserName("PENDRA8");
        conn.setPassword(payroll::demoPasswords().payrollUser);
        EXPECT_TRUE(conn.connect()) << conn.lastError().toStdString();
        return shell::ReadUpgradeLevel(conn).toString(1);
    }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<TFormCompany> form;
};

TEST_F(ReindexTest, F10ReindexesAndSetsTheLevelBackSoTheNextLogonUpgradesAgain)
{
    ui->answer(ui::Answer::Yes, "Re-indexing tables ?");
    EXPECT_TRUE(form->wwDBGrid1KeyDown(Qt::Key_F10));
    EXPECT_EQ(ui->messages(), QStringList({"System update require! Please ensure all users logout.",
                                           "Re-indexing tables completed ."}));
    // 2.0 lies below the current 2.6, which is what makes the next logon upgrade again.
    EXPECT_EQ(levelNow(), "2.0");
}

TEST_F(ReindexTest, CancelLeavesTheCompanyAsItWas)
{
    ui->answer(ui::Answer::Cancel, "Re-indexing tables ?");
    form->wwDBGrid1KeyDown(Qt::Key_F10);
    EXPECT_FALSE(ui->sawText("completed"));
    EXPECT_EQ(levelNow(), "2.6");
}

TEST_F(ReindexTest, OtherKeysDoNothing)
{
    EXPECT_FALSE(form->wwDBGrid1KeyDown(Qt::Key_F9));
    // Any other key must bring up no question at all, not merely leave the tables alone.
    EXPECT_TRUE(ui->shown().empty());
}

} // namespace
