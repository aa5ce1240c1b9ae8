// The main window's "MOSQ Setup", "CPF Excess/Short" and "3.) Recalculate CPF *" commands over the
// demo company: the first opens the MOSQ grid modally on the company connection, the second previews
// the variance report with its button disabled while it runs, the third opens Period Initialize; and
// the recalculation offer before "&IR8A Report".
#include "MainWindowFixture.h"
#include "engine/DataModuleCPFMAX.h"
#include "engine/ui/FormMOSQ.h"
#include "engine/ui/FormVariance.h"
#include "engine/ui/MosqGridModel.h"
#include "engine/MosqSplitRebuild.h"
#include "platform/db/Query.h"
#include "platform/report/RecordingOutput.h"
#include "setup/ui/FormLEvySetup.h"
#include "setup/ui/FormPrdInit.h"
#include "setup/ui/FormVol.h"
#include "setup/ui/FormVolRpt.h"
#include "shell/ui/FormInit.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Records whether the command's button was enabled while the report was on the screen.
class ProbeOutput : public report::RecordingOutput {
public:
    // Set by a test to look at the window in the middle of a run; may be left empty.
    std::function<void()> during;
    void preview(report::Layout& layout) override
    {
        // Calling an empty std::function throws, so the hook is checked first. It runs before the
        // base class records the preview, while the command has not yet returned.
        if (during)
            during();
        RecordingOutput::preview(layout);
    }
};

// Adds nothing to the fixture; it gives these tests a suite name of their own, which the
// instantiation at the end needs.
class CpfCommands : public apptest::DemoMainWindow {};

} // namespace

TEST_P(CpfCommands, MosqSetupShowsTheYearsSplitModallyAndFreesTheForm)
{
    SilentRunFeedback feedback;
    // The split is generated first so that the window has rows to show, and the count read below
    // is what its grid must match.
    const RunResult rebuilt = GenerateMosqSplit(AdsConnection1(), window->Context, feedback);
    ASSERT_TRUE(rebuilt.IsOk()) << rebuilt.Message.toStdString();
    db::Query count(AdsConnection1());
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND WHERE YEAR = '2022'"));
    ASSERT_TRUE(count.open());
    const int rows = count.value(0).toInt();
    // With no rows an empty grid would match the count and the test would prove nothing.
    ASSERT_GT(rows, 0);

    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormMOSQ*>(&d);
        EXPECT_NE(form, nullptr);
        if (form) {
            shown = true;
            // The global pointer is set while the window is open and must be null again after the
            // command, as checked below.
            EXPECT_EQ(FormMOSQ, form);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("FUND CONTRIBUTION - ADJUST MOSQ"));
            EXPECT_EQ(form->model().rowCount(), rows);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("MOSQ Setup")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormMOSQ, nullptr);
    // The window has a standard text for commands that are not available; it must not have been
    // shown for this one.
    EXPECT_FALSE(ui->sawText(TMainCommands::notAvailableText(QStringLiteral("MOSQ Setup"))));
}

