// The run's message list, as the officer meets it on every command whose run reports lines: started
// through the main window's command dispatch on the demo, the list opens modally over the window
// that started the run while that window is still open, before any preview, and closes by a click
// on its Close button or by Esc delivered to its own window, which Qt would drop for a blocked one.
#include "MainWindowFixture.h"
#include "forms/ui/FormRPT.h"
#include "forms/ui/QrFormMenu.h"
#include "maintenance/ui/FormAddEmpAdj.h"
#include "maintenance/ui/UntEmpAdj.h"
#include "platform/report/Report.h"
#include "shell/ui/FormInit.h"
#include "submission/ui/GeneratorDialog.h"
#include "support/CloseThroughWindow.h"
#include "support/MessageListScript.h"

#include <QApplication>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::CloseBy;

struct Command {
    const char* path;
    // Starts the run in the dialog the command opened; empty when the command runs at once.
    std::function<void(QDialog&)> start;
    // The caption of the run's last preview, its report's page title; null when not checked here.
    const char* caption = nullptr;
    // Starts the run in the dialog that `start` opened, when it is there that the run starts.
    std::function<void(QDialog&)> inner = {};
    // A dialog that opens once the run is over (the pay-history run's, a generator shown again).
    bool dialogAfter = false;
};

void ClickButton1(QDialog& d) { dynamic_cast<TQrFormMenu&>(d).Button1->click(); }
void ClickPdf(QDialog& d) { dynamic_cast<TQrFormMenu&>(d).btnPDF->click(); }
void ClickGenerate(QDialog& d) { dynamic_cast<GeneratorDialog&>(d).BitBtn2->click(); }
void NewAdjustment(QDialog& d) { dynamic_cast<TFormAddEmpAdj&>(d).BitBtnNewClick(); }
void PopulateAdjustment(QDialog& d) {
    auto& editor = dynamic_cast<TUntEmpAdj&>(d);
    editor.EmployeeChosen(QStringLiteral("E00001"));
    editor.btnAddRecordClick();
    editor.btnIRASClick();
}

const Command Commands[] = {
    {"IR8A Report|&IR8A Report", ClickButton1},
    {"IR8A Report|IR8A &Checking Report", ClickButton1},
    {"IR8A Report|Grand Total IR8A Checking Report ", ClickButton1},
    {"IR8A Report|FORM E", ClickButton1, "FORM E"},
    {"IR8A Report|Employee Medisave Report", ClickButton1, "MEDISAVE REPORT"},
    {"IR8A Report|IR8A Checking Report Landscape format", ClickButton1, "EMPLOYEE REMUNERATION REPORT"},
    {"Appendix 8A", ClickButton1},
    {"IR8S Report", ClickButton1},
    {"IR8A Report|E- IRAS (For Email / Web Report)|E - IR8A Report", ClickPdf},
    {"IR8A Report|E- IRAS (For Email / Web Report)|E - IR8S Report", ClickPdf},
    {"IR8A Report|E- IRAS (For Email / Web Report)|E - Appendix 8A", ClickPdf},
    {"IR8A Report|E- IRAS (For Email / Web Report)|E - Appendix 8B", ClickPdf},
    {"IR8A Report|E- IRAS (For Email / Web Report)|E - Pay History", {}, nullptr, {}, true},
    {"4.) e-Submission|Income Tax Format", ClickGenerate, nullptr, {}, true},
    {"4.) e-Submission|Crimson Logic Format", ClickGenerate, nullptr, {}, true},
    {"IR8A Report|IR8A Adjustment  Record", NewAdjustment, nullptr, PopulateAdjustment},
};

class RunMessageList : public apptest::DemoMainWindow {
protected:
    void PrepareContext(shell::WorkingContext& context) override {
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
        context.CoReg = column(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
        context.WorkFolder = env.path();
    }
    void TearDown() override {
        FreeFormInit();
        apptest::DemoMainWindow::TearDown();
    }

    // Runs the command; the list, when it comes, is checked and closed `how`. Tells how many lists
    // came and whether each closed.
    void RunAndClose(const Command& c, CloseBy how, int& lists, bool& allClosed) {
        report::OutputGuard output;
        QPointer<QDialog> starter;
        // Each dialog is shown as the program shows it: modal, so it would block a list not above it.
        const auto startIn = [&](const std::function<void(QDialog&)>& start) {
            ui->onDialog([&starter, start](QDialog& d) {
                d.setWindowModality(Qt::ApplicationModal);
                d.show();
                starter = &d;
                start(d);
                d.hide();
                return int(QDialog::Rejected);
            });
        };
        if (c.start)
            startIn(c.start);
        if (c.inner)
            startIn(c.inner);
        if (c.dialogAfter)
            ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
        testing_support::onMessageList([&](QDialog& list) {
            ++lists;
            const bool closed = testing_support::ExecAndCloseThroughWindow(
                list, FormInit ? FormInit->bbtnCls : nullptr, how, [&] {
                    EXPECT_EQ(QApplication::activeModalWidget(), &list);
                    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0)
                        << "the list comes before the preview";
                    // A generator's dialog hides itself while its own run window writes.
                    if (starter && !dynamic_cast<GeneratorDialog*>(starter.data())) {
                        EXPECT_TRUE(starter->isVisible()) << "the starting window is still open";
                    }
                });
            allClosed = allClosed && closed;
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window->commands().execute(QString::fromLatin1(c.path)));
        if (c.caption) {
            const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->caption, QString::fromLatin1(c.caption));
        }
    }

    testing_support::TestEnvironment env;
};

TEST_P(RunMessageList, OpensAboveTheStartingWindowBeforeThePreviewAndClosesByButtonAndEsc) {
    // Employees without a date of birth give every generation a line.
    exec(QStringLiteral("UPDATE EMPLOYEE SET DOB = NULL"));
    for (const Command& c : Commands) {
        for (const CloseBy how : {CloseBy::Button, CloseBy::Esc}) {
            SCOPED_TRACE(std::string(c.path) + (how == CloseBy::Button ? " / Close button" : " / Esc"));
            int lists = 0;
            bool closed = true;
            RunAndClose(c, how, lists, closed);
            EXPECT_GE(lists, 1) << "no message list was shown";
            EXPECT_TRUE(closed) << "the list could not be closed";
            ui->clear();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, RunMessageList, ::testing::Values(db::Kind::Dictionary), ::testing_support::kindParamName);

} // namespace
