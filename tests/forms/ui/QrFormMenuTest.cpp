// The IR8A form dialog over the demo company (user MASTER, amendment revisions 1 and 2): the layout of
// every report mode, the batch list, and the runs with a recorded generation and report step.
#include "forms/ui/QrFormMenu.h"
#include "engine/GenerationFixture.h"
#include "platform/report/Report.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedUiGuard;

// Fixture that runs the real dialog over the demo database with both engine stages swapped for
// recorders. Set stepResult, stepExcelFile and generation before a run; read generations, steps
// and stepOptions after it. The three lists grow with each run, so a test that runs more than once
// must clear them before it counts again.
class FormMenu : public generation_test::GenerationDemo {
protected:
    void SetUp() override {
        GenerationDemo::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so without this
        // check the set-up would carry on with a half-built fixture.
        if (HasFatalFailure())
            return;
        factory.Register(ReportStep::PrintGrandTotal, recordStep(ReportStep::PrintGrandTotal));
        for (ReportStep step :
             {ReportStep::PrintIr8aForms, ReportStep::PrintIr8sReport, ReportStep::StoreAppendix8aPdfs,
              ReportStep::ExportIr8aPdfs, ReportStep::StoreIr8aPdfs})
            factory.Register(step, recordStep(step));
    }

    // The returned function captures the fixture, not the current values: stepResult and
    // stepExcelFile are read when the step runs. A test can therefore change the outcome between
    // two runs of the same dialog.
    ReportStepFunction recordStep(ReportStep step) {
        return [this, step](const ReportStepInput& in) {
            steps.push_back(step);
            stepOptions.push_back(in.options);
            ReportStepResult r = ReportStepResult::From(stepResult, 1);
            r.ExcelFile = stepExcelFile;
            return r;
        };
    }

    // Order matters here: the mode is prepared first, the recorders go in next, and FormShow comes
    // last, called directly without putting the window on screen. The dialog keeps pointers to the
    // fixture's factory and feedback, so it must be destroyed before the fixture.
    std::unique_ptr<TQrFormMenu> open(int mode) {
        auto dialog = std::make_unique<TQrFormMenu>(*conn, context, &feedback);
        PrepareFormMenu(*dialog, mode);
        dialog->Factory = &factory;
        // Stands in for the real generation: it keeps a copy of the options and hands back the
        // canned result, so no amounts are calculated. Tests that need generated rows must insert
        // them themselves.
        dialog->Generator = [this](db::Connection&, const shell::WorkingContext&,
                                   const GenerationOptions& options, RunFeedback&) {
            generations.push_back(options);
            return generation;
        };
        dialog->FormShow();
        return dialog;
    }

    // Collects the object names of the listed controls that show. A control missing from this
    // array is never compared, so a new one has to be added here as well as to the table of modes.
    static QSet<QString> visibleControls(TQrFormMenu& d) {
        const QWidget* controls[] = {d.wwDBComboBox1,
                                     d.wwDBLookupComboEmp1,
                                     d.wwDBLookupComboEmp2,
                                     d.CheckBox1,
                                     d.chkIR8A,
                                     d.CheckBoxSuppOnly,
                                     d.CheckBoxIR8E,
                                     d.CheckBoxEmp,
                                     d.CheckBoxPostal,
                                     d.chkDept,
                                     d.chkCustomEA,
                                     d.chkYRS,
                                     d.CheckBoxDos,
                                     d.chkStatement,
                                     d.CheckBoxRound,
                                     d.chkRound,
                                     d.chkZero,
                                     d.chkIR21,
                                     d.cbbBATCH,
                                     d.wwDBComboBoxCPF,
                                     d.chkExportExcel,
                                     d.edtIRAS,
                                     d.CheckBoxGrossWage,
                                     d.lblLBL_IR8A,
                                     d.Preview,
                                     d.Button1,
                                     d.btnPDF};
        QSet<QString> out;
        // The dialog has not been shown, so isVisible() would be false for every control.
        // isVisibleTo asks whether the control would appear if the dialog were shown, which also
        // leaves out controls inside a hidden group.
        for (const QWidget* w : controls)
            if (w->isVisibleTo(&d))
                out << w->objectName();
        return out;
    }

