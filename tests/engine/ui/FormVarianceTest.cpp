// The CPF variance report over the demo company: exactly the employees that reach the yearly ceiling
// or show a variance, with their amounts, to the preview and to a PDF file.
#include "engine/CpfDemoFixture.h"
#include "engine/DataModuleCPFMAX.h"
#include "engine/ui/FormVariance.h"
#include "payroll/DemoSecrets.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/Connections.h"
#include "shell/ui/FormInit.h"
#include "support/MessageListScript.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using cpf_demo::contextFor;

namespace {

// The employees whose yearly CPF wages reach 102000, read straight from the pay data, plus the
// planted ones.
QStringList expectedListing(db::Connection& conn)
{
    db::Query q(conn);
    // The join keeps employees who have a MASTER row in EMPSERV, the user the tests run the report
    // as. Rounding before the comparison keeps a floating point sum such as 101999.99999999 from
    // missing the limit of 102000.
    q.setSql(QStringLiteral("SELECT Y.EMPCODE FROM YTDEMPL Y JOIN EMPSERV S ON S.EMP_NO = Y.EMPCODE AND "
                            "S.USERID = 'MASTER' WHERE Y.PERIOD BETWEEN '202201' AND '202212' GROUP BY Y.EMPCODE "
                            "HAVING ROUND(SUM(Y.CPFOWWAGE + Y.CPFAWWAGE), 4) >= 102000"));
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    QStringList out = payroll::DemoStaff::plantedCpfVarianceEmpNos();
    // A planted employee may reach the ceiling as well, so the check avoids listing the number
    // twice.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        if (!out.contains(q.asString("EMPCODE")))
            out << q.asString("EMPCODE");
    // The report is compared as an ordered list, so the mixed planted and queried numbers must be
    // put in employee number order.
    out.sort();
    return out;
}

// Serves two kinds of test: some build the module and form on the fixture's own conn, others run
// the whole command, which takes no connection and uses the global AdsConnection1. TearDown
// disconnects that global one so that no test inherits it.
class CpfVarianceListing : public cpf_demo::DemoCompanyBothKinds {
protected:
    void TearDown() override
    {
        AdsConnection1().disconnect();
        FreeFormInit();
    }

    // The company connection the command works on, as the logon leaves it.
    db::Connection& companyConnection()
    {
        db::Connection& company = AdsConnection1();
        company.setConnectPath(demo().connectPath());
        company.setKind(demo().kind());
        // User and password depend on the same condition and must change together: the payroll
        // user for free tables, the admin user otherwise.
        company.setUserName(QString::fromLatin1(demo().freeTables() ? db::PayrollUser : db::AdminUser));
        company.setPassword(demo().freeTables() ? payroll::demoPasswords().payrollUser : payroll::demoPasswords().admin);
        // An ASSERT cannot be used in a function that returns a value, so a failed connect is
        // recorded here and the callers check isConnected() themselves.
        EXPECT_TRUE(company.connect()) << company.lastError().toStdString();
        return company;
    }

    // The module opened on the test's own connection, as the command opens it.
    void open(TDataModuleCPFMAX& module)
    {
        SilentRunFeedback feedback;
        const CpfMaxResult opened = module.DataModule2Create(feedback);
        // This ASSERT leaves only the helper; the test that called it carries on after the
        // failure.
        ASSERT_TRUE(opened.IsOk()) << opened.Message.toStdString();
    }
};

} // namespace

TEST_P(CpfVarianceListing, ListsTheCeilingReachersAndThePlantedEmployeesWithTheirAmounts)
{
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    open(module);
    // The form works on the module by reference, so the module is declared first and outlives it.
    TFormVariance form(module, context.CompanyName);
    const report::RenderedReport pages = form.ppReport1.render();

    const QStringList listed = pages.textsOf(QStringLiteral("txtEMP_NO"));
    const QStringList expected = expectedListing(*conn);
    EXPECT_EQ(listed, expected);
    // Guards against a comparison that holds for planted employees alone: with the three in the
    // table below, five needs at least two more.
    EXPECT_GE(expected.size(), 5) << "ceiling reachers besides the planted employees";

    struct Amounts {
        const char* empNo;
        const char* total;
        const char* employee;
        const char* employer;
    };
    // The total is the sum of the two shares, for example -400.00 + -340.00 = -740.00. The set
    // holds variances of both signs, so a lost sign would show.
    const Amounts planted[] = {{"E00018", "-740.00", "-400.00", "-340.00"},
                               {"E00029", "555.00", "300.00", "255.00"},
                               {"E00030", "-185.00", "-100.00", "-85.00"}};
    const QStringList totals = pages.textsOf(QStringLiteral("txtTOTALVARIANCE"));
    const QStringList employee = pages.textsOf(QStringLiteral("txtempeeVariance"));
    const QStringList employer = pages.textsOf(QStringLiteral("txtEmperVariance"));
    const QStringList contributed = pages.textsOf(QStringLiteral("txtCONTRIBUTED"));
    const QStringList approved = pages.textsOf(QStringLiteral("txtAPPROVED"));
    // The lists run in parallel with one entry per listed employee, so the index found by employee
    // number is used for all of them.
    ASSERT_EQ(totals.size(), listed.size());
    for (const Amounts& a : planted) {
        SCOPED_TRACE(a.empNo);
        const int i = listed.indexOf(QString::fromLatin1(a.empNo));
        ASSERT_GE(i, 0);
        EXPECT_EQ(totals[i], QString::fromLatin1(a.total));
        EXPECT_EQ(employee[i], QString::fromLatin1(a.employee));
        EXPECT_EQ(employer[i], QString::fromLatin1(a.employer));
        // Approved is what was contributed less the total variance.
        EXPECT_EQ(*Currency::parse(approved[i]), *Currency::parse(contributed[i]) - *Currency::parse(totals[i]));
    }
    // Everyone else is listed for reaching the ceiling and must show no variance, which catches
    // amounts that slip into the wrong row.
    for (int i = 0; i < listed.size(); ++i) {
        if (!payroll::DemoStaff::plantedCpfVarianceEmpNos().contains(listed[i])) {
            EXPECT_EQ(totals[i], QStringLiteral("0.00")) << listed[i].toStdString();
        }
    }

    ASSERT_GE(pages.pageCount(), 1);
    const QStringList first = pages.pages.front().texts();
    EXPECT_TRUE(first.contains(QStringLiteral("Demo Company Pte Ltd")));
    EXPECT_TRUE(first.contains(QStringLiteral("CPF Adjustment Listing")));
    EXPECT_TRUE(first.contains(QStringLiteral("Actual Additional")));
}

