// The MOSQ overwrite grid over the demo company: its columns and buttons, an edited part recomputing
// the other and staying through a rebuild, the row stored when the cursor leaves it, refused edits,
// deleting after the question, navigation and search, and "Generate" rebuilding the year.
#include "engine/CpfDemoFixture.h"
#include "shell/ui/FormInit.h"
#include "engine/ui/FormMOSQ.h"
#include "engine/ui/MosqGridModel.h"
#include "engine/MosqSplitRebuild.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Transaction.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using cpf_demo::contextFor;
using testing_support::ScriptedUiGuard;

namespace {

using testing_support::column;

// The stored split of one employee: "MOSQ MENDAKI TOTAL ADJUST".
QString stored(db::Connection& conn, const QString& empNo)
{
    // Two fixed decimals make the text comparable with what the grid shows, for example "1.50 8.50
    // 10.00 T". An ADJUST without a value becomes "-", so splitting at spaces gives four parts. A
    // missing row gives an empty string, which the delete tests rely on.
    return column(conn, QStringLiteral("SELECT printf('%.2f %.2f %.2f ', CODE1_AMT, CODE2_AMT, TOTAL_AMT) || "
                                       "COALESCE(ADJUST, '-') FROM CONTR_FUND WHERE YEAR = '2022' AND "
                                       "CATEGORY = 'MOSQ' AND EMP_NO = :E"),
                  {{"E", empNo}})
        .value(0);
}

// Reads the model and not the table, so it already shows an edit that has yet to be stored.
// Comparing it with stored() tells the two states apart.
QString cell(const TFormMOSQ& form, int row, int col)
{
    return form.model().data(form.model().index(row, col)).toString();
}

// Generates the 2022 split before each test, so the tests start from computed rows without
// overwrites. payers is sorted by employee number like the grid, which lets payers[0] stand for
// row 0 and payers[1] for row 1.
class MosqGrid : public testing_support::RolledBackDemoTest<> {
protected:
    void SetUp() override
    {
        RolledBackDemoTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so it has to be checked
        // here before conn is used.
        if (HasFatalFailure())
            return;
        SilentRunFeedback feedback;
        const RunResult rebuilt = GenerateMosqSplit(*conn, context, feedback);
        ASSERT_TRUE(rebuilt.IsOk()) << rebuilt.Message.toStdString();
        payers = column(*conn, QStringLiteral("SELECT EMP_NO FROM CONTR_FUND WHERE YEAR = '2022' ORDER BY EMP_NO"));
        // Several tests edit row 0 and then move to row 1 to have it stored, so one payer would
        // not be enough.
        ASSERT_GE(payers.size(), 2);
    }
    void TearDown() override
    {
        // Reset before the base class tears down, so that the test's transaction ends while its
        // connection is still there.
        undo.reset();
        FreeFormInit();
        // An answer left over means that a question the test expected was not asked, so it fails
        // the test.
        EXPECT_EQ(ui->pendingAnswers(), 0);
        RolledBackDemoTest::TearDown();
    }
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    ScriptedUiGuard ui;
    QStringList payers;
};

} // namespace

TEST_P(MosqGrid, OpensWithItsColumnsButtonsAndTheYearsRows)
{
    QStringList otherYear;
    {
        db::Query q(*conn);
        // Gives a payer of 2022 a second row in 2021. If the form did not filter by year, the row
        // count below would be one too high.
        q.setSql(QStringLiteral("INSERT INTO CONTR_FUND (YEAR, EMP_NO, CATEGORY, CODE1_AMT, CODE2_AMT, TOTAL_AMT) "
                                "VALUES ('2021', :E, 'MOSQ', 5, 5, 10)"));
        q.bind(QStringLiteral("E"), payers[0]);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
    }
    TFormMOSQ form(*conn, context);
    // The constructor publishes the form through the global pointer of the same name.
    EXPECT_EQ(FormMOSQ, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("FUND CONTRIBUTION - ADJUST MOSQ"));
    QStringList headers;
    for (int c = 0; c < form.model().columnCount(); ++c)
        headers << form.wwDBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"EMPLOYEE CODE", "EMP_NAME", "MOSQ", "MENDAKI", "TOTAL", "Overwrite?"}));
    EXPECT_EQ(form.btn1->text(), QStringLiteral("Generate"));
    EXPECT_EQ(form.LabelHint->text(), QStringLiteral("<F4>/<Right Click> - Delete  code "));

    // Only the income year's rows, with the employees' names.
    ASSERT_EQ(form.model().rowCount(), payers.size());
    const QStringList names = column(*conn, QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", payers[0]}});
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColEmpNo), payers[0]);
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColEmpName), names.value(0));
    // The parts come in the order of the select: MOSQ, MENDAKI, total, mark.
    const QStringList parts = stored(*conn, payers[0]).split(' ');
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColMosq), parts[0]);
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColMendaki), parts[1]);
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColTotal), parts[2]);
    EXPECT_EQ(form.currentRow(), 0);
}

