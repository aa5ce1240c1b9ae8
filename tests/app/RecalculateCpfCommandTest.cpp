// The main window's "3.) Recalculate CPF *" and the recalculation offer before "&IR8A Report".
#include "payroll/DemoSecrets.h"
#include "platform/db/Query.h"
#include "shell/Connections.h"
#include "shell/FormInit.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "setup/ui/FormPrdInit.h"
#include "support/DemoCompany.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs commands of the main window by their menu text against a demo company, for both database
// kinds. The window works on the shared AdsConnection1, which SetUp points at the demo and
// TearDown disconnects. The tests then read the tables over that same connection.
class RecalculateCpfCommand : public ::testing::TestWithParam<db::Kind> {
protected:
    void SetUp() override
    {
        demo = std::make_unique<testing_support::DemoCompany>(GetParam());
        ASSERT_TRUE(demo->ok()) << demo->error().toStdString();
        scope = std::make_unique<testing_support::DemoScope>(*demo);
        db::Connection& company = AdsConnection1();
        company.setConnectPath(demo->connectPath());
        company.setKind(GetParam());
        company.setUserName(QString::fromLatin1(db::AdminUser));
        company.setPassword(payroll::demoPasswords().admin);
        ASSERT_TRUE(company.connect()) << company.lastError().toStdString();
        window = std::make_unique<TFormMain>(company);
        window->Context.UserId = QStringLiteral("MASTER");
        // The registration number comes from the 2022 row of the demo, so the window's context
        // matches the data the commands work on.
        window->Context.CoReg =
            testing_support::column(company, QStringLiteral("SELECT CO_REG FROM IR8APARA WHERE YEAR = '2022'")).value(0);
    }
    void TearDown() override
    {
        // The window was built on this connection, so it is released before the disconnect.
        window.reset();
        AdsConnection1().disconnect();
    }
    QString value(const QString& sql) { return testing_support::column(AdsConnection1(), sql).value(0); }

    std::unique_ptr<testing_support::DemoCompany> demo;
    std::unique_ptr<testing_support::DemoScope> scope;
    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<TFormMain> window;
};

} // namespace

// The two global form pointers must be set while the dialog is open and null again once the
// command returns.
TEST_P(RecalculateCpfCommand, OpensPeriodInitializeModallyAndFreesBothWindows)
{
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormPrdInit*>(&d);
        EXPECT_NE(form, nullptr);
        if (form) {
            shown = true;
            EXPECT_EQ(FormPrdInit, form);
            EXPECT_NE(FormInit, nullptr);
            EXPECT_EQ(form->windowTitle(), "Period Initialize");
            EXPECT_EQ(form->Period, "202201");
            EXPECT_EQ(form->Cycle, "E");
            EXPECT_EQ(form->BitBtn1->text(), "&Process");
            EXPECT_EQ(form->BitBtn3->text(), "&Cancel");
        }
        // Rejecting the dialog ends the command without processing a period.
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("3.) Recalculate CPF *")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormPrdInit, nullptr);
    EXPECT_EQ(FormInit, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_P(RecalculateCpfCommand, TheIr8aReportOffersTheRecalculationWhileTheFlagIsUnset)
{
    const QString path = QStringLiteral("IR8A Report|&IR8A Report");
    const QString question = QStringLiteral("Do you want to RECALCULATE CPF ?");
    EXPECT_TRUE(window->commands().execute(path));
    // The demo starts with the flag set, so the first run must not ask.
    EXPECT_FALSE(ui->sawText(question));

    testing_support::exec(AdsConnection1(), QStringLiteral("UPDATE IR8APARA SET RECALCULATE_CPF = 0"));
    // The value 1 is a marker. A recalculation overwrites it, so the number of rows still holding
    // it shows whether one ran.
    testing_support::exec(AdsConnection1(), QStringLiteral("UPDATE YTDEMPL SET OWCPFEMPEE = 1 WHERE PERIOD = '202204'"));
    ui->answer(ui::Answer::No, question);
    EXPECT_TRUE(window->commands().execute(path));
    // After No the flag stays 0 and the markers remain, which is why the next run asks again.
    EXPECT_EQ(value("SELECT RECALCULATE_CPF FROM IR8APARA WHERE YEAR = '2022'"), "0");
    EXPECT_NE(value("SELECT COUNT(*) FROM YTDEMPL WHERE OWCPFEMPEE = 1"), "0");

    ui->answer(ui::Answer::Yes, question);
    EXPECT_TRUE(window->commands().execute(path));
    // After Yes the flag is set and no marker is left.
    EXPECT_EQ(value("SELECT RECALCULATE_CPF FROM IR8APARA WHERE YEAR = '2022'"), "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM YTDEMPL WHERE OWCPFEMPEE = 1"), "0");
    EXPECT_EQ(FormPrdInit, nullptr);
    EXPECT_EQ(FormInit, nullptr);
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RecalculateCpfCommand, KOVRA_BOTH_DEMO_KINDS);