    RecordingRunFeedback feedback;
    ScriptedUiGuard ui;
    ReportStepFactory factory;
    RunResult stepResult;
    QString stepExcelFile;
    GenerationResult generation;
    std::vector<GenerationOptions> generations;
    std::vector<ReportStep> steps;
    std::vector<FormRunOptions> stepOptions;
};

// Skipping empty parts lets the fragments be joined with trailing or doubled spaces. The result is
// a set, so neither order nor repetition in the text matters.
QSet<QString> names(const QString& list) {
    const QStringList parts = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(parts.begin(), parts.end());
}

} // namespace

TEST_F(FormMenu, EveryModeHasItsCaptionControlsAndHeight) {
    const QString range = QStringLiteral("wwDBComboBox1 wwDBLookupComboEmp1 wwDBLookupComboEmp2 ");
    const QString ir8aPrint =
        QStringLiteral("chkIR8A CheckBoxSuppOnly CheckBoxIR8E CheckBoxEmp CheckBoxPostal chkYRS ");
    const QString generationOptions = QStringLiteral("CheckBoxRound chkRound chkIR21 cbbBATCH lblLBL_IR8A ");
    const QString buttons = QStringLiteral("Preview Button1");
    // Unlike the fragments above, this one ends without a space, so modes 1001 and 1002 append "
    // CheckBox1" with a leading one. Without it the last two names would merge into
    // "btnPDFCheckBox1".
    const QString ir8aPdf = range + ir8aPrint + generationOptions + QStringLiteral("wwDBComboBoxCPF btnPDF");
    const struct {
        int mode;
        const char* caption;
        QString visible;
        int height;
    } cases[] = {
        {1, "IR8A Form Print Dialog", range + ir8aPrint + generationOptions + "wwDBComboBoxCPF " + buttons,
         640},
        {2, "IR8S Form Print Dialog", range + "CheckBox1 " + buttons, 480},
        {3, "Appendix 8A Form Print Dialog", range + "chkRound chkIR21 cbbBATCH " + buttons, 480},
        {4, "IR8A Checking Report Print Dialog", range + generationOptions + buttons, 480},
        {5, "Grand Total IR8A Checking Report Print Dialog",
         "wwDBLookupComboEmp1 wwDBLookupComboEmp2 " + generationOptions + buttons, 480},
        {50, "IR8A Form Print Dialog", range + generationOptions + "chkExportExcel " + buttons, 480},
        {99, "IR8A Form Print Dialog", range + generationOptions + "chkExportExcel " + buttons, 480},
        {100, "IR8A Checking Report Print Dialog",
         range + generationOptions + "chkExportExcel CheckBoxGrossWage " + buttons, 480},
        {555, "IR8A Form Print Dialog", ir8aPdf, 640},
        {101, "IR8S Form Print Dialog", range + "chkYRS " + generationOptions + "btnPDF", 640},
        {102, "Appendix 8A Form Print Dialog",
         range + "chkYRS CheckBoxPostal " + generationOptions + "btnPDF", 640},
        {103, "Appendix 8B Form Print Dialog",
         range + "chkYRS CheckBoxPostal " + generationOptions + "btnPDF", 640},
        {1001, "IR8A Form Print Dialog", ir8aPdf + " CheckBox1", 640},
        {1002, "IR8A Form Print Dialog", ir8aPdf + " CheckBox1", 640},
        {1003, "Appendix 8A Form Print Dialog",
         range + "chkYRS CheckBoxPostal " + generationOptions + "btnPDF", 640},
        {1004, "Appendix 8B Form Print Dialog",
         range + "chkYRS CheckBoxPostal " + generationOptions + "btnPDF", 640},
        {1005, "IR8S Form Print Dialog", range + "chkYRS " + generationOptions + "btnPDF", 640},
    };
    // Each mode gets a new dialog, so ticks and visibility left by one mode cannot hide a mistake
    // in the next.
    for (const auto& c : cases) {
        auto d = open(c.mode);
        EXPECT_EQ(d->windowTitle(), QString::fromLatin1(c.caption)) << c.mode;
        const QSet<QString> shown = visibleControls(*d);
        const QSet<QString> expected = names(c.visible);
        // The sets are compared in both directions: a control that should be hidden is reported as
        // extra, one that should show as missing.
        EXPECT_EQ(shown, expected) << c.mode << " extra: "
                                   << QStringList((shown - expected).values()).join(' ').toStdString()
                                   << " missing: "
                                   << QStringList((expected - shown).values()).join(' ').toStdString();
        EXPECT_EQ(d->height(), c.height) << c.mode;
        EXPECT_EQ(d->PageControl1->currentIndex(), 0);
        if (c.mode == 2) {
            EXPECT_TRUE(d->CheckBox1->isChecked());
            EXPECT_EQ(d->CheckBox1->text(),
                      QStringLiteral("Print IR8S for employees with Section B / Section C "));
        }
        if (c.mode == 3) {
            EXPECT_TRUE(d->chkRound->isChecked());
        }
        // Of all the modes in the table, 1002 alone opens with this box ticked.
        EXPECT_EQ(d->CheckBoxSuppOnly->isChecked(), c.mode == 1002) << c.mode;
    }
}

