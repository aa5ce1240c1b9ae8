// The share-option list and entry form over the demo company, offscreen.
#include "maintenance/ui/FormShare.h"
#include "maintenance/ui/FormShareList.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "maintenance/MaintenanceDemo.h"
#include "shell/ui/LookupDialog.h"
#include "support/CloseThroughWindow.h"
#include "support/ScriptedUi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test one employee with a single share row and one with none, which is the difference
// between editing an existing employee and adding a new one. The tests drive the list and the
// entry form, then read APPD8B by SQL to see what was really written.
class FormShareTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        // withRows owns the one row inserted below, in group 1 of 2022; without has none once the
        // table is emptied. The tests rely on this split.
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

    // The new rows are expected to carry this number and name, so there must be exactly one such
    // row for the year.
    const QStringList company = rows("SELECT CO_REG || '|' || COMPANY FROM PAYPARA1 WHERE YEAR = '2022'");
    ASSERT_EQ(company.size(), 1);
    // The expectations in the callback prove nothing if it is never called, so the flag is
    // asserted after the click.
    bool shown = false;
    list.beforeEntryShown = [&](TFormShare& entry) {
        shown = true;
        EXPECT_TRUE(entry.wwDBLookupComboEmp->isEnabled());
        EXPECT_EQ(entry.wwDBLookupComboEmp->findText(withRows), -1) << "a new employee has no rows yet";
        // Choosing already writes the group's rows and locks the box, so the employee cannot be
        // changed afterwards.
        entry.EmployeeChosen(without);
        EXPECT_FALSE(entry.wwDBLookupComboEmp->isEnabled());
        EXPECT_EQ(entry.wwTable1->recordCount(), 3);  // the page "EEBR" of the new group
        entry.NewShareGroup();                         // the group exists: nothing more
        // The page number is the group number: at 2 the same call finds no group and adds another
        // 13 rows.
        entry.SpinEdit1->setValue(2);
        entry.NewShareGroup();
    };
    // Rejecting the dialog ends the click, and the rows written while choosing the employee
    // remain.
    ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
    list.BitBtnNewClick();
    ASSERT_TRUE(shown);
    QStringList expected;
    // Four share types with three rows each and one remark row make 13. INC_NO gives the order in
    // which they were added, and each row carries the company's number and name.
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
    // The employee is set before PrepareForm, which loads his rows by it.
    entry.EntryEmployeeNo = withRows;
    entry.EntryEmployeeName = QStringLiteral("someone");
    ASSERT_TRUE(entry.PrepareForm());
    // The same column number means different things from page to page: column 9 is the scheme
    // amount on pages 1 to 3, and the gross gain stands at 10 on page 0 but at 11 on page 3. The
    // line breaks are part of the titles and differ between pages 0 and 1 in column 7.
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
    // Columns 5, 7 and 8 take 1, 1.23456 and 100, so the gain is (1.23456 - 1) x 100 = 23.456. The
    // stored amounts are 23.45: the third decimal is cut off, where rounding would give 23.46.
    ASSERT_TRUE(model->setData(model->index(0, 5), QStringLiteral("1"), Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(0, 7), QStringLiteral("1.23456"), Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(0, 8), QStringLiteral("100"), Qt::EditRole));
    entry.BitBtnSaveClick();
    EXPECT_EQ(rows("SELECT GROSS_NQTE || '|' || GROSS_SOG FROM APPD8B WHERE EMP_NO = :E", {{"E", withRows}}), QStringList{"23.45|23.45"});
    // The gross gain is computed on saving, so its cell takes no input.
    EXPECT_FALSE(model->flags(model->index(0, 10)) & Qt::ItemIsEditable);

    // The grid accepts the blank share type; only saving refuses it, and the row then stays open
    // for correction.
    ASSERT_TRUE(model->setData(model->index(0, 2), QString(), Qt::EditRole));
    entry.BitBtnSaveClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Invalid Blank Share Type!")});
    EXPECT_TRUE(entry.wwTable1->isEditing());
    // The refused row is still being edited, so closing asks about it, and No drops the edit.
    ui->answer(ui::Answer::No, QStringLiteral("Save record?"));
    entry.close();
    EXPECT_FALSE(entry.wwTable1->isEditing());
}

