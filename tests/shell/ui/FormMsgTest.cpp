/*
 * Checks the progress window that long loops drive through global functions. ShowProgress creates
 * or reuses it, and StepProgress moves the bar, lets queued key presses in and returns whether the
 * loop may go on. An Esc press raises a question inside that step, and only a yes makes it return
 * false. The window hangs on the global FormMsg and is freed after each test, so the next one
 * starts without it.
 */
#include "shell/ui/FormMsg.h"

#include "support/ScriptedUi.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    void TearDown() override { FreeFormMsg(); }

    // Queues an Esc press for the window; it is delivered inside the next StepProgress.
    static void pressEscLater()
    {
        // The event queue takes ownership of the event, so it must be made with new and not
        // deleted here.
        QCoreApplication::postEvent(FormMsg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }

    // The usual loop over `records` records; Esc is pressed before the step of record `escAt`.
    static int runLoop(int records, int escAt)
    {
        ShowProgress(records, QStringLiteral("Processing"));
        ResetProgress();
        int processed = 0;
        for (int i = 0; i < records; ++i) {
            if (i == escAt)
                pressEscLater();
            // Left before the count goes up: with five records and Esc at index 2, records 0 and 1
            // are counted and the result is 2.
            if (!StepProgress())
                break;
            ++processed;
        }
        return processed;
    }

    testing_support::ScriptedUiGuard ui;
};

TEST_F(ProgressWindowTest, EscAnsweredYesStopsTheLoopAtTheCurrentStep)
{
    ui->answer(ui::Answer::Yes, QStringLiteral("Terminate processing ?"));
    EXPECT_EQ(runLoop(5, 2), 2);
    EXPECT_EQ(ui->questions(), QStringList{QStringLiteral("Terminate processing ?")});
    ASSERT_NE(FormMsg, nullptr);
    EXPECT_TRUE(FormMsg->isVisible()) << "Esc must not close the window";
    EXPECT_FALSE(ProgressCancelled) << "the step that reported the stop took it";
    // The stop affects only that step: a caller that goes on is not stopped again.
    EXPECT_TRUE(StepProgress());
    EXPECT_FALSE(ProgressCancelled);
    CloseProgress();
    EXPECT_FALSE(FormMsg->isVisible());
}

TEST_F(ProgressWindowTest, EscAnsweredYesOnTheLastRecordStillStops)
{
    ui->answer(ui::Answer::Yes);
    EXPECT_EQ(runLoop(3, 2), 2);
    CloseProgress();
}

TEST_F(ProgressWindowTest, EscAnsweredNoLetsTheLoopContinue)
{
    ui->answer(ui::Answer::No, QStringLiteral("Terminate processing ?"));
    EXPECT_EQ(runLoop(5, 1), 5);
    EXPECT_EQ(ui->questions().size(), 1);
    EXPECT_TRUE(FormMsg->isVisible());
    // The step that asked the question still moves the bar once it is answered no, so all five
    // steps show.
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 5);
    CloseProgress();
}

TEST_F(ProgressWindowTest, OtherKeysAskNothing)
{
    ShowProgress(2, QStringLiteral("x"));
    QCoreApplication::postEvent(FormMsg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(StepProgress());
    FormMsg->FormKeyDown(Qt::Key_A);
    EXPECT_TRUE(ui->questions().isEmpty());
    EXPECT_TRUE(FormMsg->isVisible());
}

TEST_F(ProgressWindowTest, TheMaximumIsTakenOnlyWhenTheWindowAppears)
{
    ShowProgress(10, QStringLiteral("first"));
    EXPECT_EQ(FormMsg->windowTitle(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(FormMsg->ProgressBar1->maximum(), 10);
    StepProgress();
    StepProgress();
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 2);

    FormMsg->setWindowTitle(QStringLiteral("Other"));
    // The window is already visible, so the 3 is ignored and the bar keeps its maximum of 10 and
    // its value of 2; only text and title are set again.
    ShowProgress(3, QStringLiteral("second"));
    EXPECT_EQ(FormMsg->ProgressBar1->maximum(), 10);
    EXPECT_EQ(FormMsg->StaticText1->text(), QStringLiteral("second"));
    EXPECT_EQ(FormMsg->windowTitle(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 2);
    ResetProgress();
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 0);

    // Hiding is enough to make the next ShowProgress count as a new appearance, which takes its
    // maximum.
    CloseProgress();
    ShowProgress(3, QStringLiteral("third"));
    EXPECT_EQ(FormMsg->ProgressBar1->maximum(), 3);
    // Five steps against a maximum of 3: the bar stops at 3.
    for (int i = 0; i < 5; ++i)
        StepProgress();
    EXPECT_EQ(FormMsg->ProgressBar1->value(), 3);
}

TEST_F(ProgressWindowTest, TheGlobalIsCreatedOnDemandAndClearedWhenFreed)
{
    FreeFormMsg();
    EXPECT_EQ(FormMsg, nullptr);
    EXPECT_TRUE(StepProgress());  // no window: nothing to stop
    CloseProgress();
    ResetProgress();
    ShowProgress(1, QStringLiteral("x"));
    ASSERT_NE(FormMsg, nullptr);
    // Deleting the window directly must clear the global too, or TearDown would free a dangling
    // pointer.
    delete FormMsg;
    EXPECT_EQ(FormMsg, nullptr);
}

}  // namespace
