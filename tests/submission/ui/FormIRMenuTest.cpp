// "IRAS Generator - Income Tax Format" over the demo company: a whole Generate, a run stopped by
// validation errors, the fix-up grids and the nationality mapping it opens, the batch list, the path
// selection and one API batch.
#include "../SubmissionDemo.h"
#include "GeneratorDialogFixture.h"
#include "payroll/DemoSecrets.h"
#include "platform/paths/Paths.h"
#include "platform/report/RecordingOutput.h"
#include "shell/EmployeeList.h"
#include "shell/Connections.h"
#include "shell/ui/FormSearch2.h"
#include "submission/ui/Form5.h"
#include "submission/ui/FormCodeSetup.h"
#include "submission/ui/FormCodeSetupNAT.h"
#include "submission/ui/FormGenIRASTxt.h"
#include "submission/ui/FormIRMenu.h"
#include "submission/ui/RowEditGrid.h"
#include "support/GoldenFile.h"
#include "support/IncomeTaxLayoutChecker.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

// Drives the income tax dialog against a demo database by calling its click handlers directly,
// with a scripted user interface standing in for the person at the screen. A test plants rows,
// builds the dialog on a temporary output folder and a fixed clock, clicks, and then compares the
// recorded messages, the rows in the database and the files in the folder. The connection, the
// company context, the three selected employees and the scripted interface are shared through the
// fixture. Answers and dialog handlers have to be registered before the click that uses them,
// because the click returns only when the run is over.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using testing_support::CheckIncomeTaxFileAt;
using testing_support::DescribeLayoutProblems;
using testing_support::IncomeTaxFile;

namespace {

// Gives the stamp 202301031405 in generated file names, which lets tests spell out names such as
// DEMOIRAS_APP8B_202301031405_1.TXT. Changing the day or minute breaks those literals.
QDateTime FixedClock()
{
    return QDateTime(QDate(2023, 1, 3), QTime(14, 5));
}

class IrMenu : public generator_dialog_test::GeneratorDialogDemo {
protected:
    // Nobody whose address is already marked foreign.
    void SelectThree() { GeneratorDialogDemo::SelectThree(QStringLiteral("AND COALESCE(E.IS_EA_OLD, '') <> 'F' ")); }

    // Hands the dialog its names, built in `out` from the fixed clock, instead of letting it use
    // the default folder and the current time. The date passed beside them repeats the clock's
    // day, and the rows planted by the tests belong to 2022, the year before it.
    std::unique_ptr<TFormIRMenu> MakeForm()
    {
        return MakeDialog<TFormIRMenu>(IncomeTaxFileNames(out, context.ActiveCompanyCode, &FixedClock), QDate(2023, 1, 3));
    }

    // Asks the dialog for the options of a type C run and turns them into the list of names such a
    // run would write. The supplement name is copied from its edit box by hand, so that it is in
    // the options whatever RunOptions puts there.
    QStringList RunFiles(const TFormIRMenu& form) const
    {
        IncomeTaxRunOptions options = form.RunOptions(QStringLiteral("C"));
        options.SupplementFile = form.edtSUPP->text();
        return IncomeTaxRunFileNames(options);
    }
};

} // namespace

TEST_F(IrMenu, CreationGivesTheDialogItsControlsNamesAndFolder)
{
    // Taken before the constructor runs, because this dialog stamps its names from the real clock.
    // Whatever the constructor writes can then only be the same minute or a later one.
    const QDateTime before = QDateTime::currentDateTime();
    TFormIRMenu form(*conn, context);
    EXPECT_EQ(FormIRMenu, &form);
    EXPECT_EQ(form.windowTitle(), "IRAS Generator - Income Tax Format");
    EXPECT_EQ(form.size(), QSize(671, 453));
    EXPECT_FALSE(form.ApiMode);
    EXPECT_TRUE(form.chkIR21->isChecked());
    EXPECT_TRUE(form.chkZero->isHidden());
    EXPECT_FALSE(form.chkZero->isChecked());
    EXPECT_TRUE(form.wwDBComboBoxBATCH->isHidden());
    EXPECT_FALSE(form.EditIR8AB->isHidden());
    EXPECT_EQ(form.wwDBComboBoxCPF->currentText(), "CPF ");
    EXPECT_EQ(form.lblAmendment->text(), "Amendment : 0");
    EXPECT_EQ(form.lblAP8A->text(), "Total  AP8A  Employee Count :0 ");
    EXPECT_EQ(form.BitBtn2->text(), "&Generate");

    const QString folder = IncomeTaxOutputFolder();
    EXPECT_TRUE(QDir(folder).exists());
    const QString stamp = before.toString(QStringLiteral("yyyyMMddHHmm"));
    const QString name = form.Edit1->text();
    EXPECT_TRUE(name.startsWith(paths::join(folder, QStringLiteral("DEMOIRAS_IR8A_")))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(".txt"));
    // The last 16 characters are a 12-digit stamp plus ".txt", so this cuts out the stamp.
    // Comparing as text works because yyyyMMddHHmm has a fixed width and runs from the largest
    // unit to the smallest; "at least" allows for the minute changing during construction.
    EXPECT_GE(name.mid(name.size() - 16, 12), stamp);
    EXPECT_TRUE(form.EditIR8AB->text().contains("DEMOIRAS_APP8B_"));
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('\n').toStdString();
}

TEST_F(IrMenu, TheSupplementBoxFollowsTheYearsParameterRow)
{
    ExpectTheSupplementBoxFollowsTheYearsParameterRow<TFormIRMenu>();
}

