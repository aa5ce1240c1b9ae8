// The main window's e-Submission commands over the demo company: "IRAS File Checker" opens the checker
// dialog modally, with no company or right to check, and frees it; "Income Tax Format" checks the
// registration number in multi-company mode before its dialog; "IRAS API Report" (for the selected
// company) and "Cancellation of IRAS API Submission" open theirs.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "shell/Connections.h"
#include "submission/ui/FormCheckIRAS.h"
#include "submission/ui/FormIR8API.h"
#include "submission/ui/FormIrasApiReport.h"
#include "submission/ui/FormIRMenu.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"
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


// The API documents' tables as the schema upgrade makes them, with the columns the review reads.
void CreateApiDocumentTables(db::Connection& company)
{
    testing_support::exec(company, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS IRASAPI (RECORDID INTEGER PRIMARY KEY AUTOINCREMENT, COMPANY_CODE CHAR(12), YEAR CHAR(4), "
        "BATCH CHAR(12), DOCUMENT_IND CHAR(2), DOCUMENTID CHAR(8), SUB_STATUS CHAR(1), USERID CHAR(8), SUB_DATE TIMESTAMP, "
        "TOTAL INTEGER, REVISION INTEGER, IR8ATYPE CHAR(1), SUBMISSIONID CHAR(16))"));
    testing_support::exec(company, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS IRASAPI_DTL (AUTO_INC INTEGER PRIMARY KEY AUTOINCREMENT, RECORDID INTEGER, "
        "EMPCODE CHAR(12), ID CHAR(20), ACTIVE CHAR(1), Revision INTEGER)"));
}

TEST(SubmissionCommands, IrasApiReportAndTheCancellationOpenTheirDialogs)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    db::Connection& company = AdsConnection1();
    ConnectSmallDemo(env, company);
    if (HasFatalFailure())
        return;
    CreateApiDocumentTables(company);
    {
        TFormMain window(company);
        window.Context.UserId = QStringLiteral("MASTER");
        window.Context.IncomeYear = QStringLiteral("2022");
        window.Context.SelectedCompany = QStringLiteral("ACME");
        QString reportCompany;
        ui->onDialog([&](QDialog& d) {
            auto* form = dynamic_cast<TFormIrasApiReport*>(&d);
            EXPECT_EQ(form, FormIrasApiReport);
            if (form)
                reportCompany = form->ReportCompany;
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window.commands().execute(QStringLiteral("IR8A Report|IRAS API Report")));
        EXPECT_EQ(reportCompany, "ACME");
        EXPECT_EQ(FormIrasApiReport, nullptr);
        EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();

        bool shown = false;
        ui->onDialog([&](QDialog& d) {
            shown = dynamic_cast<TFormIR8API*>(&d) != nullptr && &d == FormIR8API;
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window.commands().execute(QStringLiteral("4.) e-Submission|Cancellation of IRAS API Submission")));
        EXPECT_TRUE(shown);
        EXPECT_EQ(FormIR8API, nullptr);
        EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
    }
    company.disconnect();
}

} // namespace
