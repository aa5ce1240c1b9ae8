#include "engine/RoundTotals.h"

#include "CurrencyPrinter.h"
#include "support/RecordingRunFeedback.h"

#include <gtest/gtest.h>

namespace {

Currency Amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

QList<Currency> Totals() { return {Amount("1234.99"), Amount("-10.50"), Amount("5"), Amount("0.9999")}; }

TEST(RoundTotals, CutsToWholeDollarsOnlyWhenTheRunRoundsDown)
{
    RecordingRunFeedback feedback;
    QList<Currency> totals = Totals();
    const RoundTotalsResult down = RoundTotals(totals, true, feedback);
    EXPECT_EQ(totals, (QList<Currency>{Amount("1234"), Amount("-10"), Amount("5"), Amount("0")}));
    EXPECT_EQ(down.rounded, 4);
    EXPECT_FALSE(down.cancelled);
    EXPECT_EQ(feedback.progressTexts, QStringList{QStringLiteral("Calculate Total record Record,please wait !")});
    EXPECT_EQ(feedback.lastMaximum, 10);
    EXPECT_EQ(feedback.ended, 0);  // the run closes the window

    totals = Totals();
    const RoundTotalsResult kept = RoundTotals(totals, false, feedback);
    EXPECT_EQ(totals, Totals());
    EXPECT_EQ(kept.rounded, 4);
}

TEST(RoundTotals, AStopLeavesTheRemainingTotalsAsTheyWere)
{
    RecordingRunFeedback feedback;
    feedback.stopAtStep = 3;
    QList<Currency> totals = Totals();
    const RoundTotalsResult r = RoundTotals(totals, true, feedback);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.rounded, 2);
    EXPECT_EQ(totals, (QList<Currency>{Amount("1234"), Amount("-10"), Amount("5"), Amount("0.9999")}));
}

TEST(RoundTotals, NoRecordsStillShowsTheProgress)
{
    RecordingRunFeedback feedback;
    QList<Currency> none;
    const RoundTotalsResult r = RoundTotals(none, true, feedback);
    EXPECT_EQ(r.rounded, 0);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(feedback.begun, 1);
    EXPECT_EQ(feedback.steps, 0);
}

}  // namespace
