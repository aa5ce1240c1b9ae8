// The generator's trace window "Debug Mode..": made on first use, never shown, emptied per run.
#include "submission/ui/Formtest.h"

#include "common/FeedbackPace.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Formtest, ATracedRunFillsTheHiddenWindowAndTheNextRunStartsItEmpty)
{
    auto trace = StartTraceRun();
    ASSERT_NE(Formtest, nullptr);
    TFormtest* first = Formtest;
    EXPECT_EQ(first->windowTitle(), "Debug Mode..");
    EXPECT_EQ(first->size(), QSize(702, 563));
    EXPECT_EQ(first->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Each line lets pending window messages run, as a click on Cancel would be.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    trace("EMPLOYEE E001");
    EXPECT_TRUE(ran);
    trace("SECTION A TOTAL 1250.00");
    EXPECT_EQ(Formtest->Memo1->toPlainText(), "EMPLOYEE E001\nSECTION A TOTAL 1250.00");
    EXPECT_FALSE(Formtest->isVisible());

    auto second = StartTraceRun();
    EXPECT_EQ(Formtest, first);
    EXPECT_EQ(Formtest->Memo1->toPlainText(), "");
    second("EMPLOYEE E002");
    EXPECT_EQ(Formtest->Memo1->toPlainText(), "EMPLOYEE E002");
    EXPECT_FALSE(Formtest->isVisible());
}

// A run of many employees traces thousands of lines: window messages run at the windows' pace, the
// first line's at once, not once a line.
TEST(Formtest, WindowMessagesRunAtTheWindowsPaceNotOnceALine)
{
    const qint64 saved = FeedbackPace::IntervalMs;
    const struct {
        qint64 interval;
        int passes;
    } cases[] = {{3'600'000, 1}, {0, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        FeedbackPace::IntervalMs = c.interval;
        auto trace = StartTraceRun();
        int passes = 0;
        for (int i = 0; i < 1000; ++i) {
            bool ran = false;
            QTimer::singleShot(0, [&ran] { ran = true; });
            trace(QStringLiteral("Employee E%1").arg(i));
            if (ran)
                ++passes;
            else
                QCoreApplication::processEvents(); // the run's own next pass, so no timer outlives `ran`
        }
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(Formtest->Memo1->blockCount(), 1000);
    }
    FeedbackPace::IntervalMs = saved;
}

} // namespace
