// The submitter's progress window as the officer meets it, the run in this process against the fake
// tax authority.
#include "../SubmitterRunFixture.h"
#include "submitter/SubmitterWindows.h"
#include "support/CloseThroughWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

using namespace submitter_testing;

// The progress window as the officer meets it, the run in this process: Esc, the window's close or
// Cancel while the first batch goes out stop the run after that batch, and the window stays, saying
// so, until the run ends.
TEST_F(SubmitterRun, EscCloseOrCancelOnTheProgressWindowStopTheRunAfterItsBatch)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/window.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const struct {
        const char* label;
        std::function<void(submitter::ProgressWindow&)> stop;
    } cases[] = {
        {"Esc", [](submitter::ProgressWindow& w) { testing_support::PressEscThroughWindow(w); }},
        {"the window's close", [](submitter::ProgressWindow& w) { w.windowHandle()->close(); }},
        {"Cancel", [](submitter::ProgressWindow& w) {
             testing_support::ClickThroughWindow(w, *w.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        resetDocuments();
        const qint64 logId = insertLogRow(fake.port());
        const int sentBefore = fake.requests("/EmpIncomeRecords/Submit").size();
        submitter::ProgressWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QLabel& text = *window.findChild<QLabel*>();
        submitter::RunHooks hooks = submitter::WindowRunHooks(window, {});
        QStringList shown;
        hooks.batchStarting = [&, showBatch = hooks.batchStarting](int batch, int batches) {
            showBatch(batch, batches);
            shown << text.text();
            if (batch == 1) {
                c.stop(window);
                shown << text.text() + (window.isVisible() ? "" : " (hidden)");
            }
        };
        const Finished f = runHere(logId, hooks);
        EXPECT_EQ(f.exitCode, submitter::ExitCancelled) << f.err.toStdString();
        EXPECT_EQ(shown.join('|').toStdString(), "Submitting batch 1 of 3|Cancelling after the batch being sent");
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), sentBefore + 1);
        EXPECT_EQ(batchState("0001"), AllAccepted3);
        EXPECT_EQ(batchState("0002"), Untouched4);
        EXPECT_EQ(logColumn(logId, "STATUS"), "CANCELLED");
        EXPECT_TRUE(logColumn(logId, "MSG").endsWith("Cancelled.")) << logColumn(logId, "MSG").toStdString();
    }
}

} // namespace