TEST_F(IrMenu, AnOutputFolderThatCannotBeMadeIsReportedAndTheDialogStaysUsable)
{
    // Has to come before the dialog is built, since the constructor is what tries to make the
    // folder. The dialog is created directly, because MakeForm would supply names under `out` and
    // bypass the default folder.
    BlockTheOutputFolders();
    TFormIRMenu form(*conn, context);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].startsWith("The output folder ")) << ui->messages()[0].toStdString();
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    EXPECT_FALSE(form.Edit1->text().isEmpty());
}

TEST_F(IrMenu, GenerateOnTheDemoWritesCheckedFilesEqualToTheReviewedOnes)
{
    auto form = MakeForm();
    // Staff leaving the country are written too.
    form->chkIR21->setChecked(false);
    // Runs the whole Generate before returning, so LastRun, the messages and the files can be
    // examined on the very next lines without an event loop.
    form->BitBtn2Click();
    const IncomeTaxRunResult& run = form->LastRun();
    ASSERT_TRUE(run.IsOk()) << run.Message.toStdString();
    EXPECT_EQ(ui->messages().last(), "-- COMPLETED PROCESS --") << ui->messages().join('\n').toStdString();
    EXPECT_FALSE(ui->sawText(ValidationErrorsMessage));
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    EXPECT_TRUE(form->isVisible());
    // The global pointer of the dialog used during the run has to be null again afterwards; a
    // leftover value would mean an instance outlived its run.
    EXPECT_EQ(FormGenIRASTxt, nullptr);

    // The first three names are read from the edit boxes. The Appendix 8B output is split into
    // numbered chunks, so its two names are written out with their _1 and _2 endings.
    const struct {
        QString name;
        IncomeTaxFile kind;
        QString golden;
    } files[] = {{form->Edit1->text(), IncomeTaxFile::Ir8a, QStringLiteral("IR8A.txt")},
                 {form->edt8S->text(), IncomeTaxFile::Ir8s, QStringLiteral("IR8S.txt")},
                 {form->edt8a->text(), IncomeTaxFile::App8a, QStringLiteral("App8A.txt")},
                 {out + QStringLiteral("/DEMOIRAS_APP8B_202301031405_1.TXT"), IncomeTaxFile::App8b, QStringLiteral("APP8B_1.txt")},
                 {out + QStringLiteral("/DEMOIRAS_APP8B_202301031405_2.TXT"), IncomeTaxFile::App8b, QStringLiteral("APP8B_2.txt")}};
    QStringList expected;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name.toStdString());
        expected << QFileInfo(f.name).fileName();
        // Two checks complement each other: the layout checker explains which rule of the format a
        // record breaks, while the golden file catches a changed value that still fits the layout.
        const auto problems = CheckIncomeTaxFileAt(f.kind, f.name);
        EXPECT_TRUE(problems.empty()) << DescribeLayoutProblems(problems).toStdString();
        EXPECT_TRUE(testing_support::fileMatchesGoldenFile(QStringLiteral("submission/dialog-demo/") + f.golden, f.name));
    }
    // The two lists are compared in order, so the expected names are sorted first. Equality with
    // the whole folder listing also fails on a stray file, for instance a supplement nobody asked
    // for.
    expected.sort();
    EXPECT_EQ(ExistingFiles(), expected);

    // Every record that declares benefits in kind has its Appendix 8A record: the identity of each
    // detail record, and the IR8A record's value of benefits in kind (pos 549, 11 digits).
    const auto details = [](const QString& name) {
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeIf([](const QByteArray& line) { return !line.startsWith('1'); });
        return lines;
    };
    // Collects the 12 bytes at offset 2, that is positions 3 to 14, of every Appendix 8A detail
    // record. The same slice of an IR8A record is looked up in this set below.
    QSet<QByteArray> withAppendix;
    for (const QByteArray& line : details(form->edt8a->text()))
        withAppendix.insert(line.mid(2, 12));
    int declared = 0;
    for (const QByteArray& line : details(form->Edit1->text())) {
        // Positions count from 1 and mid() from 0, hence 548 for position 549. A field of
        // "00000000000" reads as 0 and the record is skipped, since it declares no benefits and
        // needs no appendix record.
        if (line.mid(548, 11).toLongLong() == 0)
            continue;
        ++declared;
        EXPECT_TRUE(withAppendix.contains(line.mid(2, 12))) << line.mid(2, 40).toStdString();
    }
    // Keeps the loop above from passing without having compared anything: at least four records
    // must have declared benefits.
    EXPECT_GT(declared, 3);

    EXPECT_EQ(form->lblIR8A->text(), run.LabelIR8A);
    // Without this line the comparison with the run's own label would also hold if both still
    // showed a count of zero.
    EXPECT_NE(form->lblIR8A->text(), "Total IR8A Employee Count : 0 ");
    EXPECT_EQ(form->lblIR8S->text(), run.LabelCountIR8S);
    EXPECT_EQ(form->lblIR8AB->text(), run.LabelIR8AB);
    EXPECT_EQ(form->lblAmendment->text(), "Amendment : " + QString::number(run.Generation.AmendmentCount));
    EXPECT_EQ(form->wwDBComboBoxBATCHDisplay->currentIndex(), 0);
}