TEST_F(FormMenu, BatchListHoldsTheYearsAmendmentsAndGivesLetterAndRevision) {
    auto d = open(1);
    // Two fixed entries plus one for each amendment revision of the demo company, 1 and 2, make
    // four.
    ASSERT_EQ(d->cbbBATCH->count(), 4);
    const struct {
        const char* text;
        const char* value;
        const char* letter;
        int revision;
    } entries[] = {{"Original", "O", "O", 1},
                   {"Amendment", "1", "A", 1},
                   {"Amendment 2", "2", "A", 2},
                   {"Final Record", "Z", "Z", 1}};
    // The value stored with an entry is not the batch letter: "1" and "2" both stand for letter A,
    // and the number becomes the revision. Entries "O" and "Z" keep their own letter and give
    // revision 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d->cbbBATCH->itemText(i), QString::fromLatin1(entries[i].text));
        EXPECT_EQ(d->cbbBATCH->itemData(i).toString(), QString::fromLatin1(entries[i].value));
        ASSERT_TRUE(d->SelectBatchValue(QString::fromLatin1(entries[i].value)));
        EXPECT_EQ(d->SelectedBatchIndicator(), QString::fromLatin1(entries[i].letter));
        EXPECT_EQ(d->SelectedRevision(), entries[i].revision);
    }
    // Text that matches no entry falls back to letter A and revision 1, while RunOptions still
    // carries the text exactly as typed.
    d->cbbBATCH->setEditText(QStringLiteral("qq"));
    EXPECT_EQ(d->SelectedBatchIndicator(), QStringLiteral("A"));
    EXPECT_EQ(d->SelectedRevision(), 1);
    EXPECT_EQ(d->RunOptions().BatchValue, QStringLiteral("qq"));

    auto appendix = open(3);
    // Mode 3 offers no final record, so the list is one shorter; findData gives -1 for a value it
    // does not hold.
    ASSERT_EQ(appendix->cbbBATCH->count(), 3);
    EXPECT_EQ(appendix->cbbBATCH->findData(QStringLiteral("Z")), -1);
}

TEST_F(FormMenu, RangeIsTheUsersFirstAndLastEmployee) {
    auto d = open(1);
    // Works out the expected list separately from the dialog: employees the user may see, whose
    // last payment is absent or on or after 1 January, and who were hired by 31 December. Both
    // boundary days count. The order by number is what makes first() and last() the ends of the
    // range.
    const QStringList employees = rows(QStringLiteral(
        "SELECT E.EMP_NO FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO AND S.USERID = 'MASTER' "
        "WHERE (E.LAST_PAYMENT_DATE IS NULL OR E.LAST_PAYMENT_DATE >= '2022-01-01') AND E.HIRED_DATE <= "
        "'2022-12-31' "
        "ORDER BY E.EMP_NO"));
    ASSERT_FALSE(employees.isEmpty());
    EXPECT_EQ(d->wwDBLookupComboEmp1->currentText(), employees.first());
    EXPECT_EQ(d->wwDBLookupComboEmp2->currentText(), employees.last());
    EXPECT_EQ(d->EmployeeRows->rowCount(), employees.size());
}

