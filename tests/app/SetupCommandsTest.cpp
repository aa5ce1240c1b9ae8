// The main window's "Parameters" and "2.) Tax Line Setup" commands over the demo company: each opens
// its window modally on the company connection and frees it.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/dataui/RecordGrid.h"
#include "setup/ui/FormAllowCode.h"
#include "setup/ui/FormParam.h"
#include "shell/Connections.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class SetupCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        payroll::DemoOptions options;
        options.employees = 4;
        QString error;
        ASSERT_TRUE(payroll::buildDemo(env.path() + "/data", options, nullptr, &error)) << error.toStdString();
        db::Connection& company = AdsConnection1();
        company.setConnectPath(payroll::DemoCompanyWriter::connectPath(env.path() + "/data", QStringLiteral("DEMO"),
                                                                       db::Kind::Dictionary));
        company.setKind(db::Kind::Dictionary);
        company.setUserName(QString::fromLatin1(db::AdminUser));
        company.setPassword(payroll::demoPasswords().admin);
        ASSERT_TRUE(company.connect()) << company.lastError().toStdString();
        window = std::make_unique<TFormMain>(company);
        window->Context.UserId = QStringLiteral("MASTER");
        window->Context.CoReg = QStringLiteral("199901234K");
    }
    void TearDown() override
    {
        window.reset();
        AdsConnection1().disconnect();
    }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<TFormMain> window;
};

} // namespace

TEST_F(SetupCommands, ParametersOpensTheParameterSetupOnSetupAndKeepsTheMainWindowWhenContactsStay)
{
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormParam*>(&d);
        EXPECT_EQ(form, FormParam);
        if (form) {
            shown = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("IRAS Parameter Setup - [ 199901234K ]"));
            EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSetup);
            ui->answer(ui::Answer::No, QStringLiteral("Save Record ? "));
            EXPECT_TRUE(form->FormCloseQuery());
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("1.) IRAS Settings|Parameters")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormParam, nullptr);
    EXPECT_FALSE(window->closeRequested());
}

TEST_F(SetupCommands, TaxLineSetupOpensTheYearsCodes)
{
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormAllowCode*>(&d);
        EXPECT_EQ(form, FormAllowCode);
        if (form) {
            shown = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Allowance / Deduction Code Maintenance"));
            EXPECT_EQ(form->Grid->model()->rowCount(), 16);
            EXPECT_EQ(form->cell(0, TFormAllowCode::ColCode), QStringLiteral("$CLAIM"));
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("2.) Tax Line Setup")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormAllowCode, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}
