// Every printed layout of the program, rendered over the demo company after a real generation with
// every employee's name as long and as wide as the payroll allows: each prints its texts whole and
// none over another. The layouts are found in the sources, so a new one fails here until it has a
// case.
#include "app/FormQueryRpt.h"
#include "engine/DataModule2.h"
#include "engine/DataModuleCPFMAX.h"
#include "engine/GenerationFixture.h"
#include "engine/NegativeAmountReport.h"
#include "engine/ui/FormVariance.h"
#include "forms/Appendix8b.h"
#include "forms/IrasChecklist.h"
#include "forms/ui/QrFormMenu.h"
#include "maintenance/EmployeeLinks.h"
#include "maintenance/ImportLog.h"
#include "platform/report/Report.h"
#include "shell/ui/FormInit.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Forty wide letters, the width of EMP_NAME, in words as a name has them.
const QString LongName = QStringLiteral("WWWWWWWWW MMMMMMMMM WWWWWWWWW MMMMMMMMMM");

using Pages = std::vector<report::RenderedReport>;

// "folder/Header.h member" of every layout a class of the program declares.
QStringList DeclaredLayouts() {
    // The root comes from a compile definition, so the headers are read at run time and the source
    // tree must still lie where the build found it.
    const QString root = QStringLiteral(KOVRA_SOURCE_DIR);
    // The declaration has to stand on a line of its own, with blanks at most before the type: "
    // report::Layout ppReport1;" gives ppReport1, while a pointer, a reference, a qualified type
    // or a layout with an initialiser is passed over. The program's headers have to keep this form
    // for a layout to be seen here.
    const QRegularExpression declaration(QStringLiteral(R"(^\s*report::Layout\s+(\w+)\s*;)"));
    QStringList out;
    QDirIterator files(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // A header that cannot be opened adds nothing to the list. The minimum count in
        // EveryLayoutPrintsItsTextsWholeAndApart stops a search that finds next to nothing.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QRegularExpressionMatch m = declaration.match(in.readLine());
            // The path is cut after the root and its slash: with the root "/src",
            // "/src/forms/FormIR8A.h" loses five characters and the entry becomes
            // "forms/FormIR8A.h ppReport1". CheckedElsewhere and cases() use exactly this spelling
            // as their keys, with forward slashes.
            if (m.hasMatch())
                out << path.mid(root.size() + 1) + QLatin1Char(' ') + m.captured(1);
        }
    }
    // The directory iterator promises no order; sorting makes the layouts render, and fail, in the
    // same order on every machine.
    out.sort();
    return out;
}

// Layouts whose rendering takes a scenario of their own subsystem: the test named renders them over
// the demo and checks them with layoutFaults().
const std::map<QString, QString> CheckedElsewhere = {
    {QStringLiteral("distribution/QRFormEmpYTD1.h ppReport1"),
     QStringLiteral("distribution/ui/PayHistoryReportTest.cpp")},
    {QStringLiteral("distribution/QRFormEmpYTD1.h ppReport2"),
     QStringLiteral("distribution/ui/PayHistoryReportTest.cpp")},
    {QStringLiteral("distribution/SentMailReports.h ppReportEmail"),
     QStringLiteral("distribution/ui/SendCommandsTest.cpp")},
    {QStringLiteral("distribution/SentMailReports.h ppReport2"),
     QStringLiteral("distribution/ui/SendCommandsTest.cpp")},
    {QStringLiteral("submission/ApiReportLayout.h ppReport1"),
     QStringLiteral("submission/ui/ApiReviewWindowsTest.cpp")},
    {QStringLiteral("submission/ui/ProgressIndicator.h ppReport1"),
     QStringLiteral("submission/ui/FormGenIRASTxtTest.cpp")},
    {QStringLiteral("setup/ui/FormPrdInit.h ppReport1"), QStringLiteral("setup/ui/FormPrdInitTest.cpp")},
    {QStringLiteral("setup/VoluntaryCpfReport.h ppReport"),
     QStringLiteral("setup/ui/VoluntaryWindowsTest.cpp")},
};

// Each helper prepares the data its report needs, renders the report and returns it as Pages.
// Reports that go through the print output are caught by an OutputGuard, the others are rendered
// straight from their layout. The tests then look for layout faults, cut names or, by way of
// writtenForms(), the text of the PDFs.
class EveryLayout : public generation_test::GenerationDemo {
protected:
    void SetUp() override {
        GenerationDemo::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // update below would run on a demo company that was not fully set up.
        if (HasFatalFailure())
            return;
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
        // There is no WHERE clause: every employee gets the same name, so a test can compare a
        // name cell without knowing whose record it shows.
        exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :N"), {{"N", LongName}});
    }
    void TearDown() override {
        // Freed before the base class takes down what its SetUp built, the reverse of the order in
        // which things came up.
        FreeFormInit();
        GenerationDemo::TearDown();
    }

