// The editors whose closing stores or asks, closed the ways a person closes them (the Close button,
// Esc, the window manager's close), with the keys and clicks given through the window; and the
// editors where Esc restores the layout instead, which it leaves open.
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/ui/FormBonus1.h"
#include "maintenance/ui/FormEmpLink.h"
#include "maintenance/ui/FormIR8S.h"
#include "maintenance/ui/FormShare.h"
#include "maintenance/ui/FormShareList.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "support/CloseThroughWindow.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::CloseBy;

const struct {
    CloseBy how;
    const char* name;
} Ways[] = {{CloseBy::Button, "Close button"}, {CloseBy::Esc, "Esc"}, {CloseBy::WindowClose, "window manager"}};

class CloseRuleTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    testing_support::ScriptedUiGuard ui;
};

// Esc after a cell was typed in closed the editor at once with the row neither stored nor asked about.
TEST_P(CloseRuleTest, AnEditedShareRowIsAskedAboutHoweverTheEditorIsClosed)
{
    const QVariantMap e{{"E", emp}};
    const char* stored = "SELECT printf('%.0f|%.2f|%.2f', NUM_SHARE_ACQ, GROSS_NQTE, GROSS_SOG) FROM APPD8B WHERE EMP_NO = :E";
    for (const auto& way : Ways) {
        for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
            SCOPED_TRACE(std::string(way.name) + (answer == ui::Answer::Yes ? ", Yes" : ", No"));
            exec("DELETE FROM APPD8B");
            exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE, PRICE_SO, MKT_VAL_ESO, NUM_SHARE_ACQ, GROSS_NQTE, "
                 "GROSS_SOG) VALUES (:E, '2022', 1, 'A_ESOP', 'ESOP', 1, 1.5, 20000, 10000, 10000)",
                 e);
            TFormShare entry(*conn, context);
            entry.EntryEmployeeNo = emp;
            entry.EntryEmployeeName = QStringLiteral("someone");
            ASSERT_TRUE(entry.PrepareForm());
            EXPECT_TRUE(testing_support::ShowActive(entry));
            dataui::RecordGridModel* model = entry.grids[0]->recordModel();
            const QModelIndex acquired = model->index(0, 8);
            testing_support::TypeIntoCellThroughWindow(*entry.grids[0], acquired, QStringLiteral("300"));
            ASSERT_TRUE(entry.wwTable1->isEditing());
            ASSERT_EQ(model->data(acquired).toString(), QStringLiteral("300.00000"));

            ui->clear();
            ui->answer(answer, QStringLiteral("Save record?"));
            testing_support::CloseThroughWindow(entry, entry.BitBtnClose, way.how);
            EXPECT_EQ(ui->questions(), QStringList{QStringLiteral("Save record?")});
            EXPECT_FALSE(entry.isVisible());
            EXPECT_FALSE(entry.wwTable1->isEditing());
            EXPECT_EQ(rows(stored, e), QStringList{answer == ui::Answer::Yes ? "300|150.00|150.00" : "20000|10000.00|10000.00"});
        }
    }
}

// The share editor as the officer reaches it: the second employee's line clicked in the list, Edit
// clicked, the cell typed and the editor closed, all through the windows and in the list's own modal
// show. The editor's boxes, the question and the stored row all name the employee of that line; the
// other employee's row stays as it was. A number still in the cell's editor (no Return) counts as typed
// for the Close button and the window manager's close alike; Esc there only leaves the cell.
TEST_P(CloseRuleTest, TheShareEditorOpenedByTheListsEditStoresTheShownEmployeesRowHoweverItIsClosed)
{
    const char* stored = "SELECT EMP_NO || '|' || printf('%.0f', NUM_SHARE_ACQ) FROM APPD8B ORDER BY EMP_NO";
    const struct {
        CloseBy how;
        const char* name;
        bool confirmed;
    } closings[] = {{CloseBy::Button, "Close button", true},
                    {CloseBy::Esc, "Esc", true},
                    {CloseBy::WindowClose, "window manager", true},
                    {CloseBy::Button, "Close button, the number still in its cell", false},
                    {CloseBy::WindowClose, "window manager, the number still in its cell", false}};
    for (const auto& way : closings) {
        for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
            SCOPED_TRACE(std::string(way.name) + (answer == ui::Answer::Yes ? ", Yes" : ", No"));
            exec("DELETE FROM APPD8B");
            for (const QString& employee : {emp, other})
                exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE, PRICE_SO, MKT_VAL_ESO, NUM_SHARE_ACQ) "
                     "VALUES (:E, '2022', 1, 'A_ESOP', 'ESOP', 1, 1.5, 20000)",
                     {{"E", employee}});
            TFormShareList list(*conn, context);
            EXPECT_TRUE(testing_support::ShowActive(list));
            ASSERT_EQ(list.list->rowCount(), 2);
            const int otherLine = list.list->value(0, QStringLiteral("EMP_NO")).toString() == other ? 0 : 1;
            const QRect line = list.wwDBGrid1->visualRect(list.wwDBGrid1->model()->index(otherLine, 1));
            QTest::mouseClick(list.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              list.wwDBGrid1->viewport()->mapTo(&list, line.center()));

            QString boxes;
            bool closed = false;
            ui->clear();
            ui->answer(answer, QStringLiteral("Save record?"));
            ui->onDialog([&](QDialog& dialog) {
                auto& entry = static_cast<TFormShare&>(dialog);
                closed = testing_support::ExecAndCloseThroughWindow(entry, entry.BitBtnClose, way.how, [&] {
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(&entry));
                    boxes = entry.wwDBLookupComboEmp->currentText() + '|' + entry.EditName->text();
                    testing_support::TypeIntoCellThroughWindow(*entry.grids[0], entry.grids[0]->model()->index(0, 8),
                                                               QStringLiteral("300"), way.confirmed);
                });
                return entry.result();
            });
            const std::size_t shownBefore = ui->dialogTitles.size();
            testing_support::ClickThroughWindow(list, *list.BitBtnEdit);
            EXPECT_TRUE(closed);
            ASSERT_EQ(ui->dialogTitles.size(), shownBefore + 1);
            EXPECT_EQ(ui->dialogTitles.back(), QStringLiteral("Stock Option Data Entry"));
            EXPECT_TRUE(boxes.startsWith(other + '|')) << boxes.toStdString();
            EXPECT_EQ(ui->questions(), QStringList{QStringLiteral("Save record?")});
            const QString changed = answer == ui::Answer::Yes ? QStringLiteral("300") : QStringLiteral("20000");
            QStringList expected{emp + "|20000", other + '|' + changed};
            expected.sort();
            EXPECT_EQ(rows(stored), expected);
        }
    }
}

