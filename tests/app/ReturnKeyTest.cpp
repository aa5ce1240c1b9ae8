// Return pressed on the keyboard in every edit box of every window with push buttons, the windows
// opened through the main window's commands over a small demo company: Return presses a window's
// default button only where the window has one by design, and nothing anywhere else. What a press
// must not do is seen from outside the window: no row of the company database changed, no button
// clicked, no message, no report, no file in the work folder, no window opened or closed.
#include "MainWindowFixture.h"
#include "app/PickerGlobals.h"
#include "platform/dataui/DateBox.h"
#include "platform/report/RecordingOutput.h"
#include "shell/ui/FormLogin.h"
#include "support/CloseThroughWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <utility>

namespace {

// One window of a command's way: its title, and the button that opens the next window of the way.
struct Step {
    const char* title;
    std::function<QAbstractButton*(QDialog&)> next = {};
    // The window's default button by design: Return in each edit box presses it.
    std::function<QPushButton*(QDialog&)> named = {};
};

struct Case {
    const char* command;
    std::vector<Step> steps;
};

// The button of the dialog with this caption (mnemonics left out).
std::function<QPushButton*(QDialog&)> Captioned(const char* caption)
{
    return [caption](QDialog& d) -> QPushButton* {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')).trimmed() == QLatin1String(caption))
                return b;
        ADD_FAILURE() << "no button \"" << caption << "\" in " << d.windowTitle().toStdString();
        return nullptr;
    };
}

// Where the officer types: line edits (those of editable drop-downs among them), spin and date
// boxes, and grids between the edits of their cells; the line edit inside a spin box or an open grid
// cell is no box of its own.
bool IsEditBox(const QWidget& w)
{
    if (!w.isVisible() || !w.isEnabled() || w.focusPolicy() == Qt::NoFocus)
        return false;
    if (!qobject_cast<const QAbstractSpinBox*>(&w) && !qobject_cast<const QLineEdit*>(&w) &&
        !qobject_cast<const QAbstractItemView*>(&w))
        return false;
    for (const QWidget* p = w.parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QAbstractItemView*>(p))
            return false;
    return true;
}

QString NameOf(const QWidget& box, int index)
{
    QString name = box.objectName();
    if (name.isEmpty() && box.parentWidget() && qobject_cast<const QComboBox*>(box.parentWidget()))
        name = box.parentWidget()->objectName();
    return QStringLiteral("box %1 (%2 %3)").arg(index).arg(QString::fromLatin1(box.metaObject()->className()), name);
}

class ReturnKey : public apptest::UpgradedSmallDemoMainWindow {
protected:
    void PrepareContext(shell::WorkingContext& context) override
    {
        context.IncomeYear = QStringLiteral("2022");
        context.CoReg = column(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
        context.WorkFolder = work();
        QDir().mkpath(work());
    }

    QString work() const { return env.path() + QStringLiteral("/work"); }

    // Every table's rows, by table.
    std::map<QString, QByteArray> Tables()
    {
        std::map<QString, QByteArray> out;
        for (const QString& table :
             column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            db::Query q(AdsConnection1());
            q.setSql(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            QCryptographicHash hash(QCryptographicHash::Sha1);
            if (!q.open())
                hash.addData(q.lastError().toUtf8());
            for (bool more = q.first(); more && !q.eof(); more = q.next())
                for (int i = 0; i < q.fieldNames().size(); ++i)
                    hash.addData(q.value(i).toString().toUtf8() + '\x1f');
            out[table] = hash.result();
        }
        return out;
    }

    struct Traces {
        std::map<QString, QByteArray> tables;
        QStringList windows;
        size_t shown = 0;
        size_t output = 0;
        QStringList files;
    };

    Traces Take()
    {
        Traces t;
        t.tables = Tables();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                t.windows << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
        t.windows.sort();
        t.shown = ui->shown().size();
        t.output = output->requests.size();
        t.files = apptest::FilesWithDigests(work());
        return t;
    }

    // What changed from `before` to now, in words; empty when nothing did.
    QStringList Changes(const Traces& before)
    {
        const Traces now = Take();
        QStringList out;
        for (const auto& [table, digest] : now.tables)
            if (before.tables.count(table) == 0 || before.tables.at(table) != digest)
                out << QStringLiteral("rows of %1 written").arg(table);
        if (now.windows != before.windows)
            out << QStringLiteral("windows were [%1], are [%2]").arg(before.windows.join(", "), now.windows.join(", "));
        if (now.shown != before.shown)
            out << QStringLiteral("shown: ") + ui->texts().mid(static_cast<int>(before.shown)).join(" | ");
        if (now.output != before.output)
            out << QStringLiteral("a report was printed or previewed");
        if (now.files != before.files)
            out << QStringLiteral("the work folder changed");
        return out;
    }

    // Return in each edit box of the shown dialog, every page of its tabs in turn. Without a named
    // button nothing may happen; with one, it and only it is pressed each time.
    void PressReturnEverywhere(QDialog& d, QPushButton* named)
    {
        QStringList clicked;
        QObject watcher;
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            QObject::connect(b, &QAbstractButton::clicked, &watcher,
                             [&clicked, b] { clicked << b->text().remove(QLatin1Char('&')).trimmed(); });
        std::vector<QTabWidget*> tabs;
        for (QTabWidget* t : d.findChildren<QTabWidget*>())
            tabs.push_back(t);
        int pressed = 0;
        // Pages shown one after another: the first pass is the window as it opened.
        for (int pass = -1; pass < static_cast<int>(tabs.size()); ++pass) {
            QTabWidget* pages = pass < 0 ? nullptr : tabs[static_cast<size_t>(pass)];
            for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
                if (pages) {
                    if (!pages->isVisible())
                        break;
                    pages->setCurrentIndex(page);
                }
                QList<QWidget*> boxes;
                for (QWidget* w : d.findChildren<QWidget*>())
                    if (IsEditBox(*w))
                        boxes << w;
                for (int i = 0; i < boxes.size(); ++i) {
                    QWidget* box = boxes[i];
                    const QString where = NameOf(*box, i) + (pages ? QStringLiteral(" on page \"%1\"").arg(pages->tabText(page)) : QString());
                    if (!box->isVisible() || !d.isVisible())
                        continue;
                    box->setFocus(Qt::TabFocusReason);
                    // A box of a drop-down or spin box passes the focus to it.
                    const QWidget* focus = d.focusWidget();
                    if (!focus || (focus != box && !focus->isAncestorOf(box) && !box->isAncestorOf(focus)))
                        continue;
                    clicked.clear();
                    const Traces before = Take();
                    testing_support::PressReturnThroughWindow(d);
                    QCoreApplication::processEvents();
                    ++pressed;
                    if (named) {
                        EXPECT_EQ(clicked, QStringList{named->text().remove(QLatin1Char('&')).trimmed()})
                            << "Return in " << where.toStdString() << " presses the window's default button";
                        if (!d.isVisible())
                            return;
                        continue;
                    }
                    EXPECT_TRUE(clicked.isEmpty()) << "Return in " << where.toStdString() << " pressed "
                                                   << clicked.join(", ").toStdString();
                    const QStringList changes = Changes(before);
                    EXPECT_TRUE(changes.isEmpty()) << "Return in " << where.toStdString() << ": "
                                                   << changes.join("; ").toStdString();
                }
            }
        }
        EXPECT_GT(pressed, 0) << "no edit box took the focus";
    }

    // Queues the handler of the way's `k`th window: Return everywhere in it, then on to the next
    // window, then closed.
    void Expect(const Case& c, size_t k)
    {
        ui->onDialog([this, &c, k](QDialog& d) {
            const Step& step = c.steps[k];
            EXPECT_TRUE(d.windowTitle().startsWith(QLatin1String(step.title)))
                << "the window \"" << d.windowTitle().toStdString() << "\", not \"" << step.title << "\"";
            QTimer::singleShot(0, &d, [this, &c, &d, k, &step] {
                PressReturnEverywhere(d, step.named ? step.named(d) : nullptr);
                if (step.next && k + 1 < c.steps.size() && d.isVisible()) {
                    Expect(c, k + 1);
                    if (QAbstractButton* next = step.next(d))
                        next->click();
                }
                if (d.isVisible())
                    d.done(QDialog::Rejected);
            });
            return d.exec();
        });
    }

    report::OutputGuard output;
};

TEST_F(ReturnKey, InAnEditBoxPressesOnlyTheDefaultButtonThatTheWindowHasByDesign)
{
    const Case cases[] = {
        {"Modify IR8S ", {{"IR8S FORM"}}},
        {"1.) IRAS Settings|Linked Employee Setup", {{"Linked Employee data record"}}},
        {"Benefits In Kind|Benefits In Kind", {{"Benefits In Kind (Original Record)", Captioned("New")}, {"Additional Employee record"}}},
        {"IR8A Report|IR8A Adjustment  Record", {{"Adjustment Employee Record", Captioned("New")}, {"IR8A Record"}}},
        {"Shares Option", {{"Stock Option Data", Captioned("New")}, {"Stock Option Data Entry"}}},
        {"4.) e-Submission|Income Tax Format", {{"IRAS Generator - Income Tax Format"}}},
        {"4.) e-Submission|Crimson Logic Format", {{"IRAS Generator - Crimson Logic Format"}}},
        {"2.) Tax Line Setup", {{"Allowance / Deduction Code Maintenance"}}},
        {"1.) IRAS Settings|Parameters", {{"IRAS Parameter Setup"}}},
        {"Voluntary CPF Setup|Singaporean", {{"Employee Voluntary Contribution Setup"}}},
        {"Voluntary CPF Setup|PR", {{"Employee Fund Class"}}},
        {"MOSQ Setup", {{"FUND CONTRIBUTION - ADJUST MOSQ"}}},
        {"&Query|Query Expert", {{"Query Generator"}}},
        {"&Query|Adhoc Query", {{"Adhoc Query"}}},
        {"Appendix 8B", {{"Report Printing"}}},
        {"IR8A Report|Voluntary Report", {{"CPF Voluntary Report"}}},
        {"4.) e-Submission|IRAS File Checker", {{"IRAS Checker Dialog"}}},
        {"4.) e-Submission|Cancellation of IRAS API Submission", {{"IRAS Submission Dialog"}}},
        {"4.) e-Submission|IRAS AIS API Submission",
         {{"IRAS API Submission", Captioned("Proxy Server Setup")}, {"Proxy server Configuration"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|Mail E - IRAS",
         {{"Kovra Software : Mail E - IRAS", Captioned("User Profile")}, {"Kovra Software : User Profile"}}},
        {"IR8A Report|E- IRAS (For Email / Web Report)|Mail E - IRAS",
         {{"Kovra Software : Mail E - IRAS", Captioned("Mail Password")}, {"Change Password"}}},
        {"Appendix 8A", {{"Appendix 8A", {}, Captioned("Print")}}},
        {"IR8S Report", {{"IR8S Form Print Dialog", {}, Captioned("Print")}}},
        {"IR8A Report|IR8A &Checking Report", {{"IR8A Checking Report Print Dialog", {}, Captioned("Print")}}},
        {"IR8A Report|Pay History Report By Employee", {{"Reports  Parameter", {}, Captioned("Process")}}},
    };
    // The API console opens on a dictionary company with the contact's address filled.
    exec(QStringLiteral("UPDATE IR8APARA SET EMAIL_ADDR = 'officer@demo.test' WHERE YEAR = '2022'"));
    const QString dictionaryMode = std::exchange(DictionaryMode, QStringLiteral("YES"));
    const auto restore = qScopeGuard([&] { DictionaryMode = dictionaryMode; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Expect(c, 0);
        EXPECT_TRUE(window->commands().execute(QString::fromLatin1(c.command)));
        EXPECT_EQ(ui->dialogTitles.size(), c.steps.size()) << "the windows of the way opened";
        ui->dialogTitles.clear();
        ui->clear();
    }
}

// The login's "&Login" is its default button: Return in any of its boxes logs on.
TEST_F(ReturnKey, InTheLoginDialogLogsOn)
{
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE(box);
        LoginSettings settings;
        settings.company = &AdsConnection1();
        settings.context = &window->Context;
        TFormLogin login(settings);
        ui->onDialog([&](QDialog& d) {
            QTimer::singleShot(0, &d, [&] {
                login.EditUser->setText(QStringLiteral("MASTER"));
                login.EditPwd->setText(payroll::demoMasterPassword());
                QWidget* boxes[] = {login.EditUser, login.EditPwd, login.DatePrint};
                boxes[box]->setFocus(Qt::TabFocusReason);
                testing_support::PressReturnThroughWindow(d);
                if (d.isVisible())
                    d.done(QDialog::Rejected);
            });
            return d.exec();
        });
        EXPECT_TRUE(login.Execute(QStringLiteral("DEMO")));
        EXPECT_EQ(login.Rights.UserId, QStringLiteral("MASTER"));
    }
}

} // namespace