    // Copies the reports out in the order they were requested. The callers' guard is a local that
    // ends with them, so the pages must not refer to it.
    static Pages recorded(report::OutputGuard& output) {
        Pages out;
        for (const auto& request : output->requests)
            out.push_back(request.rendered);
        return out;
    }

    // The pages of every preview of the form dialog's print run in the mode.
    Pages dialogRun(int mode, const std::function<void(TQrFormMenu&)>& set = {}) {
        // The guard has to exist before the button is clicked, as the requests made to it are what
        // recorded() reads at the end.
        report::OutputGuard output;
        TQrFormMenu dialog(*conn, context, &feedback);
        PrepareFormMenu(dialog, mode);
        dialog.FormShow();
        // The caller's choices are made after PrepareFormMenu and FormShow, so they are the last
        // thing set before the click and the dialog's own start values cannot replace them.
        if (set)
            set(dialog);
        dialog.Button1->click();
        // A failed run is reported but does not stop the helper; the callers check for themselves
        // that pages came back.
        EXPECT_FALSE(dialog.LastRun().IsError()) << mode << ": " << dialog.LastRun().Message.toStdString();
        return recorded(output);
    }

    // Share records of 2022 for the first three employees, each once, or the first one twice.
    void shares(bool duplicated) {
        // The three rows differ only in the employee number. Called twice without emptying APPD8B
        // in between, this would add a second set and so make duplicates of its own.
        for (const char* emp : {"E00001", "E00002", "E00003"})
            exec(QStringLiteral(
                     "INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, "
                     "DATE_ESO, PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, CSOP, ERIS, "
                     "GROSS_NQTE, GROSS_SOG) VALUES (:E, '2022', 1, 'EEBR', '199912345K', "
                     "'Kovra Holdings International Pte Ltd', 'ESOP', '2020-01-15', '2022-06-30', 1.25, 1.5, "
                     "2.05, 12345, 0, 0, 0, 123456.78, 987654.32)"),
                 {{"E", emp}});
        if (duplicated) {
            // The same columns as in the insert above, so the copied row equals the first one in
            // all that was given there. The single arg() call fills both places of %1, which keeps
            // the target and source columns in step.
            const QString columns = QStringLiteral(
                "EMP_NO, \"YEAR\", GRPID, \"TYPE\", RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, DATE_ESO, "
                "PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, CSOP, ERIS, GROSS_NQTE, GROSS_SOG");
            exec(QStringLiteral("INSERT INTO APPD8B (%1) SELECT %1 FROM APPD8B WHERE EMP_NO = 'E00001'").arg(columns));
        }
    }

    // With one record per employee the run is expected to show ppReport1, and with E00001 recorded
    // twice ppReport2; cases() relies on this to reach both layouts.
    Pages appendix8b(bool duplicated) {
        // A test may come here many times. Rows left by an earlier call would add up with the new
        // ones and turn the plain case into the duplicated one.
        exec(QStringLiteral("DELETE FROM APPD8B"));
        shares(duplicated);
        report::OutputGuard output;
        Appendix8bReport form(*conn, context);
        // The first and the last of the employees that shares() writes records for.
        form.Switches.EmpNo1 = QStringLiteral("E00001");
        form.Switches.EmpNo2 = QStringLiteral("E00003");
        const RunResult result = form.BitBtn1Click();
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        return recorded(output);
    }

    // Runs the form's print method directly, without a dialog or button, and takes the pages from
    // the guard as dialogRun() does.
    Pages checklist() {
        report::OutputGuard output;
        TFormIRASCHECK form(*conn, context);
        const RunResult printed = form.PrintChecklist();
        EXPECT_TRUE(printed.IsOk()) << printed.Message.toStdString();
        return recorded(output);
    }

    // Opens the same dialog in the same mode as the IR8A run, but prints through btn1Click instead
    // of Button1, which leads to another report. No result is checked here; a run that prints
    // nothing shows up as empty pages in the test.
    Pages residenceValues() {
        report::OutputGuard output;
        TQrFormMenu dialog(*conn, context, &feedback);
        PrepareFormMenu(dialog, 1);
        dialog.FormShow();
        dialog.btn1Click();
        return recorded(output);
    }