TEST_P(CpfCommands, CpfExcessShortPreviewsTheReportWithItsButtonDisabledMeanwhile)
{
    auto probe = std::make_unique<ProbeOutput>();
    // The raw pointer is kept because installOutput takes over the ownership, and the test still
    // has to set the hook and read the counts.
    ProbeOutput* output = probe.get();
    std::unique_ptr<report::Output> previous = report::installOutput(std::move(probe));
    QPushButton* button = window->commands().button(QStringLiteral("CPF Excess/Short"));
    ASSERT_NE(button, nullptr);
    // Starts as true so that the check below fails if the hook never ran.
    bool enabledDuringRun = true;
    output->during = [&] {
        enabledDuringRun = button->isEnabled();
    };

    EXPECT_TRUE(window->commands().execute(QStringLiteral("CPF Excess/Short")));
    // Count and caption are copied before the previous output goes back. That call hands the probe
    // back in a pointer nobody keeps, which destroys it, so output must not be used after it.
    const int previews = output->count(report::RecordingOutput::Kind::Preview);
    const QString caption = previews ? output->last(report::RecordingOutput::Kind::Preview)->caption : QString();
    report::installOutput(std::move(previous));

    EXPECT_EQ(previews, 1);
    EXPECT_EQ(caption, QStringLiteral("CPF Variance Report"));
    EXPECT_FALSE(enabledDuringRun);
    // The button has to come back after the run, or the user could start the report just once.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(FormVariance, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_P(CpfCommands, OpensPeriodInitializeModallyAndFreesBothWindows)
{
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormPrdInit*>(&d);
        EXPECT_NE(form, nullptr);
        if (form) {
            shown = true;
            EXPECT_EQ(FormPrdInit, form);
            // The command creates a second window besides the dialog, so both globals are checked
            // here and both must be null afterwards.
            EXPECT_NE(FormInit, nullptr);
            EXPECT_EQ(form->windowTitle(), "Period Initialize");
            // The dialog is expected to start at the first period of the income year: 2022 gives
            // "202201".
            EXPECT_EQ(form->Period, "202201");
            EXPECT_EQ(form->Cycle, "E");
            EXPECT_EQ(form->BitBtn1->text(), "&Process");
            EXPECT_EQ(form->BitBtn3->text(), "&Cancel");
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("3.) Recalculate CPF *")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormPrdInit, nullptr);
    EXPECT_EQ(FormInit, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_P(CpfCommands, TheIr8aReportOffersTheRecalculationWhileTheFlagIsUnset)
{
    window->Context.CoReg =
        testing_support::column(AdsConnection1(), QStringLiteral("SELECT CO_REG FROM IR8APARA WHERE YEAR = '2022'")).value(0);
    // Gives the first value of the query as text, or an empty string when there is no row, so a
    // missing row fails the comparisons with "0" and "1".
    const auto value = [](const QString& sql) { return testing_support::column(AdsConnection1(), sql).value(0); };
    const QString path = QStringLiteral("IR8A Report|&IR8A Report");
    const QString question = QStringLiteral("Do you want to RECALCULATE CPF ?");
    // The IR8A form dialog follows the offer; closing it prints nothing.
    const auto closeDialog = [this] { ui->onDialog([](QDialog&) { return int(QDialog::Rejected); }); };
    // First round: with the flag as the demo company has it, the report opens without the offer. A
    // dialog handler is queued before each of the three rounds.
    closeDialog();
    EXPECT_TRUE(window->commands().execute(path));
    EXPECT_FALSE(ui->sawText(question));

    // Second round: the flag is cleared and a contribution of 1 is planted in period 202204 as a
    // marker. Answering No must leave both as they are.
    testing_support::exec(AdsConnection1(), QStringLiteral("UPDATE IR8APARA SET RECALCULATE_CPF = 0"));
    testing_support::exec(AdsConnection1(), QStringLiteral("UPDATE YTDEMPL SET OWCPFEMPEE = 1 WHERE PERIOD = '202204'"));
    ui->answer(ui::Answer::No, question);
    closeDialog();
    EXPECT_TRUE(window->commands().execute(path));
    EXPECT_EQ(value("SELECT RECALCULATE_CPF FROM IR8APARA WHERE YEAR = '2022'"), "0");
    // The marker still being there shows that no recalculation ran behind the answer.
    EXPECT_NE(value("SELECT COUNT(*) FROM YTDEMPL WHERE OWCPFEMPEE = 1"), "0");

    report::OutputGuard output;
    // Third round: after Yes the flag is 1 and the marker is gone, so the contributions really
    // were calculated again and not just flagged as done.
    ui->answer(ui::Answer::Yes, question);
    closeDialog();
    EXPECT_TRUE(window->commands().execute(path));
    // The demo's standing employer rate without the periods' rates is the checking report's line.
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    EXPECT_EQ(value("SELECT RECALCULATE_CPF FROM IR8APARA WHERE YEAR = '2022'"), "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM YTDEMPL WHERE OWCPFEMPEE = 1"), "0");
    EXPECT_EQ(FormPrdInit, nullptr);
    EXPECT_EQ(FormInit, nullptr);
    // Both queued answers were used, so the question came up in the second and the third round.
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_P(CpfCommands, VoluntaryCpfSetupOpensItsTwoWindowsAndKeepsTheTemplateItemHidden)
{
    window->Context.IncomeYear = QStringLiteral("2022");
    // Collects the titles in the order the windows open, which shows that PR leads to the fund
    // class window and Singaporean to the employee setup.
    QStringList titles;
    ui->onDialog([&](QDialog& d) {
        titles << d.windowTitle();
        if (auto* form = dynamic_cast<TFormLEvySetup*>(&d)) {
            EXPECT_EQ(FormLEvySetup, form);
            EXPECT_EQ(form->Grid->columnCount(), 4);
            EXPECT_GT(form->rowCount(), 0);
        }
        if (auto* form = dynamic_cast<TFormVol*>(&d)) {
            EXPECT_EQ(FormVol, form);
            EXPECT_FALSE(form->currentEmployee().isEmpty());
        }
        return int(QDialog::Rejected);
    });
    // A second handler for the second command's dialog.
    ui->onDialog([&](QDialog& d) {
        titles << d.windowTitle();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("Voluntary CPF Setup|PR")));
    EXPECT_TRUE(window->commands().execute(QStringLiteral("Voluntary CPF Setup|Singaporean")));
    EXPECT_EQ(titles, (QStringList{"Employee Fund Class", "Employee Voluntary Contribution Setup"}));
    EXPECT_EQ(FormLEvySetup, nullptr);
    EXPECT_EQ(FormVol, nullptr);

    const QString templateSetup = QStringLiteral("Voluntary CPF Setup|Template Setup");
    EXPECT_FALSE(window->commands().isVisible(templateSetup));
    // Counted after the two windows are closed, so a change in the number can come just from the
    // template command below.
    const QStringList before = testing_support::column(AdsConnection1(), QStringLiteral("SELECT COUNT(*) FROM EMPVOL"));
    // Run by its path although the item is hidden. The return value is not tested; what matters is
    // that EMPVOL keeps its row count and no message appears.
    window->commands().execute(templateSetup);
    EXPECT_EQ(testing_support::column(AdsConnection1(), QStringLiteral("SELECT COUNT(*) FROM EMPVOL")), before);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_P(CpfCommands, VoluntaryReportOpensWithTheHeadingsOfTheSession)
{
    window->Context.IncomeYear = QStringLiteral("2022");
    window->Context.CompanyName = QStringLiteral("Kovra Demo Pte Ltd");
    window->Context.QueryName = QStringLiteral("MGT");
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* dialog = dynamic_cast<TFormVolRpt*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            shown = true;
            EXPECT_EQ(dialog->windowTitle(), "CPF Voluntary Report");
            EXPECT_EQ(dialog->CompanyName, "Kovra Demo Pte Ltd");
            // The line is built from the session's query name, here MGT, behind a fixed "Query :
            // ".
            EXPECT_EQ(dialog->QueryLine, "Query : MGT");
            EXPECT_EQ(dialog->Selection->currentText(), "DETAIL");
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("IR8A Report|Voluntary Report")));
    EXPECT_TRUE(shown);
    // The dialog is freed once the command returns, and its global pointer is cleared.
    EXPECT_EQ(FormVolRpt, nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CpfCommands, KOVRA_BOTH_DEMO_KINDS);
