// The main window's IR8A form dialog commands over the demo company: the grand total opens its dialog
// and previews the real generation's sums; commands whose report is not built yet say so.
#include "MainWindowFixture.h"
#include "engine/GenerationFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/report/Report.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs over the demo company and supplies the company details that the fixture's context is to
// carry.
class FormDialogCommands : public apptest::DemoMainWindow {
protected:
    void PrepareContext(shell::WorkingContext& context) override {
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
        // value(0) gives an empty string when the query finds no row, so a missing number does not
        // stop the set-up.
        context.CoReg = column(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
    }
};

} // namespace

TEST_P(FormDialogCommands, GrandTotalPreviewsTheGeneratedSumsOfTheUser) {
    report::OutputGuard output;
    // The checks sit inside the dialog handler; without this flag a command that opened no dialog
    // would skip them unnoticed.
    bool shown = false;
    QString grossSum;
    ui->onDialog([&](QDialog& d) {
        auto* dialog = dynamic_cast<TQrFormMenu*>(&d);
        // EXPECT with an early return, because ASSERT cannot be used in a lambda that returns a
        // value.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        shown = true;
        // The global points at the dialog only while it is open; it must be null again once the
        // command returns.
        EXPECT_EQ(QrFormMenu, dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Grand Total IR8A Checking Report Print Dialog"));
        EXPECT_TRUE(dialog->wwDBComboBox1->isHidden());
        dialog->FormShow();
        dialog->Button1->click();
        EXPECT_TRUE(dialog->LastRun().IsOk()) << dialog->LastRun().Message.toStdString();
        Currency gross;
        // Read after the click, when the run has left its rows for this user. A value that does
        // not parse adds zero.
        for (const QString& v : testing_support::column(
                 AdsConnection1(),
                 QStringLiteral("SELECT GROSSWAGE FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C'")))
            gross += Currency::parse(v).value_or(Currency());
        // The raw amount is an integer with four decimals: 12345000 becomes 1,234.50.
        grossSum = report::formatScaled(QStringLiteral("###,##0.00"), gross.raw(), 4);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("IR8A Report|Grand Total IR8A Checking Report ")));
    ASSERT_TRUE(shown);
    EXPECT_EQ(QrFormMenu, nullptr);
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Print), 0);
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(preview->caption, QStringLiteral("Grand Total Report"));
    // Guards against an empty pass: with no rows, a total of 0.00 would match a blank report.
    EXPECT_NE(grossSum, QStringLiteral("0.00"));
    EXPECT_EQ(preview->rendered.textsOf(QStringLiteral("txtGROSSWAGE")), QStringList{grossSum});
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_P(FormDialogCommands, EFormCommandsOpenTheirDialogs) {
    const struct {
        const char* command;
        const char* caption;
    } cases[] = {
        {"E - IR8S Report", "IR8S Form Print Dialog"},
        {"E - Appendix 8A", "Appendix 8A Form Print Dialog"},
        {"E - Appendix 8B", "Appendix 8B Form Print Dialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ui->clear();
        // Starts empty in each round, so a command that opens no dialog fails on its caption and
        // does not pass with the one before.
        QString caption;
        ui->onDialog([&caption](QDialog& d) {
            caption = d.windowTitle();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window->commands().execute(
            QStringLiteral("IR8A Report|E- IRAS (For Email / Web Report)|") + QString::fromLatin1(c.command)));
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
        EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
        EXPECT_EQ(QrFormMenu, nullptr);
    }
}

TEST_P(FormDialogCommands, EIr8aOpensItsDialogAndRemovesStoredRowsWithoutEmployee) {
    // Two rows without an employee, one empty and one NULL, and one with a number that has to
    // survive.
    testing_support::exec(AdsConnection1(),
                          QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE) VALUES ('', '2022', '1'), "
                                         "(NULL, '2022', '1'), ('E00001', '2022', '9')"));
    QString caption;
    ui->onDialog([&caption](QDialog& d) {
        caption = d.windowTitle();
        auto* dialog = dynamic_cast<TQrFormMenu*>(&d);
        // isHidden reports the explicit hide state, so it also works on a dialog that is not on
        // screen, where isVisible would be false for both buttons.
        EXPECT_TRUE(dialog && !dialog->btnPDF->isHidden() && dialog->Preview->isHidden());
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(
        QStringLiteral("IR8A Report|E- IRAS (For Email / Web Report)|E - IR8A Report")));
    EXPECT_EQ(caption, QStringLiteral("IR8A Form Print Dialog"));
    // COALESCE turns NULL into '-', so a NULL row left behind can be told from an empty one.
    EXPECT_EQ(
        testing_support::column(AdsConnection1(), QStringLiteral("SELECT COALESCE(EMPNO, '-') FROM E_IRAS")),
        QStringList{QStringLiteral("E00001")});
}

// Runs each TEST_P above once per demo kind.
INSTANTIATE_TEST_SUITE_P(BothKinds, FormDialogCommands, KOVRA_BOTH_DEMO_KINDS);