TEST_F(FormMenu, ChecksComeBeforeAnyGeneration) {
    // Two things are wrong at once here: no company is chosen and the range runs backwards, from
    // E00010 to E00002. Exactly one message may appear, which proves that the company check comes
    // first and ends the run.
    context.MultiCompany = true;
    {
        auto d = open(1);
        d->wwDBLookupComboEmp1->setEditText(QStringLiteral("E00010"));
        d->wwDBLookupComboEmp2->setEditText(QStringLiteral("E00002"));
        d->Button1Click();
        EXPECT_EQ(ui->messages(),
                  QStringList{QStringLiteral("Please select Company Code to generate The Report.")});
    }
    context.MultiCompany = false;
    // Messages pile up in the scripted UI, so the first one has to go before the exact comparison
    // below.
    ui->clear();
    auto d = open(1);
    d->wwDBLookupComboEmp1->setEditText(QStringLiteral("E00010"));
    d->wwDBLookupComboEmp2->setEditText(QStringLiteral("E00002"));
    d->Button1Click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Invalid Employee No# range !")});
    // Neither rejected run may reach the engine or a step, and the button must still be enabled
    // for another try.
    EXPECT_TRUE(generations.empty());
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(d->Preview->isEnabled());
}

TEST_F(FormMenu, RunsPassTheirOptionsToTheEngineAndTheStep) {
    {
        // The tick on chkRound belongs to the generation in this mode: the engine receives
        // RoundDown as true, while the step that stores the PDFs receives false.
        auto d = open(102);
        d->chkRound->setChecked(true);
        d->Button1Click();
        ASSERT_EQ(generations.size(), 1u);
        EXPECT_TRUE(generations[0].RoundDown);
        ASSERT_EQ(stepOptions.size(), 1u);
        EXPECT_FALSE(stepOptions[0].RoundDown);
        EXPECT_EQ(steps[0], ReportStep::StoreAppendix8aPdfs);
    }
    // Each of these modes sets its own flag and leaves the other off: 50 gives MedisaveMode
    // without FormE, 99 the reverse.
    for (int mode : {50, 99}) {
        generations.clear();
        auto d = open(mode);
        d->Button1Click();
        ASSERT_EQ(generations.size(), 1u) << mode;
        EXPECT_EQ(generations[0].MedisaveMode, mode == 50);
        EXPECT_EQ(generations[0].FormE, mode == 99);
    }
    // The runs above are still recorded; without clearing, the size checks and the [0] lookups
    // below would look at mode 102 or 99.
    generations.clear();
    steps.clear();
    stepOptions.clear();
    auto d = open(2);
    d->Button1Click();
    ASSERT_EQ(generations.size(), 1u);
    // A reference into the vector: it stays valid only while no further run adds an element, so do
    // not click again before the last use of g.
    const GenerationOptions& g = generations[0];
    // Mode 2 shows no rounding, IR21 or batch control, so these are the values a run takes when
    // the user has no way to choose them.
    EXPECT_FALSE(g.NoRoundFund);
    EXPECT_FALSE(g.GlobalZero);
    EXPECT_TRUE(g.RoundDown);
    EXPECT_TRUE(g.ExcludeIR21);
    EXPECT_EQ(g.Batch, QStringLiteral("O"));
    EXPECT_EQ(g.Revision, 1);
    ASSERT_TRUE(g.Employees.has_value());
    EXPECT_EQ(g.Employees->first, d->wwDBLookupComboEmp1->currentText());
    EXPECT_EQ(g.Employees->last, d->wwDBLookupComboEmp2->currentText());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], ReportStep::PrintIr8sReport);
    EXPECT_TRUE(stepOptions[0].CheckBox1.TickedAndVisible());
}

TEST_F(FormMenu, CountersOfTheGenerationShowInTheCountLabels) {
    // Four different numbers, so that a counter written to the wrong label is noticed.
    generation.OriginalCount = 12;
    generation.AmendmentCount = 3;
    generation.IR21Count = 2;
    generation.AdjustmentAsOriginalCount = 1;
    auto d = open(5);
    d->Button1Click();
    EXPECT_EQ(d->lblLBL_IR8A->text(), QStringLiteral("12"));
    EXPECT_EQ(d->lblLBL_IR8A_A->text(), QStringLiteral("3"));
    EXPECT_EQ(d->lblLBL_IR8IR21->text(), QStringLiteral("2"));
    EXPECT_EQ(d->lblLBL_IR8A_ADJ->text(), QStringLiteral("1"));
}

