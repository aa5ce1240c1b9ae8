// What the mouse wheel does over the boxes of a page that scrolls, under the program's rule (the tests'
// main installs it, as the program's does): the wheel is turned and the keys pressed through the window
// as the window system hands them over.
#include "platform/ui/ScrollingPage.h"
#include "support/CloseThroughWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window of a page taller than the window, a box half-way down it between two lines of text, and a
// line edit above it that holds the focus.
struct ScrollingWindow {
    QWidget window;
    QLineEdit* edit = new QLineEdit;
    ui::ScrollingPage* page = nullptr;

    explicit ScrollingWindow(QWidget* box)
    {
        auto* content = new QWidget;
        auto* fields = new QVBoxLayout(content);
        fields->addWidget(edit);
        for (int line = 0; line < 20; ++line)
            fields->addWidget(new QLabel(QStringLiteral("line %1").arg(line)));
        fields->addWidget(box);
        for (int line = 20; line < 40; ++line)
            fields->addWidget(new QLabel(QStringLiteral("line %1").arg(line)));
        page = ui::scrolling(content);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        QWidget::setTabOrder(edit, box);
        window.resize(300, 240);
    }
    int scrolled() const { return page->verticalScrollBar()->value(); }
};

struct Box {
    const char* kind;
    std::function<QWidget*()> make;
    std::function<QString(QWidget&)> value;
};

QComboBox* Choices(bool editable)
{
    auto* box = new QComboBox;
    box->setEditable(editable);
    box->addItems({QStringLiteral("Monthly"), QStringLiteral("Yearly"), QStringLiteral("Others")});
    box->setCurrentIndex(1);
    return box;
}

// A choice box (one the officer may type into too) and a number box: a wheel turned over one that the
// officer has not clicked or tabbed into (one the window put the focus in too) leaves its value and
// scrolls the page; over one clicked or tabbed into it steps the value, which the officer chose.
TEST(WheelRule, AWheelOverABoxNotChosenScrollsThePageAndLeavesTheValueAChosenOneTakesIt)
{
    const Box boxes[] = {
        {"choice box", [] { return Choices(false); }, [](QWidget& w) { return static_cast<QComboBox&>(w).currentText(); }},
        {"editable choice box", [] { return Choices(true); }, [](QWidget& w) { return static_cast<QComboBox&>(w).currentText(); }},
        {"number box",
         [] {
             auto* box = new QSpinBox;
             box->setValue(5);
             return box;
         },
         [](QWidget& w) { return QString::number(static_cast<QSpinBox&>(w).value()); }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.kind);
        QWidget* box = b.make();
        ScrollingWindow form(box);
        ASSERT_TRUE(testing_support::ShowActive(form.window));
        form.edit->setFocus(Qt::OtherFocusReason);
        const QString before = b.value(*box);
        form.page->ensureWidgetVisible(box);
        QApplication::processEvents();
        const int top = form.scrolled();

        testing_support::TurnWheelThroughWindow(form.window, *box, 1);
        EXPECT_EQ(b.value(*box), before);
        EXPECT_FALSE(box->hasFocus()) << "the wheel gave the box the focus";
        EXPECT_GT(form.scrolled(), top) << "the page did not scroll";
        testing_support::TurnWheelThroughWindow(form.window, *box, -1);
        EXPECT_EQ(b.value(*box), before);
        EXPECT_EQ(form.scrolled(), top);

        // Given the focus by its window, as the first box of a window that opens: not chosen.
        box->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(box->hasFocus());
        form.page->ensureWidgetVisible(box);
        QApplication::processEvents();
        const int shown = form.scrolled();
        testing_support::TurnWheelThroughWindow(form.window, *box, shown < form.page->verticalScrollBar()->maximum() ? 1 : -1);
        EXPECT_EQ(b.value(*box), before) << "a box the window focused took the wheel";
        EXPECT_NE(form.scrolled(), shown) << "the page did not scroll";

        // Clicked (its drop-down, where it has one, closed again by Esc): chosen.
        form.page->ensureWidgetVisible(box);
        QApplication::processEvents();
        testing_support::ClickThroughWindow(form.window, *box);
        if (auto* popup = QApplication::activePopupWidget())
            testing_support::PressEscThroughWindow(*popup);
        ASSERT_TRUE(box->hasFocus());
        testing_support::TurnWheelThroughWindow(form.window, *box, 1);
        const QString clicked = b.value(*box);
        EXPECT_NE(clicked, before) << "a box the officer clicked took no wheel";

        // Left for the edit, then tabbed into from it, past no other control: chosen again.
        form.edit->setFocus(Qt::MouseFocusReason);
        testing_support::TurnWheelThroughWindow(form.window, *box, 1);
        EXPECT_EQ(b.value(*box), clicked) << "a box left took the wheel";
        form.page->ensureWidgetVisible(box);
        testing_support::PressKeyThroughWindow(form.window, Qt::Key_Tab);
        ASSERT_TRUE(box->hasFocus());
        testing_support::TurnWheelThroughWindow(form.window, *box, -1);
        EXPECT_NE(b.value(*box), clicked) << "a box the officer tabbed into took no wheel";
    }
}

} // namespace