TEST_P(CpfVarianceListing, RendersToPdf)
{
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    open(module);
    TFormVariance form(module, context.CompanyName);
    // The directory is deleted with this object. The file is declared after it and so is closed
    // first.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("variance.pdf"));
    const report::WriteResult written = report::writePdf(form.ppReport1, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The signature shows that the file is a PDF, and the size rules out one that holds little
    // more than its header.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 1000);
}

TEST_P(CpfVarianceListing, CommandPreviewsTheReportOnTheCompanyConnectionAndFreesTheModules)
{
    // RunCpfVarianceReport receives just the context, so the global connection has to be open
    // before it is called.
    db::Connection& company = companyConnection();
    ASSERT_TRUE(company.isConnected());

    // Records what would be previewed and must exist before the command runs.
    report::OutputGuard output;
    RunCpfVarianceReport(contextFor(QStringLiteral("MASTER")));

    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(preview->caption, QStringLiteral("CPF Variance Report"));
    EXPECT_EQ(preview->documentName, QStringLiteral("CPF Variance"));
    EXPECT_EQ(preview->zoom, 100);
    EXPECT_TRUE(preview->rendered.textsOf(QStringLiteral("txtEMP_NO")).contains(QStringLiteral("E00029")));
    // The global pointer is empty again, so the command has freed its form by the time it returns.
    EXPECT_EQ(FormVariance, nullptr);
}

TEST_P(CpfVarianceListing, AFailingOlderModuleInMergedModeIsShownInsteadOfAnEmptyReport)
{
    db::Connection& company = companyConnection();
    ASSERT_TRUE(company.isConnected());
    // The changes are made on the connection the command itself uses, so it sees them uncommitted.
    // They are rolled back when undo goes out of scope.
    db::Transaction undo(company);
    // This setting brings the older module into the run; the renamed table then makes that module
    // fail.
    testing_support::exec(company, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) "
                                                  "VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    // Only the older module reads the voluntary rates when its list is empty.
    testing_support::exec(company, QStringLiteral("ALTER TABLE EMPVOL RENAME TO EMPVOL_GONE"));

    testing_support::ScriptedUiGuard ui;
    report::OutputGuard output;
    RunCpfVarianceReport(contextFor(QStringLiteral("MASTER")));

    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0) << "no empty report";
    ASSERT_EQ(ui->messages().size(), 1) << ui->texts().join('\n').toStdString();
    // The message names the table, so the user sees the cause from the database and not just that
    // the run failed. The form is freed on this path too.
    EXPECT_TRUE(ui->messages().first().contains(QStringLiteral("EMPVOL"))) << ui->messages().first().toStdString();
    EXPECT_EQ(FormVariance, nullptr);
}

TEST_P(CpfVarianceListing, EachRunShowsOnlyItsOwnMessageLines)
{
    db::Connection& company = companyConnection();
    ASSERT_TRUE(company.isConnected());
    testing_support::ScriptedUiGuard ui;
    report::OutputGuard output;
    {
        // The block ends the transaction before the second run, so the date of birth is back and
        // that run has nothing to report.
        db::Transaction undo(company);
        testing_support::exec(company, QStringLiteral("UPDATE EMPLOYEE SET DOB = NULL WHERE EMP_NO = 'E00003'"));
        RunCpfVarianceReport(contextFor(QStringLiteral("MASTER")));
    }
    // A message line does not stop the report: the first run shows its list and still counts as
    // one of the two previews below.
    ASSERT_EQ(testing_support::shownMessageLists().size(), 1u);
    EXPECT_TRUE(testing_support::shownMessageLists()[0].text.contains(QStringLiteral("Employee# E00003 : no date of birth")))
        << testing_support::shownMessageLists()[0].text.toStdString();

    RunCpfVarianceReport(contextFor(QStringLiteral("MASTER")));
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 2);
    EXPECT_EQ(testing_support::shownMessageLists().size(), 1u) << "the earlier run's line is not shown again";
    // Memo1 belongs to FormInit, which outlives a run, so lines left in it would turn up in the
    // next one. It must exist here because the following line dereferences it.
    ASSERT_NE(FormInit, nullptr);
    EXPECT_TRUE(FormInit->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

// Runs the tests for both demo kinds, so both branches of the user and password choice in
// companyConnection are used.
INSTANTIATE_TEST_SUITE_P(BothKinds, CpfVarianceListing, KOVRA_BOTH_DEMO_KINDS);