TEST_F(FormMenu, ArchiveRunSelectsTheCallersBatchAgain) {
    // The caller gives a bare letter rather than a list value. "A" has no entry of its own and
    // must become the last amendment, revision 2 in the demo data; "O" and "Z" match their entries
    // and give revision 1.
    const struct {
        const char* given;
        const char* letter;
        int revision;
    } cases[] = {{"A", "A", 2}, {"Z", "Z", 1}, {"O", "O", 1}};
    for (const auto& c : cases) {
        generations.clear();
        stepOptions.clear();
        auto d = open(1001);
        d->cbbBATCH->setEditText(QString::fromLatin1(c.given));
        d->Button1Click();
        ASSERT_EQ(generations.size(), 1u) << c.given;
        EXPECT_EQ(generations[0].Batch, QString::fromLatin1(c.letter));
        EXPECT_EQ(generations[0].Revision, c.revision);
        ASSERT_EQ(stepOptions.size(), 1u);
        // Calling the handler directly leaves the action code empty; a real click on Button1 in
        // mode 1 sets it to "V", as a later test checks.
        EXPECT_EQ(stepOptions[0].ActionCode, QString());
        EXPECT_EQ(stepOptions[0].BatchLetter, QString::fromLatin1(c.letter));
    }
}

TEST_F(FormMenu, ArchiveAmendmentRunWithoutAmendmentsEndsBeforeGenerating) {
    // Removes every amendment before the dialog opens, so the letter "A" typed below has no
    // revision to resolve to. The run must then stop before the generator is called and leave its
    // reason in LastRun.
    exec(QStringLiteral("DELETE FROM IR8A_ADJ"));
    auto d = open(1002);
    d->cbbBATCH->setEditText(QStringLiteral("A"));
    d->Button1Click();
    EXPECT_TRUE(generations.empty());
    EXPECT_EQ(d->LastRun().Message, QStringLiteral("No amendment record found for the year 2022."));
}

TEST_F(FormMenu, FailuresShowTheirMessageAndLeaveTheButtonsUsable) {
    // The generation succeeds and the step fails, so the step's own message is the one shown.
    stepResult = RunResult::Failure(QStringLiteral("printer on fire"));
    auto d = open(555);
    d->Button1Click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("printer on fire")});
    for (QPushButton* b : {d->Preview, d->Button1, d->btnPDF})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(d->Running());

    ui->clear();
    // A step that ends with Cancel shows no failure message: the closing text is the single
    // message expected. Reusing the dialog also proves that the failed run before it left the form
    // able to run again.
    stepResult = RunResult::Cancel();
    d->Button1Click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("IRAS Done")});

    ui->clear();
    // The two earlier runs recorded their steps; they must go, or the check for an empty list
    // could not tell whether this run stopped after the generation.
    steps.clear();
    generation.Status = RunStatus::Error;
    generation.Message = QStringLiteral("database is busy");
    d->Button1Click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("database is busy")});
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(d->btnPDF->isEnabled());
}

TEST_F(FormMenu, TheWorkbookAStepWroteIsOpenedByTheWindowAndNoneOtherwise) {
    // For the first run stepExcelFile is still empty, so nothing may be opened.
    auto d = open(5);
    d->Button1Click();
    EXPECT_TRUE(ui->openedDocuments.isEmpty());

    // Setting the name after the dialog was opened still works, because the recorded step reads it
    // on each run.
    stepExcelFile = QStringLiteral("/tmp/IRAS.xlsx");
    d->Button1Click();
    EXPECT_EQ(ui->openedDocuments, QStringList{stepExcelFile});
}

