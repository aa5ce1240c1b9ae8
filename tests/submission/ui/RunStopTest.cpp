// A stop the officer confirms while the run is not inside a step (a run waiting in a loop of its
// own, as the mail run does for its server) is not lost: the next step reports it, once, whichever
// window the run reports to. A long run through the windows lets their messages run a bounded number
// of times, and still ends with the whole bar, every line, and any stop asked for meanwhile.
#include "platform/db/Connection.h"
#include "shell/WorkingContext.h"
#include "shell/ui/FormInit.h"
#include "shell/ui/FormMsg.h"
#include "shell/ui/FormUpdate.h"
#include "shell/ui/ShellRunFeedback.h"
#include "submission/ui/ProgressIndicator.h"
#include "support/MessageListScript.h"
#include "support/ScriptedUi.h"
#include "support/WindowPasses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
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

// The windows a long run reports to, each with the clock of its pace.
struct PacedWindow {
    const char* feedback;
    const char* question;
    std::function<std::unique_ptr<RunFeedback>(const FeedbackPace::Clock&)> make;
    // Asks for a stop as the officer does, through an event the window handles at its next pass.
    std::function<void(RunFeedback&)> askStop;
    std::function<const QProgressBar&(RunFeedback&)> bar;
};

std::vector<PacedWindow> PacedWindows(db::Connection& connection, const shell::WorkingContext& context)
{
    return {
        {"the shared progress window", "Terminate processing ?",
         [](const FeedbackPace::Clock& clock) {
             auto f = std::make_unique<ShellRunFeedback>();
             f->SetClock(clock);
             return f;
         },
         [](RunFeedback&) {
             QCoreApplication::postEvent(FormMsg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         },
         [](RunFeedback&) -> const QProgressBar& { return *FormMsg->ProgressBar1; }},
        {"a generator's progress window", "Cancel the process..........",
         [&](const FeedbackPace::Clock& clock) {
             auto f = std::make_unique<TProgressIndicator>(connection, context);
             f->SetClock(clock);
             return f;
         },
         [](RunFeedback& f) {
             QMetaObject::invokeMethod(dynamic_cast<TProgressIndicator&>(f).Button1, &QPushButton::click,
                                       Qt::QueuedConnection);
         },
         [](RunFeedback& f) -> const QProgressBar& { return *dynamic_cast<TProgressIndicator&>(f).ProgressBar1; }},
    };
}

TEST(RunStop, ThousandsOfStepsAndLinesGoToTheWindowsOnceAnIntervalAndEndComplete)
{
    testing_support::ScriptedUiGuard ui;
    db::Connection connection;
    shell::WorkingContext context;
    constexpr int Steps = 6000;
    // What a step takes on the clock: nothing (a run faster than the clock's grain), a little, and
    // a sizeable part of the interval.
    const qint64 stepMs[] = {0, 1, 7};
    for (const PacedWindow& w : PacedWindows(connection, context)) {
        for (const qint64 ms : stepMs) {
            SCOPED_TRACE(std::string(w.feedback) + ", " + std::to_string(ms) + " ms a step");
            testing_support::HandClock clock;
            std::unique_ptr<RunFeedback> feedback = w.make(clock.Clock());
            feedback->ClearMessages();
            feedback->BeginProgress(Steps, QStringLiteral("Prepare data in progress!"));
            QObject counting;  // the counts end with this case
            int appends = 0;
            QObject::connect(EnsureFormInit()->Memo1, &QPlainTextEdit::textChanged, &counting, [&] { ++appends; });
            int barMoves = 0;
            QObject::connect(&w.bar(*feedback), &QProgressBar::valueChanged, &counting, [&] { ++barMoves; });
            testing_support::EventPasses passes;
            QStringList lines;
            int stopped = 0;
            for (int i = 0; i < Steps; ++i) {
                lines << QStringLiteral("Employee Code [E%1] ok!").arg(i, 5, 10, QLatin1Char('0'));
                feedback->AddMessage(lines.back());
                stopped += feedback->StepProgress() ? 0 : 1;
                clock.now += ms;
            }
            // The intervals the run began: each may hold one pass.
            const int intervals = int(clock.now / FeedbackPace::IntervalMs) + 1;
            EXPECT_EQ(stopped, 0);
            EXPECT_GE(passes.Count(), 1) << "the first step lets the window paint";
            EXPECT_LE(passes.Count(), intervals);
            EXPECT_LE(barMoves, intervals);
            EXPECT_LE(appends, intervals);
            if (ms > 0) {
                EXPECT_GE(passes.Count(), int(clock.now / (FeedbackPace::IntervalMs + ms)))
                    << "a pass within a step of each interval's end";
            }
            feedback->EndProgress();
            EXPECT_EQ(w.bar(*feedback).value(), Steps) << "the bar ends at the steps";
            EXPECT_EQ(feedback->Messages(), lines);
            feedback->ShowMessages(QStringLiteral("Run"));
            ASSERT_FALSE(testing_support::shownMessageLists().empty());
            EXPECT_EQ(testing_support::shownMessageLists().back().text, lines.join(QLatin1Char('\n')))
                << "the list shows every line, in order";
            EXPECT_EQ(ui->pendingAnswers(), 0);
            feedback.reset();
            FreeFormInit();
        }
    }
    FreeFormMsg();
}

TEST(RunStop, AStopAskedBetweenPassesEndsTheStepOfTheNextPass)
{
    testing_support::ScriptedUiGuard ui;
    db::Connection connection;
    shell::WorkingContext context;
    for (const PacedWindow& w : PacedWindows(connection, context)) {
        SCOPED_TRACE(w.feedback);
        testing_support::HandClock clock;
        std::unique_ptr<RunFeedback> feedback = w.make(clock.Clock());
        feedback->BeginProgress(100, QStringLiteral("Prepare data in progress!"));
        EXPECT_TRUE(feedback->StepProgress());
        ui->answer(ui::Answer::Yes, QString::fromLatin1(w.question));
        w.askStop(*feedback);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(feedback->StepProgress()) << "the window has not yet handled the request";
        EXPECT_TRUE(ui->questions().isEmpty());
        clock.Tick();
        EXPECT_FALSE(feedback->StepProgress()) << "the next pass asks, and the answer stops the run";
        EXPECT_EQ(ui->questions(), QStringList{QString::fromLatin1(w.question)});
        EXPECT_TRUE(feedback->StepProgress());
        feedback->EndProgress();
        EXPECT_EQ(w.bar(*feedback).value(), 13);
        EXPECT_EQ(ui->pendingAnswers(), 0);
        ui->clear();
    }
    FreeFormMsg();
}

} // namespace
