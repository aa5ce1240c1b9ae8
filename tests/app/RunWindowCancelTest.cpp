// Cancel in the run windows of the file runs, as the officer meets it: each run started through the
// main window's command dispatch on the demo, the main window and the starting dialog modal as the
// program shows them, and the click on the run window's Cancel button delivered through that
// window's own window-system path, which Qt drops for a window a modal one blocks. The question
// comes; Yes stops the run with what the previous run left as it was, No lets it finish.
#include "CancelThroughWindow.h"
#include "MainWindowFixture.h"
#include "app/PickerGlobals.h"
#include "gateway/ui/FormGenerate.h"
#include "submission/ui/FormIRASAPI.h"
#include "submission/ui/FormIRMenu.h"
#include "submission/ui/RunProgressWindow.h"
#include "support/CloseThroughWindow.h"
#include "support/WindowPasses.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString CancelQuestion = QStringLiteral("Cancel the process..........");

struct FileRun {
    const char* command;
    // The label of the loop during which Cancel is clicked.
    const char* loopText;
    // In the dialog the command opened: points the run at the test's folder and starts it.
    std::function<void(QDialog&, const QString& folder)> start;
    // Whether the dialog's last run reports a cancel.
    std::function<bool(QDialog&)> cancelled;
    // What the run leaves behind for the next one.
    std::function<QStringList(const QString& folder)> written;
    // The text of a run that finished.
    QString completion;
    // A dialog the command shows again once the run is over.
    bool reopens;
};

void StartGenerator(QDialog& d, const QString& folder)
{
    auto& dialog = dynamic_cast<GeneratorDialog&>(d);
    dialog.SetOutputNames({folder + QStringLiteral("/IR8A.txt"), folder + QStringLiteral("/IR8S.txt"),
                           folder + QStringLiteral("/App8A.txt"), folder + QStringLiteral("/IR8ASUP.txt"),
                           folder + QStringLiteral("/App8B.txt")});
    dialog.BitBtn2->click();
}

class RunWindowCancel : public apptest::ModalDemoMainWindow {
protected:
    void SetUp() override
    {
        apptest::ModalDemoMainWindow::SetUp();
        if (HasFatalFailure())
            return;
        // The API console is offered on a dictionary with a contact address.
        DictionaryMode = QStringLiteral("YES");
        exec(QStringLiteral("UPDATE IR8APARA SET EMAIL_ADDR = 'payroll@example.com' WHERE YEAR = '2022'"));
    }
    void TearDown() override
    {
        DictionaryMode = dictionaryMode_;
        apptest::ModalDemoMainWindow::TearDown();
    }

    QStringList ApiDocuments()
    {
        return column(QStringLiteral("SELECT RECORDID || '/' || DOCUMENTID || '/' || SUB_STATUS FROM IRASAPI ORDER BY RECORDID"));
    }

private:
    const QString dictionaryMode_ = DictionaryMode;
};

TEST_P(RunWindowCancel, AClickOnCancelThroughTheRunWindowAsksAndYesStopsWhereNoFinishes)
{
    // Every step lets window messages run, so that the click lands in the loop it aims at.
    testing_support::EveryStepAPass everyStep;
    const auto generatorCancelled = [](QDialog& d) {
        if (auto* menu = dynamic_cast<TFormIRMenu*>(&d))
            return menu->LastRun().IsCancelled();
        return dynamic_cast<TFormGenerate&>(d).LastRun().IsCancelled();
    };
    const FileRun runs[] = {
        {"4.) e-Submission|Income Tax Format", "IR8A Process Employee ", StartGenerator, generatorCancelled,
         apptest::FilesWithDigests, QStringLiteral("-- COMPLETED PROCESS --"), true},
        {"4.) e-Submission|Crimson Logic Format", "IR8A Process Employee ", StartGenerator, generatorCancelled,
         apptest::FilesWithDigests, QStringLiteral("-- COMPLETED PROCESS --"), true},
        {"4.) e-Submission|IRAS AIS API Submission", "Preparing Employee ",
         [](QDialog& d, const QString& folder) {
             auto& console = dynamic_cast<TFormIRASAPI&>(d);
             console.chkIR21->setChecked(false);
             console.edtFolder->setText(folder + QLatin1Char('/'));
             console.BtnGenerate->click();
         },
         [](QDialog& d) { return !dynamic_cast<TFormIRASAPI&>(d).BtnValidate->isEnabled(); },
         [this](const QString& folder) { return ApiDocuments() + apptest::FilesWithDigests(folder); }, ApiCompletedMessage, false},
    };
    for (const FileRun& run : runs) {
        const QString folder = env.path() + QStringLiteral("/out/") + QString::number(&run - runs);
        ASSERT_TRUE(QDir().mkpath(folder));
        // What an earlier run left under the names; the API's earlier submissions are the demo's.
        for (const char* name : {"IR8A.txt", "IR8S.txt", "App8A.txt"}) {
            QFile previous(folder + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
            previous.write("an earlier run's file\r\n");
        }
        for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
            const bool yes = answer == ui::Answer::Yes;
            SCOPED_TRACE(std::string(run.command) + (yes ? " / Yes" : " / No"));
            ui->clear();
            const QStringList before = run.written(folder);
            bool cancelled = false;
            ui->onDialog([&](QDialog& d) {
                // Modal, as the program shows it; its run window comes above it and the main window.
                d.setWindowModality(Qt::ApplicationModal);
                d.show();
                run.start(d, folder);
                cancelled = run.cancelled(d);
                d.hide();
                return int(QDialog::Rejected);
            });
            if (run.reopens)
                ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
            ui->answer(answer, CancelQuestion);
            apptest::CancelThroughWindow cancel(QString::fromLatin1(run.loopText));
            EXPECT_TRUE(window->commands().execute(QString::fromLatin1(run.command)));
            EXPECT_TRUE(cancel.clicked) << "the run never showed its loop";
            EXPECT_TRUE(cancel.keptByEsc);
            EXPECT_EQ(ui->questions().join('|').toStdString(), CancelQuestion.toStdString())
                << ui->texts().join('\n').toStdString();
            EXPECT_EQ(ui->pendingAnswers(), 0);
            EXPECT_EQ(cancelled, yes);
            EXPECT_EQ(ui->sawText(run.completion), !yes) << ui->texts().join('\n').toStdString();
            const std::string after = run.written(folder).join('\n').toStdString();
            if (yes)
                EXPECT_EQ(after, before.join('\n').toStdString()) << "the stopped run left what the previous one wrote";
            else
                EXPECT_NE(after, before.join('\n').toStdString()) << "the finished run wrote";
            EXPECT_EQ(QApplication::activeModalWidget(), window.get()) << "the main window takes input again";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, RunWindowCancel, ::testing::Values(db::Kind::Dictionary), ::testing_support::kindParamName);

} // namespace