TEST_F(FormMenu, ClosingDeletesOnlyThisUsersRecords) {
    // Two rows that differ in nothing but the user, so the clean-up on closing is shown to filter
    // by USERID.
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) VALUES ('MASTER', 'E00001', 'C'), "
                        "('OTHER', 'E00001', 'C')"));
    auto d = open(1);
    // The global pointer follows the dialog's lifetime: it is set while the dialog exists and must
    // be null after destruction, or later users would follow a dangling pointer.
    EXPECT_EQ(QrFormMenu, d.get());
    d.reset();
    EXPECT_EQ(QrFormMenu, nullptr);
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID FROM IR8AR ORDER BY USERID")),
              QStringList{QStringLiteral("OTHER")});
}

TEST_F(FormMenu, SnapshotHoldsTheSelectionsAndTheControlsOwnVisibility) {
    auto d = open(4);
    d->chkIR8A->setChecked(true);
    // One row is selected in each of two grids and the cost centres are left alone, so a selection
    // that ends up in the wrong list is caught.
    TQrFormMenu::SetSelected(*d->EmployeeRows, d->EmployeeRows->item(1, 0)->text(), true);
    ASSERT_GT(d->DepartmentRows->rowCount(), 0);
    TQrFormMenu::SetSelected(*d->DepartmentRows, d->DepartmentRows->item(0, 0)->text(), true);
    d->edtIRAS->setText(QStringLiteral("C:\\TEMP\\OUT.xls"));
    const FormRunOptions o = d->RunOptions();
    // The print group is hidden in mode 4, the check box itself is not.
    EXPECT_TRUE(o.chkIR8A.TickedAndVisible());
    EXPECT_EQ(o.SelectedEmployees, QStringList{d->EmployeeRows->item(1, 0)->text()});
    EXPECT_EQ(o.SelectedDepartments, QStringList{d->DepartmentRows->item(0, 0)->text()});
    EXPECT_TRUE(o.SelectedCostCentres.isEmpty());
    EXPECT_EQ(o.ExcelFileName, QStringLiteral("C:\\TEMP\\OUT.xls"));
    // Tick and visibility are kept apart in the snapshot: this box is ticked but hidden, and both
    // facts must survive so that a step can decide which one counts.
    EXPECT_TRUE(o.CheckBoxIR8E.ticked);
    EXPECT_FALSE(o.CheckBoxIR8E.visible);
    EXPECT_EQ(o.ReportMode, 4);
}

TEST_F(FormMenu, SmallHandlers) {
    auto d = open(1);
    EXPECT_FALSE(d->chkCustomEA->isVisibleTo(d.get()));
    // F10 reveals two boxes that the layout of mode 1 leaves hidden.
    d->FormKeyDown(Qt::Key_F10);
    EXPECT_TRUE(d->chkCustomEA->isVisibleTo(d.get()));
    EXPECT_TRUE(d->chkDept->isVisibleTo(d.get()));

    d->chkExportExcel->setChecked(true);
    // isHidden looks at the control's own flag, so it works although the dialog itself is never
    // shown.
    EXPECT_FALSE(d->edtIRAS->isHidden());
    EXPECT_EQ(d->edtIRAS->text(), QStringLiteral("C:\\TEMP\\IRAS.xlsx"));
    // The scripted answer has no extension; the dialog has to add it, turning "/tmp/iras" into
    // "/tmp/iras.xlsx".
    ui->onSaveFile(QStringLiteral("/tmp/iras"));
    d->BrowseExcelClick();
    EXPECT_EQ(d->edtIRAS->text(), QStringLiteral("/tmp/iras.xlsx"));
    d->chkExportExcel->setChecked(false);
    EXPECT_TRUE(d->edtIRAS->isHidden());

    ASSERT_GT(d->DepartmentRows->rowCount(), 1);
    const QString second = d->DepartmentRows->item(1, 0)->text();
    d->SearchDepartment(second.left(second.size()));
    EXPECT_EQ(d->wwDBGridDEP->currentIndex().row(), 1);
    // Searches for the lower-case form, or for "#none" when the text has no capital to change.
    // Either way the current row must remain 1, so a search without a hit does not move the
    // selection.
    d->SearchDepartment(second.toLower() == second ? QStringLiteral("#none") : second.toLower());
    EXPECT_EQ(d->wwDBGridDEP->currentIndex().row(), 1);
}

