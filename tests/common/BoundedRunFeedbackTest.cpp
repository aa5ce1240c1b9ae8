// What a bounded feedback passes on: few steps and line batches whatever the clock, the lines in
// their order, and a stop answered at a pass.
#include "common/BoundedRunFeedback.h"
#include "support/RecordingRunFeedback.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

struct ClockCase {
    const char* name;
    qint64 tick;  // milliseconds the clock moves at every reading
    int minimumSteps;
    int steps;
    int maximumPasses;
};

TEST(BoundedRunFeedback, PassesOnFewStepsAndLineBatchesWhateverTheClock)
{
    const ClockCase cases[] = {
        {"a clock that races", 1000, 100, 10'000, 100},
        {"a clock that stands", 0, 1, 10'000, 0},
        {"a clock of 1 ms a reading", 1, 1, 10'000, 10'000 / 25},
        {"few steps per pass on a slow run", 1000, 1, 50, 50},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRunFeedback target;
        qint64 now = 0;
        {
            BoundedRunFeedback bounded(target, c.minimumSteps, [&] { return now += c.tick; });
            bounded.BeginProgress(c.steps, QStringLiteral("Working"));
            bounded.ClearMessages();
            bool goOn = true;
            for (int i = 0; i < c.steps; ++i) {
                bounded.AddMessage(QStringLiteral("line %1").arg(i));
                goOn = bounded.StepProgress() && goOn;
            }
            EXPECT_TRUE(goOn);
            EXPECT_EQ(bounded.Messages().size(), c.steps);
            bounded.ShowMessages(QStringLiteral("Done"));
            bounded.EndProgress();
        }
        EXPECT_LE(target.passes, c.maximumPasses);
        EXPECT_LE(target.steps, c.steps);
        // One batch a pass, and the rest when the list is shown.
        EXPECT_LE(target.appends, c.maximumPasses + 1);
        ASSERT_EQ(target.lines.size(), c.steps);
        for (int i = 0; i < c.steps; ++i)
            ASSERT_EQ(target.lines.at(i), QStringLiteral("line %1").arg(i));
        EXPECT_EQ(target.shownLines.value(0), target.lines);
        EXPECT_EQ(target.begun, 1);
        EXPECT_EQ(target.ended, 1);
    }
}

TEST(BoundedRunFeedback, AStopAnsweredAtAPassEndsTheRun)
{
    RecordingRunFeedback target;
    target.stopAtStep = 250;
    qint64 now = 0;
    BoundedRunFeedback bounded(target, 100, [&] { return now += 1000; });
    bounded.BeginProgress(1000, {});
    int done = 0;
    while (done < 1000 && bounded.StepProgress())
        ++done;
    // The pass that carries step 250 is the one of steps 201 to 300.
    EXPECT_EQ(done, 299);
    EXPECT_EQ(target.passes, 3);
}

TEST(BoundedRunFeedback, TheLatestTextGoesOnAtMostOnceAnInterval)
{
    RecordingRunFeedback target;
    qint64 now = 0;
    BoundedRunFeedback bounded(target, 1, [&] { return now; });
    for (int i = 0; i < 9; ++i) {
        now += 10;
        bounded.SetProgressText(QStringLiteral("Employee %1").arg(i));
    }
    EXPECT_EQ(target.progressTexts, QStringList{"Employee 4"});
    ASSERT_TRUE(bounded.Flush());
    EXPECT_EQ(target.progressTexts, (QStringList{"Employee 4", "Employee 8"}));
}

// A stop can be confirmed only while the target's messages run: during a wait, a pause, a box or a
// question. The step after any of them passes on at once, even on a clock that stands, so the run
// sees the stop before it goes on; a pause of 0 ms lets nothing run and passes nothing early.
TEST(BoundedRunFeedback, TheStepAfterTheTargetsMessagesRanPassesOnAtOnce)
{
    using Notice = RunFeedback::Notice;
    const struct {
        const char* name;
        std::function<void(RunFeedback&)> interlude;
        bool passesAtOnce;
    } cases[] = {
        {"a wait", [](RunFeedback& f) { f.RunWaiting([] {}); }, true},
        {"a pause", [](RunFeedback& f) { f.Pause(10); }, true},
        {"a pause of 0 ms", [](RunFeedback& f) { f.Pause(0); }, false},
        {"a box", [](RunFeedback& f) { f.ShowNotice(Notice::Error, QStringLiteral("box")); }, true},
        {"a question", [](RunFeedback& f) { (void)f.AskYesNo(QStringLiteral("go on?")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRunFeedback target;
        target.stopAtStep = 3;
        BoundedRunFeedback bounded(target, 1, [] { return qint64(0); });
        bounded.BeginProgress(10, {});
        EXPECT_TRUE(bounded.StepProgress());
        EXPECT_TRUE(bounded.StepProgress());
        c.interlude(bounded);
        EXPECT_EQ(bounded.StepProgress(), !c.passesAtOnce);
        EXPECT_EQ(target.passes, c.passesAtOnce ? 1 : 0);
        EXPECT_EQ(target.steps, c.passesAtOnce ? 3 : 0);
        // Only one step: the next ones wait for the clock again.
        EXPECT_TRUE(bounded.StepProgress());
        EXPECT_EQ(target.passes, c.passesAtOnce ? 1 : 0);
    }
}

// Boxes and questions reach the target after the lines and the text written before them, so the
// list and the status read in the run's order when the box shows; the target's answer comes back.
TEST(BoundedRunFeedback, BoxesAndQuestionsFollowWhatWasWrittenBefore)
{
    RecordingRunFeedback target;
    target.answers = {true, false};
    BoundedRunFeedback bounded(target, 1, [] { return qint64(0); });
    bounded.ClearMessages();
    bounded.SetProgressText(QStringLiteral("Employee 1"));
    bounded.AddMessage(QStringLiteral("line 1"));
    bounded.ShowNotice(RunFeedback::Notice::Information, QStringLiteral("done?"));
    EXPECT_EQ(target.lines, QStringList{"line 1"});
    EXPECT_EQ(target.progressTexts, QStringList{"Employee 1"});
    bounded.AddMessage(QStringLiteral("line 2"));
    EXPECT_TRUE(bounded.AskYesNo(QStringLiteral("first?")));
    EXPECT_FALSE(bounded.AskYesNo(QStringLiteral("second?")));
    EXPECT_EQ(target.lines, (QStringList{"line 1", "line 2"}));
    EXPECT_EQ(target.notices, QStringList{"done?"});
    EXPECT_EQ(target.questions, (QStringList{"first?", "second?"}));
    int ran = 0;
    bounded.RunWaiting([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(target.waits, 1);
}

// What a feedback with nobody to show or ask does: a box becomes a list line, a question is answered
// No, and a wait runs on the caller's thread.
TEST(RunFeedback, WithNobodyToAskABoxIsALineAndTheAnswerIsNo)
{
    SilentRunFeedback silent;
    silent.ShowNotice(RunFeedback::Notice::Error, QStringLiteral("Cannot read the file."));
    EXPECT_EQ(silent.Messages(), QStringList{"Cannot read the file."});
    EXPECT_FALSE(silent.AskYesNo(QStringLiteral("Manifest file already exists, Do you wish to overwrite it?")));
    bool ran = false;
    silent.RunWaiting([&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
