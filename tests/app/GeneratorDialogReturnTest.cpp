// The income-tax and the gateway generator dialogs after a Generate, as the officer meets them: the
// command run on the modal demo main window, each modal show of the dialog a genuine QDialog::exec,
// Generate and Close clicked through the dialog's own window. The run hides the dialog, which ends
// that modal show; the dialog comes back once, in the next one, and stays until Close, after which
// the main window takes input again. A dialog window shown and at once hidden and shown again is
// what a window manager still framing it loses: the officer is then left with a main window blocked
// by a dialog nobody sees.
#include "CancelThroughWindow.h"
#include "MainWindowFixture.h"
#include "gateway/ui/FormGenerate.h"
#include "submission/ui/FormIRMenu.h"
#include "support/CloseThroughWindow.h"
#include "support/WindowPasses.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString CancelQuestion = QStringLiteral("Cancel the process..........");

struct Generator {
    const char* command;
    // The dialog's Close button.
    std::function<QPushButton*(GeneratorDialog&)> close;
    // Whether the dialog's last run wrote its files, and whether it was cancelled.
    std::function<bool(GeneratorDialog&)> ok;
    std::function<bool(GeneratorDialog&)> cancelled;
};

template <class Dialog> Generator Of(const char* command, QPushButton* Dialog::*close)
{
    return {command, [close](GeneratorDialog& d) { return dynamic_cast<Dialog&>(d).*close; },
            [](GeneratorDialog& d) { return dynamic_cast<Dialog&>(d).LastRun().IsOk(); },
            [](GeneratorDialog& d) { return dynamic_cast<Dialog&>(d).LastRun().IsCancelled(); }};
}

class GeneratorDialogReturn : public apptest::ModalDemoMainWindow {};

TEST_P(GeneratorDialogReturn, AfterARunTheDialogComesBackOnceInItsNextModalShowAndStaysUntilClosed)
{
    testing_support::EveryStepAPass everyStep;
    const Generator generators[] = {
        Of<TFormIRMenu>("4.) e-Submission|Income Tax Format", &TFormIRMenu::BitBtnClose),
        Of<TFormGenerate>("4.) e-Submission|Crimson Logic Format", &TFormGenerate::BitBtn1),
    };
    for (const Generator& generator : generators) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(generator.command) + (cancel ? " / cancelled with Yes" : " / to its end"));
            const QString folder = env.path() + QStringLiteral("/out/") + QString::number(&generator - generators) +
                                   (cancel ? QStringLiteral("c") : QStringLiteral("e"));
            ASSERT_TRUE(QDir().mkpath(folder));
            ui->clear();
            // The dialog window's own visibility from the Generate on, as the window system sees it.
            QStringList seen;
            bool ranToItsEnd = false;
            bool cancelled = false;
            std::optional<bool> backAndModal;
            ui->onDialog([&](QDialog& d) {
                auto& dialog = dynamic_cast<GeneratorDialog&>(d);
                QTimer::singleShot(0, &d, [&] {
                    QObject::connect(d.windowHandle(), &QWindow::visibleChanged, &d,
                                     [&](bool visible) { seen << (visible ? "shown" : "hidden"); });
                    dialog.SetOutputNames({folder + QStringLiteral("/IR8A.txt"), folder + QStringLiteral("/IR8S.txt"),
                                           folder + QStringLiteral("/App8A.txt"), folder + QStringLiteral("/IR8ASUP.txt"),
                                           folder + QStringLiteral("/App8B.txt")});
                    testing_support::ClickThroughWindow(d, *dialog.BitBtn2);
                });
                return d.exec();
            });
            // The next modal show: the dialog is back over the main window; Close ends the command.
            ui->onDialog([&](QDialog& d) {
                auto& dialog = dynamic_cast<GeneratorDialog&>(d);
                QTimer::singleShot(0, &d, [&] {
                    ranToItsEnd = generator.ok(dialog);
                    cancelled = generator.cancelled(dialog);
                    backAndModal = d.isVisible() && QApplication::activeModalWidget() == &d &&
                                   dialog.BitBtn2->isEnabled();
                    testing_support::ClickThroughWindow(d, *generator.close(dialog));
                });
                return d.exec();
            });
            if (cancel)
                ui->answer(ui::Answer::Yes, CancelQuestion);
            std::optional<apptest::CancelThroughWindow> cancelClick;
            if (cancel)
                cancelClick.emplace(QStringLiteral("IR8A Process Employee "));
            EXPECT_TRUE(window->commands().execute(QString::fromLatin1(generator.command)));
            if (cancelClick) {
                EXPECT_TRUE(cancelClick->clicked) << "the run never showed its loop";
            }
            EXPECT_EQ(ui->pendingAnswers(), 0);
            EXPECT_EQ(ranToItsEnd, !cancel) << ui->texts().join('\n').toStdString();
            EXPECT_EQ(cancelled, cancel);
            ASSERT_TRUE(backAndModal.has_value()) << "the dialog never came back";
            EXPECT_TRUE(*backAndModal) << "the dialog came back hidden, not modal or with Generate disabled";
            EXPECT_EQ(seen.join(' ').toStdString(), "hidden shown hidden")
                << "hidden for the run, shown once when it is over, hidden by Close";
            EXPECT_EQ(QApplication::activeModalWidget(), window.get()) << "the main window takes input again";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, GeneratorDialogReturn, ::testing::Values(db::Kind::Dictionary),
                         ::testing_support::kindParamName);

} // namespace
