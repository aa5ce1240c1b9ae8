// The MOSQ grid driven through its real cell editor: a bad entry typed into a MOSQ or MENDAKI cell
// and confirmed with Return is refused once, its message comes after the editor has closed, and the
// program goes on with the cell and the stored row as they were.
#include "engine/CpfDemoFixture.h"
#include "engine/MosqSplitRebuild.h"
#include "engine/ui/FormMOSQ.h"
#include "engine/ui/MosqGridModel.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Transaction.h"
#include "shell/ui/FormInit.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>

using cpf_demo::contextFor;
using testing_support::column;

namespace {

// Answers like the scripted service, but a message runs its own event loop as a real modal box does,
// and notes whether a cell editor of the grid was open when it came.
class ModalUi : public testing_support::ScriptedUi {
public:
    // Records the text through the base first, so messages() counts it, then samples the grid and
    // holds the caller for about 10 ms in a nested event loop. Events queued by the closing editor
    // can thus arrive while the message is up, as under a modal box.
    void message(const QString& text, ui::Icon icon, const QString& caption) override
    {
        ScriptedUi::message(text, icon, caption);
        // indexWidget gives the open editor of a cell and null once it is closed, so only a
        // message raised in mid-edit is counted; the null test on FormMOSQ covers the time when no
        // form exists.
        if (FormMOSQ && FormMOSQ->wwDBGrid1->indexWidget(FormMOSQ->wwDBGrid1->currentIndex()))
            ++shownWhileEditing;
        QEventLoop box;
        QTimer::singleShot(10, &box, &QEventLoop::quit);
        box.exec();
    }
    int shownWhileEditing = 0;
};

class MosqGridEditor : public testing_support::RolledBackDemoTest<> {
protected:
    void SetUp() override
    {
        RolledBackDemoTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked before conn is used.
        if (HasFatalFailure())
            return;
        auto modal = std::make_unique<ModalUi>();
        // The raw pointer is taken before the move, because install takes ownership and the tests
        // still read the recorded messages through ui.
        ui = modal.get();
        previous = ui::install(std::move(modal));
        SilentRunFeedback feedback;
        const RunResult split = GenerateMosqSplit(*conn, context, feedback);
        ASSERT_TRUE(split.IsOk()) << split.Message.toStdString();
    }
    void TearDown() override
    {
        undo.reset();
        FreeFormInit();
        // Puts the earlier service back in place of the ModalUi; ui must not be used after this
        // line.
        ui::install(std::move(previous));
        RolledBackDemoTest::TearDown();
    }