TEST_F(FormMenu, EnterOnPrintPrintsThenPreviewsAndPreviewOnlyPreviews) {
    // Collects print and preview requests instead of producing output. With it the built-in steps
    // can run, so the recorders are swapped for the default factory; the generation stays canned.
    report::OutputGuard output;
    auto d = open(5);
    d->Factory = &ReportStepFactory::Default();
    d->show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The event goes straight to the button, so the result does not depend on which control has
    // the focus.
    QCoreApplication::sendEvent(d->Preview, &enter);
    // One key press gives two requests in a fixed order, print and then preview. On failure the
    // run's own message is printed, which usually tells why a request is missing.
    ASSERT_EQ(output->requests.size(), 2u) << d->LastRun().Message.toStdString();
    EXPECT_EQ(output->requests[0].kind, report::RecordingOutput::Kind::Print);
    EXPECT_EQ(output->requests[1].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(output->requests[1].caption, QStringLiteral("Grand Total Report"));
    EXPECT_EQ(d->ActionCode, QStringLiteral("P"));

    output->requests.clear();
    d->Button1->click();
    ASSERT_EQ(output->requests.size(), 1u);
    EXPECT_EQ(output->requests[0].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(d->ActionCode, QStringLiteral("V"));
    d->hide();
}

// Clicked with the mouse, each button runs its own action although the run moves the focus.
TEST_F(FormMenu, EachButtonClickedWithTheMouseRunsItsOwnAction) {
    auto d = open(1);
    // Mode 1 does not show this button, and a hidden button cannot be clicked with the mouse.
    d->btnPDF->show();
    d->show();
    d->activateWindow();
    // Focus moves between controls only in an active window, so clicking earlier would not
    // exercise the focus change this case is about.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    // Preview comes first and again last, after btnPDF, so an action code left over from the click
    // before would be noticed.
    const struct {
        QPushButton* button;
        const char* code;
    } cases[] = {{d->Preview, "P"}, {d->Button1, "V"}, {d->btnPDF, "G"}, {d->Preview, "P"}};
    for (const auto& c : cases) {
        stepOptions.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(stepOptions.size(), 1u) << c.code;
        EXPECT_EQ(stepOptions[0].ActionCode, QString::fromLatin1(c.code)) << c.code;
        EXPECT_EQ(d->ActionCode, QString::fromLatin1(c.code));
    }
    d->hide();
}

// "&Print" clicked with the mouse prints, then previews; a print the print dialog refuses is told.
TEST_F(FormMenu, PrintClickedWithTheMousePrintsAndARefusedPrintIsTold) {
    report::OutputGuard output;
    auto d = open(5);
    d->Factory = &ReportStepFactory::Default();
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    QTest::mouseClick(d->Preview, Qt::LeftButton);
    ASSERT_EQ(output->requests.size(), 2u) << d->LastRun().Message.toStdString();
    EXPECT_EQ(output->requests[0].kind, report::RecordingOutput::Kind::Print);
    EXPECT_EQ(output->requests[1].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_FALSE(ui->sawText(QStringLiteral("not printed")));

    output->requests.clear();
    // The output now refuses to print but still records the request. The preview must follow all
    // the same, so two requests are expected again, and the user is told about the refusal.
    output->acceptPrint = false;
    QTest::mouseClick(d->Preview, Qt::LeftButton);
    ASSERT_EQ(output->requests.size(), 2u);
    EXPECT_EQ(output->requests[1].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_TRUE(ui->messages().contains(QStringLiteral("The report was not printed.")))
        << ui->messages().join('|').toStdString();
    d->hide();
}

TEST_F(FormMenu, NegativeItemsOfTheGenerationArePreviewedBeforeTheReport) {
    exec(QStringLiteral("DELETE FROM P_HIST1 WHERE USERID = 'MASTER'"));
    // The generation is canned and logs nothing itself, so the negative item is put in by hand:
    // -25 in January, the single row left for this user. The flag below tells the dialog to look
    // for it.
    exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ID, ALW_CODE, ALW_DESC, DESC01, JAN) "
                        "VALUES ('MASTER', 'E00001', '', 'DED9', 'Clawback', '4', -25)"));
    generation.NegativeItemsLogged = true;
    report::OutputGuard output;
    // A starting value the count would not reach, so a step that never ran cannot pass for one
    // that saw a single preview.
    std::size_t previewsAtStep = 99;
    // Takes the place of the recorder for this step and notes how many requests existed when it
    // began. It holds references to locals, so the run must happen while they are in scope.
    factory.Register(ReportStep::PrintGrandTotal, [&](const ReportStepInput&) {
        previewsAtStep = output->requests.size();
        return ReportStepResult::From(RunResult::Success());
    });
    auto d = open(5);
    d->Button1Click();
    EXPECT_EQ(previewsAtStep, 1u);
    // The replaced step produces no output of its own, so the total stays at the one preview of
    // negative items.
    ASSERT_EQ(output->requests.size(), 1u);
    EXPECT_EQ(output->requests[0].caption, QStringLiteral("Negative amount Checking Report "));
    EXPECT_EQ(output->requests[0].rendered.textsOf(QStringLiteral("txtALW_DESC")),
              QStringList{QStringLiteral("Clawback")});
}

TEST_F(FormMenu, RangeListShowsNumberAndNameAndKeepsTheChosenRangeWhenTheSortChanges) {
    auto d = open(1);
    // This pointer is used again after the rebuild below, so RebuildEmployeeLookup has to refill
    // the same model rather than replace it.
    const QAbstractItemModel* list = d->wwDBLookupComboEmp1->model();
    ASSERT_GT(list->rowCount(), 2);
    EXPECT_EQ(list->columnCount(), 2);
    const QString second = list->index(1, 0).data().toString();
    EXPECT_EQ(
        list->index(1, 1).data().toString(),
        rows(QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", second}}).value(0));
    // The second employee by number is chosen, then the sort is switched to the name. The text
    // must survive although that employee may now stand in another row.
    d->wwDBLookupComboEmp1->setEditText(second);
    d->wwDBComboBox1->setCurrentIndex(1);
    d->RebuildEmployeeLookup();
    EXPECT_EQ(d->wwDBLookupComboEmp1->currentText(), second);
    // By name, the list's first row is the alphabetically first employee.
    EXPECT_EQ(list->index(0, 1).data().toString(),
              rows(QStringLiteral(
                       "SELECT MIN(E.EMP_NAME) FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO AND "
                       "S.USERID = 'MASTER' WHERE (E.LAST_PAYMENT_DATE IS NULL OR E.LAST_PAYMENT_DATE >= "
                       "'2022-01-01') AND E.HIRED_DATE <= '2022-12-31'"))
                  .value(0));
}

TEST_F(FormMenu, CheckBoxWiringShowsPreviewAndTheStatementSwitch)
{
    // Button1 disappears when CheckBoxDos is shown and ticked and CheckBox1 is ticked too; lifting
    // any one of the three brings it back. chkStatement follows CheckBox1 in mode 1 and stays
    // hidden in mode 4.
    const struct {
        int mode;
        bool dosShown;
        bool dos;
        bool checkBox1;
        bool previewShown;
        bool statementShown;
    } cases[] = {
        {1, false, true, true, true, true},   {1, true, true, true, false, true},  {1, true, false, true, true, true},
        {1, true, true, false, true, false},  {4, false, false, true, true, false},
    };
    for (const auto& c : cases) {
        auto d = open(c.mode);
        d->CheckBoxDos->setVisible(c.dosShown);
        d->CheckBoxDos->setChecked(c.dos);
        d->CheckBox1->setChecked(c.checkBox1);
        d->CheckBox1Click();
        EXPECT_EQ(!d->Button1->isHidden(), c.previewShown) << c.mode << c.dosShown << c.dos << c.checkBox1;
        EXPECT_EQ(!d->chkStatement->isHidden(), c.statementShown) << c.mode << c.dosShown << c.dos << c.checkBox1;
        d->CheckBoxDos->setChecked(!c.dos);
        d->CheckBoxRoundClick();
        // The box was just flipped, so the old c.dos is the expected visibility: ticked before
        // means unticked now, and Button1 shows. This handler ignores whether CheckBoxDos is
        // visible: the mode 4 row goes from unticked to ticked and loses the button. With
        // CheckBox1 unticked nothing changes.
        EXPECT_EQ(!d->Button1->isHidden(), c.checkBox1 ? c.dos : c.previewShown);
    }
}