TEST_F(IrMenu, TheTickedSupplementBoxAddsACheckedSupplementaryFile)
{
    SelectThree();
    // Must precede MakeForm, because the supplement box takes its tick from this parameter row
    // when the dialog is built. The bonus period 202201 matches the period of the YTDEMPL row
    // planted next, which gives exactly one employee a supplement.
    exec(QStringLiteral("UPDATE IR8APARA SET PAID_1997_1998 = 'T', BONUS_PERIOD = '202201' WHERE YEAR = '2022'"));
    exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP) VALUES (:E, '202201', '9', 1000)"), {{"E", three[0]}});
    auto form = MakeForm();
    // Stops here if the parameter row did not tick the box; otherwise the missing file below would
    // look like a fault of the writing step.
    ASSERT_TRUE(form->CheckBoxIr8a->isChecked());
    form->BitBtn2Click();
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    const auto problems = CheckIncomeTaxFileAt(IncomeTaxFile::Ir8aSupplement, form->edtSUPP->text());
    EXPECT_TRUE(problems.empty()) << DescribeLayoutProblems(problems).toStdString();
    EXPECT_EQ(form->lblIR8ASUP->text(), "Total IR8A Supplement Employee Count : 1");
}

TEST_F(IrMenu, ValidationErrorsLeaveNoFileOfTheRun)
{
    SelectThree();
    // A postal code of 000000 is the planted validation error. It has the full six digits, so it
    // is logged as invalid instead of being treated as a foreign address like the short code
    // further down.
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = '000000' WHERE EMP_NO = :E"), {{"E", three[0]}});
    // A share acquisition makes the run write chunk files before the error is known.
    const QString holder = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM APPD8B WHERE YEAR = '2022'")).value(0);
    ASSERT_FALSE(holder.isEmpty());
    // Replaces the filter set by SelectThree: three[1] is left out on purpose and the share holder
    // comes in. three[1] then serves as the outsider who gets the same short postal code but must
    // not be touched.
    context.SelectionFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO IN ('%1','%2','%3')").arg(three[0], three[2], holder);
    // A short postal code marks a selected employee's address as foreign, and nobody else's.
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = '12345' WHERE EMP_NO IN (:S, :OUT)"), {{"S", three[2]}, {"OUT", three[1]}});
    auto form = MakeForm();
    form->BitBtn2Click();
    EXPECT_TRUE(form->LastRun().ErrorsLogged);
    // Two employees have the short code, yet the message counts 1, because only three[2] is in the
    // selection. The query that follows proves the same in the table: the 'F' mark is on three[2]
    // alone.
    EXPECT_EQ(ui->messages().value(0), ForeignAddressMessage(1));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE EMP_NO IN (:S, :OUT) AND IS_EA_OLD = 'F'"),
                   {{"S", three[2]}, {"OUT", three[1]}}),
              QStringList{three[2]});
    EXPECT_EQ(ui->messages().last(), ValidationErrorsMessage);
    EXPECT_EQ(ExistingFiles(), QStringList());
    // The folder listing covers only `out`. This asks for each name the run would have used, the
    // supplement included, wherever that name points.
    for (const QString& name : RunFiles(*form))
        EXPECT_FALSE(QFile::exists(name)) << name.toStdString();
    const QStringList logged = rows(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER'"));
    EXPECT_TRUE(logged.contains(QStringLiteral("ERR 1000. Employee No %1 Invalid Postal code!").arg(three[0])))
        << logged.join('\n').toStdString();
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(IrMenu, ACharacterWithoutALatin1ByteIsListedWithItsFileEmployeeAndFieldAndLeavesNoFile)
{
    // Each case appends a star to one stored text; an empty employee is a header field.
    enum class In { Ir8a, App8a, App8b };
    // One row per planted text: the first three members say where the star is stored, the other
    // three what the log has to name. Planting and reporting can differ, as when the description
    // of code DIR surfaces as the OCCUPATION of E00001. DESC carries quotes because it is an SQL
    // keyword.
    const struct {
        const char* table;
        const char* column;
        const char* where;
        const char* employee;
        const char* field;
        In file;
    } cases[] = {
        {"EMPLOYEE", "EMP_NAME", "EMP_NO = 'E00001'", "E00001", "EMP_NAME", In::Ir8a},
        {"EMPLOYEE", "ADDR1", "EMP_NO = 'E00001'", "E00001", "ADDRESS", In::Ir8a},
        {"EMPLOYEE", "NEW_IC", "EMP_NO = 'E00001'", "E00001", "NEW_IC", In::Ir8a},
        {"CODE", "\"DESC\"", "CATEGORY = 'OCU' AND CODE = 'DIR'", "E00001", "OCCUPATION", In::Ir8a},
        {"CODE", "N1CLAIM", "CATEGORY = 'NAT' AND CODE = 'SG'", "E00001", "N1CLAIM", In::Ir8a},
        {"PAYPARA1", "CTEL_NO", "YEAR = '2022'", "", "CTEL_NO", In::Ir8a},
        {"PAYPARA1", "COMPANY", "YEAR = '2022'", "", "COMPANY", In::Ir8a},
        {"IR8APARA", "DESIGNATION", "YEAR = '2022'", "", "DESIGNATION", In::Ir8a},
        {"IR8APARA", "AUTHORISED_PERSON", "YEAR = '2022'", "", "AUTHORISED_PERSON", In::Ir8a},
        {"IR8APARA", "EMAIL_ADDR", "YEAR = '2022'", "", "EMAIL_ADDR", In::App8a},
        {"IR8APARA", "PAYER_ID", "YEAR = '2022'", "", "PAYER_ID", In::App8b},
        {"IRDX8A", "ADDR1", "EMPCODE = 'E00019' AND REC_ID = 'O'", "E00019", "Residential Address", In::App8a},
        {"APPD8B", "COMPY_NAME", "EMP_NO = 'E00019'", "E00019", "COMPY_NAME", In::App8b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
        const QString where = QString::fromLatin1(c.where);
        // COALESCE matters for columns that are null: null joined with a star stays null in SQL,
        // and nothing would be planted. U+2605 lies outside Latin-1, which ends at U+00FF.
        exec(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, '') || '\u2605' WHERE %3").arg(table, column, where));
        // Removes the star when the pass ends, so the next case meets only its own bad character.
        // It works on references to table, column and where, which are declared earlier in the
        // loop body and so are still alive when it runs. A text that was null comes back empty.
        const auto unplant = qScopeGuard([&] {
            exec(QStringLiteral("UPDATE %1 SET %2 = REPLACE(%2, '\u2605', '') WHERE %3").arg(table, column, where));
        });
        ui->clear();
        auto form = MakeForm();
        form->chkIR21->setChecked(false);
        form->BitBtn2Click();
        EXPECT_TRUE(form->LastRun().ErrorsLogged);
        // value() with an index of -1 returns an empty string when no message was shown, so the
        // check fails normally, whereas last() must not be called on an empty list.
        EXPECT_EQ(ui->messages().value(ui->messages().size() - 1), ValidationErrorsMessage);
        EXPECT_EQ(ExistingFiles(), QStringList());

        // The file named in the log has to be the one the bad text would have gone into. Appendix
        // 8B is named by its first chunk, not by the text of its edit box.
        const QString file = c.file == In::Ir8a    ? QFileInfo(form->Edit1->text()).fileName()
                             : c.file == In::App8a ? QFileInfo(form->edt8a->text()).fileName()
                                                   : QStringLiteral("DEMOIRAS_APP8B_202301031405_1.TXT");
        const QString start = QStringLiteral("Employee : %1 Fieldname : %2 Value : ").arg(QLatin1String(c.employee),
                                                                                         QLatin1String(c.field));
        const QString end = QStringLiteral(" - Invalid special character found! (file %1)").arg(file);
        const QStringList logged = rows(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER'"));
        // The stored value sits between the two fixed parts and varies with the demo data, so a
        // row is matched by its opening, the star and its ending. For the last case that is
        // "Employee : E00019 Fieldname : COMPY_NAME Value : ", then the star, then "(file
        // DEMOIRAS_APP8B_202301031405_1.TXT)" at the end. Other rows may be logged beside it.
        const bool named = std::any_of(logged.cbegin(), logged.cend(), [&](const QString& row) {
            return row.contains(start) && row.contains(QChar(0x2605)) && row.endsWith(end);
        });
        EXPECT_TRUE(named) << (start + "..." + end).toStdString() << "\n" << logged.join('\n').toStdString();
    }
}

TEST_F(IrMenu, NegativeItemsOfTheGenerationArePreviewedWhenTheRunIsDone)
{
    SelectThree();
    // A meal refund larger than the year's meals: a negative other-allowance item of the year.
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
                        "VALUES (:E, '202205', 'E', 'MEAL', -50)"),
         {{"E", three[0]}});
    // Installed before the click so that the report previewed at the end of the run is recorded
    // and its rendered fields can be read back.
    report::OutputGuard output;
    auto form = MakeForm();
    form->BitBtn2Click();
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    // An assertion and not an expectation, because the pointer to the last preview is dereferenced
    // right after it.
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(preview->caption, QStringLiteral("Negative amount Checking Report "));
    EXPECT_EQ(preview->rendered.textsOf(QStringLiteral("txtEMPCODE")), QStringList{three[0]});
}

TEST_F(IrMenu, AFileThatCannotBeWrittenEndsTheRunWithNothingLeft)
{
    SelectThree();
    auto form = MakeForm();
    // The folder "missing" is never created, so this one file cannot be opened while the names of
    // the others remain valid. The empty folder checked below shows that one failure takes the
    // whole set with it.
    form->edt8S->setText(out + QStringLiteral("/missing/IR8S.txt"));
    form->BitBtn2Click();
    EXPECT_TRUE(form->LastRun().IsError());
    EXPECT_TRUE(ui->sawText(form->LastRun().Message));
    EXPECT_EQ(ExistingFiles(), QStringList());
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    EXPECT_EQ(form->lblIR8A->text(), "Total IR8A Employee Count : 0 ");
}

TEST_F(IrMenu, EachGridShowsItsEmployeeSavesTheEditAndStopsTheRun)
{
    SelectThree();
    // Each case breaks one field of one employee so that one grid opens. `titles` holds column
    // headings while `readOnly` and `field` hold field names, and these can differ: the heading
    // GENDER belongs to the field SEX. `check` reads the stored column, which for FIN_NO is
    // INCOME_TAX_AC_NO.
    const struct {
        const char* plant;
        const char* caption;
        const char* note;
        QStringList titles;
        QStringList readOnly;
        const char* field;
        const char* entered;
        const char* check;
        const char* message;
    } cases[] = {
        {"UPDATE EMPLOYEE SET NATIONAL_CODE = 'SPR' WHERE EMP_NO = :E", "Nationality Code Setup",
         "TIP: You can searchthe code", {"EMP_NO", "EMP_NAME", "NATIONAL_CODE"}, {"EMP_NO", "EMP_NAME"}, "NATIONAL_CODE",
         "SG", "SELECT NATIONAL_CODE FROM EMPLOYEE WHERE EMP_NO = :E",
         "Please setup the National code to continue the IRAS submission!"},
        {"UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = NULL, NEW_IC = 'G1234567X' WHERE EMP_NO = :E", "Update Fin Number Dialog",
         "Please fill the Employment FIN# Number.", {"EMP_NO", "EMP_NAME", "NEW_IC", "FIN_NO"},
         {"EMP_NO", "EMP_NAME", "NEW_IC"}, "FIN_NO", "G7654321K", "SELECT INCOME_TAX_AC_NO FROM EMPLOYEE WHERE EMP_NO = :E",
         "Please make sure the Fin Numbers are updated to continue the IRAS Submission."},
        {"UPDATE EMPLOYEE SET SEX = NULL WHERE EMP_NO = :E", "Update Gender Dialog", "Please fill the gender.",
         {"EMP_NO", "EMP_NAME", "NEW_IC", "GENDER"}, {"EMP_NO", "EMP_NAME", "NEW_IC"}, "SEX", "M",
         "SELECT SEX FROM EMPLOYEE WHERE EMP_NO = :E", "Please fill in Gender to continue the IRAS submission!"},
        {"UPDATE EMPLOYEE SET POSTAL_CODE = NULL WHERE EMP_NO = :E", "Update Address Dialog",
         "Please fill the Address and Postal Code.",
         {"EMP_NO", "EMP_NAME", "NEW_IC", "ADDR1", "ADDR2", "ADDR3", "POSTAL_CODE"}, {"EMP_NO", "EMP_NAME", "NEW_IC"},
         "POSTAL_CODE", "654321", "SELECT POSTAL_CODE FROM EMPLOYEE WHERE EMP_NO = :E",
         "Please fill in Address to continue the IRAS submission!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // No commit follows, as the plant and the edit saved through the grid belong to this pass
        // only; all cases break the same employee and expect a single grid. Being declared before
        // the form, the transaction also outlives it.
        db::Transaction undoPlant(*conn);
        exec(QString::fromLatin1(c.plant), {{"E", three[1]}});
        auto form = MakeForm();
        // Done after the dialog is built, so that the exact comparisons of questions and messages
        // below cover the click alone.
        ui->clear();
        bool shown = false;
        ui->onDialog([&](QDialog& d) {
            auto* grid = dynamic_cast<TFormCodeSetupNAT*>(&d);
            // Other dialogs may come up during a run, so anything but the fix-up grid is turned
            // away. `shown` then proves that the grid really opened; without it the checks in this
            // handler could be skipped unnoticed.
            if (!grid)
                return int(QDialog::Rejected);
            shown = true;
            EXPECT_EQ(grid->windowTitle(), c.caption);
            EXPECT_TRUE(grid->Label1->text().contains(c.note)) << grid->Label1->text().toStdString();
            RowEditModel& model = grid->model();
            QStringList titles, readOnly;
            for (int i = 0; i < model.columnCount(); ++i) {
                titles << model.headerData(i, Qt::Horizontal).toString();
                // Flags are taken from row 0, the only row, since just one employee was broken.
                // Columns that identify the employee have to lack the editable flag, and the
                // refused write to column 0 below confirms that the model enforces it.
                if (!(model.flags(model.index(0, i)) & Qt::ItemIsEditable))
                    readOnly << model.columns()[i].Field;
            }
            EXPECT_EQ(titles, c.titles);
            EXPECT_EQ(readOnly, c.readOnly);
            EXPECT_EQ(model.rowCount(), 1);
            EXPECT_EQ(model.value(0, QStringLiteral("EMP_NO")).toString(), three[1]);
            EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("X")));
            EXPECT_TRUE(model.setData(model.index(0, model.columnOf(QString::fromLatin1(c.field))), QString::fromLatin1(c.entered)));
            // Queued before the reject, because closing with an unsaved edit asks this question at
            // once. Leaving by reject therefore still saves when the answer is Yes.
            ui->answer(ui::Answer::Yes, QStringLiteral("Save changes ?"));
            d.reject();
            return int(QDialog::Rejected);
        });
        form->BitBtn2Click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(ui->questions(), QStringList{"Save changes ?"});
        // The run stops even though the edit was valid and saved. The user has to press Generate
        // again, so this message is the only one and no IR8A file exists.
        EXPECT_EQ(ui->messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(rows(QString::fromLatin1(c.check), {{"E", three[1]}}), QStringList{QString::fromLatin1(c.entered)});
        EXPECT_FALSE(QFile::exists(form->Edit1->text()));
        // A leftover answer would mean that the question it was meant for never came up.
        EXPECT_EQ(ui->pendingAnswers(), 0);
    }
}

TEST_F(IrMenu, TheGenderGridStoresLettersAndKeepsARefusedOrDroppedEdit)
{
    SelectThree();
    exec(QStringLiteral("UPDATE EMPLOYEE SET SEX = NULL WHERE EMP_NO = :E"), {{"E", three[2]}});
    TFormCodeSetupNAT grid(*conn);
    // Index 2 is the gender grid in the list of fix-up grids. The same entry is needed twice,
    // first to set up the columns and then to open the query.
    const FixupGrid gender = IncomeTaxFixupGrids()[2];
    grid.Configure(gender);
    EmployeeInList employees;
    db::Query q(*conn);
    shell::Notices notices;
    // Turns the selection in the context into an SQL condition with its bind values, which
    // OpenQuery uses to limit the rows. Of the three selected employees only three[2] has no
    // gender, hence the single row.
    ASSERT_TRUE(shell::BuildEmployeeInList(q, false, employees.Condition, employees.Binds, context, notices));
    QString error;
    ASSERT_TRUE(grid.OpenQuery(gender, employees, context, &error)) << error.toStdString();
    ASSERT_EQ(grid.RowCount(), 1);
    RowEditModel& model = grid.model();
    const QModelIndex sex = model.index(0, model.columnOf(QStringLiteral("SEX")));

    // The gender editor offers the words and stores the letters.
    QAbstractItemDelegate* delegate = grid.wwDBGrid1->itemDelegateForIndex(sex);
    // Asks the delegate for the editor as the view would, without simulating a mouse. The viewport
    // is its parent, but the pointer destroys it first, and a Qt widget removes itself from its
    // parent on destruction, so it is not deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(grid.wwDBGrid1->viewport(), {}, sex));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(0), "FEMALE");
    EXPECT_EQ(box->itemText(1), "MALE");
    box->setCurrentIndex(0);
    // Choosing entry 0 has to put "F" in the edit role while the display role still reads
    // "FEMALE". The row now counts as being edited; nothing is in the table yet.
    delegate->setModelData(box, &model, sex);
    EXPECT_EQ(sex.data(Qt::EditRole).toString(), "F");
    EXPECT_EQ(sex.data(Qt::DisplayRole).toString(), "FEMALE");
    EXPECT_TRUE(model.isEditing());

    // Makes the database itself refuse the update, through a trigger named "refuse". The Yes below
    // then leads to a failed save, and the grid must stay open with the edit kept so the entry is
    // not lost.
    RefuseUpdatesOf(*conn, QStringLiteral("SEX"), QStringLiteral("sex refused"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Save changes ?"));
    EXPECT_FALSE(grid.FormCloseQuery());
    EXPECT_TRUE(ui->sawText(QStringLiteral("sex refused")));
    EXPECT_TRUE(model.isEditing());
    // Must go before the last part of the test, where the letter M is really stored.
    exec(QStringLiteral("DROP TRIGGER refuse"));

    ui->answer(ui::Answer::No, QStringLiteral("Save changes ?"));
    EXPECT_TRUE(grid.FormCloseQuery());
    EXPECT_FALSE(model.isEditing());
    EXPECT_EQ(sex.data(Qt::EditRole).toString(), "");
    // Null is turned into the word 'null' so that it can be told from an empty string: a dropped
    // edit must leave the column as it was and not write "".
    EXPECT_EQ(rows(QStringLiteral("SELECT COALESCE(SEX, 'null') FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", three[2]}}),
              QStringList{"null"});

    // Leaving the row saves it.
    model.setData(sex, QStringLiteral("M"));
    EXPECT_TRUE(grid.grid().postShowingError());
    EXPECT_EQ(rows(QStringLiteral("SELECT SEX FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", three[2]}}), QStringList{"M"});
    // Nothing is unsaved any more, so closing must succeed without a question; no answer is queued
    // for it.
    EXPECT_TRUE(grid.FormCloseQuery());
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_F(IrMenu, TheMappingPrefillsMapsThroughTheSearchAndStopsOnACodeLeftUnmapped)
{
    // The search dialog reads the authority's list through the company connection of the program.
    db::Connection& company = AdsConnection1();
    company.setConnectPath(conn->connectPath());
    company.setKind(db::Kind::Dictionary);
    company.setUserName(QString::fromLatin1(db::AdminUser));
    company.setPassword(payroll::demoPasswords().admin);
    ASSERT_TRUE(company.connect()) << company.lastError().toStdString();
    // The connection outlives the test and would otherwise stay open on the demo database for
    // whatever runs next. The guard is created only after connecting has succeeded.
    const auto disconnect = qScopeGuard([&] { company.disconnect(); });

    SelectThree();
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('NAT', 'MY2', 'Malaysian (old)')"));
    auto form = MakeForm();
    int mappingShown = 0;
    const auto mapThroughSearch = [&](QDialog& d) {
        auto* mapping = dynamic_cast<TFormCodeSetup*>(&d);
        if (!mapping)
            return int(QDialog::Rejected);
        ++mappingShown;
        EXPECT_EQ(mapping->windowTitle(), "Nationality Code Setup");
        RowEditModel& model = mapping->model();
        int my2 = -1;
        for (int r = 0; r < model.rowCount(); ++r) {
            // Rows are found by their code, not by position, so the test does not depend on where
            // the dialog sorts the planted MY2.
            if (model.value(r, QStringLiteral("CODE")) == QStringLiteral("MY2"))
                my2 = r;
            // JP was mapped from the older table before the dialog showed.
            if (model.value(r, QStringLiteral("CODE")) == QStringLiteral("JP")) {
                EXPECT_EQ(model.value(r, QStringLiteral("N1CLAIM")).toString(), "310");
            }
        }
        EXPECT_GE(my2, 0);
        // Column 2 holds the authority's code. The search button works on the current row, so the
        // cell has to be made current before the click.
        mapping->wwDBGrid1->setCurrentIndex(model.index(my2, 2));
        // Registered from inside the running handler because the search opens on top of the
        // mapping dialog, during the click below. Accepting it with the first hit for MALAY is
        // what fills in 304.
        ui->onDialog([](QDialog& s) {
            auto* search = dynamic_cast<TFormSearch2*>(&s);
            if (!search)
                return int(QDialog::Rejected);
            search->FormShow();
            search->EditSearchText->setText(QStringLiteral("MALAY"));
            EXPECT_TRUE(search->SearchClick());
            EXPECT_TRUE(search->setCurrentRow(0));
            return int(QDialog::Accepted);
        });
        mapping->wwDBComboIRASClick();
        EXPECT_EQ(model.value(my2, QStringLiteral("N1CLAIM")).toString(), "304");
        d.reject();
        return int(QDialog::Rejected);
    };
    ui->onDialog(mapThroughSearch);
    // Gives this run a validation error past the mapping step, so it leaves no file. The same form
    // is clicked again later under the same name, and the final check that Edit1's file is absent
    // would fail if this run had written it.
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = '000000' WHERE EMP_NO = :E"), {{"E", three[0]}});
    form->BitBtn2Click();
    EXPECT_EQ(mappingShown, 1);
    EXPECT_EQ(ui->messages().value(0), NationalityNotDefinedMessage);
    // Every nationality has a code after the mapping, so the stop message must not appear; the run
    // went on past this step.
    EXPECT_FALSE(ui->sawText(NationalityStopMessage));
    EXPECT_EQ(rows(QStringLiteral("SELECT N1CLAIM FROM CODE WHERE CATEGORY = 'NAT' AND CODE IN ('JP', 'MY2') ORDER BY CODE")),
              QStringList({"310", "304"}));

    // A code that is not on the list is saved blank and stops the Generate.
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('NAT', 'XX', 'Unknown')"));
    ui->clear();
    ui->onDialog([&](QDialog& d) {
        auto* mapping = dynamic_cast<TFormCodeSetup*>(&d);
        if (!mapping)
            return int(QDialog::Rejected);
        RowEditModel& model = mapping->model();
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.value(r, QStringLiteral("CODE")) == QStringLiteral("XX")) {
                // The model accepts any text here; 999 is turned down only when the dialog closes
                // and saves, which is where the second of the three expected messages comes from.
                EXPECT_TRUE(model.setData(model.index(r, 2), QStringLiteral("999")));
            }
        d.reject();
        return int(QDialog::Rejected);
    });
    form->BitBtn2Click();
    EXPECT_EQ(ui->messages(), QStringList({NationalityNotDefinedMessage, QStringLiteral("Invalid IRAS Nationality code : 999"),
                                           NationalityStopMessage}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COALESCE(N1CLAIM, 'null') FROM CODE WHERE CATEGORY = 'NAT' AND CODE = 'XX'")),
              QStringList{"null"});
    EXPECT_FALSE(QFile::exists(form->Edit1->text()));
}

TEST_F(IrMenu, TheBatchListGivesRevisionsAndLetters)
{
    SelectThree();
    // The amendment rows are planted before the dialog is shown, because showing it is what loads
    // the batch list.
    PlantAmendments();
    auto form = MakeForm();
    form->show();
    // The helper receives functions and not values, so it can pick an entry and then read the
    // revision, the letter and the batch of the run options afresh each time.
    ExpectTheBatchChoices(
        *form, [&] { return form->GetSelectedRevision(); }, [&] { return form->GetSelectedBatchInd(); },
        [&] { return form->RunOptions(QStringLiteral("C")).Batch; });
    // Every show reloads the list with "Original" chosen.
    form->hide();
    form->show();
    EXPECT_EQ(form->wwDBComboBoxBATCHDisplay->currentIndex(), 0);
}

namespace {

// Keeps the last set of names it was given. Once `names` has been reset, an empty field shows that
// no call with names was made.
struct GatewayStandIn : OutputNameTarget {
    void SetOutputNames(const OutputNames& n) override { names = n; }
    OutputNames names;
};

} // namespace

TEST_F(IrMenu, ThePathDialogRewritesTheNamesByItsMode)
{
    auto form = MakeForm();
    ExpectACancelledPathChangesNothing(*form);

    const QString chosen = env.path() + QStringLiteral("/elsewhere");
    // Each scripted folder answers one path selection, so it is set again before every click or
    // call below.
    ui->onFolder(chosen);
    form->Button3Click();
    EXPECT_EQ(context.WorkFolder, chosen);
    for (QLineEdit* edit : {form->Edit1, form->edt8S, form->edt8a, form->edtSUPP, form->EditIR8AB})
        EXPECT_TRUE(edit->text().startsWith(chosen + QStringLiteral("/DEMOIRAS_"))) << edit->text().toStdString();
    EXPECT_TRUE(form->edt8a->text().contains("IRAS_App8A_"));
    EXPECT_TRUE(form->edtSUPP->text().contains("IRAS_IR8ASUP_"));

    // The root already ends in a slash, so joining must give "/DEMOIRAS_IR8A_..." and not a name
    // starting with two slashes.
    ui->onFolder(QStringLiteral("/"));
    form->Button3Click();
    EXPECT_TRUE(form->Edit1->text().startsWith(QStringLiteral("/DEMOIRAS_IR8A_"))) << form->Edit1->text().toStdString();
    EXPECT_EQ(context.WorkFolder, "/");

    GatewayStandIn gateway;
    // A trailing slash is cut off: choosing ".../elsewhere/" stores ".../elsewhere" as the work
    // folder. The two calls spell the mode in lower and upper case to show that the comparison
    // ignores case.
    ui->onFolder(chosen + QStringLiteral("/"));
    RunPathSelection(context, &gateway, QStringLiteral("crimson"));
    EXPECT_EQ(gateway.names.Ir8a, chosen + QStringLiteral("/DEMO_IRAS_IR8A.txt"));
    EXPECT_EQ(context.WorkFolder, chosen);
    ui->onFolder(QStringLiteral("/"));
    RunPathSelection(context, &gateway, QStringLiteral("CRIMSON"));
    EXPECT_EQ(gateway.names.App8b, "/DEMO_CS_APP8B.txt");

    // Emptied so that the API mode can be seen to move the work folder without sending any names
    // to the target.
    gateway.names = {};
    ui->onFolder(out);
    RunPathSelection(context, &gateway, QStringLiteral("API"));
    EXPECT_EQ(context.WorkFolder, out);
    EXPECT_TRUE(gateway.names.Ir8a.isEmpty());
    ui->onFolder(chosen);
    // A mode that is not known changes nothing: the folder chosen here is dropped and the work
    // folder stays at `out` from the API call.
    RunPathSelection(context, &gateway, QStringLiteral("OTHER"));
    EXPECT_EQ(context.WorkFolder, out);
    EXPECT_EQ(Form5, nullptr);
}

TEST_F(IrMenu, AnApiBatchWritesOnlyItsEmployeesWithoutGenerating)
{
    // Tax records of a generation, as the batch preparation leaves them.
    {
        // The inner scope destroys this dialog before the second one is built. Only what it wrote
        // to the database is wanted, namely the IR8AR records that the batch run reads.
        auto first = MakeForm();
        first->BitBtn2Click();
        ASSERT_TRUE(first->LastRun().IsOk()) << first->LastRun().Message.toStdString();
    }
    // Clears the output of the first run, so that a file found later can only come from the batch.
    for (const QString& f : ExistingFiles())
        QFile::remove(out + "/" + f);
    const QStringList records = rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C' "
                                                    "AND EMPCODE IN (SELECT EMP_NO FROM APPD8B) ORDER BY EMPCODE"));
    ASSERT_GE(records.size(), 1);
    const QString withShares = records[0];
    // Picks an employee of the generation without share records, to pair with one who has them.
    // MIN yields a null row when nothing matches, which value(0) cannot tell apart by count.
    const QString other = rows(QStringLiteral("SELECT MIN(EMPCODE) FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C' "
                                              "AND EMPCODE <> :E AND EMPCODE NOT IN (SELECT EMP_NO FROM APPD8B)"),
                               {{"E", withShares}})
                              .value(0);
    const QString otherBatch = rows(QStringLiteral("SELECT MAX(EMPCODE) FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C' "
                                                   "AND EMPCODE NOT IN (:A, :B)"),
                                    {{"A", withShares}, {"B", other}})
                                   .value(0);
    ASSERT_FALSE(otherBatch.isEmpty());
    // Batch 1 gets two employees and batch 2 a third who also has tax records. Running batch 1
    // must leave the third one out, which is why the label later counts 2.
    exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8ATYPE) VALUES "
                        "(1, 'MASTER', :A, 'O', 'C'), (1, 'MASTER', :B, 'O', 'C'), (2, 'MASTER', :C, 'O', 'C')"),
         {{"A", withShares}, {"B", other}, {"C", otherBatch}});
    // Folds the key fields of all tax records into one string in a fixed order, so a single
    // comparison shows whether the run touched them. COALESCE is needed because a null batch
    // letter would make the whole piece null, and group_concat skips nulls.
    const QString snapshot = QStringLiteral("SELECT group_concat(EMPCODE || '/' || TYPE || '/' || COALESCE(BATCH_IND, ''), ';') "
                                            "FROM (SELECT * FROM IR8AR ORDER BY EMPCODE, TYPE)");
    const QStringList before = rows(snapshot);
    const int recordCount = rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR")).value(0).toInt();

    ui->clear();
    auto form = MakeForm();
    // The mode, batch number, revision and batch choice have to be in place before RunForApiBatch,
    // which takes only the type letter as its argument.
    form->ApiMode = true;
    form->ApiBatchNo = 1;
    form->ApiRevision = 1;
    form->wwDBComboBoxBATCH->setCurrentIndex(0);
    const IncomeTaxRunResult result = form->RunForApiBatch(QStringLiteral("C"));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_FALSE(result.Generated);
    EXPECT_EQ(result.LabelIR8A, "Total IR8A Employee Count : 2");
    EXPECT_EQ(rows(snapshot), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR")).value(0).toInt(), recordCount);
    // Both employees of batch 1 are marked as written, and the one in batch 2 is not. The expected
    // list relies on withShares sorting before other.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE IR8A = 1 ORDER BY EMPCODE")),
              (QStringList{withShares, other}));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE A8B = 1")), QStringList{withShares});
    // The ending gives the range of groups in the chunk: 1_5 here and 6_10 for the second file
    // checked at the end. The edit box names the first chunk; App8bChunkFiles lists only those
    // after it.
    EXPECT_EQ(form->EditIR8AB->text(), out + QStringLiteral("/APIAPPD8_1_1_5.TXT"));
    const auto problems = CheckIncomeTaxFileAt(IncomeTaxFile::Ir8a, form->Edit1->text());
    EXPECT_TRUE(problems.empty()) << DescribeLayoutProblems(problems).toStdString();
    EXPECT_FALSE(ui->sawText(QStringLiteral("-- COMPLETED PROCESS --")));
    EXPECT_FALSE(ui->sawText(ValidationErrorsMessage));
    // The holder's second acquisition lies in group 6: a chunk beyond the first, named by the batch.
    EXPECT_EQ(result.App8bChunkFiles, QStringList{out + QStringLiteral("/APIAPPD8_1_6_10.TXT")});
}
