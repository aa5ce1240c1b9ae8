// The IR8S editor and the bonus view offscreen over the small demo company.
#include "maintenance/ui/FormBonus1.h"
#include "maintenance/ui/FormIR8S.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "maintenance/MaintenanceDemo.h"
#include "shell/ui/LookupDialog.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Runs every test against a demo company that the base class sets up anew, with the two tables
// behind the IR8S editor emptied. A test then drives a form by its click handlers and record sets,
// and checks both what the form shows and what SQL finds in the tables.
class FormIR8STest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before any SQL runs.
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        // The tests count rows absolutely, such as 12 and 3 after New, so leftovers in either
        // table would break them.
        exec("DELETE FROM IR8S");
        exec("DELETE FROM IRREFUND");
    }
    testing_support::ScriptedUiGuard ui;
};

TEST_P(FormIR8STest, TheListIsWalkedAndEachEmployeeShowsHisRows)
{
    TFormIR8S form(*conn, context, &feedback);
    // Moving on by one must reach somebody other than the first employee, so one employee is not
    // enough.
    ASSERT_GE(form.Employees().size(), 2);
    EXPECT_EQ(form.CurrentCode(), form.Employees().front().empNo);

    form.BitBtnNewClick();
    EXPECT_EQ(form.Ir8sRows()->recordCount(), 12);
    EXPECT_EQ(form.RefundRows()->recordCount(), 3);
    EXPECT_TRUE(form.Ir8sRows()->isFieldReadOnly(QStringLiteral("PERIOD")));

    // 1 steps forward, 2 jumps to the last employee and -2 to the first; a step beyond the last
    // stays there. The second employee shows no rows because New ran for the first one only.
    form.Navigate(1);
    EXPECT_EQ(form.CurrentCode(), form.Employees().at(1).empNo);
    EXPECT_EQ(form.EditName->currentText(), form.Employees().at(1).name);
    EXPECT_EQ(form.Ir8sRows()->recordCount(), 0);
    form.Navigate(2);
    EXPECT_EQ(form.CurrentCode(), form.Employees().back().empNo);
    form.Navigate(1);
    EXPECT_EQ(form.CurrentCode(), form.Employees().back().empNo);
    form.Navigate(-2);
    EXPECT_EQ(form.CurrentCode(), form.Employees().front().empNo);
    EXPECT_EQ(form.Ir8sRows()->recordCount(), 12);

    // A number outside the user's employees loads nothing; an unknown name says so.
    exec("INSERT INTO IR8S (EMPCODE, PERIOD) VALUES ('OUTSIDER', '202201')");
    // OUTSIDER does have a row in IR8S, so the count of 0 comes from the employee list and not
    // from an empty table.
    form.ChooseCode(QStringLiteral("OUTSIDER"));
    EXPECT_EQ(form.Ir8sRows()->recordCount(), 0);
    form.ChooseName(QStringLiteral("Nobody Of That Name"));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Unable to locate EMP_NO!")});
    form.ChooseName(form.Employees().front().name);
    EXPECT_EQ(form.CurrentCode(), form.Employees().front().empNo);

    // The answer is queued before the click because the question is asked during it. Only the IR8S
    // rows go; the three refund rows stay.
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete All IR8S record ? "));
    form.BitBtnDeleteClick();
    EXPECT_EQ(form.Ir8sRows()->recordCount(), 0);
    EXPECT_EQ(form.RefundRows()->recordCount(), 3);
}