TEST_P(MosqGrid, EditingOnePartRecomputesTheOtherAndTheOverwriteSurvivesGenerate)
{
    TFormMOSQ form(*conn, context);
    const QString emp = payers[0];
    const QStringList before = stored(*conn, emp).split(' ');
    const Currency total = *Currency::parse(before[2]);
    // With a total above 2, both 1.5 and 0.25 lie within the allowed range and leave a positive
    // remainder for the other part.
    ASSERT_GT(total, Currency::fromWhole(2));

    ASSERT_TRUE(form.model().setData(form.model().index(0, MosqGridModel::ColMosq), QStringLiteral("1.5")));
    // The total is fixed and the other part takes the rest: with a total of 10.00, entering 1.5
    // leaves 8.50. The edit also sets the overwrite mark by itself.
    const QString mendaki = (total - *Currency::parse(QStringLiteral("1.5"))).toString(2);
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColMendaki), mendaki);
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColAdjust), QStringLiteral("T"));
    // The edit is still only in the grid; moving to another row is what stores it.
    form.setCurrentRow(1);
    EXPECT_EQ(stored(*conn, emp), QStringLiteral("1.50 %1 %2 T").arg(mendaki, before[2]));

    // Row 0 is edited again although the cursor was last put on row 1, and the repeated
    // setCurrentRow(1) must still store it. This time the second part is typed and the first is
    // derived.
    ASSERT_TRUE(form.model().setData(form.model().index(0, MosqGridModel::ColMendaki), QStringLiteral("0.25")));
    const QString mosq = (total - *Currency::parse(QStringLiteral("0.25"))).toString(2);
    form.setCurrentRow(1);
    EXPECT_EQ(stored(*conn, emp), QStringLiteral("%1 0.25 %2 T").arg(mosq, before[2]));

    // The rebuild skips a row marked "T", so the table and the reloaded grid both keep the user's
    // split.
    form.btn1Click();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(stored(*conn, emp), QStringLiteral("%1 0.25 %2 T").arg(mosq, before[2]));
    EXPECT_EQ(cell(form, 0, MosqGridModel::ColMosq), mosq);

    // Clearing the mark hands the row back to the rebuild.
    ASSERT_TRUE(form.model().setData(form.model().index(0, MosqGridModel::ColAdjust), QString()));
    form.setCurrentRow(1);
    form.btn1Click();
    // The whole text matches the start, so the computed split is back and the mark is gone again.
    EXPECT_EQ(stored(*conn, emp), before.join(' '));
}

