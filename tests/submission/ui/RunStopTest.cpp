// A stop the officer confirms while the run is not inside a step (a run waiting in a loop of its
// own, as the mail run does for its server) is not lost: the next step reports it, once, whichever
// window the run reports to.
#include "platform/db/Connection.h"
#include "shell/WorkingContext.h"
#include "shell/ui/FormMsg.h"
#include "shell/ui/FormUpdate.h"
#include "shell/ui/ShellRunFeedback.h"
#include "submission/ui/ProgressIndicator.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

void PressEsc(QWidget* window)
{
    ASSERT_NE(window, nullptr);
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
}

QWidget* VisibleUpdateWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormUpdate*>(w) && w->isVisible())
            return w;
    return nullptr;
}

TEST(RunStop, AStopConfirmedOutsideAStepEndsTheNextStepOnce)
{
    testing_support::ScriptedUiGuard ui;
    const int delay = TFormUpdate::StepDelayMs;
    TFormUpdate::StepDelayMs = 0;
    db::Connection connection;
    shell::WorkingContext context;
    const struct {
        const char* feedback;
        const char* question;
        std::function<std::unique_ptr<RunFeedback>()> make;
        // Asks for the stop the way the officer does in that window.
        std::function<void(RunFeedback&)> stop;
    } cases[] = {
        {"the shared progress window", "Terminate processing ?", [] { return std::make_unique<ShellRunFeedback>(); },
         [](RunFeedback&) { PressEsc(FormMsg); }},
        {"a generator's progress window", "Cancel the process..........",
         [&] { return std::make_unique<TProgressIndicator>(connection, context); },
         [](RunFeedback& f) { dynamic_cast<TProgressIndicator&>(f).Button1->click(); }},
        {"the upgrade's window", "Terminate processing ?", [] { return std::make_unique<UpdateWindowFeedback>(); },
         [](RunFeedback&) { PressEsc(VisibleUpdateWindow()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feedback);
        std::unique_ptr<RunFeedback> feedback = c.make();
        feedback->BeginProgress(5, QStringLiteral("Prepare data in progress!"));
        EXPECT_TRUE(feedback->StepProgress());
        ui->answer(ui::Answer::Yes, QString::fromLatin1(c.question));
        c.stop(*feedback);
        EXPECT_FALSE(feedback->StepProgress()) << "the confirmed stop ends the next step";
        EXPECT_TRUE(feedback->StepProgress()) << "a caller that goes on is not stopped again";
        feedback->EndProgress();
        EXPECT_EQ(ui->pendingAnswers(), 0);
    }
    FreeFormMsg();
    TFormUpdate::StepDelayMs = delay;
}

} // namespace
