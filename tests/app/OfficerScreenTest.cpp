// The main window and the windows it opens as the officer meets them on the screens of an office: a
// laptop's 1366x768 and a larger one, with a window manager placing the windows and without one.
#include "MainWindowFixture.h"
#include "app/PickerGlobals.h"
#include "maintenance/ui/UntEmpAdj.h"
#include "platform/report/QtOutput.h"
#include "platform/dataui/BoundControls.h"
#include "setup/ui/FormParam.h"
#include "shell/ui/FormMsg.h"
#include "shell/ui/LookupDialog.h"
#include "shell/ui/ShellRunFeedback.h"

#include "support/CloseThroughWindow.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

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

// The mouse wheel turned `notches` notches (down the page for a positive count) with the pointer over
// the middle of `control` of the shown `window`: by the X server's own wheel where there is one, else
// through the window's input path.
void TurnWheelAsTheOfficer(QWidget& window, QWidget& control, int notches)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint at = control.mapToGlobal(control.rect().center());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(std::abs(notches)),
                           QStringLiteral("--delay"), QStringLiteral("50"), notches > 0 ? QStringLiteral("5") : QStringLiteral("4")});
        QTest::qWait(100);
        return;
    }
    testing_support::TurnWheelThroughWindow(window, control, notches);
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

// A window of the program's that is never shown, resized to learn when the window manager has caught
// up: the manager handles requests in the order they come, and answers a resize of a window it has not
// mapped by doing it, so the window hears of its new size only once the manager has handled every
// request made before. Without a manager the X server answers at once.
class WindowManagerProbe : public QWindow {
public:
    WindowManagerProbe()
    {
        setGeometry(0, 0, 1, 1);
        create();
    }

    // Waits until the manager has handled what the program asked of it so far, and the program what
    // the manager did meanwhile (it reads the manager's answers in order too).
    bool Answered()
    {
        const QSize asked(size().width() % 8 + 1, 1);
        resize(asked);
        return ComesTrue([&] { return told_ == asked; });
    }

protected:
    void resizeEvent(QResizeEvent* event) override { told_ = event->size(); }

private:
    QSize told_;
};

// Waits until a window manager, where there is one, has caught up with the program: twice, since the
// program answers in the first round what the manager did meanwhile (it places a window, maps one
// that the program closes), and the manager handles those answers by the second.
bool WindowManagerCaughtUp()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true; // no window manager but an X server's
    WindowManagerProbe probe;
    return probe.Answered() && probe.Answered();
}

// Shows the window and lets a window manager, where there is one, place it, however slowly it answers.
bool ShownWherePlaced(QWidget& window)
{
    const bool exposed = testing_support::ShowActive(window);
    return WindowManagerCaughtUp() && exposed;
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

// The officer's smallest screen is a laptop's, 1366x768: windows are made for it, not for smaller ones.
bool SmallerThanALaptop()
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    return screen.width() < 1366 || screen.height() < 768;
}

// A window a command of the main window opens, by the start of its title, and the windows its buttons
// open in turn.
struct Opens;
struct Window {
    const char* title;
    std::vector<Opens> by = {};
};
struct Opens {
    const char* button; // its caption, without the "&"
    Window window;
};

struct CommandWindows {
    const char* command;
    std::vector<Window> windows; // none for a command that prints, asks or tells only
    const char* asks = nullptr;  // a question it asks first, answered Cancel
    bool multiCompany = false;   // a command of multi-company mode only
};

// The window and those its buttons of the table open.
size_t Count(const Window& w)
{
    size_t n = 1;
    for (const Opens& way : w.by)
        n += Count(way.window);
    return n;
}

QPushButton* Captioned(QDialog& d, const char* caption)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')).trimmed() == QLatin1String(caption))
            return b;
    return nullptr;
}

// What a window manager's frame takes of the screen: the main window's own, with a title bar at least as
// high as a desktop's (twm's is about 25 pixels, a desktop's up to 30), also where none framed it.
QMargins FrameOf(const QWidget& window)
{
    QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    frame.setTop(std::max(frame.top(), 30));
    return frame;
}

