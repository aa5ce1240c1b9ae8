// What a new user meets on the main window of a fresh installation over the demo company.
#include "MainWindowFixture.h"
#include "platform/settings/PrivateSettings.h"
#include "platform/ui/WindowFit.h"
#include "platform/report/QtOutput.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class FirstUse : public apptest::SmallDemoMainWindow {
protected:
    FirstUse() : SmallDemoMainWindow(2) {}
};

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

    ui->clear();
    ASSERT_TRUE(PrivateSettings::write({{QStringLiteral("Help/InfoHost"), QStringLiteral("help.example")}}));
    EXPECT_TRUE(window->commands().execute(command));
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(ui->openedDocuments, QStringList{QStringLiteral("https://help.example/update/?drawer=irasinfo")});
}

// Answers every question No, cancels every choice, and looks at each window a command opens,
// shown as it would be: the faults found, and the windows' captions.
class WindowInspector : public testing_support::ScriptedUi {
public:
    QString command;
    QStringList faults;
    QStringList opened;

    ui::Answer question(const QString&, ui::Buttons buttons, ui::Answer, ui::Icon, const QString&) override
    {
        return buttons == ui::Buttons::Ok ? ui::Answer::Ok
               : buttons == ui::Buttons::YesNo ? ui::Answer::No
                                               : ui::Answer::Cancel;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }
    bool choosePrinter(QPrinter&) override { return false; }

    int execDialog(QDialog& dialog) override
    {
        const QString title = dialog.windowTitle();
        opened << command + QStringLiteral(" -> ") + title;
        const auto fault = [&](const QString& what) { faults << command + QStringLiteral(" / ") + title + QStringLiteral(": ") + what; };
        if (title.trimmed().isEmpty())
            fault(QStringLiteral("no caption"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = dialog.size();
        if (dialog.windowState() & Qt::WindowMaximized) {
            if (size != area.size())
                fault(QStringLiteral("maximised at %1 x %2").arg(size.width()).arg(size.height()));
        } else {
            const QSize hint = dialog.sizeHint().boundedTo(area.size());
            if (size.width() < hint.width() || size.height() < hint.height())
                fault(QStringLiteral("%1 x %2 below its size hint %3 x %4")
                          .arg(size.width()).arg(size.height()).arg(hint.width()).arg(hint.height()));
        }
        dialog.show();
        QCoreApplication::processEvents();
        for (const QTableView* grid : dialog.findChildren<QTableView*>()) {
            if (!grid->isVisible() || grid->model() == nullptr)
                continue;
            const QHeaderView* header = grid->horizontalHeader();
            const int viewport = grid->viewport()->width();
            int keyColumns = 0;
            for (int logical = 0; logical < header->count(); ++logical) {
                if (header->isSectionHidden(logical))
                    continue;
                const QString name = grid->model()->headerData(logical, Qt::Horizontal).toString();
                if (header->sectionSize(logical) < ui::columnTitleWidth(*header, logical))
                    fault(QStringLiteral("column title \"%1\" cut").arg(name));
                if (keyColumns++ < 2) {
                    const int left = header->sectionViewportPosition(logical);
                    if (left < 0 || left + header->sectionSize(logical) > viewport)
                        fault(QStringLiteral("key column \"%1\" out of view").arg(name));
                }
            }
        }
        dialog.hide();
        return QDialog::Rejected;
    }
};

} // namespace

TEST_F(FirstUse, EveryWindowOfTheMainWindowShowsItsContent)
{
    auto owned = std::make_unique<WindowInspector>();
    WindowInspector& inspector = *owned;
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
    };
    for (const auto& c : commands) {
        inspector.command = QString::fromLatin1(c.command);
        const qsizetype before = inspector.opened.size();
        EXPECT_TRUE(window->commands().execute(inspector.command)) << c.command;
        ASSERT_GT(inspector.opened.size(), before) << c.command << " opened no window: "
                                                   << inspector.messages().join('|').toStdString();
        EXPECT_TRUE(inspector.opened.at(before).startsWith(inspector.command + QStringLiteral(" -> ") +
                                                           QString::fromLatin1(c.window)))
            << inspector.opened.at(before).toStdString();
    }
    const QStringList faults = inspector.faults;
    report::installOutput(std::move(previousOutput));
    ui::install(std::move(previous));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}
