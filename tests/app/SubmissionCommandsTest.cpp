// The main window's e-Submission commands over the demo company: "IRAS File Checker" opens the checker
// dialog modally, with no company or right to check, and frees it; "Income Tax Format" checks the
// registration number in multi-company mode before its dialog; "IRAS API Report" (for the selected
// company) and "Cancellation of IRAS API Submission" open theirs.
#include "MainWindowFixture.h"
#include "submission/ui/FormCheckIRAS.h"
#include "submission/ui/FormIR8API.h"
#include "submission/ui/FormIrasApiReport.h"
#include "submission/ui/FormIRMenu.h"

#include <gtest/gtest.h>

namespace {

class SubmissionCommands : public apptest::SmallDemoMainWindow {
protected:
    SubmissionCommands() : SmallDemoMainWindow(2) {}
};

TEST_F(SubmissionCommands, IrasFileCheckerOpensTheCheckerDialogAndFreesIt)
{
    // Multi-company mode without a company: the checker asks for none.
    window->Context.MultiCompany = true;
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        shown = dynamic_cast<TFormCheckIRAS*>(&d) != nullptr && &d == FormCheckIRAS;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("4.) e-Submission|IRAS File Checker")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormCheckIRAS, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_F(SubmissionCommands, IncomeTaxFormatChecksTheRegistrationNumberThenOpensTheDialog)
{
    window->Context.MultiCompany = true;
    window->Context.CoReg = QStringLiteral("NO-SUCH-REG");
    int shown = 0;
    ui->onDialog([&](QDialog& d) {
        shown += dynamic_cast<TFormIRMenu*>(&d) != nullptr && &d == FormIRMenu;
        return int(QDialog::Rejected);
    });
    const QString command = QStringLiteral("4.) e-Submission|Income Tax Format");
    EXPECT_TRUE(window->commands().execute(command));
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].startsWith("Company : ")) << ui->messages()[0].toStdString();

    window->Context.MultiCompany = false;
    EXPECT_TRUE(window->commands().execute(command));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(FormIRMenu, nullptr);
}


TEST_F(SubmissionCommands, IrasApiReportAndTheCancellationOpenTheirDialogs)
{
    window->Context.IncomeYear = QStringLiteral("2022");
    window->Context.SelectedCompany = QStringLiteral("ACME");
    QString reportCompany;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormIrasApiReport*>(&d);
        EXPECT_EQ(form, FormIrasApiReport);
        if (form)
            reportCompany = form->ReportCompany;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("IR8A Report|IRAS API Report")));
    EXPECT_EQ(reportCompany, "ACME");
    EXPECT_EQ(FormIrasApiReport, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();

    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        shown = dynamic_cast<TFormIR8API*>(&d) != nullptr && &d == FormIR8API;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("4.) e-Submission|Cancellation of IRAS API Submission")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormIR8API, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

} // namespace
