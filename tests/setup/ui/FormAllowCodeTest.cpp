/*
 * Drives the allowance code window through its handlers, its grid and its cell setters, then
 * checks the window's state and, with SQL, the tables behind it. Most preparing SQL runs before
 * FormCreate, which loads the rows. Answers to questions are queued on the recording ui before the
 * call that asks, and shown messages collect there until they are cleared. An edit stays in its
 * row until StoreCurrent, a cursor move or FormCloseQuery settles it, and several tests depend on
 * which of these comes first.
 */
#include "setup/ui/FormAllowCode.h"

#include "../SetupFixture.h"
#include "platform/dataui/RecordGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>

namespace {

using FormAllowCodeTest = setup_fixture::AdminDemoTest;

} // namespace

TEST_F(FormAllowCodeTest, AddingACodeThroughTheGridStoresItAndADuplicateStaysInInsert)
{
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    form.FormShow();
    const int codes = form.Grid->model()->rowCount();
    form.AddCode();
    ASSERT_TRUE(form.isInserting());
    const int row = form.currentRow();
    // The new row goes to the end: with n codes loaded, its index is n.
    EXPECT_EQ(row, codes);
    form.setCell(row, TFormAllowCode::ColCode, QStringLiteral("HOUSE"));
    form.setCell(row, TFormAllowCode::ColDesc, QStringLiteral("Housing"));
    form.setCell(row, TFormAllowCode::ColTax, QStringLiteral("12"));
    form.setCell(row, TFormAllowCode::ColBenefit, QStringLiteral("OTHER_BENEFIT"));
    ASSERT_TRUE(form.StoreCurrent());
    // IS_FUND was never entered, so the N is a default filled in on storing. A NULL in one of the
    // three columns would make the whole joined text NULL.
    EXPECT_EQ(one(QStringLiteral("SELECT IS_TAX || '|' || BFIELD || '|' || IS_FUND FROM ALLOWNCE WHERE ALLOW_CODE = 'HOUSE'")),
              QStringLiteral("12|OTHER_BENEFIT|N"));
    EXPECT_EQ(form.Grid->model()->rowCount(), codes + 1);

    form.AddCode();
    const int again = form.currentRow();
    form.setCell(again, TFormAllowCode::ColCode, QStringLiteral("HOUSE"));
    EXPECT_FALSE(form.StoreCurrent());
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Duplicate Allowance Code found !")});
    EXPECT_TRUE(form.isInserting());
    // The refused row is still pending, so closing asks about it. Answering No drops it and lets
    // the window close, which leaves the one HOUSE row stored earlier.
    ui->answer(ui::Answer::No, QStringLiteral("Code Table Changed, Save ?"));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'HOUSE'")), QStringLiteral("1"));
}

