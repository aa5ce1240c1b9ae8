// The generator's trace window "Debug Mode..": made on first use, never shown, emptied per run.
#include "submission/ui/Formtest.h"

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

} // namespace