    // The row is stored under the context's user id, the one that Load() is then asked for. Its
    // amount, -1234567.5, has seven digits before the point and a sign, to try the width of the
    // amount columns. The layout is rendered directly, so no guard is needed.
    Pages negativeAmounts() {
        exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ALW_CODE, ALW_DESC, DESC01, JAN) VALUES "
                            "(:U, 'E00001', 'TRANSP', 'Transport Allowance', '61', -1234567.5)"),
             {{"U", context.UserId}});
        NegativeAmountReport report;
        QString error;
        EXPECT_TRUE(report.Load(*conn, context.UserId, context.CompanyName, &error)) << error.toStdString();
        return {report.ppReportRPT.render()};
    }

    Pages importLog() {
        TDataModule_LOGGER log(*conn);
        // The user id is set before the log is cleared, opened and written, so that all these
        // steps work for the same user. PrepareLog comes after the message is added and before the
        // layout is rendered.
        log.LogUserId = context.UserId;
        EXPECT_TRUE(log.ClearLog().IsOk());
        EXPECT_TRUE(log.OpenLog().IsOk());
        EXPECT_TRUE(log.AddLogMessage(QStringLiteral("Line# 12345 Employee# E00001 ") + LongName +
                                      QStringLiteral(" Duplicate record in the input file"))
                        .IsOk());
        EXPECT_TRUE(log.PrepareLog());
        return {log.ppReportLog.render()};
    }

    // EMPMERGE is emptied so that the report has exactly one link to show, between two employees
    // who both carry the name set in SetUp.
    Pages employeeLinks() {
        exec(QStringLiteral("DELETE FROM EMPMERGE"));
        exec(QStringLiteral("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2, HIRED_DATE) VALUES "
                            "('E00001', 'E00002', '2019-01-01')"));
        maintenance::LinkReport report(context.CompanyName);
        QString error;
        EXPECT_TRUE(report.Load(*conn, &error)) << error.toStdString();
        return {report.layout().render()};
    }

    // Two data modules stand behind this report: TDataModule2 makes the older list,
    // TDataModuleCPFMAX is opened with it, and the variance form is built on the second one.
    Pages cpfVariance() {
        SilentRunFeedback silent;
        shell::WorkingContext cpf = context;
        // The year is set on a copy, so the fixture's own context stays as it is for the other
        // reports of the same test.
        cpf.IncomeYear = QStringLiteral("2022");
        const CpfMergeListResult older = TDataModule2(*conn, cpf).DataModule2Create(silent);
        EXPECT_TRUE(older.IsOk()) << older.Message.toStdString();
        TDataModuleCPFMAX current(*conn, cpf);
        // The older result is handed over by address. It is declared before the module that
        // receives it, so it is destroyed after that module and the address stays good for the
        // module's whole life.
        const CpfMaxResult opened = current.DataModule2Create(silent, &older);
        EXPECT_TRUE(opened.IsOk()) << opened.Message.toStdString();
        TFormVariance form(current, context.CompanyName);
        return {form.ppReport1.render()};
    }

    // The order is fixed: the statement is put into the query first, then the query fills the
    // report's data source, and the layout is rendered last from that data.
    Pages queryListing() {
        TFormQueryRpt rpt(QStringLiteral("Management staff"), context.CompanyName);
        db::Query q(*conn);
        EXPECT_TRUE(SetQueryListingStatement(q, context, QStringLiteral("MGT"), QStringLiteral("employee.emp_name")));
        EXPECT_TRUE(LoadQueryListing(q, context, rpt.DataSource1));
        return {rpt.ppReport1.render()};
    }

    // The four forms' print runs written to PDFs in `folder` by the PDF writer of the store runs: the
    // IR8A, the IR8S, the Appendix 8A and the Appendix 8B.
    QStringList writtenForms(const QString& folder) {
        // The share records are there before the first of the four runs starts; appendix8b()
        // replaces them with an equal set when its turn comes.
        exec(QStringLiteral("DELETE FROM APPD8B"));
        shares(false);
        // A braced list is evaluated from left to right, so the runs happen, and are stored, in
        // the order IR8A, IR8S, Appendix 8A, Appendix 8B. The tests pick the PDFs by this
        // position.
        const Pages runs[] = {dialogRun(1), dialogRun(2, [](TQrFormMenu& d) { d.CheckBox1->setChecked(false); }),
                              dialogRun(3), appendix8b(false)};
        QStringList out;
        for (const Pages& run : runs) {
            EXPECT_FALSE(run.empty());
            // A run without pages writes no file, which makes the returned list shorter and moves
            // later forms forward. Callers that pick a form by its index therefore assert four
            // paths first.
            if (run.empty())
                continue;
            // The files are form1.pdf to form4.pdf, numbered by what has been written so far. A
            // second call with the same folder writes over them, so the first set has to be read
            // before.
            const QString path = folder + QStringLiteral("/form%1.pdf").arg(out.size() + 1);
            // A run can record several previews; the last one is written, the same one in which
            // the name cells are looked up.
            const report::WriteResult written = report::writePdf(run.back(), path);
            EXPECT_TRUE(written.ok) << written.error.toStdString();
            out << path;
        }
        return out;
    }

    // The rendering is kept as a function, so building the table runs nothing and a case costs
    // time only when its layout comes up.
    struct Case {
        std::function<Pages()> render;
        const char* nameCell; // where a page prints the employee's name whole, or nullptr
    };

    // The cases by "folder/Header.h member" of the layout they render.
    std::map<QString, Case> cases() {
        // Makes a deferred dialogRun(). The mode and the settings are captured by copy because the
        // parameters are gone by the time the function is called; the fixture is captured by
        // pointer and has to be alive then.
        const auto mode = [this](int m, std::function<void(TQrFormMenu&)> set = {}) {
            return [this, m, set] { return dialogRun(m, set); };
        };
        // Several layouts share a mode and are told apart by a box set before printing: mode 1
        // leads to ppReport1 as it stands, to ppReportCustomization with chkCustomEA and to
        // FormIRBLK's ppReport2 with CheckBox1. A case has to bring up the layout of its key.
        // Where it gives a name cell, that cell must be found in the last preview; with nullptr
        // only the layout faults are checked.
        return {
            {QStringLiteral("forms/FormIR8A.h ppReport1"), {mode(1), "ppDBText1"}},
            {QStringLiteral("forms/FormIR8A.h ppReportCustomization"),
             {mode(1, [](TQrFormMenu& d) { d.chkCustomEA->setChecked(true); }), "ppDBText206"}},
            {QStringLiteral("forms/FormIRBLK.h ppReport2"),
             {mode(1, [](TQrFormMenu& d) { d.CheckBox1->setChecked(true); }), "ppDBText30"}},
            {QStringLiteral("forms/FormIR8A.h ppReport2"), {mode(99), "ppDBText12"}},
            {QStringLiteral("forms/FormIR8A.h ppReport3"), {mode(50), "ppDBText44"}},
            {QStringLiteral("forms/FormIR8A.h ppReport4"), {mode(100), "ppDBText72"}},
            {QStringLiteral("forms/FormIR8SRB.h ppReport1"),
             {mode(2, [](TQrFormMenu& d) { d.CheckBox1->setChecked(false); }), "ppDBText17"}},
            {QStringLiteral("forms/FormAppendix.h ppReport1"), {mode(3), "ppDBText2"}},
            {QStringLiteral("forms/FormIR8ACHK.h ppReport1"), {mode(4), "ppDBText1"}},
            {QStringLiteral("forms/FormTotal.h ppReport1"), {mode(5), nullptr}},
            {QStringLiteral("forms/ResidenceValueReport.h ppReport1"), {[this] { return residenceValues(); }, nullptr}},
            {QStringLiteral("forms/Appendix8b.h ppReport1"), {[this] { return appendix8b(false); }, "ppDBText5"}},
            {QStringLiteral("forms/Appendix8b.h ppReport2"), {[this] { return appendix8b(true); }, nullptr}},
            {QStringLiteral("forms/IrasChecklist.h ppReport1"), {[this] { return checklist(); }, "ppDBText2"}},
            {QStringLiteral("engine/NegativeAmountReport.h ppReportRPT"), {[this] { return negativeAmounts(); }, nullptr}},
            {QStringLiteral("engine/ui/FormVariance.h ppReport1"), {[this] { return cpfVariance(); }, nullptr}},
            {QStringLiteral("maintenance/ImportLog.h ppReportLog"), {[this] { return importLog(); }, nullptr}},
            {QStringLiteral("maintenance/EmployeeLinks.h layout_"), {[this] { return employeeLinks(); }, nullptr}},
            {QStringLiteral("app/FormQueryRpt.h ppReport1"), {[this] { return queryListing(); }, nullptr}},
        };
    }

    // gtest builds a new fixture for each test, so nothing recorded here carries over. As members,
    // both exist before SetUp and until after TearDown, which the dialogs need that are given the
    // feedback's address.
    RecordingRunFeedback feedback;
    testing_support::ScriptedUiGuard ui;
};

} // namespace