// The company's name and number reach the Appendix 8B file and refuse a control character; the
// remarks reach no file and keep their line breaks.
TEST_P(FormShareTest, FieldsForTheFileRefuseAControlCharacterAndRemarksKeepTheirLineBreaks)
{
    TFormShare entry(*conn, context);
    entry.EntryEmployeeNo = withRows;
    entry.EntryEmployeeName = QStringLiteral("someone");
    ASSERT_TRUE(entry.PrepareForm());
    ASSERT_EQ(entry.wwTable1->recordCount(), 1);
    // Both fields are tried with a line break and with a tab, and each is refused on entry, before
    // any post.
    for (const char* field : {"COMPY_NAME", "RCB_NO"}) {
        for (const QString& text : {QStringLiteral("Granting\nCo"), QStringLiteral("Granting\tCo")}) {
            EXPECT_FALSE(entry.wwTable1->setValue(QLatin1String(field), text)) << field;
            EXPECT_TRUE(entry.wwTable1->lastError().contains(QStringLiteral("cannot carry"))) << entry.wwTable1->lastError().toStdString();
        }
    }
    // The same kind of line break that was refused above is accepted here.
    for (const char* remark : {"REMARK1", "REMARK2"})
        EXPECT_TRUE(entry.wwTable1->setValue(QLatin1String(remark), QStringLiteral("first\nsecond"))) << remark;
    // The accepted remarks leave the row in edit, so closing asks; No ends the test without
    // storing them.
    ui->answer(ui::Answer::No, QStringLiteral("Save record?"));
    entry.close();
}

