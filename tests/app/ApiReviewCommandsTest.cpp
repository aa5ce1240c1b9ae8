// The main window's "IRAS API Report" and "Cancellation of IRAS API Submission" over a small demo
// company: each opens its dialog modally and frees it; the report is for the selected company.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "shell/Connections.h"
#include "submission/ui/FormIR8API.h"
#include "submission/ui/FormIrasApiReport.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Builds a company on disk for each test and connects the shared connection to it. That connection
// is only referenced here and outlives the fixture, so it has to be set up and released every
// time.
class ApiReviewCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        payroll::DemoOptions options;
        // The tests look at which dialog opens and not at employees, so a very small company is
        // enough.
        options.employees = 2;
        QString error;
        ASSERT_TRUE(payroll::buildDemo(env.path() + "/data", options, nullptr, &error)) << error.toStdString();
        company.setConnectPath(
            payroll::DemoCompanyWriter::connectPath(env.path() + "/data", QStringLiteral("DEMO"), db::Kind::Dictionary));
        company.setKind(db::Kind::Dictionary);
        company.setUserName(QString::fromLatin1(db::AdminUser));
        company.setPassword(payroll::demoPasswords().admin);
        ASSERT_TRUE(company.connect()) << company.lastError().toStdString();
        // IF NOT EXISTS leaves tables that the demo already has as they are, so this only adds
        // what is absent.
        for (const char* sql : {"CREATE TABLE IF NOT EXISTS IRASAPI (RECORDID INTEGER PRIMARY KEY AUTOINCREMENT, COMPANY_CODE "
                                "CHAR(12), YEAR CHAR(4), BATCH CHAR(12), DOCUMENT_IND CHAR(2), DOCUMENTID CHAR(8), SUB_STATUS "
                                "CHAR(1), USERID CHAR(8), SUB_DATE TIMESTAMP, TOTAL INTEGER, REVISION INTEGER, IR8ATYPE "
                                "CHAR(1), SUBMISSIONID CHAR(16))",
                                "CREATE TABLE IF NOT EXISTS IRASAPI_DTL (AUTO_INC INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "RECORDID INTEGER, EMPCODE CHAR(12), ID CHAR(20), ACTIVE CHAR(1), Revision INTEGER)"})
            testing_support::exec(company, QString::fromLatin1(sql));
    }
    // Runs before the members are destroyed, so the connection is closed while env still exists.
    void TearDown() override { company.disconnect(); }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    db::Connection& company = AdsConnection1();
};

// Runs the command by its text and inspects the dialog from inside the handler, the only time at
// which it exists.
TEST_F(ApiReviewCommands, IrasApiReportOpensTheReportDialogForTheSelectedCompany)
{
    TFormMain window(company);
    window.Context.UserId = QStringLiteral("MASTER");
    window.Context.IncomeYear = QStringLiteral("2022");
    // Differs from the connected company, DEMO, so the report can only have taken it from the
    // context.
    window.Context.SelectedCompany = QStringLiteral("ACME");
    QString reportCompany;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormIrasApiReport*>(&d);
        // The global pointer must name the open dialog. A dialog of another type makes the cast
        // null, and since EXPECT_EQ does not stop the handler, the test below guards the access.
        EXPECT_EQ(form, FormIrasApiReport);
        if (form)
            reportCompany = form->ReportCompany;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window.commands().execute(QStringLiteral("IR8A Report|IRAS API Report")));
    EXPECT_EQ(reportCompany, "ACME");
    // Checked after the command has returned: the pointer must be cleared again, not left on a
    // closed dialog.
    EXPECT_EQ(FormIrasApiReport, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_F(ApiReviewCommands, CancellationOpensTheSubmissionDialog)
{
    TFormMain window(company);
    window.Context.UserId = QStringLiteral("MASTER");
    window.Context.IncomeYear = QStringLiteral("2022");
    // Starts as false, so the test also fails when no dialog opens at all.
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        // Both the type and the identity with the global pointer are required.
        shown = dynamic_cast<TFormIR8API*>(&d) != nullptr && &d == FormIR8API;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window.commands().execute(QStringLiteral("4.) e-Submission|Cancellation of IRAS API Submission")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormIR8API, nullptr);
    // Joining the messages puts their texts into the failure output.
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

} // namespace
