#include "shell/ui/FormUpdate.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

TFormUpdate* shownUpdateWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFormUpdate*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

// Each progress of the upgrade is a "System Update" window of its own: the bar moves by ten a step
// and starts again at nought in the next window.
TEST(UpdateWindowFeedbackTest, EachProgressIsAWindowOfItsOwnWhoseBarMovesByTenAStep)
{
    const int delay = TFormUpdate::StepDelayMs;
    TFormUpdate::StepDelayMs = 0;
    UpdateWindowFeedback steps;

    steps.BeginProgress(100, {});
    TFormUpdate* first = shownUpdateWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "System Update");
    EXPECT_EQ(first->ProgressBar1->value(), 0);
    steps.SetProgressText("Updating Tables column");
    steps.SetProgressText("Creating Index - IRASAPI_TEMP");
    EXPECT_EQ(first->Label1->text(), "Creating Index - IRASAPI_TEMP");
    EXPECT_EQ(first->ProgressBar1->value(), 20);
    steps.EndProgress();
    EXPECT_EQ(shownUpdateWindow(), nullptr);

    steps.BeginProgress(100, {});
    steps.SetProgressText("Creating Index - IRDX8A");
    TFormUpdate* second = shownUpdateWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Label1->text(), "Creating Index - IRDX8A");
    EXPECT_EQ(second->ProgressBar1->value(), 10);
    steps.EndProgress();
    EXPECT_EQ(shownUpdateWindow(), nullptr);
    TFormUpdate::StepDelayMs = delay;
}

} // namespace