// The bonus view stores a row in edit as it closes; a store that another user's change refuses keeps
// it open with the refusal shown.
TEST_P(CloseRuleTest, TheBonusViewStoresItsEditedRowHoweverItIsClosedAndARefusedStoreKeepsItOpen)
{
    const QVariantMap e{{"E", emp}};
    const char* stored = "SELECT printf('%.2f|%.2f', BONUSP, NSPRATE) FROM YTDEMPL WHERE EMPCODE = :E";
    for (const auto& way : Ways) {
        for (const bool changedMeanwhile : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (changedMeanwhile ? ", changed by another user" : ""));
            exec("DELETE FROM YTDEMPL WHERE EMPCODE = :E", e);
            exec("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP, NSPRATE) VALUES (:E, '202203', 'E', 10, 0)", e);
            TFormBonus1 form(*conn, context);
            form.ChooseEmployee(emp);
            ASSERT_EQ(form.Rows()->recordCount(), 1);
            EXPECT_TRUE(testing_support::ShowActive(form));
            testing_support::TypeIntoCellThroughWindow(*form.wwDBGrid1, form.wwDBGrid1->model()->index(0, 5),
                                                       QStringLiteral("12.5"));
            ASSERT_TRUE(form.Rows()->isEditing());
            if (changedMeanwhile)
                exec("UPDATE YTDEMPL SET BONUSP = 11 WHERE EMPCODE = :E", e);

            ui->clear();
            testing_support::CloseThroughWindow(form, form.BitBtnClose, way.how);
            EXPECT_EQ(form.isVisible(), changedMeanwhile);
            EXPECT_EQ(ui->messages(), changedMeanwhile ? QStringList{db::Table::kChangedByAnotherUser} : QStringList());
            EXPECT_EQ(rows(stored, e), QStringList{changedMeanwhile ? "11.00|0.00" : "10.00|12.50"});
        }
    }
}

// A number still in a bonus cell's editor (no Return) is stored by the Close button and by the window
// manager's close alike.
TEST_P(CloseRuleTest, TheBonusViewStoresANumberStillInItsCellHoweverItIsClosed)
{
    const QVariantMap e{{"E", emp}};
    for (const CloseBy how : {CloseBy::Button, CloseBy::WindowClose}) {
        SCOPED_TRACE(how == CloseBy::Button ? "Close button" : "window manager");
        exec("DELETE FROM YTDEMPL WHERE EMPCODE = :E", e);
        exec("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP) VALUES (:E, '202203', 'E', 10)", e);
        TFormBonus1 form(*conn, context);
        form.ChooseEmployee(emp);
        EXPECT_TRUE(testing_support::ShowActive(form));
        testing_support::TypeIntoCellThroughWindow(*form.wwDBGrid1, form.wwDBGrid1->model()->index(0, 2),
                                                   QStringLiteral("444"), false);
        testing_support::CloseThroughWindow(form, form.BitBtnClose, how);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(rows("SELECT printf('%.2f', BONUSP) FROM YTDEMPL WHERE EMPCODE = :E", e), QStringList{"444.00"});
    }
}

// Esc in these editors puts the window back to its designed size and closes nothing: the row in edit
// is neither stored nor asked about.
TEST_P(CloseRuleTest, EscInTheEditorsThatRestoreTheirLayoutLeavesThemOpen)
{
    struct Editor {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        std::function<db::RecordSet&(QDialog&)> rows;
        const char* field;
        QString value;
    };
    const Editor editors[] = {
        {"IR8S",
         [&] { return std::make_unique<TFormIR8S>(*conn, context, &feedback); },
         [](QDialog& d) -> db::RecordSet& { return *static_cast<TFormIR8S&>(d).Ir8sRows(); },
         "PERIOD",
         QStringLiteral("202211")},
        {"linked employees",
         [&] { return std::make_unique<TFormEmpLink>(*conn, context, &feedback); },
         [](QDialog& d) -> db::RecordSet& { return *static_cast<TFormEmpLink&>(d).Links(); },
         "EMP_NO1",
         emp},
    };
    for (const Editor& editor : editors) {
        SCOPED_TRACE(editor.name);
        const std::unique_ptr<QDialog> form = editor.make();
        const QSize designed = form->size();
        db::RecordSet& rowsInEdit = editor.rows(*form);
        ASSERT_TRUE(rowsInEdit.append());
        ASSERT_TRUE(rowsInEdit.setValue(QLatin1String(editor.field), editor.value));
        EXPECT_TRUE(testing_support::ShowActive(*form));
        form->resize(designed + QSize(200, 100));
        testing_support::PressEscThroughWindow(*form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->size(), designed);
        EXPECT_TRUE(rowsInEdit.isEditing());
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
        rowsInEdit.cancel();
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CloseRuleTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
