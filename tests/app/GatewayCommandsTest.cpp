// The main window's gateway commands over the demo company: "Crimson Logic Format" opens the gateway
// dialog with its default names, and in multi-company mode stops at the registration check first;
// its sibling "Address Checker for Crimson Logic Format" is never shown and does nothing.
#include "MainWindowFixture.h"
#include "gateway/ui/FormGenerate.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The menu title and the item caption, joined by '|', form the key under which the command is
// looked up.
const QString Command = QStringLiteral("4.) e-Submission|Crimson Logic Format");

TEST(GatewayCommands, CrimsonLogicFormatOpensTheGatewayDialogWithItsDefaultNames)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    db::Connection& company = AdsConnection1();
    apptest::ConnectSmallDemo(env, company, 2);
    // A fatal assertion inside the helper returns only from the helper, so the test has to stop
    // itself before it uses an unconnected company.
    if (HasFatalFailure())
        return;
    {
        // The window lives in an inner block so that it is destroyed before the connection it was
        // given is disconnected.
        TFormMain window(company);
        window.Context.UserId = QStringLiteral("MASTER");
        window.Context.ActiveCompanyCode = QStringLiteral("DEMO");
        QString ir8a;
        // The edit is read while the dialog still exists. If another dialog comes up, or the
        // global does not point at this one, ir8a stays empty and the comparison below fails.
        ui->onDialog([&](QDialog& d) {
            auto* form = dynamic_cast<TFormGenerate*>(&d);
            if (form && form == FormGenerate)
                ir8a = form->Edit1->text();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window.commands().execute(Command));
        EXPECT_EQ(ir8a, gateway::CrimsonLogicOutputFolder() + QStringLiteral("/DEMO_CS_IR8A.txt"));
        EXPECT_EQ(FormGenerate, nullptr);
        // Drops what the first command recorded, so the texts checked at the end belong to the
        // checker command alone.
        ui->clear();

        const QString checker = QStringLiteral("4.) e-Submission|Address Checker for Crimson Logic Format");
        ASSERT_NE(window.commands().action(checker), nullptr);
        EXPECT_FALSE(window.commands().isVisible(checker));
        // Folds the whole table into one string of number/postal code/flag entries joined by ';'.
        // Without COALESCE a NULL column would make its entry NULL, and group_concat would leave
        // that employee out of the comparison.
        const QString snapshot = QStringLiteral("SELECT group_concat(EMP_NO || '/' || COALESCE(POSTAL_CODE, '') || '/' || "
                                                "COALESCE(IS_EA_OLD, ''), ';') FROM EMPLOYEE");
        const QStringList before = testing_support::column(company, snapshot);
        // Running the hidden command still counts as handled; the unchanged snapshot and the empty
        // texts show that it did nothing.
        EXPECT_TRUE(window.commands().execute(checker));
        EXPECT_EQ(testing_support::column(company, snapshot), before);
        EXPECT_TRUE(ui->texts().isEmpty());
    }
    company.disconnect();
}

TEST(GatewayCommands, CrimsonLogicFormatOnMultiWithoutACompanyStopsAtTheRegistrationCheck)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    db::Connection& company = AdsConnection1();
    apptest::ConnectSmallDemo(env, company, 2, QStringLiteral("MULTI"), db::PayrollUser,
                              payroll::demoPasswords().payrollUser);
    if (HasFatalFailure())
        return;
    {
        TFormMain window(company);
        window.Context.UserId = QStringLiteral("ADMIN");
        // Multi-company mode is on but no active company code is set, which is the state the
        // registration check has to catch.
        window.Context.MultiCompany = true;
        window.Context.CoReg =
            testing_support::column(company, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
        int shown = 0;
        ui->onDialog([&](QDialog&) {
            ++shown;
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window.commands().execute(Command));
        // Fatal on purpose, because the next line indexes the first message.
        ASSERT_EQ(ui->messages().size(), 1);
        EXPECT_TRUE(ui->messages()[0].startsWith("Company : ")) << ui->messages()[0].toStdString();
        EXPECT_EQ(shown, 0);
    }
    company.disconnect();
}

} // namespace