// There are two kinds of reserved code. &X can be deleted after a second question, while MOSQ is
// refused outright after the first.
TEST_F(FormAllowCodeTest, DeletingAReservedCodeAsksAndNoRefuses)
{
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", TRNNO) VALUES ('&X', '2022', 'Reserved', 900)"));
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    form.setCurrentRow(form.rowOf(QStringLiteral("&X")));
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete record ?"));
    // Asked only once the general question has been answered with Yes, so the answers are queued
    // in that order.
    ui->answer(ui::Answer::No, QStringLiteral("You try to delete reserved code  ?"));
    form.DeleteCode();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Press any key to continue !")});
    EXPECT_GE(form.rowOf(QStringLiteral("&X")), 0);

    ui->clear();
    form.setCurrentRow(form.rowOf(QStringLiteral("&X")));
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete record ?"));
    ui->answer(ui::Answer::Yes, QStringLiteral("You try to delete reserved code  ?"));
    form.DeleteCode();
    EXPECT_EQ(form.rowOf(QStringLiteral("&X")), -1);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = '&X'")), QStringLiteral("0"));

    // Takes away the code's transactions, so that the refusal below comes from the code being
    // reserved and not from its being in use.
    exec(QStringLiteral("DELETE FROM P_DTRXAW WHERE ALLW_DED_CODE = 'MOSQ'"));
    form.setCurrentRow(form.rowOf(QStringLiteral("MOSQ")));
    ui->clear();
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete record ?"));
    form.DeleteCode();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Sorry,delete reserved code not allowed !")});
    // Nothing is left in the queue, so the one question was really asked before the refusal.
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_F(FormAllowCodeTest, AUsedCodeWithoutTaxLineIsRedButAFundCodeNever)
{
    // Both codes lose their tax line and both get a transaction below, so the only difference left
    // between them is that SINDA is a fund code.
    exec(QStringLiteral("UPDATE ALLOWNCE SET IS_TAX = NULL WHERE ALLOW_CODE IN ('MEAL', 'SINDA')"));
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                        "('E1', '202203', 'M', 'MEAL', 5), ('E1', '202203', 'M', 'SINDA', 1)"));
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    const int meal = form.rowOf(QStringLiteral("MEAL"));
    EXPECT_TRUE(form.isRed(meal));
    // The model must hand the grid the same verdict as isRed, or the row would count as red
    // without being painted so.
    EXPECT_EQ(form.Grid->model()->index(meal, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(form.isRed(form.rowOf(QStringLiteral("SINDA"))));
    EXPECT_FALSE(form.isRed(form.rowOf(QStringLiteral("TRANSP"))));
    // The colour follows the cell as typed; nothing has been stored at this point.
    form.setCell(meal, TFormAllowCode::ColTax, QStringLiteral("6"));
    EXPECT_FALSE(form.isRed(meal));
}

TEST_F(FormAllowCodeTest, ViewOnlyUsersChangeOnlyTheBenefitColumn)
{
    // Set before the window is built, which takes the context in its constructor.
    ctx.ViewDataRight = QStringLiteral("T");
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    const int rows = form.Grid->model()->rowCount();
    form.AddCode();
    EXPECT_EQ(form.Grid->model()->rowCount(), rows);
    const int meal = form.rowOf(QStringLiteral("MEAL"));
    form.setCurrentRow(meal);
    // The edits to description and tax line are dropped without a message, and the cells keep
    // their old values. Only the benefit edit takes effect, and it alone makes closing ask whether
    // to save.
    form.setCell(meal, TFormAllowCode::ColDesc, QStringLiteral("Changed"));
    form.setCell(meal, TFormAllowCode::ColTax, QStringLiteral("1"));
    form.setCell(meal, TFormAllowCode::ColBenefit, QStringLiteral("DRIVER"));
    EXPECT_EQ(form.cell(meal, TFormAllowCode::ColDesc), QStringLiteral("Meal Allowance"));
    EXPECT_EQ(form.cell(meal, TFormAllowCode::ColTax), QStringLiteral("6"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Code Table Changed, Save ?"));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(one(QStringLiteral("SELECT BFIELD FROM ALLOWNCE WHERE ALLOW_CODE = 'MEAL'")), QStringLiteral("DRIVER"));
}

TEST_F(FormAllowCodeTest, AMissingCompanySetupIsReportedAndTheWindowStillOpens)
{
    exec(QStringLiteral("DELETE FROM PAYPARA1"));
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    // The full list is compared, so this must be the only message. The codes are loaded in spite
    // of it.
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Company Setup undefined !")});
    EXPECT_GT(form.Grid->model()->rowCount(), 0);
}

TEST_F(FormAllowCodeTest, SortingByDescriptionChangesTheSearchLabelAndTheSearchFindsByPrefix)
{
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    form.SortedBy->setCurrentIndex(1);
    EXPECT_EQ(form.SearchLabel->text(), QStringLiteral("Search Desc :"));
    EXPECT_EQ(form.cell(0, TFormAllowCode::ColDesc), QStringLiteral("Annual Bonus"));
    // The code COMM does not begin with "sal", so the search follows the sort order and looks at
    // descriptions. It moves the cursor to the match, which is why the current row is read.
    form.SearchChanged(QStringLiteral("sal"));
    EXPECT_EQ(form.cell(form.currentRow(), TFormAllowCode::ColCode), QStringLiteral("COMM"));
}

TEST_F(FormAllowCodeTest, FixedColFreezesTheLeadingColumnsOfTheGrid)
{
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    // A child widget does not count as visible while its window is hidden, so without this the
    // later checks for a visible overlay would fail.
    form.show();
    form.FormShow();
    auto* overlay = form.Grid->findChild<QTableView*>(QStringLiteral("FrozenColumns"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    // A value of 2 freezes columns 0 and 1: column 1 shows in the overlay, column 2 is hidden
    // there, and the overlay is exactly as wide as the two together. At 0 the overlay disappears.
    form.FixedCol->setValue(2);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->isColumnHidden(1));
    EXPECT_TRUE(overlay->isColumnHidden(2));
    EXPECT_EQ(overlay->width(), form.Grid->columnWidth(0) + form.Grid->columnWidth(1));
    form.FixedCol->setValue(0);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(form.FormCloseQuery());
}

// Leaving a row is what stores it. A successful store lets the cursor go, a refused one holds it
// in place.
TEST_F(FormAllowCodeTest, AnEditIsStoredWithItsAuditRowsWhenTheCursorLeavesTheRow)
{
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    form.show();
    const int meal = form.rowOf(QStringLiteral("MEAL"));
    // Any row but MEAL's will do: row 1 if MEAL is first, otherwise row 0.
    const int other = meal == 0 ? 1 : 0;
    const QModelIndex code = form.Grid->model()->index(meal, TFormAllowCode::ColCode);
    EXPECT_FALSE(form.Grid->model()->flags(code) & Qt::ItemIsEditable) << "a stored code is not typed over";

    const QString audits = one(QStringLiteral("SELECT COUNT(*) FROM USERAUDIT"));
    form.setCurrentRow(meal);
    // The blanks around the text are trimmed on storing, so "  Meals  " becomes "Meals" in both
    // the table and the audit row.
    form.setCell(meal, TFormAllowCode::ColDesc, QStringLiteral("  Meals  "));
    EXPECT_EQ(one(QStringLiteral("SELECT \"DESC\" FROM ALLOWNCE WHERE ALLOW_CODE = 'MEAL'")), QStringLiteral("Meal Allowance"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USERAUDIT")), audits);

    form.setCurrentRow(other);
    EXPECT_EQ(form.currentRow(), other);
    EXPECT_EQ(one(QStringLiteral("SELECT \"DESC\" FROM ALLOWNCE WHERE ALLOW_CODE = 'MEAL'")), QStringLiteral("Meals"));
    EXPECT_EQ(one(QStringLiteral("SELECT NEW_VALUE FROM USERAUDIT WHERE OPERATION = 'CHANGE' AND UPPER(FIELD_NAME) = 'DESC' "
                                 "ORDER BY rowid DESC LIMIT 1")),
              QStringLiteral("Meals"));
    // The description is also kept as a heading in RTABLE, tied to the code by TRNNO, and must
    // change together with it.
    EXPECT_EQ(one(QStringLiteral("SELECT HEADING FROM RTABLE WHERE NO = (SELECT TRNNO FROM ALLOWNCE WHERE ALLOW_CODE = 'MEAL')")),
              one(QStringLiteral("SELECT \"DESC\" FROM ALLOWNCE WHERE ALLOW_CODE = 'MEAL'")));

    // A new row whose store is refused keeps the cursor, in insert with what was typed.
    form.AddCode();
    const int added = form.currentRow();
    EXPECT_TRUE(form.Grid->model()->flags(form.Grid->model()->index(added, TFormAllowCode::ColCode)) & Qt::ItemIsEditable);
    form.setCell(added, TFormAllowCode::ColCode, QStringLiteral("MEAL"));
    form.setCurrentRow(other);
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Duplicate Allowance Code found !")});
    EXPECT_TRUE(form.isInserting());
    EXPECT_EQ(form.currentRow(), added);
    EXPECT_EQ(form.cell(added, TFormAllowCode::ColCode), QStringLiteral("MEAL"));
    // Removes the refused row first, because closing with a pending row would ask a question for
    // which no answer is queued.
    form.CancelCurrent();
    EXPECT_TRUE(form.FormCloseQuery());
}

TEST_F(FormAllowCodeTest, F4InTheGridAsksAndACodeUsedThisYearStays)
{
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", TRNNO) VALUES ('OLD', '2022', 'Old code', 901)"));
    // The heading that belongs to OLD through number 901. Deleting the code must remove it too.
    exec(QStringLiteral("INSERT INTO RTABLE (NO, HEADING, CODE) VALUES (901, 'Old code', 'AMOUNT')"));
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                        "('E1', '202203', 'M', 'MEAL', 5)"));
    TFormAllowCode form(*conn, ctx);
    form.FormCreate();
    form.show();
    // Sends the key straight to the grid, so the shortcut itself is tested and not just
    // DeleteCode. sendEvent returns after the key has been handled, so the event can live on the
    // stack and the results can be checked at once.
    const auto pressF4 = [&form] {
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(form.Grid, &f4);
    };

    form.setCurrentRow(form.rowOf(QStringLiteral("MEAL")));
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete record ?"));
    pressF4();
    // The question comes before the check for use, so the Yes is taken even though the code stays.
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Sorry !,Allowance code existed in Transaction")});
    EXPECT_GE(form.rowOf(QStringLiteral("MEAL")), 0);

    ui->clear();
    const int rows = form.Grid->model()->rowCount();
    form.setCurrentRow(form.rowOf(QStringLiteral("OLD")));
    ui->answer(ui::Answer::No, QStringLiteral("Are you sure to delete record ?"));
    pressF4();
    EXPECT_EQ(form.Grid->model()->rowCount(), rows);
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete record ?"));
    // The cursor is still on OLD after the No, so the same key now deletes it without selecting
    // the row again.
    pressF4();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(form.Grid->model()->rowCount(), rows - 1);
    EXPECT_EQ(form.rowOf(QStringLiteral("OLD")), -1);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM RTABLE WHERE NO = 901")), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT OPERATION FROM USERAUDIT WHERE UPPER(FIELD_NAME) = 'ALLOW_CODE' "
                                    "AND OLD_VALUE = 'OLD'")),
              QStringList{QStringLiteral("DELETE")});
    EXPECT_EQ(ui->pendingAnswers(), 0);
}