// Compares the layouts found in the headers with the two tables in both directions: a declared
// layout must be in one of them, and a case must belong to a declared layout.
TEST_F(EveryLayout, EveryLayoutPrintsItsTextsWholeAndApart) {
    const std::map<QString, Case> all = cases();
    const QStringList declared = DeclaredLayouts();
    // The tables name 27 layouts, 19 with a case and 8 checked elsewhere. A wrong root would give
    // an empty list and a loop that checks nothing; this stops the test with the cause instead.
    ASSERT_GT(declared.size(), 20) << "the sources are found";
    for (const QString& layout : declared) {
        SCOPED_TRACE(layout.toStdString());
        const auto elsewhere = CheckedElsewhere.find(layout);
        if (elsewhere != CheckedElsewhere.end()) {
            // The slash is joined to the directory at compile time, so KOVRA_TESTS_DIR must be
            // defined as a string literal.
            QFile test(QStringLiteral(KOVRA_TESTS_DIR "/") + elsewhere->second);
            ASSERT_TRUE(test.open(QIODevice::ReadOnly)) << elsewhere->second.toStdString();
            // Looks at the text of the other test only: its source has to contain the call. The
            // rendering itself is checked when that test runs.
            EXPECT_TRUE(test.readAll().contains("layoutFaults()")) << "checked by " << elsewhere->second.toStdString();
            continue;
        }
        const auto found = all.find(layout);
        // Ends the test at the first layout without a case; the trace above puts its header and
        // member into the failure.
        ASSERT_NE(found, all.end()) << "a layout without a case here";
        const Pages shown = found->second.render();
        ASSERT_FALSE(shown.empty()) << "rendered";
        // All previews of the run are checked for faults, while the name below is looked for in
        // the last one only.
        for (const report::RenderedReport& pages : shown) {
            ASSERT_GT(pages.pageCount(), 0);
            EXPECT_TRUE(pages.layoutFaults().isEmpty()) << pages.layoutFaults().join('\n').toStdString();
        }
        if (const char* cell = found->second.nameCell) {
            const QStringList names = shown.back().textsOf(QString::fromLatin1(cell));
            ASSERT_FALSE(names.isEmpty()) << cell;
            // The cell may print other text beside the name, so it is enough that it contains the
            // name whole. EachFormPrintsTheFullNameWhole asks for equality on the four tax forms.
            for (const QString& name : names)
                EXPECT_TRUE(name.contains(LongName)) << cell << ": " << name.toStdString();
        }
    }
    // The other direction: a key left behind after a layout was renamed or removed is never looked
    // up in the loop above, so it is reported here.
    for (const auto& [layout, c] : all)
        EXPECT_TRUE(declared.contains(layout)) << layout.toStdString() << " is no layout of the sources";
}

