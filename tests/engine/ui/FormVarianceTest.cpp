// The CPF variance report over the demo company: exactly the employees that reach the yearly ceiling
// or show a variance, with their amounts, to the preview and to a PDF file.
#include "engine/CpfDemoFixture.h"
#include "engine/DataModuleCPFMAX.h"
#include "engine/ui/FormVariance.h"
#include "payroll/DemoSecrets.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "shell/Connections.h"

#include <QFile>
#include <QTemporaryDir>

using cpf_demo::contextFor;

namespace {

// The employees whose yearly CPF wages reach 102000, read straight from the pay data, plus the
// planted ones.
QStringList expectedListing(db::Connection& conn)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT Y.EMPCODE FROM YTDEMPL Y JOIN EMPSERV S ON S.EMP_NO = Y.EMPCODE AND "
                            "S.USERID = 'MASTER' WHERE Y.PERIOD BETWEEN '202201' AND '202212' GROUP BY Y.EMPCODE "
                            "HAVING ROUND(SUM(Y.CPFOWWAGE + Y.CPFAWWAGE), 4) >= 102000"));
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    QStringList out = payroll::DemoStaff::plantedCpfVarianceEmpNos();
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        if (!out.contains(q.asString("EMPCODE")))
            out << q.asString("EMPCODE");
    out.sort();
    return out;
}

class CpfVarianceListing : public cpf_demo::DemoCompany {};

} // namespace

TEST_F(CpfVarianceListing, ListsTheCeilingReachersAndThePlantedEmployeesWithTheirAmounts)
{
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    TFormVariance form(module, context.CompanyName);
    const report::RenderedReport pages = form.ppReport1.render();

    const QStringList listed = pages.textsOf(QStringLiteral("txtEMP_NO"));
    const QStringList expected = expectedListing(*conn);
    EXPECT_EQ(listed, expected);
    EXPECT_GE(expected.size(), 5) << "ceiling reachers besides the planted employees";

    struct Amounts {
        const char* empNo;
        const char* total;
        const char* employee;
        const char* employer;
    };
    const Amounts planted[] = {{"E00018", "-740.00", "-400.00", "-340.00"},
                               {"E00029", "555.00", "300.00", "255.00"},
                               {"E00030", "-185.00", "-100.00", "-85.00"}};
    const QStringList totals = pages.textsOf(QStringLiteral("txtTOTALVARIANCE"));
    const QStringList employee = pages.textsOf(QStringLiteral("txtempeeVariance"));
    const QStringList employer = pages.textsOf(QStringLiteral("txtEmperVariance"));
    const QStringList contributed = pages.textsOf(QStringLiteral("txtCONTRIBUTED"));
    const QStringList approved = pages.textsOf(QStringLiteral("txtAPPROVED"));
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

TEST_F(CpfVarianceListing, RendersToPdf)
{
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    TFormVariance form(module, context.CompanyName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("variance.pdf"));
    const report::WriteResult written = report::writePdf(form.ppReport1, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(CpfVarianceListing, CommandPreviewsTheReportOnTheCompanyConnectionAndFreesTheModules)
{
    db::Connection& company = AdsConnection1();
    company.setConnectPath(payroll::DemoCompanyWriter::connectPath(install->dataFolder(), QStringLiteral("DEMO"),
                                                                   db::Kind::Dictionary));
    company.setKind(db::Kind::Dictionary);
    company.setUserName(QString::fromLatin1(db::AdminUser));
    company.setPassword(payroll::demoPasswords().admin);
    ASSERT_TRUE(company.connect()) << company.lastError().toStdString();

    report::OutputGuard output;
    RunCpfVarianceReport(contextFor(QStringLiteral("MASTER")));
    company.disconnect();

    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(preview->caption, QStringLiteral("CPF Variance Report"));
    EXPECT_EQ(preview->documentName, QStringLiteral("CPF Variance"));
    EXPECT_EQ(preview->zoom, 100);
    EXPECT_TRUE(preview->rendered.textsOf(QStringLiteral("txtEMP_NO")).contains(QStringLiteral("E00029")));
    EXPECT_EQ(DataModuleCPFMAX, nullptr);
    EXPECT_EQ(FormVariance, nullptr);
}
