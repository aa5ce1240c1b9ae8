// The main window and the windows it opens as the officer meets them on the screens of an office: a
// laptop's 1366x768 and a larger one, with a window manager placing the windows and without one.
#include "MainWindowFixture.h"
#include "setup/ui/FormParam.h"

#include "support/CloseThroughWindow.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shown by its own show, which fits it to the screen.
class OfficerScreen : public apptest::LoggedOnDemoMainWindow {};

// A click at `at` (screen co-ordinates) on `control` of the shown `window`: by the X server's own
// pointer where there is one, so that the window manager's placing of the window counts, else
// through the window's input path.
void ClickAsTheOfficer(QWidget& window, QWidget& control, const QPoint& at)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                                      QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        return;
    }
    testing_support::ClickThroughWindow(window, control, control.mapFromGlobal(at));
}

bool ComesTrue(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(20);
    return condition();
}

bool ComesUp(const QWidget& w)
{
    return ComesTrue([&w] { return w.isVisible(); });
}

QRect OnScreen(const QWidget& w)
{
    return {w.mapToGlobal(QPoint(0, 0)), w.size()};
}

// Shows the window and lets a window manager, where there is one, place it: its place on the screen has
// stayed the same for a while.
bool ShownWherePlaced(QWidget& window)
{
    const bool exposed = testing_support::ShowActive(window);
    QRect last = OnScreen(window);
    int same = 0;
    QDeadlineTimer deadline(5000);
    while (same < 3 && !deadline.hasExpired()) {
        QTest::qWait(100);
        const QRect now = OnScreen(window);
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return exposed;
}

// Each menu button opens its menu at the button's lower-left corner where it fits below, else above or
// beside the button: never over it, with an item under the pointer that a second click would choose.
TEST_P(OfficerScreen, AClickInTheMiddleOfEachMenuButtonOpensItsMenuClearOfTheButton)
{
    const QStringList menus{QStringLiteral("1.) IRAS Settings"), QStringLiteral("Benefits In Kind"), QStringLiteral("Voluntary CPF Setup"),
                            QStringLiteral("&Query"), QStringLiteral("IR8A Report"), QStringLiteral("4.) e-Submission")};
    int opened = 0;
    ui->onDialog([&](QDialog& d) -> int {
        EXPECT_TRUE(ShownWherePlaced(d));
        const QRect room = d.screen()->availableGeometry();
        for (const QString& path : menus) {
            QPushButton* button = window->commands().button(path);
            QMenu* menu = window->commands().menu(path);
            if (!button || !menu) {
                ADD_FAILURE() << "no button or menu " << path.toStdString();
                continue;
            }
            const QRect buttonArea = OnScreen(*button);
            const QPoint pointer = buttonArea.center();
            if (!room.contains(pointer)) {
                ADD_FAILURE() << path.toStdString() << ": the button is off the screen";
                continue;
            }
            ClickAsTheOfficer(d, *button, pointer);
            if (!ComesUp(*menu)) {
                ADD_FAILURE() << path.toStdString() << ": no menu";
                continue;
            }
            ++opened;
            const QRect area = menu->geometry();
            EXPECT_FALSE(area.contains(pointer)) << path.toStdString();
            EXPECT_EQ(menu->actionAt(menu->mapFromGlobal(pointer)), nullptr) << path.toStdString();
            EXPECT_FALSE(area.intersects(buttonArea)) << path.toStdString();
            EXPECT_TRUE(room.contains(area)) << path.toStdString();
            if (buttonArea.bottom() + area.height() <= room.bottom()) {
                EXPECT_EQ(area.topLeft(), buttonArea.bottomLeft() + QPoint(0, 1)) << path.toStdString();
            }
            menu->close();
            QTest::qWait(50);
        }
        return int(QDialog::Rejected);
    });
    window->Execute(QDate(2022, 12, 31));
    EXPECT_EQ(opened, menus.size());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

// The parameter window, which the logon opens where the year has no parameters, is taller than a
// laptop's screen: its page scrolls there, so that the whole window, Close among it, is on the screen.
TEST_P(OfficerScreen, TheParameterWindowIsWhollyOnTheScreenWithItsClose)
{
    bool shown = false;
    ui->onDialog([&](QDialog& d) -> int {
        EXPECT_TRUE(ShownWherePlaced(d));
        const QString settings = QStringLiteral("1.) IRAS Settings");
        QPushButton* button = window->commands().button(settings);
        QMenu* menu = window->commands().menu(settings);
        QAction* parameters = window->commands().action(settings + QStringLiteral("|Parameters"));
        if (!button || !menu || !parameters) {
            ADD_FAILURE() << "no Parameters command";
            return int(QDialog::Rejected);
        }
        ClickAsTheOfficer(d, *button, OnScreen(*button).center());
        if (!ComesUp(*menu)) {
            ADD_FAILURE() << "no menu";
            return int(QDialog::Rejected);
        }
        ClickAsTheOfficer(*menu, *menu, menu->mapToGlobal(menu->actionGeometry(parameters).center()));
        EXPECT_TRUE(ComesTrue([&shown] { return shown; }));
        return int(QDialog::Rejected);
    });
    ui->onDialog([&](QDialog& d) -> int {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(ShownWherePlaced(form));
        const QRect room = form.screen()->availableGeometry();
        EXPECT_TRUE(room.contains(OnScreen(form))) << "the window lies over the screen's edge";
        // Its title bar too, by which the officer moves it and closes it through the window manager.
        EXPECT_TRUE(room.contains(form.frameGeometry())) << "the title bar lies over the screen's edge";
        EXPECT_TRUE(room.contains(OnScreen(*form.CloseButton))) << "Close is off the screen";
        EXPECT_TRUE(form.CloseButton->isVisible());
        shown = true;
        return int(QDialog::Rejected);
    });
    window->Execute(QDate(2022, 12, 31));
    EXPECT_TRUE(shown);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Sqlite, OfficerScreen, ::testing::Values(db::Kind::Dictionary), ::testing_support::kindParamName);