TEST_P(FormShareTest, TheListDeletesEveryRowOfTheMarkedEmployees)
{
    // The employee now has three rows: two in 2022, one without a company code and one with X, and
    // one in 2021. The list shows the two of 2022 only.
    exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, COMPANY_CODE) VALUES (:E, '2022', 2, 'REM', 'X'), (:E, '2021', 1, 'REM', '')",
         {{"E", withRows}});
    TFormShareList list(*conn, context);
    ASSERT_EQ(list.list->rowCount(), 2);  // one line per company code
    // With nothing marked there is a message and no question, so no answer is queued for this
    // click.
    list.BitBtnDeleteClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Please select at least a record to delete!")});
    // Only one of the employee's two lines is marked, yet the delete further down removes both.
    list.list->setData(list.list->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    ui->answer(ui::Answer::No, QStringLiteral("Delete Record?"));
    list.BitBtnDeleteClick();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B"), QStringList{"3"});
    // The line is marked again so that the second attempt does not depend on the mark outliving
    // the No.
    list.list->setData(list.list->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete Record?"));
    list.BitBtnDeleteClick();
    // The delete goes by employee and year: both company codes of 2022 are gone and the row of
    // 2021 is kept, though the list no longer shows a line.
    EXPECT_EQ(rows("SELECT YEAR FROM APPD8B"), QStringList{"2021"});
    EXPECT_EQ(list.list->rowCount(), 0);
    // No answer is left over, so each of the two marked deletes did ask its question.
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_P(FormShareTest, TheEntryFormsDeleteRemovesTheWholeGroupOfItsPageNumber)
{
    TFormShare entry(*conn, context);
    entry.EntryEmployeeNo = withRows;
    entry.EntryEmployeeName = QStringLiteral("someone");
    ASSERT_TRUE(entry.PrepareForm());
    // Group 2 is created through the form and group 1 keeps its single row, so a delete that
    // reached too far would show.
    entry.SpinEdit1->setValue(2);
    entry.NewShareGroup();
    // A filled remark row must go with the rest of its group, although it belongs to another page
    // than the share rows.
    exec("UPDATE APPD8B SET REMARK1 = 'kept until deleted' WHERE EMP_NO = :E AND GRPID = 2 AND TYPE = 'REM'", {{"E", withRows}});
    ASSERT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = :E AND GRPID = 2", {{"E", withRows}}), QStringList{"13"});

    ui->answer(ui::Answer::No, QStringLiteral("Delete the record?"));
    entry.BitBtnDelete->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = :E AND GRPID = 2", {{"E", withRows}}), QStringList{"13"});
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete the record?"));
    entry.BitBtnDelete->click();
    // Group number and type are joined, so 1A_ESOP is the untouched row of group 1.
    EXPECT_EQ(rows("SELECT GRPID || TYPE FROM APPD8B WHERE EMP_NO = :E", {{"E", withRows}}), QStringList{"1A_ESOP"});
    // The form shows no rows after the delete, while group 1 still has its row in the table.
    EXPECT_EQ(entry.wwTable1->recordCount(), 0);
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_P(FormShareTest, RecalculateFromTheListRecomputesPageThirtyAndLeavesPageThirtyOne)
{
    // Both groups get the same prices and zero amounts, so any difference afterwards comes from
    // the group number alone: 30 is the last one recalculated.
    for (int page : {30, 31})
        exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE, PRICE_SO, MKT_VAL_ESO, NUM_SHARE_ACQ, GROSS_NQTE, "
             "GROSS_SOG) VALUES (:E, '2022', :P, 'A_ESOP', 'ESOP', 1, 1.23456, 100, 0, 0)",
             {{"E", withRows}, {"P", page}});
    TFormShareList list(*conn, context);
    // After a No, no amount may have changed from zero.
    ui->answer(ui::Answer::No, QStringLiteral("Recalculate Record?"));
    list.BitBtnRecalc->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE GROSS_SOG <> 0"), QStringList{"0"});
    ui->answer(ui::Answer::Yes, QStringLiteral("Recalculate Record?"));
    list.BitBtnRecalc->click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Process Recalculation Done !")});
    // The format fixes two decimals so that zero reads the same however it is stored. It would
    // print 23.456 as 23.46, so 23.45 shows that the stored amount was already cut. The condition
    // on GRPID leaves out the row from SetUp.
    EXPECT_EQ(rows("SELECT GRPID || '|' || printf('%.2f|%.2f', GROSS_NQTE, GROSS_SOG) FROM APPD8B WHERE EMP_NO = :E AND "
                   "GRPID >= 30 ORDER BY GRPID",
                   {{"E", withRows}}),
              QStringList({"30|23.45|23.45", "31|0.00|0.00"}));
    // Three groups still make one line, since none of the rows has a company code.
    EXPECT_EQ(list.list->rowCount(), 1);
}

TEST_P(FormShareTest, EnteringTheEmployeeBoxStartsAtPageOneAndItsLookupChoosesTheEmployee)
{
    TFormShare entry(*conn, context);
    // The marker stands in for an employee number and opens the form with nobody chosen yet.
    entry.EntryEmployeeNo = TFormShare::NewEmployeeMarker;
    ASSERT_TRUE(entry.PrepareForm());
    entry.SpinEdit1->setValue(5);
    // The focus event is sent straight to the box, so the form need not be visible or active.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(entry.wwDBLookupComboEmp, &focus);
    EXPECT_EQ(entry.SpinEdit1->value(), 1);

    // Starts at a value no row count can have, so a look-up that never opened fails the comparison
    // below.
    int listed = -1;
    QStringList titles;
    // The page is moved off 1 again: the 13 rows found in group 1 at the end show that choosing
    // through the look-up also starts at page one.
    entry.SpinEdit1->setValue(3);
    ui->onDialog([&](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        listed = lookup.rowCount();
        for (int c = 0; c < lookup.Grid->columnCount(); ++c)
            titles << lookup.Grid->horizontalHeaderItem(c)->text();
        // An employee who already has rows is not offered, so selecting him finds nothing; the
        // second selection is the one that Accepted hands back.
        EXPECT_FALSE(lookup.selectWhere(QStringLiteral("EMP_NO"), withRows)) << "an employee with rows is not new";
        EXPECT_TRUE(lookup.selectWhere(QStringLiteral("EMP_NO"), without));
        return int(QDialog::Accepted);
    });
    entry.EmployeeLookupButton->click();
    EXPECT_EQ(listed, entry.Employees().size());
    EXPECT_EQ(titles, QStringList({"EMP_NO", "EMP_NAME", "LAST_PAYMENT_DATE", "TERMINATION_DATE", "HIRED_DATE"}));
    EXPECT_EQ(entry.wwDBLookupComboEmp->currentText(), without);
    // The look-up button is locked along with the choice, or a second employee could be picked
    // into the same form.
    EXPECT_FALSE(entry.EmployeeLookupButton->isEnabled());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = :E AND GRPID = 1", {{"E", without}}), QStringList{"13"});
}

// The closed employee box moves to the first code that typed letters or an arrow key reach, which can
// be another employee's; only a pick from its open list (or the look-up) chooses, and choosing writes.
TEST_P(FormShareTest, TypingACodeChoosesNobodyAndAPickFromTheOpenListChoosesThatEmployee)
{
    // Sends a press and a release directly to one widget. The text goes along because a combo box
    // searches its list by the typed text, not by the key code.
    auto press = [](QWidget& target, int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&target, &up);
    };
    TFormShare entry(*conn, context);
    entry.EntryEmployeeNo = TFormShare::NewEmployeeMarker;
    ASSERT_TRUE(entry.PrepareForm());
    entry.show();
    QComboBox& box = *entry.wwDBLookupComboEmp;
    box.setFocus();
    // Every row is read in a fixed order, so comparing two readings reveals a write for any
    // employee, not just the typed one.
    const char* allRows = "SELECT EMP_NO || '|' || GRPID || '|' || TYPE FROM APPD8B ORDER BY 1";
    const QStringList before = rows(allRows);
    for (const QString& typed : {withRows, without}) {  // a code the list lacks, and one it holds
        // Qt's key codes for digits and letters run in sequence, so '3' becomes Key_3 and 'b'
        // becomes Key_B, while the text keeps the character as typed.
        for (const QChar c : typed)
            press(box, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c));
        // Neither Return nor an arrow key on the closed box counts as a choice: the rows stay as
        // they were and the box stays open to change.
        press(box, Qt::Key_Return);
        press(box, Qt::Key_Down);
        EXPECT_EQ(rows(allRows), before) << "typed " << typed.toStdString();
        EXPECT_TRUE(box.isEnabled());
    }

    // From here the keys go to the list's own view. The same Return that did nothing in the closed
    // box now picks the current entry, writes the 13 rows and locks the box.
    box.showPopup();
    QAbstractItemView& list = *box.view();
    list.setCurrentIndex(box.model()->index(box.findText(without), 0));
    press(list, Qt::Key_Return);
    EXPECT_EQ(box.currentText(), without);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = :E AND GRPID = 1", {{"E", without}}), QStringList{"13"});
}