// The employee's full name, as long as the payroll keeps it, prints whole on each tax form: fitted
// to its cell or wrapped, never cut.
TEST_F(EveryLayout, EachFormPrintsTheFullNameWhole) {
    // Forty wide letters without a blank offer no place to wrap, so the cell has to fit them by
    // their size. The realistic name and LongName have blanks and may be wrapped as well.
    const QString wide = QString(40, QLatin1Char('W'));
    const QString realistic = QStringLiteral("MUHAMMAD HAFIZUDDIN BIN ABDUL RAHMAN ALI");
    const struct {
        const char* form;
        std::function<Pages()> render;
        const char* nameCell;
        std::vector<QString> names;
    } forms[] = {
        {"IR8A", [this] { return dialogRun(1); }, "ppDBText1", {wide, realistic, LongName}},
        {"IR8S", [this] { return dialogRun(2, [](TQrFormMenu& d) { d.CheckBox1->setChecked(false); }); },
         "ppDBText17", {wide, realistic, LongName}},
        // The statement wraps its name cell at the blanks of a name.
        {"Appendix 8A", [this] { return dialogRun(3); }, "ppDBText2", {realistic, LongName}},
        {"Appendix 8B", [this] { return appendix8b(false); }, "ppDBText5", {wide, realistic, LongName}},
    };
    for (const auto& f : forms) {
        for (const QString& name : f.names) {
            // Guards the names themselves: a shorter one would pass without trying the full width
            // of the field.
            ASSERT_EQ(name.size(), 40);
            // Stored before the form is rendered, because f.render() starts a new run that reads
            // the employees again. With three names on three forms and two on the fourth, this
            // makes eleven runs.
            exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :N"), {{"N", name}});
            SCOPED_TRACE(std::string(f.form) + ": " + name.toStdString());
            const Pages shown = f.render();
            ASSERT_FALSE(shown.empty());
            // The pointers lead into the pages held by `shown`, which therefore stays in scope
            // until the cells are checked.
            const std::vector<const report::RenderItem*> cells =
                shown.back().findAll(QString::fromLatin1(f.nameCell));
            ASSERT_FALSE(cells.empty());
            for (const report::RenderItem* cell : cells) {
                // The text alone proves little: a cell can hold the whole name and still draw part
                // of it, or not be drawn at all, so visibility and clipping are checked too.
                EXPECT_EQ(cell->text, name);
                EXPECT_TRUE(cell->visible);
                EXPECT_FALSE(cell->clipped) << cell->font.pointSizeF() << " pt in " << cell->rect.width();
            }
        }
    }
}

