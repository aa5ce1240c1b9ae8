// The program's run feedback: the progress window is modal while a run goes on and Esc's answer
// stops the run; the message list starts empty for each run and is shown only when it has lines, and
// lines that wait for the next pass reach it first, in order.
#include "shell/ui/ShellRunFeedback.h"

#include "shell/ui/FormInit.h"
#include "shell/ui/FormMsg.h"
#include "support/CloseThroughWindow.h"
#include "support/MessageListScript.h"
#include "support/ScriptedUi.h"
#include "support/WindowPasses.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QTextDocument>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class ShellRunFeedbackTest : public ::testing::Test {
protected:
    // Each reading of the clock is an interval later: every step here is a pass.
    ShellRunFeedbackTest()
    {
        feedback.SetClock([this] { return ticks += FeedbackPace::IntervalMs; });
    }
    void TearDown() override
    {
        FreeFormMsg();
        FreeFormInit();
    }
    testing_support::ScriptedUiGuard ui;
    qint64 ticks = 0;
    ShellRunFeedback feedback;
};

TEST_F(ShellRunFeedbackTest, ProgressIsModalDuringTheRunAndEscStopsIt)
{
    ui->answer(ui::Answer::No, QStringLiteral("Terminate processing ?"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Terminate processing ?"));
    feedback.BeginProgress(4, QStringLiteral("Prepare data in progress!"));
    ASSERT_NE(FormMsg, nullptr);
    EXPECT_TRUE(FormMsg->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), FormMsg) << "no second command can start meanwhile";
    EXPECT_EQ(FormMsg->StaticText1->text(), QStringLiteral("Prepare data in progress!"));
    EXPECT_EQ(FormMsg->ProgressBar1->maximum(), 4);

    EXPECT_TRUE(feedback.StepProgress());
    QCoreApplication::postEvent(FormMsg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(feedback.StepProgress()) << "answered No: the run goes on";
    QCoreApplication::postEvent(FormMsg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(feedback.StepProgress()) << "answered Yes: the run stops";
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 3);

    feedback.SetProgressText(QStringLiteral("Opening file wwQuery1 in progress,please wait !"));
    EXPECT_EQ(FormMsg->StaticText1->text(), QStringLiteral("Opening file wwQuery1 in progress,please wait !"));
    feedback.EndProgress();
    EXPECT_FALSE(FormMsg->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

// A bounded run passes its steps and lines on in batches: the bar moves by the batch and stops at
// its maximum, Esc is answered at the batch, and the lines reach the list in their order.
TEST_F(ShellRunFeedbackTest, StepsAndLinesInBatchesMoveTheBarAndFillTheListInOrder)
{
    ui->answer(ui::Answer::Yes, QStringLiteral("Terminate processing ?"));
    feedback.BeginProgress(300, QStringLiteral("Working"));
    EXPECT_TRUE(feedback.StepProgressBy(128));
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 128);
    QCoreApplication::postEvent(FormMsg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(feedback.StepProgressBy(128)) << "answered Yes: the run stops";
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 256);
    EXPECT_TRUE(feedback.StepProgressBy(128));
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 300);
    feedback.EndProgress();

    feedback.ClearMessages();
    feedback.AddMessage(QStringLiteral("first"));
    feedback.AddMessages({QStringLiteral("second"), QStringLiteral("third")});
    feedback.AddMessages({});
    feedback.AddMessage(QStringLiteral("fourth"));
    const QStringList lines{"first", "second", "third", "fourth"};
    EXPECT_EQ(feedback.Messages(), lines);
    ASSERT_NE(FormInit, nullptr);
    EXPECT_EQ(FormInit->Memo1->toPlainText().split(QLatin1Char('\n')), lines);
    EXPECT_EQ(FormInit->Memo1->document()->blockCount(), 4);
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

// The value-in-kind import opens the window again at every record: a record's text waits for the next
// pass like any other, and no record runs window messages out of the pace.
TEST_F(ShellRunFeedbackTest, AWindowOpenedAgainAtEveryRecordRepaintsAndPassesOnceAnInterval)
{
    testing_support::HandClock clock;
    feedback.SetClock(clock.Clock());
    testing_support::EventPasses passes;
    const auto record = [](int i) { return QStringLiteral("Update Value In Kind record :E%1").arg(i, 5, 10, QLatin1Char('0')); };
    feedback.BeginProgress(10, record(0));
    ASSERT_NE(FormMsg, nullptr);
    EXPECT_EQ(FormMsg->StaticText1->text(), record(0)) << "the first text shows at once";
    EXPECT_TRUE(feedback.StepProgress());
    EXPECT_EQ(passes.Count(), 1) << "the first step lets the window paint";
    for (int i = 1; i <= 1000; ++i) {
        feedback.BeginProgress(10, record(i));
        EXPECT_TRUE(feedback.StepProgress());
    }
    EXPECT_EQ(passes.Count(), 1);
    EXPECT_EQ(FormMsg->StaticText1->text(), record(0)) << "the records' texts wait for the next pass";
    EXPECT_TRUE(FormMsg->isVisible());

    clock.Tick();
    EXPECT_TRUE(feedback.StepProgress());
    EXPECT_EQ(passes.Count(), 2);
    EXPECT_EQ(FormMsg->StaticText1->text(), record(1000)) << "the pass shows the last record's text";
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 10) << "the bar stops at its maximum";
    feedback.EndProgress();
    EXPECT_FALSE(FormMsg->isVisible());
}

TEST_F(ShellRunFeedbackTest, LinesThatWaitReachTheListBeforeItIsShownAndNeverAfterItIsCleared)
{
    testing_support::HandClock clock;
    feedback.SetClock(clock.Clock());
    feedback.ClearMessages();
    feedback.AddMessage(QStringLiteral("first"));
    feedback.AddMessages({QStringLiteral("second"), QStringLiteral("third")});
    ASSERT_NE(FormInit, nullptr);
    EXPECT_EQ(FormInit->Memo1->toPlainText(), QStringLiteral("first")) << "the others wait for the next pass";
    EXPECT_EQ(feedback.Messages(), (QStringList{"first", "second", "third"}));
    feedback.ShowMessages(QStringLiteral("Run"));
    ASSERT_EQ(testing_support::shownMessageLists().size(), 1u);
    EXPECT_EQ(testing_support::shownMessageLists()[0].text, QStringLiteral("first\nsecond\nthird"));

    feedback.ClearMessages();
    feedback.AddMessage(QStringLiteral("of a run that was cleared"));
    feedback.ClearMessages();
    feedback.AddMessage(QStringLiteral("fourth"));
    EXPECT_EQ(feedback.Messages(), QStringList{QStringLiteral("fourth")});
    feedback.ShowMessages(QStringLiteral("Run"));
    ASSERT_EQ(testing_support::shownMessageLists().size(), 2u);
    EXPECT_EQ(testing_support::shownMessageLists()[1].text, QStringLiteral("fourth"));
}

TEST_F(ShellRunFeedbackTest, EachRunStartsAnEmptyMessageListAndShowsItOnlyWithLines)
{
    feedback.ClearMessages();
    feedback.AddMessage(QStringLiteral("Employee# E00003 : no date of birth"));
    feedback.ShowMessages(QString());
    ASSERT_EQ(testing_support::shownMessageLists().size(), 1u);
    EXPECT_EQ(testing_support::shownMessageLists()[0].caption, QStringLiteral("Payroll Initialization"));
    EXPECT_EQ(testing_support::shownMessageLists()[0].text, QStringLiteral("Employee# E00003 : no date of birth"));

    // The next run has nothing to say: the old line neither stays nor comes back.
    ShellRunFeedback next;
    next.ClearMessages();
    next.ShowMessages(QString());
    EXPECT_EQ(testing_support::shownMessageLists().size(), 1u);
    EXPECT_TRUE(FormInit->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(next.Messages().isEmpty());

    next.AddMessage(QStringLiteral("Employee# E00005 : no CPF class"));
    next.ShowMessages(QStringLiteral("CPF Excess/Short"));
    ASSERT_EQ(testing_support::shownMessageLists().size(), 2u);
    EXPECT_EQ(testing_support::shownMessageLists()[1].caption, QStringLiteral("CPF Excess/Short"));
    EXPECT_EQ(testing_support::shownMessageLists()[1].text, QStringLiteral("Employee# E00005 : no CPF class"));
    EXPECT_EQ(next.Messages(), QStringList{QStringLiteral("Employee# E00005 : no CPF class")});
}

// The feedback is made before its dialog is shown, as a dialog's member is; the list is shown at the
// run's end while that dialog is modal, or after the run has hidden it. Either way the list is the
// modal window, and a click on Close or Esc delivered to its own window closes it.
TEST_F(ShellRunFeedbackTest, MessageListOfARunStartedFromAModalWindowCanBeClosed)
{
    using testing_support::CloseBy;
    for (const bool runHidesStarter : {false, true}) {
        for (const CloseBy how : {CloseBy::Button, CloseBy::Esc}) {
            SCOPED_TRACE(std::string(runHidesStarter ? "starting window hidden by the run" : "starting window open") +
                         (how == CloseBy::Button ? ", Close button" : ", Esc"));
            ShellRunFeedback run;
            QDialog starter;
            starter.setWindowTitle(QStringLiteral("Annual Tax Statement"));
            starter.setWindowModality(Qt::ApplicationModal);
            starter.show();
            ASSERT_EQ(QApplication::activeModalWidget(), &starter);
            run.ClearMessages();
            run.BeginProgress(1, QStringLiteral("Prepare data in progress!"));
            run.AddMessage(QStringLiteral("Employee# E00003 : no date of birth"));
            (void)run.StepProgress();
            run.EndProgress();
            if (runHidesStarter)
                starter.hide();
            bool closed = false;
            testing_support::onMessageList([&](QDialog& list) {
                closed = testing_support::ExecAndCloseThroughWindow(list, FormInit->bbtnCls, how, [&] {
                    EXPECT_EQ(QApplication::activeModalWidget(), &list);
                    EXPECT_TRUE(list.isWindow()) << "a window of its own, not a part of the starting dialog";
                    EXPECT_EQ(starter.isVisible(), !runHidesStarter);
                });
                return int(QDialog::Rejected);
            });
            run.ShowMessages(QStringLiteral("IR8A Process Exception Dialog"));
            EXPECT_TRUE(closed) << "the list could not be closed";
            ASSERT_NE(FormInit, nullptr);
            EXPECT_FALSE(FormInit->isVisible());
            EXPECT_EQ(starter.isVisible(), !runHidesStarter) << "closing the list leaves the starting window as it was";
            FreeFormInit();
        }
    }
}

} // namespace

namespace {

// A run that shows its list while it goes on (Period Initialize) and again at its end, started from a
// modal window, as the officer meets it: the list at the end is the modal window, owned by the
// starting window, on the screen while its loop runs, with every line; the window shown during the
// run is gone, never hidden and mapped again under a new owner (what a window manager may lose).
// Every way the owner can stand during the run: none (the progress window was the active one), the
// starting window, or another window the officer moved to meanwhile.
TEST_F(ShellRunFeedbackTest, AListShownDuringTheRunIsOnTheScreenOverItsStarterWhileItsEndLoopRuns)
{
    enum class OwnerDuringRun { None, Starter, Other };
    for (const OwnerDuringRun during : {OwnerDuringRun::None, OwnerDuringRun::Starter, OwnerDuringRun::Other}) {
        SCOPED_TRACE(int(during));
        QDialog other;
        other.setWindowTitle(QStringLiteral("2023 ASSESSMENT FOR YEAR 2022 INCOME."));
        other.show();
        QDialog starter;
        starter.setWindowTitle(QStringLiteral("Period Initialize"));
        starter.setWindowModality(Qt::ApplicationModal);
        ASSERT_TRUE(testing_support::ShowActive(starter));

        ShellRunFeedback run(ShellRunFeedback::ListShown::DuringRun);
        run.ClearMessages();
        run.BeginProgress(2, QStringLiteral("Process payroll"));
        run.AddMessage(QStringLiteral("Employee# E00003 : no CPF class"));
        QWidget* const active[] = {FormMsg, &starter, &other};
        QApplication::setActiveWindow(active[int(during)]);
        run.ShowMessages(QStringLiteral("Process payroll cycle :5 Period : 202212"));
        ASSERT_NE(FormInit, nullptr);
        ASSERT_TRUE(FormInit->isVisible()) << "shown while the run goes on";
        const QPointer<TFormInit> shownDuringRun = FormInit;
        const QWidget* const owners[] = {nullptr, &starter, &other};
        EXPECT_EQ(FormInit->parentWidget(), owners[int(during)]);
        EXPECT_FALSE(FormInit->isModal());
        (void)run.StepProgress();
        run.AddMessage(QStringLiteral("- END OF PROCESS -"));
        (void)run.StepProgress();
        run.EndProgress();

        bool closed = false;
        const size_t listsBefore = testing_support::shownMessageLists().size();
        testing_support::onMessageList([&](QDialog& list) {
            closed = testing_support::ExecAndCloseThroughWindow(list, FormInit->bbtnCls, testing_support::CloseBy::Button, [&] {
                EXPECT_EQ(&list, FormInit);
                EXPECT_EQ(QApplication::activeModalWidget(), &list);
                EXPECT_EQ(list.parentWidget(), &starter) << "owned by the window that started the run";
                EXPECT_TRUE(list.isVisible());
                ASSERT_NE(list.windowHandle(), nullptr);
                EXPECT_TRUE(list.windowHandle()->isVisible()) << "the list's window is on the screen";
                EXPECT_NE(&list, shownDuringRun.data()) << "a window of its own, mapped for the first time";
                EXPECT_TRUE(shownDuringRun.isNull()) << "the window of the run is gone";
                EXPECT_EQ(list.windowTitle(), QStringLiteral("Process payroll cycle :5 Period : 202212"));
                EXPECT_EQ(FormInit->Memo1->toPlainText(),
                          QStringLiteral("Employee# E00003 : no CPF class\n- END OF PROCESS -"));
            });
            return int(QDialog::Rejected);
        });
        run.FinishMessages();
        EXPECT_TRUE(closed) << "the list could not be closed";
        EXPECT_EQ(testing_support::shownMessageLists().size(), listsBefore + 1);
        ASSERT_NE(FormInit, nullptr);
        EXPECT_FALSE(FormInit->isVisible());
        EXPECT_TRUE(starter.isVisible()) << "closing the list leaves the starting window open";
        FreeFormInit();
    }
}

} // namespace
