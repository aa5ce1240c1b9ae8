// What a new user meets on the main window of a fresh installation over the demo company.
#include "MainWindowFixture.h"
#include "engine/GenerationFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "maintenance/ui/FormDownload.h"
#include "maintenance/ui/ImportListWindow.h"
#include "platform/paths/Paths.h"
#include "platform/report/Report.h"
#include "platform/settings/PrivateSettings.h"
#include "platform/ui/WindowFit.h"
#include "platform/report/QtOutput.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The tests run commands by their menu path through window->commands(), and read from the scripted
// ui what the user would have been told or shown.
class FirstUse : public apptest::SmallDemoMainWindow {
protected:
    FirstUse() : SmallDemoMainWindow(2) {}
};

// With no address set the command still counts as executed, but its whole effect is one message.
// That message must give the user what is needed to set one: the name of the setting and the
// settings file, written with the separators of the platform.
TEST_F(FirstUse, EFaqNamesTheSettingOfTheHelpAddressUntilOneIsSet)
{
    const QString command = QStringLiteral("E-FAQ");
    EXPECT_TRUE(window->commands().execute(command));
    ASSERT_EQ(ui->messages().size(), 1);
    const QString text = ui->messages()[0];
    EXPECT_TRUE(text.contains(QStringLiteral("No help address is configured"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Help/InfoHost"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(PrivateSettings::filePath()))) << text.toStdString();
    EXPECT_TRUE(ui->openedDocuments.isEmpty());

    // Neither a document nor a web page may be opened when there is no address to open.
    EXPECT_TRUE(ui->openedWebPages.isEmpty());
}

// One window serves all the cases while the setting changes beneath it, so the command has to read
// the setting again at each call.
TEST_F(FirstUse, EFaqHandsTheDesktopItsWebPageOrTellsWhyNot)
{
    const QString command = QStringLiteral("E-FAQ");
    // The host as set, and the page handed to the desktop; none where the setting names no host.
    const struct {
        // Written as a user may have typed it. The second case shows that outer blanks are dropped
        // and capitals lowered; a path, a user name before an @ or a blank inside makes the value
        // no host name.
        const char* host;
        const char* page;
    } cases[] = {
        {"help.example", "https://help.example/update/?drawer=irasinfo"},
        {"  Help.Example  ", "https://help.example/update/?drawer=irasinfo"},
        {"help.example/other?x=", nullptr},
        {"someone@help.example", nullptr},
        {"help example", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // The expectations count exactly one message and one page, so what the previous case left
        // has to be cleared first.
        ui->clear();
        ui->openedWebPages.clear();
        ASSERT_TRUE(PrivateSettings::write({{QStringLiteral("Help/InfoHost"), QString::fromLatin1(c.host)}}));
        EXPECT_TRUE(window->commands().execute(command));
        EXPECT_TRUE(ui->openedDocuments.isEmpty()) << ui->openedDocuments.join('|').toStdString();
        if (c.page) {
            EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
            // Comparing the whole list also shows that the page was handed over once and nothing
            // else with it.
            EXPECT_EQ(ui->openedWebPages, QStringList{QString::fromLatin1(c.page)});
        } else {
            // A refused value must not reach the desktop in any form, not even with the wrong part
            // cut off.
            EXPECT_TRUE(ui->openedWebPages.isEmpty()) << ui->openedWebPages.join('|').toStdString();
            ASSERT_EQ(ui->messages().size(), 1);
            EXPECT_TRUE(ui->messages()[0].contains(QStringLiteral("is not a host name"))) << ui->messages()[0].toStdString();
        }
    }

    // A desktop without a browser for the page: the officer is told, not left waiting for it.
    ui->clear();
    ui->openedWebPages.clear();
    // From here the scripted desktop reports that it could not open the page. The attempt is still
    // recorded, so the test can see both the right address and the message that follows the
    // failure.
    ui->desktopOpensWebPages = false;
    ASSERT_TRUE(PrivateSettings::write({{QStringLiteral("Help/InfoHost"), QStringLiteral("help.example")}}));
    EXPECT_TRUE(window->commands().execute(command));
    EXPECT_EQ(ui->openedWebPages, QStringList{QStringLiteral("https://help.example/update/?drawer=irasinfo")});
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].contains(QStringLiteral("could not be opened"))) << ui->messages()[0].toStdString();
}

// Answers every question No, cancels every choice, and looks at each window a command opens,
// shown as it would be: the faults found, and the windows' captions.
class WindowInspector : public testing_support::ScriptedUi {
public:
    // Set by the test before each command, so that every entry in the two lists below says which
    // command led to it. The entries of `opened` stay in the order in which the windows came up.
    QString command;
    QStringList faults;
    QStringList opened;

    ui::Answer question(const QString&, ui::Buttons buttons, ui::Answer, ui::Icon, const QString&) override
    {
        // A question with OK alone gets its only answer; the others are declined, so that the
        // commands go no further than showing their windows.
        return buttons == ui::Buttons::Ok ? ui::Answer::Ok
               : buttons == ui::Buttons::YesNo ? ui::Answer::No
                                               : ui::Answer::Cancel;
    }
    // An empty path is how these choices report a cancelled dialog, so no file is read or written.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }
    bool choosePrinter(QPrinter&) override { return false; }

    // Takes the place of the modal loop: the window is measured, shown, inspected and hidden
    // again, and the command gets the answer of a cancelled dialog.
    int execDialog(QDialog& dialog) override
    {
        const QString title = dialog.windowTitle();
        opened << command + QStringLiteral(" -> ") + title;
        const auto fault = [&](const QString& what) { faults << command + QStringLiteral(" / ") + title + QStringLiteral(": ") + what; };
        if (title.trimmed().isEmpty())
            fault(QStringLiteral("no caption"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Taken before the window is shown, so it is the size the program gave it and not one that
        // showing it has brought about.
        const QSize size = dialog.size();
        if (dialog.windowState() & Qt::WindowMaximized) {
            if (size != area.size())
                fault(QStringLiteral("maximised at %1 x %2").arg(size.width()).arg(size.height()));
        } else {
            // The hint is limited to the screen: with 1280 x 1000 available, a hint of 1400 x 900
            // asks for 1280 x 900 and no more.
            const QSize hint = dialog.sizeHint().boundedTo(area.size());
            if (size.width() < hint.width() || size.height() < hint.height())
                fault(QStringLiteral("%1 x %2 below its size hint %3 x %4")
                          .arg(size.width()).arg(size.height()).arg(hint.width()).arg(hint.height()));
        }
        dialog.show();
        // Pending layout and resize events have to be handled first; before that the grids do not
        // yet have the widths and heights that a user would see.
        QCoreApplication::processEvents();
        for (const QTableView* grid : dialog.findChildren<QTableView*>()) {
            // Grids on a page that is not in front have no settled size, and a grid without a
            // model has nothing to measure.
            if (!grid->isVisible() || grid->model() == nullptr)
                continue;
            const QHeaderView* header = grid->horizontalHeader();
            const int viewport = grid->viewport()->width();
            // The first ten rows, or all when fewer, are in view.
            const int rows = grid->model()->rowCount();
            // At least 1, since the height is divided by it. With rows of 24 and a viewport of
            // 200, 200 / 24 gives 8 full rows: enough for a grid of five, but a fault for one of
            // twelve when ten are wanted.
            const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
            if (grid->viewport()->height() / rowHeight < std::min(rows, ui::GridRowsShown))
                fault(QStringLiteral("%1 of %2 grid rows in view").arg(grid->viewport()->height() / rowHeight).arg(rows));
            // A highlighted title is drawn bold: the whole title must fit that way.
            QFont bold = header->font();
            bold.setBold(true);
            // The margin is needed on both sides of the title, so a column has to be as wide as
            // the widest line of its title plus twice the margin.
            const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            int keyColumns = 0;
            for (int logical = 0; logical < header->count(); ++logical) {
                if (header->isSectionHidden(logical))
                    continue;
                const QString name = grid->model()->headerData(logical, Qt::Horizontal).toString();
                int widest = 0;
                for (const QString& line : name.split(QLatin1Char('\n')))
                    widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(line));
                if (header->sectionSize(logical) < widest + margins)
                    fault(QStringLiteral("column title \"%1\" cut").arg(name));
                // Counts the visible columns, as hidden ones were skipped above. The first two
                // must lie fully inside the viewport without scrolling; later ones may run past
                // its right edge.
                if (keyColumns++ < 2) {
                    const int left = header->sectionViewportPosition(logical);
                    if (left < 0 || left + header->sectionSize(logical) > viewport)
                        fault(QStringLiteral("key column \"%1\" out of view").arg(name));
                }
            }
        }
        // Hidden but not deleted: the dialog belongs to the code that opened it and is still used
        // after this returns.
        dialog.hide();
        return QDialog::Rejected;
    }
};

} // namespace

TEST_F(FirstUse, EveryWindowOfTheMainWindowShowsItsContent)
{
    auto owned = std::make_unique<WindowInspector>();
    WindowInspector& inspector = *owned;
    // The service now owns the inspector, and the reference taken above stays valid only as long
    // as it is installed. The service it replaces is kept to be put back at the end.
    std::unique_ptr<ui::Service> previous = ui::install(std::move(owned));
    // Previews open in their windows, as the program's start sets them up.
    std::unique_ptr<report::Output> previousOutput = report::installOutput(std::make_unique<report::QtOutput>());
    // The commands that open a window of their own, each with the caption of its first window.
    const struct {
        const char* command;
        const char* window;
    } commands[] = {
        {"1.) IRAS Settings|Parameters", "IRAS Parameter Setup - ["},
        {"1.) IRAS Settings|Linked Employee Setup", "Linked Employee data record"},
        {"Benefits In Kind|Benefits In Kind", "Benefits In Kind (Original Record)"},
        {"Benefits In Kind|Benefits In Kind Amendment", "Benefits In Kind (Amendment Record)"},
        {"Appendix 8A", "Appendix 8A Form Print Dialog"},
        {"Voluntary CPF Setup|Singaporean", "Employee Voluntary Contribution Setup"},
        {"Voluntary CPF Setup|PR", "Employee Fund Class"},
        {"2.) Tax Line Setup", "Allowance / Deduction Code Maintenance"},
        {"Modify IR8S ", "IR8S FORM"},
        {"IR8S Report", "IR8S Form Print Dialog"},
        {"MOSQ Setup", "FUND CONTRIBUTION - ADJUST MOSQ"},
        {"&Query|Query Expert", "Query Generator"},
        {"&Query|Query Selection", "Query Selection"},
        {"&Query|Adhoc Query", "Adhoc Query"},
        {"&Query|Quick Search By NRIC", "Quick Search By NRIC"},
        {"Appendix 8B", "Report Printing"},
        {"Shares Option", "Stock Option Data"},
        {"IR8A Report|IR8A &Checking Report", "IR8A Checking Report Print Dialog"},
        {"IR8A Report|Grand Total IR8A Checking Report ", "Grand Total IR8A Checking Report Print Dialog"},
        {"IR8A Report|User Defined IRAS Submission Indicator Checklist Report",
         "User Defined IRAS Submission Indicator Checklist Report"},
        {"IR8A Report|FORM E", "IR8A Form Print Dialog"},
        {"IR8A Report|Employee Medisave Report", "IR8A Form Print Dialog"},
        {"IR8A Report|IR8A Checking Report Landscape format", "IR8A Checking Report Print Dialog"},
        {"IR8A Report|IR8A Adjustment  Record", "Adjustment Employee Record"},
        {"IR8A Report|Voluntary Report", "CPF Voluntary Report"},
        {"IR8A Report|Pay History Report By Employee", "Reports  Parameter"},
        {"4.) e-Submission|Income Tax Format", "IRAS Generator - Income Tax Format"},
        {"4.) e-Submission|Crimson Logic Format", "IRAS Generator - Crimson Logic Format"},
        {"4.) e-Submission|IRAS File Checker", "IRAS Checker Dialog"},
        {"4.) e-Submission|Cancellation of IRAS API Submission", "IRAS Submission Dialog"},
        {"CPF Excess/Short", "CPF Variance Report"},
        {"IR8A Report|E- IRAS (For Email / Web Report)|Mail E - IRAS", "Kovra Software : Mail E - IRAS"},
    };
    for (const auto& c : commands) {
        inspector.command = QString::fromLatin1(c.command);
        // The number of windows so far is also the index of the first one that this command opens,
        // even if more windows follow from it.
        const qsizetype before = inspector.opened.size();
        EXPECT_TRUE(window->commands().execute(inspector.command)) << c.command;
        // Has to be fatal, because the next check reads the entry at that index. The messages are
        // added since they often tell why no window came.
        ASSERT_GT(inspector.opened.size(), before) << c.command << " opened no window: "
                                                   << inspector.messages().join('|').toStdString();
        EXPECT_TRUE(inspector.opened.at(before).startsWith(inspector.command + QStringLiteral(" -> ") +
                                                           QString::fromLatin1(c.window)))
            << inspector.opened.at(before).toStdString();
    }
    // Copied out now: putting the previous service back destroys the inspector together with its
    // list.
    const QStringList faults = inspector.faults;
    report::installOutput(std::move(previousOutput));
    ui::install(std::move(previous));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

namespace {

// A desktop without a program for the files written; every question is answered No (OK where that is
// its only button), and the texts shown are kept.
class NoDesktopUi : public testing_support::ScriptedUi {
public:
    // Holds the texts of messages and questions alike, because a command may name the file it
    // wrote in either.
    QStringList told;

    void message(const QString& text, ui::Icon icon, const QString& caption) override
    {
        told << text;
        // Passed on as well, so that the recording of the base class keeps working.
        ScriptedUi::message(text, icon, caption);
    }
    ui::Answer question(const QString& text, ui::Buttons buttons, ui::Answer, ui::Icon, const QString&) override
    {
        told << text;
        return buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::No;
    }
    bool openDocument(const QString& path) override
    {
        // The path is recorded and the opening reported as failed. The program then cannot rely on
        // the file appearing on the screen and has to say where it lies.
        openedDocuments << path;
        return false;
    }
};

// The year's session on the company at the program's schema level.
class FirstUseOfTheYear : public FirstUse {
protected:
    // Sets the year and that year's registration from the company's own parameters. If no row is
    // found, value(0) gives a default value instead of reading past the end.
    void PrepareContext(shell::WorkingContext& context) override
    {
        context.IncomeYear = QStringLiteral("2022");
        context.CoReg = column(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
    }
};

} // namespace

TEST_F(FirstUseOfTheYear, EveryCommandThatWritesAFileWritesItWhereItProposesAndSaysWhere)
{
    // The import templates lie beside the program, where the installation puts them.
    const QDir built(QCoreApplication::applicationDirPath());
    // copy() does not replace an existing file, so the assertion also shows that the program
    // folder had no template of that name before.
    for (const QString& name : built.entryList({QStringLiteral("Import_*_Template.xls*")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(built.filePath(name), paths::join(paths::programFolder(), name))) << name.toStdString();
    // Neither folder may exist beforehand. The files found later then come from the commands,
    // which also have to create the folders.
    ASSERT_FALSE(QFileInfo::exists(paths::mapWindowsPath(QStringLiteral("C:\\TEMP"))));
    ASSERT_FALSE(QFileInfo::exists(paths::mapWindowsPath(QStringLiteral("C:\\REPORTS"))));

    report::OutputGuard output;
    auto owned = std::make_unique<NoDesktopUi>();
    NoDesktopUi& desktop = *owned;
    std::unique_ptr<ui::Service> previous = ui::install(std::move(owned));
    // The list windows' "Download Template" with the folder and file type that its dialog proposes.
    const auto downloadTemplate = [&desktop](QDialog& d) {
        // The handler for the second dialog is registered before the button that opens it is
        // clicked; the click returns only when that dialog is done. The folder and the file type
        // are left as proposed, since those are what the test is about.
        desktop.onDialog([](QDialog& download) {
            download.show();
            // A cast to a reference throws if another window has come up, so the test cannot go on
            // with the wrong one.
            dynamic_cast<TFormDownload&>(download).BitBtn1->click();
            download.hide();
            return download.result();
        });
        dynamic_cast<ImportListWindow&>(d).BitBtnDownload->click();
        return int(QDialog::Rejected);
    };
    const auto excelExport = [](QDialog& d) {
        auto& dialog = dynamic_cast<TQrFormMenu&>(d);
        // The export box is ticked after FormShow has prepared the dialog and before the button
        // starts the run that reads it.
        dialog.FormShow();
        dialog.chkExportExcel->setChecked(true);
        dialog.Button1->click();
        EXPECT_TRUE(dialog.LastRun().IsOk()) << dialog.LastRun().Message.toStdString();
        return int(QDialog::Rejected);
    };
    const struct {
        const char* command;
        std::function<int(QDialog&)> drive;  // the window the command opens, if any
        const char* file;
    } cases[] = {
        {"IR8A Report|Company Checking Report", nullptr, "C:\\TEMP\\CHECKING_RPT.xlsx"},
        {"IR8A Report|IR8A Checking Report Landscape format", excelExport, "C:\\TEMP\\IRAS.xlsx"},
        {"Shares Option", downloadTemplate, "C:\\REPORTS\\Import_Share_Template.xls"},
        {"Benefits In Kind|Benefits In Kind", downloadTemplate, "C:\\REPORTS\\Import_Detail_Template.xls"},
        {"IR8A Report|IR8A Adjustment  Record", downloadTemplate, "C:\\REPORTS\\Import_IR8AAdjustment_Template.xls"},
    };
    QStringList faults;
    for (const auto& c : cases) {
        // Emptied for each case, or a path told by an earlier command could pass for the present
        // one.
        desktop.told.clear();
        // The first case opens no window, so it has no handler; one registered anyway would be
        // left waiting and meet the window of the next command.
        if (c.drive)
            desktop.onDialog(c.drive);
        EXPECT_TRUE(window->commands().execute(QString::fromLatin1(c.command))) << c.command;
        // The proposed places are Windows paths; this gives the place where they lie on the
        // machine at hand. The user is expected to be told that real path, with the platform's own
        // separators.
        const QString file = paths::mapWindowsPath(QString::fromLatin1(c.file));
        const QString where = QDir::toNativeSeparators(file);
        // The size of a missing file is 0, so this one check covers both a file that was not
        // written and one that was left empty.
        if (QFileInfo(file).size() <= 0)
            faults << QStringLiteral("%1: nothing written at %2; told: %3")
                          .arg(QLatin1String(c.command), where, desktop.told.join(QLatin1Char('|')));
        else if (!desktop.told.join(QLatin1Char('\n')).contains(where))
            faults << QStringLiteral("%1: the user is not told %2; told: %3")
                          .arg(QLatin1String(c.command), where, desktop.told.join(QLatin1Char('|')));
    }
    ui::install(std::move(previous));
    // The faults are gathered over all the commands and reported together, so one failing command
    // does not hide the others.
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}