namespace {

// Looks for the program on the search path. The PDF tests skip where it is absent instead of
// failing on empty output.
bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

QString ToolOutput(const QString& program, const QStringList& args) {
    QProcess p;
    // The arguments go to the program as a list, without a shell, so blanks in a path need no
    // quoting. The wait ends after 60 seconds at the latest; a program that does not start gives
    // an empty text.
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's text as its lines read, blanks between words made single.
QStringList PdfLines(const QString& path) {
    QStringList out;
    // With -layout, texts side by side on the page stay on one line, which the caption chains
    // depend on; the last argument sends the text to standard output.
    for (const QString& line : ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.simplified();
    return out;
}

// The sizes, in points, that the PDF's text is set in with each font (by the font's name without its
// subset tag), read from its uncompressed page contents.
std::map<QString, std::set<double>> PdfFontSizes(const QString& path, const QString& folder) {
    // Works in three steps: object number to font name, resource name to font name, then the sizes
    // each resource is set in. For example, object 12 holds LiberationSans, "/F7 12 0 R" ties F7
    // to it, and "/F7 150 Tf" sets it.
    const QString plain = folder + QStringLiteral("/plain.pdf");
    // The rewritten copy has its page contents uncompressed and its objects outside object
    // streams; in the PDF as written the patterns below could find neither. The call waits until
    // qpdf has finished.
    QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, plain});
    QFile f(plain);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns each byte into one character, so binary parts of the file pass through without
    // being changed or joined.
    const QString pdf = QString::fromLatin1(f.readAll());
    std::map<QString, QString> objectFont; // "12" -> "LiberationSans"
    const QRegularExpression number(QStringLiteral(R"((\d+) 0 obj\s*$)"));
    const QRegularExpression baseFont(QStringLiteral(R"(/BaseFont /(?:[A-Z]{6}\+)?([\w-]+))"));
    for (const QString& object : pdf.split(QStringLiteral("endobj"))) {
        // Only the part before the stream is searched, so stream data cannot be taken for a font
        // entry. An object without a stream gives -1, for which left() returns the whole text.
        const QString head = object.left(object.indexOf(QStringLiteral("stream")));
        // Six is the length of " 0 obj". The text up to there ends in a line such as "12 0 obj",
        // from which the pattern takes 12. Without that mark the start is -1 and the five
        // characters left are too few to match.
        const qsizetype start = head.indexOf(QStringLiteral(" 0 obj"));
        const auto id = number.match(head.left(start + 6).section(QLatin1Char('\n'), -1));
        const auto font = baseFont.match(head);
        // An object counts only if it has both a number and a base font. The optional six capitals
        // and plus sign are left out of the name, so "/ABCDEF+Lohit-Tamil" is kept as
        // "Lohit-Tamil".
        if (id.hasMatch() && font.hasMatch())
            objectFont[id.captured(1)] = font.captured(1);
    }
    std::map<QString, QString> resourceFont; // "/F7" -> font
    const QRegularExpression resource(QStringLiteral(R"((/F\d+) (\d+) 0 R)"));
    for (auto m = resource.globalMatch(pdf); m.hasNext();) {
        const auto hit = m.next();
        // Asked with count() first, as indexing would add an empty font for references that lead
        // to other objects. One map serves the whole file, so a resource name has to mean the same
        // font on every page.
        if (objectFont.count(hit.captured(2)))
            resourceFont[hit.captured(1)] = objectFont[hit.captured(2)];
    }
    std::map<QString, std::set<double>> out;
    const QRegularExpression setFont(QStringLiteral(R"((/F\d+) ([\d.]+) Tf)"));
    // At 1200 dots to the inch, "/F7 150 Tf" is 150 * 72 / 1200 = 9 points, and 158 gives 9.48,
    // rounded to 9.5. Rounding to tenths lets sizes that differ by a trace fall together in the
    // set. A resource without a known font is collected under an empty name.
    for (auto m = setFont.globalMatch(pdf); m.hasNext();) {
        const auto hit = m.next();
        // Sizes are written in the page's dots, 1200 to the inch.
        out[resourceFont[hit.captured(1)]].insert(std::round(hit.captured(2).toDouble() * 72 / 1200 * 10) / 10);
    }
    return out;
}

} // namespace

