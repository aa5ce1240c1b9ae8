// The linked-employee dialog offscreen: the automatic linking, the pair check, closing with an edit.
#include "maintenance/ui/FormEmpLink.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "platform/report/Report.h"
#include "maintenance/MaintenanceDemo.h"
#include "support/ScriptedUi.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// The data is arranged so that exactly one pair of employees can be linked: two numbers sharing
// one tax account, the second hired the day after the first left.
class FormEmpLinkTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before the database is used.
        if (HasFatalFailure())
            return;
        exec("DELETE FROM EMPMERGE");
        // Giving every employee an account of their own first rules out chance matches in the demo
        // data. The two updates below then create the only shared one.
        exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'DEMO' || EMP_NO");
        exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'S1', HIRED_DATE = '2015-01-01', TERMINATION_DATE = '2022-03-31' "
             "WHERE EMP_NO = :E", {{"E", emp}});
        exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'S1', HIRED_DATE = '2022-04-01', TERMINATION_DATE = NULL "
             "WHERE EMP_NO = :E", {{"E", other}});
    }
    QStringList links() { return rows("SELECT EMP_NO1 || '|' || EMP_NO2 FROM EMPMERGE ORDER BY EMP_NO1"); }

    testing_support::ScriptedUiGuard ui;
};

// The button acts only while EMPMERGE has no rows. Running it again must neither add pairs nor
// refresh those already stored.
TEST_P(FormEmpLinkTest, HiddenButtonLinksOnlyAnEmptyTable)
{
    {
        TFormEmpLink form(*conn, context, &feedback);
        form.Button1Click();
    }
    EXPECT_EQ(links(), QStringList{emp + QStringLiteral("|") + other});
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Link process done.\r\nNumber of record(s) linked: 1")});

    ui->clear();
    // A date that the linking would not produce marks the row. If it is still there after the
    // second click, the row was not rebuilt.
    exec("UPDATE EMPMERGE SET HIRED_DATE = '2000-01-01'");
    TFormEmpLink again(*conn, context, &feedback);
    again.Button1Click();
    EXPECT_TRUE(ui->messages().isEmpty());
    EXPECT_EQ(rows("SELECT HIRED_DATE FROM EMPMERGE"), QStringList{QStringLiteral("2000-01-01")});

    // This button empties the table and the form's own record set together, without the form being
    // opened again.
    again.BitBtn2Click();
    EXPECT_TRUE(links().isEmpty());
    EXPECT_EQ(again.Links()->recordCount(), 0);
}

// The rule against linking a number to itself sits in the record set's post, so it holds for a
// direct post and for the save made while closing.
TEST_P(FormEmpLinkTest, APairOfOneNumberIsRefusedAndCloseAsksToSave)
{
    TFormEmpLink form(*conn, context, &feedback);
    db::RecordSet& set = *form.Links();
    ASSERT_TRUE(set.append());
    ASSERT_TRUE(set.setValue(QStringLiteral("EMP_NO1"), QStringLiteral("E001")));
    ASSERT_TRUE(set.setValue(QStringLiteral("EMP_NO2"), QStringLiteral("E001")));
    EXPECT_FALSE(set.post());
    EXPECT_EQ(set.lastError(), QStringLiteral("Duplicated EmployeeNo#! From Employee:E001 Employee : E001"));
    // The refused row stays in edit, which is what makes the close below ask its question.
    EXPECT_TRUE(set.isEditing());

    // Yes to "save record ?" tries the store: refused, the window stays open with the message.
    form.show();
    ui->answer(ui::Answer::Yes, QStringLiteral("save record ?"));
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(ui->sawText(QStringLiteral("Duplicated EmployeeNo#!")));

    // Correcting the second number in the same pending row is enough. The next close stores it and
    // is allowed to finish.
    ASSERT_TRUE(set.setValue(QStringLiteral("EMP_NO2"), other));
    ui->answer(ui::Answer::Yes, QStringLiteral("save record ?"));
    EXPECT_TRUE(form.close());
    EXPECT_EQ(links(), QStringList{QStringLiteral("E001|") + other});
}

// The pairs are inserted in reverse and linked crosswise. The report must sort them by the first
// number and look up the linked name for each row, so the second names come out as name2, then
// name1.
TEST_P(FormEmpLinkTest, ReportListsThePairsUnderTheCompanyName)
{
    exec("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2, HIRED_DATE) VALUES (:B, :A, '2019-01-01')", {{"A", emp}, {"B", other}});
    exec("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2, HIRED_DATE) VALUES (:A, :B, '2020-01-01')", {{"A", emp}, {"B", other}});
    const QString name1 = rows("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E", {{"E", emp}}).value(0);
    const QString name2 = rows("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E", {{"E", other}}).value(0);
    context.CompanyName = QStringLiteral("Demo Pte Ltd");
    TFormEmpLink form(*conn, context, &feedback);
    report::OutputGuard output;
    form.BitBtn1Click();
    // Stops the test here if no preview was recorded, since the next line reads the last one.
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const report::RenderedReport& shown = output->last(report::RecordingOutput::Kind::Preview)->rendered;
    EXPECT_EQ(shown.textsOf(QStringLiteral("lblTitle")), QStringList{QStringLiteral("Link Employee Report")});
    EXPECT_EQ(shown.textsOf(QStringLiteral("lblCompany")), QStringList{QStringLiteral("Demo Pte Ltd")});
    QStringList headings;
    for (const char* f : {"EMP_NO1", "NAME1", "EMP_NO2", "NAME2", "HIRED_DATE"})
        headings << shown.textsOf(QStringLiteral("lbl") + QString::fromLatin1(f));
    EXPECT_EQ(headings, (QStringList{"EMP_NO", "NAME", "LINK TO", "NAME", "HIRED_DATE"}));
    EXPECT_EQ(shown.textsOf(QStringLiteral("txtEMP_NO1")), (QStringList{emp, other}));
    EXPECT_EQ(shown.textsOf(QStringLiteral("txtNAME2")), (QStringList{name2, name1}));
    // Only the number of dates is checked, so the test does not depend on their display format.
    EXPECT_EQ(shown.textsOf(QStringLiteral("txtHIRED_DATE")).size(), 2);
    EXPECT_EQ(shown.textsOf(QStringLiteral("sysPage")), QStringList{QStringLiteral("Page 1")});
    EXPECT_TRUE(shown.layoutFaults().isEmpty()) << shown.layoutFaults().join('\n').toStdString();
}

TEST_P(FormEmpLinkTest, EscRestoresTheDesignedSize)
{
    TFormEmpLink form(*conn, context, &feedback);
    const QSize designed = form.size();
    // The form is enlarged first, as otherwise an Esc that did nothing would pass too. sendEvent
    // delivers the key before it returns, so the size can be read at once.
    form.resize(designed + QSize(200, 100));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &esc);
    EXPECT_EQ(form.size(), designed);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormEmpLinkTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
