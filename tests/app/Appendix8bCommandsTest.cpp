// The main window's "Appendix 8B" button and the submission-indicator checklist over the demo company
// of each kind.
#include "MainWindowFixture.h"
#include "engine/GenerationFixture.h"
#include "forms/ui/FormRPT.h"
#include "platform/report/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs two of the main window's commands over the demo company of each kind and checks what they
// open and print. The first test scripts the dialog that "Appendix 8B" opens, prints from it and
// then reads the recorded preview. The second replaces the indicator records, runs the checklist
// command and compares the printed columns row by row. In both, the output guard has to be in
// place before the command runs, because the preview is read from it afterwards.
class Appendix8bCommands : public apptest::DemoMainWindow {
protected:
    void PrepareContext(shell::WorkingContext& context) override {
        // The checklist test depends on both values: its records are judged against 2022, and the
        // company name is expected back in the printed heading.
        context.IncomeYear = QStringLiteral("2022");
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
    }
};

} // namespace

TEST_P(Appendix8bCommands, ButtonOpensReportPrintingOnTheUsersFirstAndLastEmployee) {
    // The expected range comes from the database, so the test holds for both demo kinds. Ordering
    // by employee number puts the two ends of the range at first() and last().
    const QStringList employees =
        column(QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE INNER JOIN EMPSERV ON EMPSERV.EMP_NO = "
                              "EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = 'MASTER' ORDER BY EMPLOYEE.EMP_NO"));
    // With a single employee the first and last would be the same, and a dialog that filled both
    // boxes alike would pass.
    ASSERT_GE(employees.size(), 2);
    report::OutputGuard output;
    bool shown = false;
    // The handler runs while execute() below is still inside the modal dialog, so the form's
    // controls are checked here; afterwards the test has just the flag and the recorded output.
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormRPT*>(&d);
        // EXPECT with a separate return, because ASSERT leaves with a plain return, which does not
        // compile in a lambda that returns int.
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        shown = true;
        form->FormShow();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Report Printing"));
        EXPECT_EQ(form->Label1->text(), QStringLiteral("From Employee :"));
        EXPECT_EQ(form->Label2->text(), QStringLiteral("To  Employee"));
        EXPECT_EQ(form->wwDBLookupCombo3->currentText(), employees.first());
        EXPECT_EQ(form->wwDBLookupCombo4->currentText(), employees.last());
        const struct {
            QCheckBox* box;
            const char* caption;
        } boxes[] = {{form->CheckBox1, "Print FORM8E Heading"},
                     {form->CheckBoxRevised, "Print Revised Copy"},
                     {form->CheckBox2, "Order By Name?"},
                     {form->CheckBoxEmp8B, "Print Employee Number on Appendix 8B Form ?"}};
        for (const auto& b : boxes) {
            EXPECT_EQ(b.box->text(), QString::fromLatin1(b.caption));
            EXPECT_FALSE(b.box->isChecked()) << b.caption;
        }
        EXPECT_EQ(form->BitBtn1->text(), QStringLiteral("&Preview"));
        EXPECT_TRUE(form->Button1->isHidden());
        form->BitBtn1->click();
        // The dialog can also print an error listing in place of the statement, for instance when
        // a share record is entered twice, so a preview alone would not prove the right report.
        EXPECT_EQ(form->LastPrinted(), Appendix8bReport::Printed::Statement);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("Appendix 8B")));
    // If no dialog came up, the checks in the handler never ran; this stops the test from passing
    // without them.
    ASSERT_TRUE(shown);
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    // The demo's share plans: the director's two groups and the other grants, a page each.
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_GE(preview->rendered.pageCount(), 2);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_P(Appendix8bCommands, ChecklistListsTheIndicatorsAgainstTheYearsRecords) {
    // The table is emptied so that the report has exactly the four employees inserted below. The
    // other two tables are cleared just for the employees whose result they would change.
    exec(QStringLiteral("DELETE FROM EMPMISC3"));
    exec(QStringLiteral("DELETE FROM APPD8B WHERE EMP_NO IN ('E00001', 'E00002')"));
    exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE IN ('E00003', 'E00004')"));
    // E00001 is marked for Appendix 8B, E00002 for neither form, E00003 and E00004 for Appendix
    // 8A. Each stands for a different outcome in the report.
    exec(QStringLiteral("INSERT INTO EMPMISC3 (EMP_NO, APP8A_INDICATOR, APP8B_INDICATOR) VALUES "
                        "('E00001', 0, 1), ('E00002', 0, 0), ('E00003', 1, 0), ('E00004', 1, 0)"));
    // E00001 is marked but its record has a zero amount, which prints "Not Submitted". E00002 has
    // 500 but is not marked, and prints "NA": without the indicator the record does not count.
    exec(QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, GROSS_SOG) VALUES "
                        "('E00001', '2022', 1, 'A_ESOP', 0), ('E00002', '2022', 1, 'A_ESOP', 500)"));
    // The two 8A employees differ in the year of their record: 2021 for E00003 gives "Not
    // Submitted" in the 2022 checklist, 2022 for E00004 gives "Submitted".
    exec(QStringLiteral(
        "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT) VALUES ('E00003', '2021', 'O', 'O'), "
        "('E00004', '2022', 'O', 'O')"));
    report::OutputGuard output;
    EXPECT_TRUE(window->commands().execute(
        QStringLiteral("IR8A Report|User Defined IRAS Submission Indicator Checklist Report")));
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(preview->zoom, 100);
    const report::RenderedReport& pages = preview->rendered;
    // The rows come in employee order, so the two status lists below match these numbers by
    // position.
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText1")),
              (QStringList{"E00001", "E00002", "E00003", "E00004"}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText3")),
              (QStringList{"NA", "NA", "Not Submitted", "Submitted"}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText4")), (QStringList{"Not Submitted", "NA", "NA", "NA"}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppLabel6")), QStringList{QStringLiteral("Demo Company Pte Ltd")});
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppLabel1")),
              QStringList{QStringLiteral("User Defined IRAS Submission Indicator Checklist Report")});
    const QStringList headings = pages.pages.at(0).texts();
    for (const char* heading : {"Employee#", "Name", "APP8A Record", "APP8B Record"})
        EXPECT_TRUE(headings.contains(QString::fromLatin1(heading))) << heading;

    // The rendered pages are already checked by now, so a machine without the tool skips just the
    // reading of the PDF.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("checklist.pdf"));
    ASSERT_TRUE(report::writePdf(pages, pdf).ok);
    QProcess p;
    // The "-" makes pdftotext write to standard output, which is read below, in place of a text
    // file.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString words = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* expected :
         {"Demo Company Pte Ltd", "User Defined IRAS Submission Indicator Checklist Report", "Employee#",
          "APP8A Record", "APP8B Record", "Not Submitted"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(expected))) << expected;
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Appendix8bCommands, KOVRA_BOTH_DEMO_KINDS);