// Captions that a form splits where its type changes within a sentence (an underlined word), or sets
// side by side on one line, read back from the forms' PDFs with the blank between their words.
TEST_F(EveryLayout, CaptionChainsReadBackWithTheirBlanks) {
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList forms = writtenForms(folder.path());
    // The chains below index the texts from 0 to 3, so all four files must be there.
    ASSERT_EQ(forms.size(), 4);
    // The words are compared as they read on the form, with its own punctuation and blanks; runs
    // of blanks are already single in PdfLines().
    const struct {
        size_t form; // IR8A, IR8S, Appendix 8A, Appendix 8B
        const char* words;
    } chains[] = {
        {0, "Fund constituted outside Singapore without tax concession:"},
        {0, "Fund constituted outside Singapore with tax concession:"},
        {0, "EMPLOYEE'S COMPULSORY contribution to * CPF / Designated Pension/Provident Fund ( less amount refunded/"},
        {0, "Donations deducted from salaries to"},
        {1, "TAX REF. NO. *NRIC / FIN (Foreign Identification no.)"},
        {2, "a. Annual Value (AV) of Premises for the period provided (state apportioned amount, if applicable)"},
        {2, "b. Value of Furniture & Fitting Mandatory if 2a is completed) :"},
        {2, "c. Rent paid to landlord including rental of Furniture & Fittings (state apportioned amount, if applicable)"},
        {2, "i. Car benefits (See Explanatory Note 12)"},
        {3, "Full Name of employee as per NRIC/FIN:"},
        {3, "Name of authorised person making the declaration :"},
    };
    std::vector<QStringList> texts;
    for (const QString& path : forms)
        texts.push_back(PdfLines(path));
    for (const auto& c : chains) {
        SCOPED_TRACE(c.words);
        const QString words = QString::fromLatin1(c.words);
        // One line has to hold the whole chain. Parts that lost the blank between them, or came
        // out on different lines, do not match.
        EXPECT_TRUE(std::any_of(texts[c.form].cbegin(), texts[c.form].cend(),
                                [&](const QString& line) { return line.contains(words); }))
            << texts[c.form].join(QLatin1Char('\n')).toStdString();
    }
}

