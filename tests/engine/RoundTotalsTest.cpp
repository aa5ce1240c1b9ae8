/*
 * Checks the pass that cuts each record's TOTAL to whole dollars, and what it reports to the run.
 * Every test builds its own record set, lets the pass change it in place and then reads the totals
 * back in index order. The recording feedback stands in for the progress window and can request a
 * stop at a chosen step.
 */
#include "engine/RoundTotals.h"

#include "CurrencyPrinter.h"
#include "engine/Ir8aRecord.h"
#include "support/RecordingRunFeedback.h"

#include <gtest/gtest.h>

namespace {

Currency Amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Four records in index order (E1 C, E1 L, E2 C, E3 C) with these totals and other amounts.
Ir8aRecordSet Records()
{
    Ir8aRecordSet records(QStringLiteral("MASTER"));
    const struct {
        const char* emp;
        const char* type;
        const char* total;
    } rows[] = {{"E1", "C", "1234.99"}, {"E1", "L", "-10.50"}, {"E2", "C", "5"}, {"E3", "C", "0.9999"}};
    for (const auto& r : rows) {
        Ir8aRecord& row = records.FindOrAppend(QString::fromLatin1(r.emp), QString::fromLatin1(r.type));
        row.TOTAL = Amount(r.total);
        // The same cents in a column the pass must not touch, so a cut applied too widely shows
        // up.
        row.BONUS = Amount("99.99");
    }
    return records;
}

QList<Currency> Totals(const Ir8aRecordSet& records)
{
    QList<Currency> totals;
    for (const Ir8aRecord* row : records.Rows())
        totals << row->TOTAL;
    return totals;
}

TEST(RoundTotals, CutsToWholeDollarsOnlyWhenTheRunRoundsDownAndTouchesNothingElse)
{
    RecordingRunFeedback feedback;
    Ir8aRecordSet records = Records();
    const RoundTotalsResult down = RoundTotals(records, true, feedback);
    EXPECT_EQ(Totals(records), (QList<Currency>{Amount("1234"), Amount("-10"), Amount("5"), Amount("0")}));
    for (const Ir8aRecord* row : records.Rows())
        EXPECT_EQ(row->BONUS, Amount("99.99"));
    // The count is of records visited, not of amounts changed: the 5 is included, and the run
    // without rounding below also reports 4.
    EXPECT_EQ(down.rounded, 4);
    EXPECT_FALSE(down.cancelled);
    EXPECT_EQ(feedback.progressTexts, QStringList{QStringLiteral("Calculate Total record Record,please wait !")});
    EXPECT_EQ(feedback.lastMaximum, 10);
    EXPECT_EQ(feedback.ended, 0);  // the run closes the window

    Ir8aRecordSet kept = Records();
    const RoundTotalsResult unchanged = RoundTotals(kept, false, feedback);
    EXPECT_EQ(Totals(kept), Totals(Records()));
    EXPECT_EQ(unchanged.rounded, 4);
}

TEST(RoundTotals, AStopLeavesTheRemainingTotalsAsTheyWere)
{
    RecordingRunFeedback feedback;
    // The stop comes before the third record is cut, hence a count of 2. The third total is 5
    // either way; it is the 0.9999 of the fourth that proves the rest was left alone.
    feedback.stopAtStep = 3;
    Ir8aRecordSet records = Records();
    const RoundTotalsResult r = RoundTotals(records, true, feedback);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.rounded, 2);
    EXPECT_EQ(Totals(records), (QList<Currency>{Amount("1234"), Amount("-10"), Amount("5"), Amount("0.9999")}));
}

TEST(RoundTotals, NoRecordsStillShowsTheProgress)
{
    RecordingRunFeedback feedback;
    Ir8aRecordSet none;
    const RoundTotalsResult r = RoundTotals(none, true, feedback);
    EXPECT_EQ(r.rounded, 0);
    EXPECT_FALSE(r.cancelled);
    // The progress is opened even for an empty set, but no step is reported.
    EXPECT_EQ(feedback.begun, 1);
    EXPECT_EQ(feedback.steps, 0);
}

}  // namespace