// A group without a remark row gets one from the first key typed into a remark: the row keeps that key
// with the rest, and closing with Yes stores what was typed.
TEST_P(FormShareTest, ARemarkTypedIntoAGroupWithoutItsRowIsStoredWhole)
{
    TFormShare entry(*conn, context);
    entry.EntryEmployeeNo = withRows;
    entry.EntryEmployeeName = QStringLiteral("someone");
    ASSERT_TRUE(entry.PrepareForm());
    // Clicks and keys pass through the window in this test, so it has to be shown and active
    // before the first of them.
    ASSERT_TRUE(testing_support::ShowActive(entry));
    QTabBar& tabs = *entry.PageControl1->tabBar();
    // The remark page is the fifth tab, index 4, and is opened by a click at the middle of its
    // tab.
    testing_support::ClickThroughWindow(entry, tabs, tabs.tabRect(4).center());
    ASSERT_EQ(entry.PageControl1->currentIndex(), 4);
    ASSERT_EQ(entry.wwTable1->recordCount(), 0) << "the group has no remark row yet";

    // The first letter typed into the first remark creates the row, and the second remark then
    // goes into that same row. Comparing the text at once catches a first letter lost while the
    // row is being made.
    for (const auto& [edit, text] : {std::pair{entry.EditRemark1, "hello"}, std::pair{entry.EditRemark2, "world"}}) {
        testing_support::ClickThroughWindow(entry, *edit);
        testing_support::TypeThroughWindow(entry, QString::fromLatin1(text));
        EXPECT_EQ(edit->text().toStdString(), text);
    }
    // Queued before the click, because the close button asks while it is being handled.
    ui->answer(ui::Answer::Yes, QStringLiteral("Save record?"));
    testing_support::ClickThroughWindow(entry, *entry.BitBtnClose);
    EXPECT_FALSE(entry.isVisible());
    // Exactly one question is expected, so the two remarks are saved together.
    EXPECT_EQ(ui->questions(), QStringList{QStringLiteral("Save record?")});
    // A single result line means that both remarks share one row in group 1 and that no second
    // remark row was added.
    EXPECT_EQ(rows("SELECT GRPID || '|' || REMARK1 || '|' || REMARK2 FROM APPD8B WHERE EMP_NO = :E AND TYPE = 'REM'", {{"E", withRows}}),
              QStringList{"1|hello|world"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormShareTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
