// What a bounded feedback passes on: few steps and line batches whatever the clock, the lines in
// their order, and a stop answered at a pass.
#include "common/BoundedRunFeedback.h"
#include "support/RecordingRunFeedback.h"

#include <gtest/gtest.h>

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

} // namespace