TEST_P(FormIR8STest, PeriodsAreCheckedAndRefundWarningsDoNotBlock)
{
    TFormIR8S form(*conn, context, &feedback);
    db::RecordSet& months = *form.Ir8sRows();
    ASSERT_TRUE(months.append());
    // 202113 and 202213 differ only in the year, yet the first is refused on entry and the second
    // only by post: the year is checked at once, the month when the row is stored. The two
    // messages differ in their first letter.
    EXPECT_FALSE(months.setValue(QStringLiteral("PERIOD"), QStringLiteral("202113")));
    EXPECT_EQ(months.lastError(), QStringLiteral("Invalid Period !"));
    ASSERT_TRUE(months.setValue(QStringLiteral("PERIOD"), QStringLiteral("202213")));
    EXPECT_FALSE(months.post());
    EXPECT_EQ(months.lastError(), QStringLiteral("invalid Period !"));
    // A refused post leaves the row open, so the same row can be corrected and posted.
    ASSERT_TRUE(months.setValue(QStringLiteral("PERIOD"), QStringLiteral("202212")));
    EXPECT_TRUE(months.post()) << months.lastError().toStdString();

    db::RecordSet& refunds = *form.RefundRows();
    ASSERT_TRUE(refunds.append());
    // With only the from date filled in, both warnings appear in this order and the row is stored
    // all the same.
    ASSERT_TRUE(refunds.setValue(QStringLiteral("ADD_FROM_DATE"), QDate(2022, 3, 1)));
    EXPECT_TRUE(refunds.post()) << refunds.lastError().toStdString();
    EXPECT_EQ(ui->texts(), (QStringList{QStringLiteral("To Date must be greater than From Date !"),
                                        QStringLiteral("Additional wages & From Date & To date & Payment Date must not be blank !")}));
    EXPECT_EQ(rows("SELECT ADD_FROM_DATE FROM IRREFUND WHERE EMPCODE = :E", {{"E", form.CurrentCode()}}),
              QStringList{QStringLiteral("2022-03-01")});

    // Closing stores an open edit; a refused one keeps the window open with its message.
    form.show();
    // The edit has to be open when the window closes. 202299 passes setValue because its year
    // fits, and fails only when close tries to post it.
    ASSERT_TRUE(months.append());
    ASSERT_TRUE(months.setValue(QStringLiteral("PERIOD"), QStringLiteral("202299")));
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(ui->sawText(QStringLiteral("invalid Period !")));
    ASSERT_TRUE(months.setValue(QStringLiteral("PERIOD"), QStringLiteral("202211")));
    EXPECT_TRUE(form.close());
    EXPECT_EQ(rows("SELECT PERIOD FROM IR8S WHERE EMPCODE = :E ORDER BY PERIOD", {{"E", form.CurrentCode()}}),
              (QStringList{QStringLiteral("202211"), QStringLiteral("202212")}));
}

TEST_P(FormIR8STest, BonusRecordShowsTheChosenEmployeesYearAndStoresOnClose)
{
    exec("DELETE FROM YTDEMPL WHERE EMPCODE = :E", {{"E", emp}});
    // Two rows lie in 2022 and one in 2021. The expected count of 2 shows that the year selects
    // the rows while cycles E and B both count.
    exec("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP) VALUES (:E, '202203', 'E', 10), (:E, '202112', 'E', 1), "
         "(:E, '202204', 'B', 20)",
         {{"E", emp}});
    TFormBonus1 form(*conn, context);
    EXPECT_EQ(form.Rows()->recordCount(), 0) << "no employee chosen yet";

    // The handler is registered first because the look-up opens inside the click. The lambda
    // returns a value, which rules out ASSERT, so a wrong dialog is rejected by hand.
    ui->onDialog([&](QDialog& d) {
        auto* lookup = dynamic_cast<shell::LookupDialog*>(&d);
        EXPECT_NE(lookup, nullptr);
        if (!lookup)
            return int(QDialog::Rejected);
        EXPECT_EQ(lookup->windowTitle(), QStringLiteral("Lookup"));
        EXPECT_TRUE(lookup->selectWhere(QStringLiteral("EMP_NO"), emp));
        return int(QDialog::Accepted);
    });
    form.EmployeeLookupClick();
    ASSERT_EQ(form.Rows()->recordCount(), 2);
    EXPECT_FALSE(form.Rows()->setValue(QStringLiteral("PERIOD"), QStringLiteral("202205")));
    // The new rate is left unposted on the current row, 202203, so that closing has something to
    // store.
    ASSERT_TRUE(form.Rows()->setValue(QStringLiteral("NSPRATE"), 12.5));
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(rows("SELECT NSPRATE FROM YTDEMPL WHERE EMPCODE = :E AND PERIOD = '202203'", {{"E", emp}}),
              QStringList{QStringLiteral("12.5")});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormIR8STest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