// The least size the officer can make the window: its minimum size or its layout's, whichever binds.
QSize LeastSize(const QWidget& window)
{
    return window.minimumSize().expandedTo(window.minimumSizeHint());
}

// Queues the check of `expected`, the next window to open: its least size lies within `room`; then each
// of its buttons of the table is pressed and the window it opens checked the same way.
void ExpectFits(testing_support::ScriptedUi& ui, const Window& expected, const QSize& room, QStringList& fitted)
{
    ui.onDialog([&ui, &expected, room, &fitted](QDialog& d) -> int {
        const QString title = d.windowTitle();
        EXPECT_TRUE(title.startsWith(QLatin1String(expected.title)))
            << "the window \"" << title.toStdString() << "\", not \"" << expected.title << "\"";
        const QSize least = LeastSize(d);
        EXPECT_LE(least.width(), room.width()) << title.toStdString() << " is wider than the screen";
        EXPECT_LE(least.height(), room.height()) << title.toStdString() << " is taller than the screen with its title bar";
        fitted << title;
        for (const Opens& way : expected.by) {
            QPushButton* button = Captioned(d, way.button);
            if (!button || !button->isEnabled()) {
                ADD_FAILURE() << "no button \"" << way.button << "\" to press in " << title.toStdString();
                continue;
            }
            const size_t before = ui.dialogTitles.size();
            ExpectFits(ui, way.window, room, fitted);
            button->click();
            EXPECT_GT(ui.dialogTitles.size(), before) << "\"" << way.button << "\" of " << title.toStdString() << " opened no window";
        }
        return int(QDialog::Rejected);
    });
}