// A name as long as the payroll keeps it in two words, and a Tamil name and address, print whole and
// apart on the four forms, the Tamil name at the size of a Latin name on the same form, and read back
// from the forms' PDFs: the long name both of its lines where it wraps, the Tamil texts exactly.
TEST_F(EveryLayout, LongAndTamilNamesPrintWholeAtTheirSizeAndReadBack) {
    // Its single blank leaves one place to wrap, with two long words that must each fit a line.
    const QString twoWords = QStringLiteral("WWWWWWWWWWWWWWWWWWW MMMMMMMMMMMMMMMMMMMM");
    // The Tamil texts contain combining signs such as U+0BCD, which are shaped together with their
    // letters. Reading them back exactly shows that the PDF maps the drawn shapes to the original
    // characters in order.
    const QString tamilName = QString::fromUtf8("\u0bae\u0bc1\u0ba4\u0bcd\u0ba4\u0bc1\u0b9a\u0bbe\u0bae\u0bbf "
                                                "\u0b95\u0bbf\u0bb0\u0bc1\u0bb7\u0bcd\u0ba3\u0ba9\u0bcd");
    const QString tamilStreet = QString::fromUtf8("12 \u0bb5\u0bb3\u0bcd\u0bb3\u0bc1\u0bb5\u0bb0\u0bcd "
                                                  "\u0ba4\u0bc6\u0bb0\u0bc1");
    const QString latinName = QStringLiteral("TAN AH KOW");
    ASSERT_EQ(twoWords.size(), 40);
    const struct {
        const char* form;
        std::function<Pages()> render;
        const char* nameCell;
    } forms[] = {
        {"IR8A", [this] { return dialogRun(1); }, "ppDBText1"},
        {"IR8S", [this] { return dialogRun(2, [](TQrFormMenu& d) { d.CheckBox1->setChecked(false); }); }, "ppDBText17"},
        {"Appendix 8A", [this] { return dialogRun(3); }, "ppDBText2"},
        {"Appendix 8B", [this] { return appendix8b(false); }, "ppDBText5"},
    };
    // The address is changed in both tables that hold one. In IRDX8A, rows with a null or empty
    // address are left alone, so no address appears where there was none.
    const auto rename = [this](const QString& name, const QString& street) {
        exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :N, ADDR1 = :A"), {{"N", name}, {"A", street}});
        exec(QStringLiteral("UPDATE IRDX8A SET ADDR1 = :A WHERE COALESCE(ADDR1, '') <> ''"), {{"A", street}});
    };
    std::map<std::string, double> latinSize;
    // Before the long names, the short Latin one is rendered on all four forms, and its size on
    // each becomes the measure for the Tamil name.
    rename(latinName, QStringLiteral("1 RAFFLES PLACE"));
    for (const auto& f : forms) {
        const Pages shown = f.render();
        ASSERT_FALSE(shown.empty()) << f.form;
        const report::RenderItem* cell = shown.back().pages.back().find(QString::fromLatin1(f.nameCell));
        ASSERT_NE(cell, nullptr) << f.form;
        latinSize[f.form] = cell->font.pointSizeF();
    }
    for (const QString& name : {twoWords, tamilName}) {
        rename(name, tamilStreet);
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(f.form) + ": " + name.toStdString());
            const Pages shown = f.render();
            ASSERT_FALSE(shown.empty());
            for (const report::RenderedReport& pages : shown)
                EXPECT_TRUE(pages.layoutFaults().isEmpty()) << pages.layoutFaults().join('\n').toStdString();
            for (const report::RenderItem* cell : shown.back().findAll(QString::fromLatin1(f.nameCell))) {
                EXPECT_EQ(cell->text, name);
                // Wide Latin letters may need a smaller size to fit; the Tamil name fits as it is.
                if (name == tamilName) {
                    // Compared form by form, since the forms need not print the name in the same
                    // size.
                    EXPECT_DOUBLE_EQ(cell->font.pointSizeF(), latinSize[f.form]);
                }
            }
        }
    }

    // The checks on the rendered pages have already run at this point, so without the tools only
    // the reading back from PDFs is left out.
    if (!HaveTool("pdftotext") || !HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext or qpdf is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    rename(twoWords, tamilStreet);
    for (const QString& path : writtenForms(folder.path())) {
        SCOPED_TRACE(path.toStdString());
        const QStringList lines = PdfLines(path);
        // The words are looked for one by one because the name may be wrapped, which puts them on
        // different lines of the text.
        for (const QString& word : twoWords.split(QLatin1Char(' ')))
            EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(word); }))
                << word.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    }
    // The Tamil run writes over the four files of the first run, which have been read by now.
    rename(tamilName, tamilStreet);
    const QStringList stored = writtenForms(folder.path());
    ASSERT_EQ(stored.size(), 4);
    for (const QString& path : stored) {
        SCOPED_TRACE(path.toStdString());
        const QStringList lines = PdfLines(path);
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(tamilName); }))
            << lines.join(QLatin1Char('\n')).toStdString();
        const auto sizes = PdfFontSizes(path, folder.path());
        // The name and the street are the Tamil texts set by rename(), and the font that draws
        // them has to be this one, so it must be installed where the test runs. One entry in the
        // set means that all Tamil text of the form has one size.
        const auto tamil = sizes.find(QStringLiteral("Lohit-Tamil"));
        ASSERT_NE(tamil, sizes.end());
        EXPECT_EQ(tamil->second.size(), 1u);
    }
    // The IR8A gives the Tamil name and street back exactly, and sets them in the size of its names.
    const QStringList ir8a = PdfLines(stored[0]);
    // Either the name is a line by itself or it begins one, followed by a blank and whatever
    // stands beside it. The blank rules out a name that runs on into further characters.
    EXPECT_TRUE(ir8a.contains(tamilName) || std::any_of(ir8a.cbegin(), ir8a.cend(), [&](const QString& l) {
                    return l.startsWith(tamilName + QLatin1Char(' '));
                })) << ir8a.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(ir8a.cbegin(), ir8a.cend(), [&](const QString& l) { return l.startsWith(tamilStreet); }))
        << ir8a.join(QLatin1Char('\n')).toStdString();
    const auto sizes = PdfFontSizes(stored[0], folder.path());
    // The loop above has already found the font in this file, so at() has an entry. The PDF's size
    // is rounded to a tenth of a point while the other is as rendered, so the two agree only for a
    // size in whole tenths.
    EXPECT_EQ(sizes.at(QStringLiteral("Lohit-Tamil")), std::set<double>{latinSize["IR8A"]});
}
