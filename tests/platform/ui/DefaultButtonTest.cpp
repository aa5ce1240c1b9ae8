// What Return presses in a window under the program's rule, the key given through the window as the
// keyboard gives it (the tests' main installs the rule, as the program's does).
#include "support/CloseThroughWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A window with an edit box and three buttons; each click is counted under the button's text.
template <class Window> struct Form {
    Window window;
    QLineEdit* edit = new QLineEdit(&window);
    QPushButton* first = new QPushButton(QStringLiteral("First"), &window);
    QPushButton* second = new QPushButton(QStringLiteral("Second"), &window);
    QPushButton* third = new QPushButton(QStringLiteral("Third"), &window);
    QStringList clicked;

    Form()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(edit);
        for (QPushButton* b : {first, second, third}) {
            layout->addWidget(b);
            QObject::connect(b, &QPushButton::clicked, &window, [this, b] { clicked << b->text(); });
        }
    }
    // Return with the focus on `at`, the window shown.
    QStringList returnIn(QWidget* at)
    {
        window.show();
        at->setFocus(Qt::TabFocusReason);
        clicked.clear();
        testing_support::PressReturnThroughWindow(window);
        return clicked;
    }
};

// Marked default: by the window (setDefault), by a button box (its accept button) or by a message
// box (its default answer).
TEST(DefaultButtonRule, InADialogReturnPressesOnlyAMarkedDefaultButton)
{
    Form<QDialog> f;
    EXPECT_EQ(f.returnIn(f.edit), QStringList());
    EXPECT_TRUE(f.window.isVisible());
    // Nor after a button had the focus, which Qt makes the default while it has it.
    f.second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.returnIn(f.edit), QStringList());

    f.third->setDefault(true);
    EXPECT_EQ(f.returnIn(f.edit), QStringList{QStringLiteral("Third")});
    EXPECT_EQ(f.returnIn(f.first), QStringList{QStringLiteral("First")}) << "a focused button presses itself";
    EXPECT_EQ(f.returnIn(f.third), QStringList{QStringLiteral("Third")});
    EXPECT_EQ(f.returnIn(f.edit), QStringList{QStringLiteral("Third")}) << "still the default after another had the focus";

    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(edit);
    layout->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    dialog.show();
    edit->setFocus(Qt::TabFocusReason);
    testing_support::PressReturnThroughWindow(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "a button box's Ok";

    for (const auto defaultButton : {QMessageBox::Yes, QMessageBox::No}) {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Delete record ?"),
                             QMessageBox::Yes | QMessageBox::No);
        question.setDefaultButton(defaultButton);
        QTimer::singleShot(0, &question, [&] {
            testing_support::PressReturnThroughWindow(question);
            if (question.isVisible())
                question.done(-1);
        });
        EXPECT_EQ(question.exec(), defaultButton);
    }
    QMessageBox message(QMessageBox::Information, QStringLiteral("Message"), QStringLiteral("Done."), QMessageBox::Ok);
    QTimer::singleShot(0, &message, [&] {
        testing_support::PressReturnThroughWindow(message);
        if (message.isVisible())
            message.done(-1);
    });
    EXPECT_EQ(message.exec(), QMessageBox::Ok);
}

TEST(DefaultButtonRule, AButtonAddedToAShownDialogDoesNotBecomeItsDefault)
{
    Form<QDialog> f;
    f.window.show();
    auto* late = new QPushButton(QStringLiteral("Late"), &f.window);
    f.window.layout()->addWidget(late);
    late->show();
    QObject::connect(late, &QPushButton::clicked, &f.window, [&] { f.clicked << late->text(); });
    late->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.returnIn(f.edit), QStringList());
}

TEST(DefaultButtonRule, AWindowThatIsNoDialogPressesItsMarkedDefaultAndOnlyThat)
{
    Form<QWidget> f;
    EXPECT_EQ(f.returnIn(f.edit), QStringList());
    f.second->setDefault(true);
    EXPECT_EQ(f.returnIn(f.edit), QStringList{QStringLiteral("Second")});
    EXPECT_EQ(f.returnIn(f.third), QStringList{QStringLiteral("Third")});
    f.second->setEnabled(false);
    EXPECT_EQ(f.returnIn(f.edit), QStringList());
}

} // namespace