// Every window the main window opens, the editors that its lists open by New and by Edit among them,
// can be made as small as the screen with a window manager's title bar, on a laptop's 1366x768 screen
// too: its buttons and its last fields are never below the screen, out of the mouse's reach. The
// table names every command of the main window, so that a new one fails here until its windows are in it.
TEST_P(OfficerScreen, EveryWindowTheMainWindowOpensFitsALaptopScreenWithItsTitleBar)
{
    const Window employeeRecord{"Additional Employee record"};
    const Window adjustmentRecord{"IR8A Record"};
    const Window shareEntry{"Stock Option Data Entry"};
    const std::vector<CommandWindows> cases = {
        {"1.) IRAS Settings|Parameters", {{"IRAS Parameter Setup"}}},
        {"1.) IRAS Settings|Linked Employee Setup", {{"Linked Employee data record"}}},
        {"1.) IRAS Settings|Modify Bonus Record", {{"Bonus Record"}}},
        {"Benefits In Kind|Benefits In Kind",
         {{"Benefits In Kind (Original Record)", {{"New", employeeRecord}, {"Edit", employeeRecord}}}}},
        {"Benefits In Kind|Benefits In Kind Amendment",
         {{"Benefits In Kind (Amendment Record)", {{"New", employeeRecord}, {"Edit", employeeRecord}}}}},
        {"Appendix 8A", {{"Appendix 8A Form Print Dialog"}}},
        {"Voluntary CPF Setup|Singaporean", {{"Employee Voluntary Contribution Setup"}}},
        {"Voluntary CPF Setup|PR", {{"Employee Fund Class"}}},
        {"Voluntary CPF Setup|Template Setup", {}},
        {"2.) Tax Line Setup", {{"Allowance / Deduction Code Maintenance"}}},
        {"Modify IR8S ", {{"IR8S FORM"}}},
        {"IR8S Report", {{"IR8S Form Print Dialog"}}},
        {"MOSQ Setup", {{"FUND CONTRIBUTION - ADJUST MOSQ"}}},
        {"3.) Recalculate CPF *", {{"Period Initialize"}}},
        {"&Query|Query Expert", {{"Query Generator"}}},
        {"&Query|Query Selection", {{"Query Selection"}}},
        {"&Query|Adhoc Query", {{"Adhoc Query"}}},
        {"&Query|Select Company", {{"Select Company"}}, nullptr, true},
        {"&Query|Quick Search By NRIC", {{"Quick Search By NRIC"}}},
        {"&Query|&Parameter - Company Selection", {{"Parameter - Company Selection"}}, nullptr, true},
        {"Appendix 8B", {{"Report Printing"}}},
        {"Shares Option", {{"Stock Option Data", {{"New", shareEntry}, {"Edit", shareEntry}}}}},
        {"IR8A Report|&IR8A Report", {{"IR8A Form Print Dialog"}}},
        {"IR8A Report|IR8A &Checking Report", {{"IR8A Checking Report Print Dialog"}}},
        {"IR8A Report|Grand Total IR8A Checking Report ", {{"Grand Total IR8A Checking Report Print Dialog"}}},
        {"IR8A Report|User Defined IRAS Submission Indicator Checklist Report", {}},
        {"IR8A Report|FORM E", {{"IR8A Form Print Dialog"}}},
        {"IR8A Report|Employee Medisave Report", {{"IR8A Form Print Dialog"}}},
        {"IR8A Report|IR8A Checking Report Landscape format", {{"IR8A Checking Report Print Dialog"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|E - IR8A Report", {{"IR8A Form Print Dialog"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|E - IR8S Report", {{"IR8S Form Print Dialog"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|E - Appendix 8A", {{"Appendix 8A Form Print Dialog"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|E - Appendix 8B", {{"Appendix 8B Form Print Dialog"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|E - Pay History", {{"Reports  Parameter"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|Mail E - IRAS",
         {{"Kovra Software : Mail E - IRAS",
           {{"User Profile", {"Kovra Software : User Profile"}},
            {"Mail Password", {"Change Password"}},
            {"Field Editor", {"Field Editor"}}}}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|Clear All E-IRAS Records", {}, "E-IRAS"},
        {"IR8A Report|Archive and Manifest File|Annual Tax Statement", {{"Annual Tax Statement"}}},
        {"IR8A Report|Archive and Manifest File|Pay History Report", {{"Reports  Parameter"}}},
        {"IR8A Report|IR8A Adjustment  Record",
         {{"Adjustment Employee Record", {{"New", adjustmentRecord}, {"Edit", adjustmentRecord}}}}},
        {"IR8A Report|Voluntary Report", {{"CPF Voluntary Report"}}},
        {"IR8A Report|Pay History Report By Employee", {{"Reports  Parameter"}}},
        {"IR8A Report|IRAS API Report", {{"IRAS API Report"}}},
        {"IR8A Report|Company Checking Report", {}},
        {"4.) e-Submission|Income Tax Format", {{"IRAS Generator - Income Tax Format"}}},
        {"4.) e-Submission|IRAS AIS API Submission",
         {{"IRAS API Submission", {{"Proxy Server Setup", {"Proxy server Configuration"}}}}}},
        {"4.) e-Submission|Crimson Logic Format", {{"IRAS Generator - Crimson Logic Format"}}},
        {"4.) e-Submission|Address Checker for Crimson Logic Format", {}},
        {"4.) e-Submission|IRAS File Checker", {{"IRAS Checker Dialog"}}},
        {"4.) e-Submission|Cancellation of IRAS API Submission",
         {{"IRAS Submission Dialog", {{"Record Details", {"Submission Records Dialog"}}}}}},
        {"CPF Excess/Short", {}},
        {"E-FAQ", {}},
    };
    QStringList runnable;
    for (const TMainCommands::Command& c : window->commands().commands())
        if (c.run && (c.kind == TMainCommands::Kind::Item || c.kind == TMainCommands::Kind::Button))
            runnable << c.path;
    QStringList tabled;
    for (const CommandWindows& c : cases)
        tabled << QString::fromLatin1(c.command);
    EXPECT_EQ(tabled.join(QLatin1Char('\n')).toStdString(), runnable.join(QLatin1Char('\n')).toStdString())
        << "every command of the main window has its windows here";
    // The least size is the one on the screen of the test (a window's grids show their first rows where
    // the screen has room for them).
    if (SmallerThanALaptop())
        GTEST_SKIP() << "no officer's screen: tried by OfficerScreen.Screen1366x768 and under a window manager";

    // The API console opens on a dictionary company with the contact's address filled.
    exec(QStringLiteral("UPDATE IR8APARA SET EMAIL_ADDR = 'officer@demo.test' WHERE YEAR = '2022'"));
    const QString dictionaryMode = std::exchange(DictionaryMode, QStringLiteral("YES"));
    const auto restore = qScopeGuard([&] { DictionaryMode = dictionaryMode; });
    QStringList fitted;
    size_t total = 0;
    for (const CommandWindows& c : cases)
        for (const Window& w : c.windows)
            total += Count(w);
    ui->onDialog([&](QDialog& main) -> int {
        EXPECT_TRUE(ShownWherePlaced(main));
        const QSize room = main.screen()->availableGeometry().size().shrunkBy(FrameOf(main));
        EXPECT_TRUE(QRect(QPoint(), room).contains(QRect(QPoint(), LeastSize(main)))) << "the main window fits too";
        for (const CommandWindows& c : cases) {
            SCOPED_TRACE(c.command);
            const shell::WorkingContext context = window->Context;
            if (c.multiCompany)
                window->Context.MultiCompany = true;
            if (c.asks)
                ui->answer(ui::Answer::Cancel, QString::fromLatin1(c.asks));
            for (const Window& w : c.windows)
                ExpectFits(*ui, w, room, fitted);
            const size_t before = ui->dialogTitles.size();
            EXPECT_TRUE(window->commands().execute(QString::fromLatin1(c.command)));
            size_t expected = 0;
            for (const Window& w : c.windows)
                expected += Count(w);
            EXPECT_EQ(ui->dialogTitles.size() - before, expected) << "the windows of the command opened";
            window->Context = context;
        }
        return int(QDialog::Rejected);
    });
    window->Execute(QDate(2022, 12, 31));
    EXPECT_EQ(static_cast<size_t>(fitted.size()), total) << "every window of the table was checked";
}

// A click as the officer's on `control` of the shown `window`, at its middle, where the screen shows it;
// false (and the test failed) where that lies beyond the screen's edge, out of the mouse's reach.
bool ClickOnTheScreen(QWidget& window, QWidget& control)
{
    const QRect room = window.screen()->availableGeometry();
    const QRect at = OnScreen(control);
    if (!control.isVisible() || !room.contains(at)) {
        ADD_FAILURE() << "\"" << control.property("text").toString().toStdString() << "\" of " << window.windowTitle().toStdString()
                      << " lies at " << at.top() << "-" << at.bottom() << ", beyond the screen's " << room.bottom();
        return false;
    }
    ClickAsTheOfficer(window, control, at.center());
    return true;
}

// "IR8A Record" on a laptop's screen: an adjustment keyed with the mouse from the list's New, the
// employee looked up, "1 - Add Record", an amount typed, Save, every button pressed where the screen
// shows it; the adjustment is stored.
TEST_P(OfficerScreen, AnAdjustmentIsKeyedAndSavedByClicksOnItsWindowsButtons)
{
    if (SmallerThanALaptop())
        GTEST_SKIP() << "no officer's screen: tried by OfficerScreen.Screen1366x768 and under a window manager";
    for (const char* table : {"IR8A_ADJ", "IRASAPI_DTL", "IRASAPI"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    QString chosen;
    bool saved = false;
    ui->onDialog([&](QDialog& main) -> int {
        EXPECT_TRUE(ShownWherePlaced(main));
        EXPECT_TRUE(window->commands().execute(QStringLiteral("IR8A Report|IR8A Adjustment  Record")));
        return int(QDialog::Rejected);
    });
    ui->onDialog([&](QDialog& list) -> int {
        EXPECT_TRUE(ShownWherePlaced(list));
        QPushButton* newButton = Captioned(list, "New");
        if (!newButton || !ClickOnTheScreen(list, *newButton))
            return int(QDialog::Rejected);
        EXPECT_TRUE(ComesTrue([&saved] { return saved; })) << "the adjustment was saved";
        return int(QDialog::Rejected);
    });
    ui->onDialog([&](QDialog& d) -> int {
        auto& editor = dynamic_cast<TUntEmpAdj&>(d);
        EXPECT_TRUE(ShownWherePlaced(editor));
        // The employee from the look-up's first row.
        ui->onDialog([&](QDialog& lookup) -> int {
            auto& employees = dynamic_cast<shell::LookupDialog&>(lookup);
            EXPECT_TRUE(employees.selectRow(0));
            chosen = employees.text(QStringLiteral("EMP_NO"));
            return int(QDialog::Accepted);
        });
        if (!ClickOnTheScreen(editor, *editor.EmployeeLookupButton) ||
            !ComesTrue([&] { return !chosen.isEmpty() && editor.CurrentEmployee() == chosen; })) {
            ADD_FAILURE() << "no employee chosen";
            return int(QDialog::Rejected);
        }
        if (!ClickOnTheScreen(editor, *editor.btnAddRecord))
            return int(QDialog::Rejected);
        dataui::DbEdit* gross = editor.amountEdits.value(QStringLiteral("GROSSWAGE"));
        if (!ComesTrue([&] { return editor.btnSave->isEnabled() && gross->isEnabled(); })) {
            ADD_FAILURE() << "no new row: " << ui->texts().join(QLatin1Char('|')).toStdString();
            return int(QDialog::Rejected);
        }
        if (!ClickOnTheScreen(editor, *gross) || !ComesTrue([&] { return gross->hasFocus(); }))
            return int(QDialog::Rejected);
        testing_support::TypeThroughWindow(editor, QStringLiteral("1234.56"));
        if (!ClickOnTheScreen(editor, *editor.btnSave))
            return int(QDialog::Rejected);
        saved = ComesTrue([this] { return ui->messages().contains(QStringLiteral("Record saved.")); });
        return int(QDialog::Rejected);
    });
    window->Execute(QDate(2022, 12, 31));
    EXPECT_TRUE(saved) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT EMPCODE || '|' || TYPE || '|' || BATCH_IND || '|' || Revision || '|' || "
                                    "printf('%.2f', GROSSWAGE) FROM IR8A_ADJ"))
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              (chosen + QStringLiteral("|C|O|1|1234.56")).toStdString());
}

// On a laptop's screen the parameter window's page of answers scrolls. The officer turns the wheel with
// the pointer over its choice boxes to scroll the page, then closes the window: no box changed (the
// page scrolled, where it can), so the window asks nothing, and the stored parameters are as they were.
TEST_P(OfficerScreen, TheWheelOverTheParameterWindowsChoiceBoxesScrollsItsPageAndStoresNothing)
{
    if (SmallerThanALaptop())
        GTEST_SKIP() << "no officer's screen: tried by OfficerScreen.Screen1366x768 and under a window manager";
    const QString storedSql = QStringLiteral("SELECT COMM_PAYMENT || '|' || COMPANY_TYPE || '|' || PAYER_ID FROM IR8APARA");
    const QStringList stored = column(storedSql);
    ASSERT_FALSE(stored.isEmpty());
    bool tried = false;
    ui->onDialog([&](QDialog& d) -> int {
        EXPECT_TRUE(ShownWherePlaced(d));
        EXPECT_TRUE(window->commands().execute(QStringLiteral("1.) IRAS Settings|Parameters")));
        return int(QDialog::Rejected);
    });
    ui->onDialog([&](QDialog& d) -> int {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(ShownWherePlaced(form));
        QTabBar* tabs = form.PageControl1->tabBar();
        ClickAsTheOfficer(form, *tabs, tabs->mapToGlobal(tabs->tabRect(form.PageControl1->indexOf(form.TabSetup)).center()));
        if (!ComesTrue([&] { return form.PageControl1->currentWidget() == form.TabSetup; })) {
            ADD_FAILURE() << "the Setup page did not open";
            return int(QDialog::Rejected);
        }
        auto* page = qobject_cast<QScrollArea*>(form.TabSetup);
        // A laptop's screen is too low for the page; a larger one may show it whole, with nothing to scroll.
        EXPECT_TRUE(page->verticalScrollBar()->maximum() > 0 || form.screen()->availableGeometry().height() > 768);
        for (QComboBox* box : {form.CommPayment, form.CompanyType, form.PayerId}) {
            SCOPED_TRACE(box->currentText().toStdString());
            page->ensureWidgetVisible(box);
            QTest::qWait(50);
            const QString shown = box->currentText();
            QScrollBar* bar = page->verticalScrollBar();
            const int top = bar->value();
            TurnWheelAsTheOfficer(form, *box, top < bar->maximum() ? 2 : -2);
            EXPECT_EQ(box->currentText(), shown);
            if (bar->maximum() > 0) {
                EXPECT_TRUE(ComesTrue([&] { return bar->value() != top; })) << "the page did not scroll";
            }
        }
        tried = ClickOnTheScreen(form, *form.CloseButton) && ComesTrue([&form] { return !form.isVisible(); });
        return int(QDialog::Rejected);
    });
    window->Execute(QDate(2022, 12, 31));
    EXPECT_TRUE(tried);
    EXPECT_EQ(column(storedSql), stored);
    EXPECT_TRUE(ui->texts().filter(QStringLiteral("Save Record")).isEmpty()) << ui->texts().join('|').toStdString();
}

// The reports that preview in a maximised window: under a window manager that frames the window but
// does not maximise it (twm), its frame lies on the screen, title bar and all, where the mouse reaches
// it; where a manager maximises it, or none frames it, it covers the screen as before. A click on its
// toolbar's Close closes it.
TEST_P(OfficerScreen, AMaximisedPreviewLiesOnTheScreenWithItsTitleBarAndClosesByAClick)
{
    std::unique_ptr<report::Output> previousOutput = report::installOutput(std::make_unique<report::QtOutput>());
    const auto restore = qScopeGuard([&] { report::installOutput(std::move(previousOutput)); });
    const QStringList commands{QStringLiteral("CPF Excess/Short"),
                               QStringLiteral("IR8A Report|User Defined IRAS Submission Indicator Checklist Report")};
    QStringList previewed;
    ui->onDialog([&](QDialog& main) -> int {
        EXPECT_TRUE(ShownWherePlaced(main));
        for (const QString& command : commands) {
            ui->onDialog([&](QDialog& preview) -> int {
                EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized) << preview.windowTitle().toStdString();
                EXPECT_TRUE(ShownWherePlaced(preview));
                const QRect room = preview.screen()->availableGeometry();
                const QRect frame = preview.windowHandle()->frameGeometry();
                EXPECT_TRUE(room.contains(frame))
                    << preview.windowTitle().toStdString() << ": the frame lies at " << frame.left() << "," << frame.top() << " "
                    << frame.width() << "x" << frame.height() << " on a screen of " << room.width() << "x" << room.height();
                // Covering the screen, less the frame where one is drawn.
                EXPECT_EQ(frame.size(), room.size()) << preview.windowTitle().toStdString();
                // Closed by the mouse, with or without a window manager's title bar.
                auto* bar = preview.findChild<QToolBar*>();
                QAction* close = preview.findChild<QAction*>(QStringLiteral("previewClose"));
                QWidget* button = bar && close ? bar->widgetForAction(close) : nullptr;
                if (!button) {
                    ADD_FAILURE() << preview.windowTitle().toStdString() << " has no Close on its toolbar";
                    return int(QDialog::Rejected);
                }
                if (ClickOnTheScreen(preview, *button) && ComesTrue([&preview] { return !preview.isVisible(); }))
                    previewed << preview.windowTitle();
                return int(QDialog::Rejected);
            });
            EXPECT_TRUE(window->commands().execute(command)) << command.toStdString();
        }
        return int(QDialog::Rejected);
    });
    window->Execute(QDate(2022, 12, 31));
    EXPECT_EQ(previewed.size(), commands.size()) << previewed.join('|').toStdString() << ui->texts().join('|').toStdString();
}

// How the X server has a window: "IsViewable" while it is on the screen, "IsUnMapped" once it is
// hidden and no window manager's frame holds it, "IsUnMapped in a frame" where one still does, else
// what xwininfo says (a window that no longer exists).
QString MapState(QWidget& window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("-stats"), QStringLiteral("-tree")});
    xwininfo.waitForFinished();
    const QString said = QString::fromLocal8Bit(xwininfo.readAllStandardOutput() + xwininfo.readAllStandardError());
    static const QRegularExpression state(QStringLiteral("Map State: *(\\w+)"));
    const QString found = state.match(said).captured(1);
    if (found.isEmpty())
        return said.simplified();
    static const QRegularExpression onRoot(QStringLiteral("Parent window id: \\S+ \\(the root window\\)"));
    if (found == QLatin1String("IsUnMapped") && !said.contains(onRoot))
        return found + QStringLiteral(" in a frame");
    return found;
}

// The runs that show the progress window: checks that end at once (the employee check before an
// income-tax run), such checks or runs one after another, and a run that lasts until the window is on
// the screen. Under a window manager too, however late it maps the window, the window then leaves the
// screen and the manager's hold: never left on it undrawn, over the main window's buttons, taking their
// clicks, nor destroyed with the manager's frame; and it comes back for the next run, its bar starting
// again. The main window's buttons take clicks after them.
TEST_P(OfficerScreen, AProgressWindowClosedAsSoonAsShownLeavesTheScreenAndComesBackForTheNextRun)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X server: tried by OfficerScreen.XServer1366x768 and under a window manager";
    struct Run {
        const char* kind;
        int times;     // shown and closed one after another
        bool feedback; // through the shell's run feedback, else the window's own calls
        bool lasts;    // until the window is on the screen
    };
    const std::vector<Run> runs = {
        {"a check that ends at once", 1, false, false},
        {"three checks one after another", 3, false, false},
        {"three runs through the run feedback one after another", 3, true, false},
        {"a run that lasts until the window is on the screen", 1, true, true},
    };
    const QString text = QStringLiteral("Validating Employees...");
    // A window of its own, made on this screen.
    FreeFormMsg();
    const auto free = qScopeGuard([] { FreeFormMsg(); });
    int tried = 0;
    ui->onDialog([&](QDialog& main) -> int {
        EXPECT_TRUE(ShownWherePlaced(main));
        for (int round = 1; round <= 3; ++round) {
            for (const Run& run : runs) {
                SCOPED_TRACE(QStringLiteral("round %1: %2").arg(round).arg(QLatin1String(run.kind)).toStdString());
                for (int time = 0; time < run.times; ++time) {
                    const int maximum = 5 + time;
                    ShellRunFeedback feedback;
                    if (run.feedback)
                        feedback.BeginProgress(maximum, text);
                    else
                        ShowProgress(maximum, text);
                    EXPECT_EQ(FormMsg->ProgressBar1->maximum(), maximum) << "the bar of this run";
                    EXPECT_EQ(FormMsg->ProgressBar1->value(), 0) << "the bar of this run";
                    (void)(run.feedback ? feedback.StepProgress() : StepProgress());
                    if (run.lasts) {
                        EXPECT_TRUE(WindowManagerCaughtUp());
                        EXPECT_EQ(MapState(*FormMsg).toStdString(), "IsViewable") << "the run's window is on the screen";
                    }
                    if (run.feedback)
                        feedback.EndProgress();
                    else
                        CloseProgress();
                }
                // Hidden once the manager has put it on the screen, then withdrawn by the manager.
                EXPECT_TRUE(ComesTrue([] { return !FormMsg->isVisible(); })) << "the window stays";
                EXPECT_TRUE(WindowManagerCaughtUp());
                EXPECT_EQ(MapState(*FormMsg).toStdString(), "IsUnMapped");
                ++tried;
            }
        }
        // Nothing of the runs is left over the main window or keeps it from its clicks.
        const QString query = QStringLiteral("&Query");
        QPushButton* button = window->commands().button(query);
        QMenu* menu = window->commands().menu(query);
        if (!button || !menu) {
            ADD_FAILURE() << "no Query button";
            return int(QDialog::Rejected);
        }
        ClickAsTheOfficer(main, *button, OnScreen(*button).center());
        EXPECT_TRUE(ComesUp(*menu)) << "the main window took no click";
        menu->close();
        return int(QDialog::Rejected);
    });
    window->Execute(QDate(2022, 12, 31));
    EXPECT_EQ(tried, 3 * int(runs.size()));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Sqlite, OfficerScreen, ::testing::Values(db::Kind::Dictionary), ::testing_support::kindParamName);