TEST_P(MosqGrid, RefusedEditsSayWhyAndChangeNothing)
{
    struct Case {
        int column;
        const char* text;
        const char* says;
    };
    // -0.01 lies just below the lower bound and 100000 above the upper one. "X" is no valid mark,
    // whereas other tests set the mark with an empty text and with "f".
    const Case cases[] = {
        {MosqGridModel::ColMosq, "abc", "is not a valid amount"},
        {MosqGridModel::ColMosq, "-0.01", "must be between 0.00 and"},
        {MosqGridModel::ColMendaki, "100000", "must be between 0.00 and"},
        {MosqGridModel::ColAdjust, "X", "Overwrite?"},
    };
    TFormMOSQ form(*conn, context);
    const QString before = stored(*conn, payers[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared in each round so that the size check counts the message of this case alone.
        ui->clear();
        const QString shown = cell(form, 0, c.column);
        EXPECT_FALSE(form.model().setData(form.model().index(0, c.column), QString::fromLatin1(c.text)));
        ASSERT_EQ(ui->messages().size(), 1);
        EXPECT_TRUE(ui->messages()[0].contains(QString::fromLatin1(c.says))) << ui->messages()[0].toStdString();
        EXPECT_EQ(cell(form, 0, c.column), shown);
    }
    // Leaving the row stores whatever edit is pending, so a refused value that had slipped into
    // the record would show up in the table here.
    form.setCurrentRow(1);
    EXPECT_EQ(form.currentRow(), 1);
    EXPECT_EQ(stored(*conn, payers[0]), before);
    // Neither the employee nor the total is the user's to change.
    for (int c : {MosqGridModel::ColEmpNo, MosqGridModel::ColEmpName, MosqGridModel::ColTotal})
        EXPECT_FALSE(form.model().flags(form.model().index(0, c)) & Qt::ItemIsEditable);
}

TEST_P(MosqGrid, DeleteAsksFirstAndRemovesTheRowOnlyOnYes)
{
    TFormMOSQ form(*conn, context);
    // The right click further down takes its position from the laid-out cells, so the window has
    // to be shown.
    form.show();
    const int rows = form.model().rowCount();

    form.setCurrentRow(1);
    // The answer is queued before the key because the question is asked and answered inside the
    // call.
    ui->answer(ui::Answer::No, QStringLiteral("Are you sure to delete record ?"));
    form.wwDBGrid1KeyDown(Qt::Key_F4);
    EXPECT_EQ(form.model().rowCount(), rows);
    EXPECT_FALSE(stored(*conn, payers[1]).isEmpty());

    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete record ?"));
    // Sends a real key event to the grid, which also checks that F4 reaches the handler called
    // directly above.
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(form.wwDBGrid1, &f4);
    EXPECT_EQ(form.model().rowCount(), rows - 1);
    EXPECT_TRUE(stored(*conn, payers[1]).isEmpty());
    // value() rather than [] because there may be just two payers; it then gives an empty string
    // instead of reading past the end.
    EXPECT_EQ(cell(form, 1, MosqGridModel::ColEmpNo), payers.value(2));

    // A right click deletes the row under the pointer.
    const QRect first = form.wwDBGrid1->visualRect(form.model().index(0, MosqGridModel::ColEmpNo));
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete record ?"));
    // visualRect gives viewport coordinates, so the event goes to the viewport and not to the
    // grid. The cursor was last put on row 1 and the click is on row 0, so the removal of
    // payers[0] shows that the pointer decides.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(first.center()), form.wwDBGrid1->viewport()->mapToGlobal(QPointF(first.center())),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(form.wwDBGrid1->viewport(), &right);
    EXPECT_EQ(form.model().rowCount(), rows - 2);
    EXPECT_TRUE(stored(*conn, payers[0]).isEmpty());
}

TEST_P(MosqGrid, GenerateRebuildsTheYearAndKeepsOverwrittenRows)
{
    TFormMOSQ form(*conn, context);
    const QString kept = payers[0];
    const QString restored = payers[1];
    const QString original = stored(*conn, restored);
    ASSERT_TRUE(form.model().setData(form.model().index(0, MosqGridModel::ColMosq), QStringLiteral("0")));
    // Queued early but meant for the F4 below. Moving the cursor must store the edit without a
    // question, or it would use up this answer.
    ui->answer(ui::Answer::Yes);
    form.setCurrentRow(1);
    const QString overwritten = stored(*conn, kept);
    ASSERT_TRUE(overwritten.startsWith(QStringLiteral("0.00 "))) << overwritten.toStdString();
    form.wwDBGrid1KeyDown(Qt::Key_F4);
    ASSERT_TRUE(stored(*conn, restored).isEmpty());

    // The two rows take different paths: the deleted one carries no overwrite any more and is
    // computed afresh, the marked one is left alone. The grid is reloaded as well, as its row
    // count and row 1 show.
    form.btn1Click();
    EXPECT_EQ(stored(*conn, restored), original);
    EXPECT_EQ(stored(*conn, kept), overwritten);
    EXPECT_EQ(form.model().rowCount(), payers.size());
    EXPECT_EQ(cell(form, 1, MosqGridModel::ColMosq), original.split(' ')[0]);
}

TEST_P(MosqGrid, NavigationButtonsSearchAndEnterMoveTheCursor)
{
    TFormMOSQ form(*conn, context);
    const int last = form.model().rowCount() - 1;
    // One handler serves all four buttons and tells them apart by the button passed in. At the
    // last row Next stays put instead of wrapping round.
    form.BitBtnFirstClick(form.BitBtnLast);
    EXPECT_EQ(form.currentRow(), last);
    form.BitBtnFirstClick(form.BitBtnNext);
    EXPECT_EQ(form.currentRow(), last);
    form.BitBtnFirstClick(form.BitBtnPrev);
    EXPECT_EQ(form.currentRow(), last - 1);
    form.BitBtnFirstClick(form.BitBtnFirst);
    EXPECT_EQ(form.currentRow(), 0);

    // Setting the text is enough to search, and the lower-case code shows that case is ignored. A
    // text without a match leaves the cursor where it was.
    form.EditSearch->setText(payers[1].toLower());
    EXPECT_EQ(form.currentRow(), 1);
    form.EditSearch->setText(QStringLiteral("NO SUCH"));
    EXPECT_EQ(form.currentRow(), 1);

    const int columnBefore = form.wwDBGrid1->currentIndex().column();
    // Return moves one column to the right, not down a row.
    form.wwDBGrid1KeyDown(Qt::Key_Return);
    EXPECT_EQ(form.wwDBGrid1->currentIndex().column(), columnBefore + 1);
}

TEST_P(MosqGrid, AnEditIsStoredWhenTheCursorLeavesTheRowBeforeGenerateAndOnClose)
{
    const QStringList before = {stored(*conn, payers[0]), stored(*conn, payers[1])};
    TFormMOSQ form(*conn, context);
    form.show();
    const QModelIndex firstMosq = form.model().index(0, MosqGridModel::ColMosq);

    // The typed part waits in the row until the cursor moves on.
    ASSERT_TRUE(form.model().setData(firstMosq, QStringLiteral("0")));
    EXPECT_EQ(stored(*conn, payers[0]), before[0]);
    // The Edit state shows that the change is pending in the record set, which is why the table
    // still has the old row.
    EXPECT_EQ(form.model().recordSet()->state(), db::RecordSet::State::Edit);
    // The Next button must store the row just as setCurrentRow does in the other tests.
    form.BitBtnFirstClick(form.BitBtnNext);
    EXPECT_EQ(form.currentRow(), 1);
    EXPECT_TRUE(stored(*conn, payers[0]).startsWith(QStringLiteral("0.00 ")));
    EXPECT_TRUE(stored(*conn, payers[0]).endsWith(QStringLiteral(" T")));

    // "Generate" stores the row in hand first, so the rebuild keeps it as the user's.
    ASSERT_TRUE(form.model().setData(form.model().index(1, MosqGridModel::ColMendaki), QStringLiteral("0")));
    form.btn1Click();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
    EXPECT_TRUE(stored(*conn, payers[1]).endsWith(QStringLiteral(" T"))) << stored(*conn, payers[1]).toStdString();
    // Index 1 is the MENDAKI part. Without the store before the rebuild, the row would have been
    // unmarked and the typed 0 replaced by the computed share.
    EXPECT_EQ(stored(*conn, payers[1]).split(' ')[1], QStringLiteral("0.00"));

    // Closing the window stores the last edit rather than dropping it.
    ASSERT_TRUE(form.model().setData(form.model().index(0, MosqGridModel::ColAdjust), QStringLiteral("f")));
    form.BitBtnClose->click();
    EXPECT_FALSE(form.isVisible());
    // The lower-case "f" is accepted as taking the mark off and is stored as no value, which
    // stored() shows as "-".
    EXPECT_TRUE(stored(*conn, payers[0]).endsWith(QStringLiteral(" -"))) << stored(*conn, payers[0]).toStdString();
}

// Without this line the TEST_P bodies would have no parameters to run with; it runs each of them
// for both demo kinds.
INSTANTIATE_TEST_SUITE_P(BothKinds, MosqGrid, KOVRA_BOTH_DEMO_KINDS);