    // Packs the row into one string so that a single comparison covers four columns: amounts 0,
    // 5.5 and 5.5 with ADJUST 'T' give "0.00 5.50 5.50 T", and a null ADJUST ends the string with
    // "-". No matching row gives an empty string.
    QString stored(const QString& empNo)
    {
        return column(*conn, QStringLiteral("SELECT printf('%.2f %.2f %.2f ', CODE1_AMT, CODE2_AMT, TOTAL_AMT) || "
                                            "COALESCE(ADJUST, '-') FROM CONTR_FUND WHERE YEAR = '2022' AND "
                                            "CATEGORY = 'MOSQ' AND EMP_NO = :E"),
                      {{"E", empNo}})
            .value(0);
    }

    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    ModalUi* ui = nullptr;
    std::unique_ptr<ui::Service> previous;
};

// Keys as the keyboard sends them: to the focused editor, passed on to its parents when it ignores them.
void press(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

void type(QWidget* target, const QString& text)
{
    // Qt's key codes for letters and digits equal the upper-case character code, so 'a' goes out
    // as key 0x41 (Key_A) while its text stays lower case.
    for (const QChar ch : text)
        press(target, ch.toUpper().unicode(), QString(ch));
}

void settle()
{
    // Several rounds, since handling one event may post another. processEvents leaves deferred
    // deletions alone, so they are sent by hand.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST_P(MosqGridEditor, ABadEntryConfirmedWithReturnIsRefusedOnceAfterTheEditEnds)
{
    struct Case {
        int column;
        const char* typed;
        const char* says;
    };
    // Letters, letters mixed with a digit, and a proper number that is too large, so that both the
    // parse refusal and the range refusal are reached.
    const Case cases[] = {
        {MosqGridModel::ColMosq, "abc", "is not a valid amount"},
        {MosqGridModel::ColMosq, "zz1", "is not a valid amount"},
        {MosqGridModel::ColMendaki, "zz1", "is not a valid amount"},
        {MosqGridModel::ColMosq, "100000", "must be between 0.00 and"},
        {MosqGridModel::ColMendaki, "100000", "must be between 0.00 and"},
    };
    TFormMOSQ form(*conn, context);
    form.show();
    form.activateWindow();
    settle();
    ASSERT_GT(form.model().rowCount(), 0);
    const QString empNo = form.model().recordSet()->valueAt(0, QStringLiteral("EMP_NO")).toString();
    // Taken once before the loop: a refused entry must leave this same string, whichever cases ran
    // before it.
    const QString before = stored(empNo);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->clear();
        ui->shownWhileEditing = 0;
        const QModelIndex cell = form.model().index(0, c.column);
        const QString shown = form.model().data(cell).toString();
        form.wwDBGrid1->setCurrentIndex(cell);
        form.wwDBGrid1->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(form.wwDBGrid1->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // With the old value selected, the typed text replaces it instead of being added to it.
        editor->selectAll();
        type(editor, QString::fromLatin1(c.typed));
        press(editor, Qt::Key_Return);
        settle();

        // Exactly one message: a second would mean that the same text was submitted again while
        // the editor closed.
        ASSERT_EQ(ui->messages().size(), 1) << ui->messages().join('\n').toStdString();
        EXPECT_TRUE(ui->messages()[0].contains(QString::fromLatin1(c.says))) << ui->messages()[0].toStdString();
        EXPECT_EQ(ui->shownWhileEditing, 0) << "the message came while the editor was still saving";
        EXPECT_EQ(form.wwDBGrid1->indexWidget(cell), nullptr) << "the editor is closed";
        EXPECT_EQ(form.model().data(cell).toString(), shown);
        EXPECT_EQ(stored(empNo), before);
    }
    // The grid still takes a good entry afterwards.
    ui->clear();
    const QModelIndex mosq = form.model().index(0, MosqGridModel::ColMosq);
    form.wwDBGrid1->setCurrentIndex(mosq);
    form.wwDBGrid1->edit(mosq);
    auto* editor = qobject_cast<QLineEdit*>(form.wwDBGrid1->indexWidget(mosq));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(editor, QStringLiteral("0"));
    press(editor, Qt::Key_Return);
    settle();
    EXPECT_TRUE(ui->messages().isEmpty());
    // Moves off the edited row before the database is read; the checks below expect the entry to
    // be stored by then, with ADJUST at T.
    form.setCurrentRow(1);
    EXPECT_TRUE(stored(empNo).startsWith(QStringLiteral("0.00 "))) << stored(empNo).toStdString();
    EXPECT_TRUE(stored(empNo).endsWith(QStringLiteral(" T")));
}

TEST_P(MosqGridEditor, TextStillInTheCellEditorIsStoredByCloseAndByGenerate)
{
    TFormMOSQ form(*conn, context);
    form.show();
    ASSERT_GT(form.model().rowCount(), 1);
    const QString first = form.model().recordSet()->valueAt(0, QStringLiteral("EMP_NO")).toString();
    const QString second = form.model().recordSet()->valueAt(1, QStringLiteral("EMP_NO")).toString();

    // The ASSERT inside returns from the lambda alone, not from the test. The index is built anew
    // on each call, because btn1Click runs between the two uses.
    const auto typeWithoutEnter = [&](int row, int column) {
        const QModelIndex cell = form.model().index(row, column);
        form.wwDBGrid1->setCurrentIndex(cell);
        form.wwDBGrid1->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(form.wwDBGrid1->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        type(editor, QStringLiteral("0"));
    };

    typeWithoutEnter(0, MosqGridModel::ColMosq);
    form.btn1Click();
    EXPECT_TRUE(stored(first).startsWith(QStringLiteral("0.00 "))) << stored(first).toStdString();

    // Another row is used so that the zero stored through btn1Click cannot satisfy the check on
    // closing.
    typeWithoutEnter(1, MosqGridModel::ColMosq);
    form.BitBtnClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(stored(second).startsWith(QStringLiteral("0.00 "))) << stored(second).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothKinds, MosqGridEditor, KOVRA_BOTH_DEMO_KINDS);
