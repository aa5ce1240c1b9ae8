// The share-option list and entry form over the demo company, offscreen.
#include "maintenance/ui/FormShare.h"
#include "maintenance/ui/FormShareList.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "maintenance/MaintenanceDemo.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class FormShareTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        withRows = emp;
        without = other;
        exec("DELETE FROM APPD8B");
        exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE) VALUES (:E, '2022', 1, 'A_ESOP', 'ESOP')", {{"E", withRows}});
    }

    testing_support::ScriptedUiGuard ui;
    QString withRows, without;
};

TEST_P(FormShareTest, NewForAnEmployeeAddsOneGroupOfThirteenRowsWithTheYearsCompany)
{
    TFormShareList list(*conn, context);
    ASSERT_EQ(list.list->rowCount(), 1);
    EXPECT_EQ(list.list->value(0, QStringLiteral("EMP_NO")).toString(), withRows);

    const QStringList company = rows("SELECT CO_REG || '|' || COMPANY FROM PAYPARA1 WHERE YEAR = '2022'");
    ASSERT_EQ(company.size(), 1);
    bool shown = false;
    list.beforeEntryShown = [&](TFormShare& entry) {
        shown = true;
        EXPECT_TRUE(entry.wwDBLookupComboEmp->isEnabled());
        EXPECT_EQ(entry.wwDBLookupComboEmp->findText(withRows), -1) << "a new employee has no rows yet";
        entry.EmployeeChosen(without);
        EXPECT_FALSE(entry.wwDBLookupComboEmp->isEnabled());
        EXPECT_EQ(entry.wwTable1->recordCount(), 3);  // the page "EEBR" of the new group
        entry.NewShareGroup();                         // the group exists: nothing more
        entry.SpinEdit1->setValue(2);
        entry.NewShareGroup();
    };
    ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
    list.BitBtnNewClick();
    ASSERT_TRUE(shown);
    QStringList expected;
    for (const char* kind : {"A_ESOP", "A_ESOP", "A_ESOP", "B_EESOP", "B_EESOP", "B_EESOP", "C_CSOP", "C_CSOP", "C_CSOP",
                             "D_ERIS", "D_ERIS", "D_ERIS", "REM"})
        expected << QString::fromLatin1(kind) + QLatin1Char('|') + company.first();
    EXPECT_EQ(rows("SELECT TYPE || '|' || RCB_NO || '|' || COMPY_NAME FROM APPD8B WHERE EMP_NO = :E AND GRPID = 1 ORDER BY INC_NO",
                   {{"E", without}}),
              expected);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = :E AND GRPID = 2", {{"E", without}}), QStringList{"13"});
    EXPECT_EQ(list.list->rowCount(), 2) << "the list is refreshed";
}

TEST_P(FormShareTest, EachPageShowsItsColumnTitlesAndComputesTheRowsItStores)
{
    TFormShare entry(*conn, context);
    entry.EntryEmployeeNo = withRows;
    entry.EntryEmployeeName = QStringLiteral("someone");
    ASSERT_TRUE(entry.PrepareForm());
    const struct {
        int page;
        int column;  // after the "Selected"-less grid's first column
        const char* title;
    } titles[] = {
        {0, 7, "Mkt Value \nat Time of \nExercise of Stock Option $"},
        {1, 7, "Mkt Value \nat Time of Exercise\n of Stock Option $"},
        {1, 8, "Number of \nShares \nAcquired"},
        {1, 9, "EESOP Scheme $"},
        {2, 9, "CSOP Scheme $"},
        {3, 9, "ERIS(Start Up)$"},
        {3, 11, "Gross Amt of \nStock Option Gain $"},
        {0, 10, "Gross Amt \nof Stock \nOption Gain $"},
    };
    for (const auto& t : titles) {
        EXPECT_EQ(entry.grids[t.page]->model()->headerData(t.column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), t.title)
            << t.page << " " << t.column;
    }
    EXPECT_EQ(entry.PageControl1->tabText(4), QStringLiteral("Remark"));

    // A row stored through the grid gets its amounts; without a share type it is refused.
    ASSERT_EQ(entry.wwTable1->recordCount(), 1);
    dataui::RecordGridModel* model = entry.grids[0]->recordModel();
    ASSERT_TRUE(model->setData(model->index(0, 5), QStringLiteral("1"), Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(0, 7), QStringLiteral("1.23456"), Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(0, 8), QStringLiteral("100"), Qt::EditRole));
    entry.BitBtnSaveClick();
    EXPECT_EQ(rows("SELECT GROSS_NQTE || '|' || GROSS_SOG FROM APPD8B WHERE EMP_NO = :E", {{"E", withRows}}), QStringList{"23.45|23.45"});
    EXPECT_FALSE(model->flags(model->index(0, 10)) & Qt::ItemIsEditable);

    ASSERT_TRUE(model->setData(model->index(0, 2), QString(), Qt::EditRole));
    entry.BitBtnSaveClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Invalid Blank Share Type!")});
    EXPECT_TRUE(entry.wwTable1->isEditing());
    ui->answer(ui::Answer::No, QStringLiteral("Save record?"));
    entry.close();
    EXPECT_FALSE(entry.wwTable1->isEditing());
}

TEST_P(FormShareTest, TheListDeletesEveryRowOfTheMarkedEmployees)
{
    exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, COMPANY_CODE) VALUES (:E, '2022', 2, 'REM', 'X'), (:E, '2021', 1, 'REM', '')",
         {{"E", withRows}});
    TFormShareList list(*conn, context);
    ASSERT_EQ(list.list->rowCount(), 2);  // one line per company code
    list.BitBtnDeleteClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Please select at least a record to delete!")});
    list.list->setData(list.list->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    ui->answer(ui::Answer::No, QStringLiteral("Delete Record?"));
    list.BitBtnDeleteClick();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B"), QStringList{"3"});
    list.list->setData(list.list->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete Record?"));
    list.BitBtnDeleteClick();
    EXPECT_EQ(rows("SELECT YEAR FROM APPD8B"), QStringList{"2021"});
    EXPECT_EQ(list.list->rowCount(), 0);
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormShareTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
