// The negative-amount checking report over the user's P_HIST1 rows: its captions, one line per item
// with the employee's name (empty when the employee is unknown), and the PDF it writes.
#include "engine/GenerationFixture.h"
#include "engine/NegativeAmountReport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class NegativeAmountReportTest : public generation_test::GenerationDemo {};

} // namespace

TEST_F(NegativeAmountReportTest, ListsTheUsersItemsWithTheirColumnsAndWritesAPdf)
{
    // Any existing employee will do; reading the number and the name from the table keeps demo
    // data values out of the test.
    const QString known = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE")).value(0);
    const QString name = rows(QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", known}}).value(0);
    // ZZGONE stands for an employee without an EMPLOYEE row, whose line an inner join would lose.
    // The OTHER row uses the known employee, so only a condition on USERID can keep it out.
    exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ALW_CODE, ALW_DESC, DESC01, JAN) VALUES "
                        "('MASTER', :E, 'TRANSP', 'Transport Allowance', '61', -1234.5), "
                        "('MASTER', 'ZZGONE', 'COMM', 'Sales Commission', '4', -20), "
                        "('OTHER', :E, 'MEAL', 'Meal Allowance', '6', -3)"),
         {{"E", known}});
    NegativeAmountReport report;
    QString error;
    ASSERT_TRUE(report.Load(*conn, QStringLiteral("MASTER"), QStringLiteral("Demo Company Pte Ltd"), &error))
        << error.toStdString();
    const report::RenderedReport pages = report.ppReportRPT.render();
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList texts = pages.pages[0].texts();
    // contains compares whole strings, so the trailing spaces in two of the captions are part of
    // the match.
    for (const char* caption : {"Demo Company Pte Ltd", "Negative amount Checking Report ", "Employee#", "Name",
                                "Description ", "Amount", "Page 1 of 1"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(caption))) << caption;
    // Whole lists are compared, which checks order and count together: a third entry would be the
    // other user's item.
    EXPECT_EQ(pages.textsOf(QStringLiteral("txtEMPCODE")), (QStringList{known, "ZZGONE"}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("txtEMP_NAME")), (QStringList{name, QString()}));  // unknown: empty
    EXPECT_EQ(pages.textsOf(QStringLiteral("txtALW_DESC")), (QStringList{"Transport Allowance", "Sales Commission"}));
    // -1234.5 gains a thousands separator and a second decimal, -20 gains both decimals.
    EXPECT_EQ(pages.textsOf(QStringLiteral("txtJAN")), (QStringList{"-1,234.50", "-20.00"}));

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/negative.pdf");
    const report::WriteResult written = report::writePdf(report.ppReportRPT, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so an empty or foreign file fails here.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}
