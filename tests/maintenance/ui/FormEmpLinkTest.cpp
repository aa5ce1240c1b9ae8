// The linked-employee dialog offscreen: the automatic linking, the pair check, closing with an edit.
#include "maintenance/ui/FormEmpLink.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "maintenance/MaintenanceDemo.h"
#include "support/ScriptedUi.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

class FormEmpLinkTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("DELETE FROM EMPMERGE");
        exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'DEMO' || EMP_NO");
        exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'S1', HIRED_DATE = '2015-01-01', TERMINATION_DATE = '2022-03-31' "
             "WHERE EMP_NO = :E", {{"E", emp}});
        exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'S1', HIRED_DATE = '2022-04-01', TERMINATION_DATE = NULL "
             "WHERE EMP_NO = :E", {{"E", other}});
    }
    QStringList links() { return rows("SELECT EMP_NO1 || '|' || EMP_NO2 FROM EMPMERGE ORDER BY EMP_NO1"); }

    testing_support::ScriptedUiGuard ui;
};

TEST_P(FormEmpLinkTest, HiddenButtonLinksOnlyAnEmptyTable)
{
    {
        TFormEmpLink form(*conn, context, &feedback);
        form.Button1Click();
    }
    EXPECT_EQ(links(), QStringList{emp + QStringLiteral("|") + other});
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Link process done.\r\nNumber of record(s) linked: 1")});

    ui->clear();
    exec("UPDATE EMPMERGE SET HIRED_DATE = '2000-01-01'");
    TFormEmpLink again(*conn, context, &feedback);
    again.Button1Click();
    EXPECT_TRUE(ui->messages().isEmpty());
    EXPECT_EQ(rows("SELECT HIRED_DATE FROM EMPMERGE"), QStringList{QStringLiteral("2000-01-01")});

    again.BitBtn2Click();
    EXPECT_TRUE(links().isEmpty());
    EXPECT_EQ(again.Links()->recordCount(), 0);
}

TEST_P(FormEmpLinkTest, APairOfOneNumberIsRefusedAndCloseAsksToSave)
{
    TFormEmpLink form(*conn, context, &feedback);
    db::RecordSet& set = *form.Links();
    ASSERT_TRUE(set.append());
    ASSERT_TRUE(set.setValue(QStringLiteral("EMP_NO1"), QStringLiteral("E001")));
    ASSERT_TRUE(set.setValue(QStringLiteral("EMP_NO2"), QStringLiteral("E001")));
    EXPECT_FALSE(set.post());
    EXPECT_EQ(set.lastError(), QStringLiteral("Duplicated EmployeeNo#! From Employee:E001 Employee : E001"));
    EXPECT_TRUE(set.isEditing());

    // Yes to "save record ?" tries the store: refused, the window stays open with the message.
    form.show();
    ui->answer(ui::Answer::Yes, QStringLiteral("save record ?"));
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(ui->sawText(QStringLiteral("Duplicated EmployeeNo#!")));

    ASSERT_TRUE(set.setValue(QStringLiteral("EMP_NO2"), other));
    ui->answer(ui::Answer::Yes, QStringLiteral("save record ?"));
    EXPECT_TRUE(form.close());
    EXPECT_EQ(links(), QStringList{QStringLiteral("E001|") + other});
}

TEST_P(FormEmpLinkTest, EscRestoresTheDesignedSize)
{
    TFormEmpLink form(*conn, context, &feedback);
    const QSize designed = form.size();
    form.resize(designed + QSize(200, 100));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &esc);
    EXPECT_EQ(form.size(), designed);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormEmpLinkTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
