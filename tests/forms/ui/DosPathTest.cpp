// The dialog's hidden text path: the raw job and the viewer from Button2 and from the stationery
// print of mode 1 with "Print in DOS mode ?", and the viewer when no printer opens.
#include "engine/GenerationFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/print/RawPrint.h"
#include "platform/report/Report.h"
#include "shell/ui/FormViewer.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class DosPath : public generation_test::GenerationDemo {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before the connection is used.
    void SetUp() override {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        // Clearing the user's records first makes E00001 and E00002 the only ones, which fixes the
        // document, line and form feed counts expected below.
        exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE) VALUES "
                            "('MASTER', 'E00001', 'C', 'O', 45000), ('MASTER', 'E00002', 'C', 'O', 30000)"));
    }

    std::unique_ptr<TQrFormMenu> open(int mode) {
        // The generator is replaced before any button is pressed, and its default result lets the
        // run carry on to the printing.
        auto d = std::make_unique<TQrFormMenu>(*conn, context, &feedback);
        // The records above are the run's; the generation would rebuild them from the pay data.
        d->Generator = [](db::Connection&, const shell::WorkingContext&, const GenerationOptions&,
                          RunFeedback&) { return GenerationResult{}; };
        PrepareFormMenu(*d, mode);
        d->FormShow();
        return d;
    }

    // The viewer's state when it is shown.
    struct Viewed {
        // Stays false unless the dialog handler ran, so a test can tell a viewer that never opened
        // from one that opened empty.
        bool shown = false;
        QString title;
        QStringList sizes;
        bool printHidden = false;
        bool setupHidden = false;
        bool readOnly = false;
        bool maximised = false;
        QStringList lines;
    };
    // Must be called before the action that opens the viewer. The handler copies the viewer's
    // state while it is open, because the viewer is gone by the time the click returns. It keeps a
    // reference to the caller's struct, which therefore has to outlive the run.
    void watchViewer(Viewed& viewed) {
        ui->onDialog([&viewed](QDialog& d) {
            auto* viewer = dynamic_cast<TFormViewer*>(&d);
            EXPECT_NE(viewer, nullptr);
            // EXPECT_NE does not stop the handler, so this return keeps a dialog of another type
            // from being read through a null pointer.
            if (!viewer)
                return int(QDialog::Rejected);
            // The global points to the viewer while it is open; the first test checks that it is
            // null again afterwards.
            EXPECT_EQ(FormViewer, viewer);
            viewed.shown = true;
            viewed.title = viewer->windowTitle();
            for (int i = 0; i < viewer->ComboFontSize->count(); ++i)
                viewed.sizes << viewer->ComboFontSize->itemText(i);
            // isHidden reports whether the button itself was hidden, whereas isVisible would also
            // depend on whether its parents are on screen.
            viewed.printHidden = viewer->BtnPrint->isHidden();
            viewed.setupHidden = viewer->BtnPrinterSetup->isHidden();
            viewed.readOnly = viewer->Memo1->isReadOnly();
            viewed.maximised = viewer->windowState().testFlag(Qt::WindowMaximized);
            viewed.lines = viewer->Lines();
            return int(QDialog::Accepted);
        });
    }

    testing_support::ScriptedUiGuard ui;
    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(DosPath, Button2SpoolsTheJobAndShowsItsLinesInTheCustomViewer) {
    // The guard stands in for the spooler from here to the end of the test, so the job's bytes can
    // be inspected without a printer.
    rawprint::SpoolerGuard spooler;
    spooler->printers = {QStringLiteral("Dot Matrix")};
    spooler->defaultPrinter = QStringLiteral("Dot Matrix");
    auto dialog = open(1);
    dialog->wwDBLookupComboEmp1->setEditText(QStringLiteral("E00001"));
    dialog->wwDBLookupComboEmp2->setEditText(QStringLiteral("E00002"));
    Viewed viewed;
    watchViewer(viewed);
    dialog->Button2->click();
    ASSERT_TRUE(viewed.shown);
    EXPECT_EQ(FormViewer, nullptr);
    EXPECT_EQ(viewed.title, QStringLiteral("Report Viewer"));
    EXPECT_EQ(viewed.sizes, (QStringList{"5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));
    EXPECT_TRUE(viewed.printHidden);
    EXPECT_TRUE(viewed.setupHidden);
    EXPECT_TRUE(viewed.readOnly);
    EXPECT_TRUE(viewed.maximised);
    // Two employees at 60 lines each make 120. The job carries one form feed for each form, so two
    // are counted below; the test with a single employee expects 60 lines and one form feed.
    EXPECT_EQ(viewed.lines.size(), 120);
    ASSERT_EQ(spooler->jobs.size(), 1u);
    EXPECT_EQ(spooler->jobs[0].documentName, QStringLiteral("IR8A.txt"));
    EXPECT_EQ(spooler->jobs[0].bytes.count('\x0c'), 2);
    EXPECT_TRUE(dialog->LastRun().IsOk());
    EXPECT_EQ(dialog->LastRun().Documents, 2);
}

TEST_F(DosPath, StationeryPrintInDosModeRunsTheTextJobAfterTheGeneration) {
    rawprint::SpoolerGuard spooler;
    spooler->printers = {QStringLiteral("Dot Matrix")};
    spooler->defaultPrinter = QStringLiteral("Dot Matrix");
    auto dialog = open(1);
    dialog->wwDBLookupComboEmp1->setEditText(QStringLiteral("E00001"));
    // Both ends of the range are the same employee, which limits the run to one form.
    dialog->wwDBLookupComboEmp2->setEditText(QStringLiteral("E00001"));
    dialog->CheckBox1->setVisible(true);
    dialog->CheckBox1->setChecked(true);
    dialog->CheckBoxDos->setChecked(true);
    Viewed viewed;
    watchViewer(viewed);
    // The handler reads the state set up above and is called directly, so ActionCode has to be in
    // place first.
    dialog->ActionCode = QStringLiteral("V");
    dialog->Button1Click();
    EXPECT_TRUE(dialog->LastRun().IsOk()) << dialog->LastRun().Message.toStdString();
    EXPECT_TRUE(viewed.shown);
    EXPECT_EQ(viewed.lines.size(), 60);
    ASSERT_EQ(spooler->jobs.size(), 1u);
    EXPECT_EQ(spooler->jobs[0].bytes.count('\x0c'), 1);
}

TEST_F(DosPath, WithoutAPrinterTheErrorShowsNothingIsSpooledAndTheViewerOpensEmpty) {
    rawprint::SpoolerGuard spooler;
    // Opening the printer fails with this code, and the same number must come back in the message.
    // The list is searched for an entry equal to the whole text, not for one that merely contains
    // it.
    spooler->openError = 1030;
    auto dialog = open(1);
    Viewed viewed;
    watchViewer(viewed);
    dialog->Button2Click();
    EXPECT_TRUE(ui->messages().contains(QStringLiteral("error 1030")))
        << ui->messages().join('|').toStdString();
    EXPECT_TRUE(spooler->jobs.empty());
    // The failure does not stop the viewer from opening, so its handler is needed in this test
    // too. Closing it as accepted does not clear the error: the last run still reports one.
    ASSERT_TRUE(viewed.shown);
    EXPECT_TRUE(viewed.lines.isEmpty());
    EXPECT_TRUE(dialog->LastRun().IsError());
}

TEST_F(DosPath, ResidenceValueReportPreviewsTheGenerationsLogInOrderAfterTheRangeCheck) {
    // The dialog is built here and not through open(), so its own generator stays in place and
    // writes the log that the report prints.
    TQrFormMenu dialog(*conn, context, &feedback);
    PrepareFormMenu(dialog, 1);
    dialog.FormShow();
    const QString first = dialog.wwDBLookupComboEmp1->currentText();
    const QString last = dialog.wwDBLookupComboEmp2->currentText();
    // Swapping the two ends gives an invalid range only if they differ, so this has to hold before
    // the check below means anything.
    ASSERT_LT(first, last);

    report::OutputGuard output;
    dialog.wwDBLookupComboEmp1->setEditText(last);
    dialog.wwDBLookupComboEmp2->setEditText(first);
    dialog.btn1Click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Invalid Employee No# range !")});
    // The range check comes before the report: a refused range leaves no preview at all.
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0);

    ui->clear();
    dialog.wwDBLookupComboEmp1->setEditText(first);
    dialog.wwDBLookupComboEmp2->setEditText(last);
    dialog.btn1->click();
    EXPECT_TRUE(dialog.LastRun().IsOk()) << dialog.LastRun().Message.toStdString();
    // Read after the run, which fills the table. SEQID gives the order of writing, and the
    // comparison with the memo texts below checks that order as well as the number of entries.
    const QStringList logged = rows(QStringLiteral("SELECT CONTENT FROM IRASDIAGNOSTIC ORDER BY SEQID"));
    EXPECT_FALSE(logged.isEmpty());
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->caption, QStringLiteral("Residence Value Report"));
    EXPECT_EQ(preview->zoom, 100);
    EXPECT_EQ(preview->rendered.textsOf(QStringLiteral("ppDBMemo1")), logged);
    const QStringList pages = preview->rendered.textsOf(QStringLiteral("ppSystemVariable1"));
    ASSERT_FALSE(pages.isEmpty());
    // The total in the page text must agree with the number of pages rendered, so it is built from
    // the preview and not written as a fixed figure.
    EXPECT_EQ(pages.first(), QStringLiteral("Page 1 of %1").arg(preview->rendered.pageCount()));
    // value(0) gives an empty string when the label is absent, so the check fails normally where
    // indexing an empty list would abort the test.
    EXPECT_EQ(preview->rendered.textsOf(QStringLiteral("ppLabel1")).value(0),
              QStringLiteral("Residence Value Report"));
}
