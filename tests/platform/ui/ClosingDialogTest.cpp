// A dialog with a close rule meets it once however it is closed: its Close button, Esc, the window
// manager's close or reject(); a refusal keeps it open, an agreement ends it rejected.
#include "platform/ui/ClosingDialog.h"
#include "support/CloseThroughWindow.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::CloseBy;

// The close rule lives in closeEvent: `asked` counts how often it ran, `refuse` picks its answer,
// and `rejected` counts the signal that an agreed close must send exactly once.
class RuledDialog : public ui::ClosingDialog {
public:
    RuledDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(closeButton);
        connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
        connect(this, &QDialog::rejected, this, [this] { ++rejected; });
    }
    // This initializer runs before the constructor body, so the button exists when the layout
    // takes it. The dialog is its parent and deletes it.
    QPushButton* closeButton = new QPushButton(QStringLiteral("Close"), this);
    bool refuse = false;
    int asked = 0;
    int rejected = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        if (refuse) {
            event->ignore();
            return;
        }
        // On a visible dialog QDialog::closeEvent calls the virtual reject(), so closing and
        // rejecting can lead into each other. The counts in the tests check that the rule is still
        // asked only once.
        QDialog::closeEvent(event);
    }
};

TEST(ClosingDialog, EveryWayOfClosingAsksTheRuleOnceAndARefusalKeepsItOpen)
{
    const struct {
        const char* name;
        std::function<void(RuledDialog&)> close;
    } ways[] = {
        {"Close button", [](RuledDialog& d) { testing_support::CloseThroughWindow(d, d.closeButton, CloseBy::Button); }},
        {"Esc", [](RuledDialog& d) { testing_support::CloseThroughWindow(d, nullptr, CloseBy::Esc); }},
        {"window manager", [](RuledDialog& d) { testing_support::CloseThroughWindow(d, nullptr, CloseBy::WindowClose); }},
        {"reject()", [](RuledDialog& d) { d.reject(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        RuledDialog d;
        d.show();
        d.refuse = true;
        way.close(d);
        EXPECT_EQ(d.asked, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.rejected, 0);

        d.refuse = false;
        // A new dialog's result is already Rejected (0). Setting Accepted first makes the last
        // check prove that the close itself wrote the result.
        d.setResult(QDialog::Accepted);
        way.close(d);
        EXPECT_EQ(d.asked, 2) << "asked again after a refusal, and only once";
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.rejected, 1);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST(ClosingDialog, EscEndsItsModalLoopThroughTheRule)
{
    RuledDialog d;
    EXPECT_TRUE(testing_support::ExecAndCloseThroughWindow(d, nullptr, CloseBy::Esc));
    EXPECT_EQ(d.asked, 1);
    EXPECT_EQ(d.rejected, 1);
}

TEST(ClosingDialog, AHiddenDialogIsRejectedWithNobodyAsked)
{
    // The dialog is never shown, so there is no window to keep open: reject() must finish without
    // closeEvent running, leaving `asked` at 0.
    RuledDialog d;
    d.reject();
    EXPECT_EQ(d.asked, 0);
    EXPECT_EQ(d.rejected, 1);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

} // namespace
