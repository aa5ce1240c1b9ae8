// The main window's e-Submission commands over the demo company: "IRAS File Checker" opens the checker
// dialog modally, with no company or right to check, and frees it; "Income Tax Format" checks the
// registration number in multi-company mode before its dialog.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "shell/Connections.h"
#include "submission/ui/FormCheckIRAS.h"
#include "submission/ui/FormIRMenu.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A demo company of two employees in the environment's data folder, on the program's company connection.
void ConnectSmallDemo(const testing_support::TestEnvironment& env, db::Connection& company)
{
    payroll::DemoOptions options;
    options.employees = 2;
    QString error;
    ASSERT_TRUE(payroll::buildDemo(env.path() + "/data", options, nullptr, &error)) << error.toStdString();
    company.setConnectPath(
        payroll::DemoCompanyWriter::connectPath(env.path() + "/data", QStringLiteral("DEMO"), db::Kind::Dictionary));
    company.setKind(db::Kind::Dictionary);
    company.setUserName(QString::fromLatin1(db::AdminUser));
    company.setPassword(payroll::demoPasswords().admin);
    ASSERT_TRUE(company.connect()) << company.lastError().toStdString();
}

TEST(SubmissionCommands, IrasFileCheckerOpensTheCheckerDialogAndFreesIt)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    db::Connection& company = AdsConnection1();
    ConnectSmallDemo(env, company);
    if (HasFatalFailure())
        return;
    {
        TFormMain window(company);
        window.Context.UserId = QStringLiteral("MASTER");
        // Multi-company mode without a company: the checker asks for none.
        window.Context.MultiCompany = true;
        bool shown = false;
        ui->onDialog([&](QDialog& d) {
            shown = dynamic_cast<TFormCheckIRAS*>(&d) != nullptr && &d == FormCheckIRAS;
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window.commands().execute(QStringLiteral("4.) e-Submission|IRAS File Checker")));
        EXPECT_TRUE(shown);
        EXPECT_EQ(FormCheckIRAS, nullptr);
        EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
    }
    company.disconnect();
}

TEST(SubmissionCommands, IncomeTaxFormatChecksTheRegistrationNumberThenOpensTheDialog)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    db::Connection& company = AdsConnection1();
    ConnectSmallDemo(env, company);
    if (HasFatalFailure())
        return;
    {
        TFormMain window(company);
        window.Context.UserId = QStringLiteral("MASTER");
        window.Context.MultiCompany = true;
        window.Context.CoReg = QStringLiteral("NO-SUCH-REG");
        int shown = 0;
        ui->onDialog([&](QDialog& d) {
            shown += dynamic_cast<TFormIRMenu*>(&d) != nullptr && &d == FormIRMenu;
            return int(QDialog::Rejected);
        });
        const QString command = QStringLiteral("4.) e-Submission|Income Tax Format");
        EXPECT_TRUE(window.commands().execute(command));
        EXPECT_EQ(shown, 0);
        ASSERT_EQ(ui->messages().size(), 1);
        EXPECT_TRUE(ui->messages()[0].startsWith("Company : ")) << ui->messages()[0].toStdString();

        window.Context.MultiCompany = false;
        EXPECT_TRUE(window.commands().execute(command));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(FormIRMenu, nullptr);
    }
    company.disconnect();
}

} // namespace
