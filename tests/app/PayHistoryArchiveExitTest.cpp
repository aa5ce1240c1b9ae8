// "Archive and Manifest File > Pay History Report" left without a run: the pay-history dialog of the
// archive, modal over the modal main window as the program shows them, has no Exit button, yet Esc and
// the window's close, each delivered through its own window, end the command as a cancelled archive:
// no zip, no manifest, the archive folder as it was, a message list left open closed with it, and
// the main window taking input again.
#include "MainWindowFixture.h"
#include "distribution/ui/QRprnForm.h"
#include "platform/paths/Paths.h"
#include "shell/ui/FormInit.h"
#include "support/CloseThroughWindow.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testing_support::CloseBy;

class PayHistoryArchiveExit : public apptest::ModalDemoMainWindow {
protected:
    void TearDown() override
    {
        FreeFormInit();
        apptest::ModalDemoMainWindow::TearDown();
    }
};

TEST_P(PayHistoryArchiveExit, EscOrTheWindowsCloseCancelsTheArchiveAndWritesNothing)
{
    const QString root = paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE\\PAYHIST"));
    ASSERT_TRUE(QDir().mkpath(root));
    // An earlier archive, which a cancelled one leaves alone.
    for (const char* name : {"PAYHIST_earlier.zip", "PAYHIST_earlier.csv"}) {
        QFile earlier(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier archive");
    }
    const QStringList before = apptest::FilesWithDigests(root);
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM P_HIST4 WHERE USERID = 'MASTER' AND DEPT_CODE = 'EHISTZIP'");
    const struct {
        const char* how;
        CloseBy by;
        // A message list left open when the officer leaves.
        bool listOpen;
    } cases[] = {{"Esc", CloseBy::Esc, false}, {"the window's close", CloseBy::WindowClose, false},
                 {"Esc with the message list open", CloseBy::Esc, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ui->clear();
        bool archiveDialog = false;
        bool closed = false;
        bool listClosed = true;
        ui->onDialog([&](QDialog& d) {
            auto* form = dynamic_cast<TQRprnForm*>(&d);
            archiveDialog = form && form->ArchiveMode && form->Exit->isHidden();
            closed = testing_support::ExecAndCloseThroughWindow(d, nullptr, c.by, [&] {
                if (!c.listOpen)
                    return;
                EnsureFormInit()->AddLine(QStringLiteral("a line of the run"));
                FormInit->show();
            });
            listClosed = !FormInit || !FormInit->isVisible();
            return d.result();
        });
        EXPECT_TRUE(window->commands().execute(QStringLiteral("IR8A Report|Archive and Manifest File|Pay History Report")));
        EXPECT_TRUE(archiveDialog);
        EXPECT_TRUE(closed) << "the dialog could not be left";
        EXPECT_TRUE(listClosed);
        EXPECT_EQ(apptest::FilesWithDigests(root).join('\n').toStdString(), before.join('\n').toStdString())
            << "nothing zipped, no manifest";
        EXPECT_EQ(column(rows), QStringList{"0"});
        EXPECT_FALSE(ui->sawText(QStringLiteral("Backup completed"))) << ui->texts().join('\n').toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), window.get()) << "the main window takes input again";
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, PayHistoryArchiveExit, ::testing::Values(db::Kind::Dictionary),
                         ::testing_support::kindParamName);

} // namespace
