// "IRAS Generator - Crimson Logic Format" over the demo company: its controls and defaults, the batch
// list, the path selection, a whole Generate against reviewed files, validation rows, a cancel and
// the failures that leave no file, and the checks it shares with the income-tax dialog.
#include "engine/GenerationFixture.h"
#include "gateway/App8aMessage.h"
#include "gateway/ui/Form2.h"
#include "gateway/ui/FormGenerate.h"
#include "platform/paths/Paths.h"
#include "platform/report/RecordingOutput.h"
#include "submission/ui/Form5.h"
#include "submission/ui/FormCodeSetup.h"
#include "submission/ui/FormCodeSetupNAT.h"
#include "submission/ui/GeneratorDialogFixture.h"
#include "submission/ui/RowEditModel.h"
#include "support/GoldenFile.h"
#include "support/IraslineLayoutChecker.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WindowPasses.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>

using testing_support::IraslineKind;

namespace {

// Watches the run window of a Generate: the texts it shows, and Cancel pressed once at the second
// step of the first loop whose text begins with `cancelAt` (any loop when it is empty).
class RunWindowWatch : public QObject {
public:
    // The run window is created inside the dialog's Generate, out of the test's reach. A filter on
    // the application sees its Show event and can attach before the first steps.
    RunWindowWatch() { qApp->installEventFilter(this); }
    ~RunWindowWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = dynamic_cast<TForm2*>(object);
        // A window can be shown more than once. Without the list a second Show would connect again
        // and record each text twice.
        if (event->type() == QEvent::Show && window && !attached_.contains(window)) {
            attached_ << window;
            // The watch is the context object of both connections, so they end with it and the
            // lambdas cannot run on a destroyed watch.
            connect(window, &TProgressIndicator::progressTextChanged, this, [this](const QString& t) { texts << t; });
            connect(window->ProgressBar1, &QProgressBar::valueChanged, this, [this, window](int value) {
                // An empty cancelAt matches any label, because every string starts with the empty
                // one.
                if (cancel && value == 2 && window->Label1->text().startsWith(cancelAt)) {
                    // Cleared before the click, because the click may open a question and let the
                    // run move on while it is still being handled. The press then cannot repeat.
                    cancel = false;
                    window->Button1->click();
                }
            });
        }
        // The event is only observed; returning true would keep it from reaching its window.
        return false;
    }

    // In the order shown, which the tests rely on for the sequence and for the last text.
    QStringList texts;
    bool cancel = false;
    QString cancelAt;
    // Cancel is pressed at an exact step: the bar moves at each one.
    testing_support::EveryStepAPass everyStep;

private:
    // Addresses to compare, never followed, so they may outlive their windows. A later window
    // could get the same address and be taken for an attached one, so each run gets a new watch.
    QList<QObject*> attached_;
};

class CrimsonLogicDialog : public generator_dialog_test::GeneratorDialogDemo {
protected:
    // Builds the dialog with its file names under the test's output folder instead of the default
    // one. The date lies in 2023, while the parameter and Appendix 8B rows that the tests pick or
    // delete are those of 2022.
    std::unique_ptr<TFormGenerate> MakeForm()
    {
        return MakeDialog<TFormGenerate>(gateway::CrimsonLogicDefaultNames(out, context.ActiveCompanyCode), QDate(2023, 3, 31));
    }

    // Leaves a small file with known content, so a test can tell an untouched file from a
    // rewritten one. It returns void because a fatal assertion needs that.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
};

} // namespace

TEST_F(CrimsonLogicDialog, CreationGivesTheControlsTheirDefaultsAndMakesTheFolder)
{
    {
        // Made directly and not through MakeForm, so that the default paths are the ones checked.
        // The enclosing block destroys the form before the global pointer is expected to be null
        // again.
        TFormGenerate form(*conn, context);
        EXPECT_EQ(FormGenerate, &form);
        EXPECT_EQ(form.windowTitle(), "IRAS Generator - Crimson Logic Format");
        // The names below are joined with a slash of their own, so the mapped path must come back
        // without one at its end, although the Windows path ends in a backslash.
        const QString folder = paths::mapWindowsPath(QStringLiteral("c:\\KOVRASYS\\QN8\\CrimsonLogic\\"));
        EXPECT_TRUE(QDir(folder).exists());
        const struct {
            QLineEdit* edit;
            const char* name;
        } names[] = {{form.Edit1, "DEMO_CS_IR8A.txt"},
                     {form.Edit2, "DEMO_CS_IR8S.txt"},
                     {form.Edit3, "DEMO_CS_App8A.txt"},
                     {form.EditSupplement, "DEMO_CS_IR8ASUP.txt"},
                     {form.EditIR8AB, "DEMO_CS_APP8B.txt"}};
        for (const auto& n : names)
            EXPECT_EQ(n.edit->text(), folder + QLatin1Char('/') + QLatin1String(n.name));
        EXPECT_FALSE(form.EditIR8AB->isHidden());
        EXPECT_FALSE(form.Label5->isHidden());
        EXPECT_EQ(form.Label5->text(), "IR8AB ");
        EXPECT_EQ(form.Button3->toolTip(), "Change Path");
        EXPECT_EQ(form.chkIR21->text(), "Staffs Excludes From IR8A Submission Run ?");
        EXPECT_TRUE(form.chkIR21->isChecked());
        EXPECT_TRUE(form.CheckBoxResident->isHidden());
        EXPECT_TRUE(form.CheckBoxResident->isChecked());
        EXPECT_FALSE(form.chkZero->isHidden());
        EXPECT_FALSE(form.chkZero->isChecked());
        EXPECT_TRUE(form.wwDBComboBoxBATCH->isHidden());
        EXPECT_EQ(form.wwDBComboBoxBATCHDisplay->currentText(), "Original");
        // The default entry is "CPF " with a trailing blank, and it stands for no fund name.
        // Choosing the next entry makes FundName() return a text.
        EXPECT_EQ(form.wwDBComboBoxCPF->currentText(), "CPF ");
        EXPECT_TRUE(form.FundName().isEmpty());
        form.wwDBComboBoxCPF->setCurrentIndex(1);
        EXPECT_EQ(form.FundName(), "Designated Pension/Provident Fund");
        EXPECT_EQ(form.LabelCountAP8A->text(), "Total  AP8A  Employee Count :0 ");
        EXPECT_EQ(form.LabelCountIR8AB->text(), "Total   IR8AB Employee Count :  0");
        EXPECT_EQ(form.lblAmendment->text(), "Amendment : 0");
        EXPECT_EQ(form.BitBtn2->text(), "&Generate");
        // Creation must not show or ask anything when the folder can be made and the year's rows
        // are there.
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('\n').toStdString();
    }
    EXPECT_EQ(FormGenerate, nullptr);
}

TEST_F(CrimsonLogicDialog, TheRunWindowsCreationClearsTheUsersRowsAndWarnsOfAMissingYear)
{
    exec(QStringLiteral("INSERT INTO IRAS_ADDR (EMP_NO, POSTAL_CODE) VALUES ('X', '123456')"));
    // Two users' rows are planted to show that the clearing is limited to the current user: 'old'
    // goes and 'kept' stays.
    exec(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('MASTER', 'old'), ('OTHER', 'kept')"));
    // Takes away the year's row, which is what brings up the warning expected below.
    exec(QStringLiteral("DELETE FROM PAYPARA1 WHERE YEAR = '2022'"));
    {
        TForm2 window(*conn, context);
        EXPECT_EQ(Form2, &window);
        EXPECT_EQ(window.windowTitle(), "Progress Indicator");
        EXPECT_EQ(window.Button1->text(), "&Cancel");
        EXPECT_TRUE(ui->sawText(QStringLiteral("DataBase Year not defined !")));
        // Counts only rows with a postal code, so the check holds whether the planted row is
        // deleted or just emptied.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRAS_ADDR WHERE POSTAL_CODE <> ''")), QStringList{"0"});
        EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM ERRORLOG ORDER BY rowid")), QStringList{"kept"});
    }
    EXPECT_EQ(Form2, nullptr);
}

TEST_F(CrimsonLogicDialog, TheSupplementBoxFollowsTheYearsParameterRow)
{
    ExpectTheSupplementBoxFollowsTheYearsParameterRow<TFormGenerate>();
}

TEST_F(CrimsonLogicDialog, AFolderThatCannotBeMadeIsNamedAndTheDialogStaysUsable)
{
    // Must come before the form is made, because the constructor is what creates the folder.
    BlockTheOutputFolders();
    TFormGenerate form(*conn, context);
    // Exactly one message: the failure is reported once and construction still finishes, with the
    // names filled in and Generate enabled.
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].contains("CrimsonLogic")) << ui->messages()[0].toStdString();
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    EXPECT_TRUE(form.Edit1->text().endsWith("/DEMO_CS_IR8A.txt"));
}

TEST_F(CrimsonLogicDialog, TheBatchListGivesRevisionsLettersAndOriginalAgainAfterARun)
{
    SelectThree();
    // Planted before the dialog is made and shown, so the rows are there when its batch list is
    // filled.
    PlantAmendments();
    auto form = MakeForm();
    form->show();
    // The accessors go in as lambdas, so the shared check reads the dialog's current state after
    // each selection and needs no knowledge of its type.
    ExpectTheBatchChoices(
        *form, [&] { return form->SelectedRevision(); }, [&] { return form->SelectedBatchLetter(); },
        [&] { return form->RunOptions().Batch; });
    // The run generates the amendment of revision 3 and the dialog comes back with "Original".
    form->wwDBComboBoxBATCHDisplay->setCurrentIndex(2);
    // The slot is called directly and returns when the run is over, so LastRun() and the files can
    // be examined at once.
    form->BitBtn2Click();
    EXPECT_TRUE(form->LastRun().Generated);
    EXPECT_EQ(rows(QStringLiteral("SELECT MAX(REVISION) FROM IR8AR WHERE USERID = 'MASTER'")), QStringList{"3"});
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    QFile ir8a(form->Edit1->text());
    ASSERT_TRUE(ir8a.open(QIODevice::ReadOnly));
    // The line breaks around the segment make it match a whole line: batch letter A with one blank
    // after it.
    EXPECT_TRUE(ir8a.readAll().contains("\r\nRFF  AWZA \r\n"));
    EXPECT_EQ(form->wwDBComboBoxBATCHDisplay->currentText(), "Original");
}

TEST_F(CrimsonLogicDialog, ThePathDialogWritesTheGatewayNamesAndACancelChangesNothing)
{
    auto form = MakeForm();
    ExpectACancelledPathChangesNothing(*form);

    const QString chosen = env.path() + QStringLiteral("/elsewhere");
    // The answer is queued before the button is pressed, since the folder dialog opens and closes
    // within the call.
    ui->onFolder(chosen);
    form->Button3Click();
    const struct {
        QLineEdit* edit;
        const char* suffix;
    } names[] = {{form->Edit1, "IR8A.txt"},
                 {form->Edit2, "IR8S.txt"},
                 {form->Edit3, "App8A.txt"},
                 {form->EditSupplement, "IR8ASUP.txt"},
                 {form->EditIR8AB, "APP8B.txt"}};
    // A chosen folder also changes the middle of the names, from DEMO_CS_ to DEMO_IRAS_.
    for (const auto& n : names)
        EXPECT_EQ(n.edit->text(), chosen + QStringLiteral("/DEMO_IRAS_") + QLatin1String(n.suffix));
    EXPECT_EQ(context.WorkFolder, chosen);

    // The root folder is the special case: the names go back to DEMO_CS_ and get a single slash,
    // as in "/DEMO_CS_IR8A.txt" and not "//".
    ui->onFolder(QStringLiteral("/"));
    form->Button3Click();
    for (const auto& n : names)
        EXPECT_EQ(n.edit->text(), QStringLiteral("/DEMO_CS_") + QLatin1String(n.suffix));
    EXPECT_EQ(context.WorkFolder, "/");
}

TEST_F(CrimsonLogicDialog, GenerateOnTheDemoWritesCheckedFilesEqualToTheReviewedOnes)
{
    // Declared before the run so that its filter is in place when the progress window appears.
    RunWindowWatch watch;
    auto form = MakeForm();
    form->show();
    form->BitBtn2Click();
    const gateway::CrimsonLogicRunResult& run = form->LastRun();
    ASSERT_TRUE(run.IsOk()) << run.Message.toStdString() << "\n"
                            << rows(QStringLiteral("SELECT MSG FROM ERRORLOG")).join('\n').toStdString();
    EXPECT_EQ(ui->messages().last(), "-- COMPLETED PROCESS --") << ui->messages().join('\n').toStdString();
    // No preview means that no error listing was opened.
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    EXPECT_EQ(Form2, nullptr);

    // The supplement is not in this list although the dialog has a name for it. As the folder's
    // content is compared with the list below, writing one would fail the test.
    const struct {
        QString name;
        IraslineKind kind;
    } files[] = {{QStringLiteral("DEMO_CS_IR8A.txt"), IraslineKind::Ir8a},
                 {QStringLiteral("DEMO_CS_IR8S.txt"), IraslineKind::Ir8s},
                 {QStringLiteral("DEMO_CS_App8A.txt"), IraslineKind::App8a},
                 // The second residence of the demo's employee with two rented flats.
                 {QStringLiteral("DEMO_CS_App8A_AdditionalRecord.txt"), IraslineKind::App8a},
                 {QStringLiteral("DEMO_CS_APP8B.txt"), IraslineKind::App8b}};
    QStringList expected;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name.toStdString());
        expected << f.name;
        const QString path = out + QLatin1Char('/') + f.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The two checks complement each other. The layout rules explain what is wrong in a file
        // but would accept wrong amounts that still add up; the comparison with the reviewed copy
        // catches those.
        const auto problems = testing_support::CheckIraslineFile(f.kind, file.readAll(), path);
        EXPECT_TRUE(problems.empty()) << testing_support::DescribeIraslineProblems(problems).toStdString();
        EXPECT_TRUE(testing_support::fileMatchesGoldenFile(QStringLiteral("gateway/dialog-demo/") + f.name, path));
    }
    // Sorted to match the order in which the folder is listed. The comparison also catches files
    // too many, such as a temporary one left behind.
    expected.sort();
    EXPECT_EQ(ExistingFiles(), expected);
    // Writing the additional-record file must not leave its name in the dialog's field.
    EXPECT_EQ(form->Edit3->text(), out + QStringLiteral("/DEMO_CS_App8A.txt"));

    // Every IR8A group that declares benefits in kind (MOA 351) has an Appendix 8A group of its payee.
    const auto lines = [&](const char* name) {
        // Splitting at the newline leaves a CR at the end of each line, which the trimming below
        // removes. The check inside cannot be a fatal one, because the lambda returns a value.
        QFile file(out + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll().split('\n');
    };
    // Payee ids found in either Appendix 8A file. "NAD  PE " is 8 characters long and the id is
    // read from the 12 after it, with the padding trimmed so that ids compare equal across files.
    QSet<QByteArray> withAppendix;
    for (const char* name : {"DEMO_CS_App8A.txt", "DEMO_CS_App8A_AdditionalRecord.txt"})
        for (const QByteArray& line : lines(name))
            if (line.startsWith("NAD  PE "))
                withAppendix.insert(line.mid(8, 12).trimmed());
    QByteArray payee;
    int declared = 0;
    // The payee line comes before its group's amounts, so the last id seen is the owner of the MOA
    // 351 line being looked at.
    for (const QByteArray& line : lines("DEMO_CS_IR8A.txt")) {
        if (line.startsWith("NAD  PE "))
            payee = line.mid(8, 12).trimmed();
        // The amount follows the 8 characters of "MOA  351". A blank field converts to 0 and is
        // skipped like a written zero, as neither declares a benefit.
        if (!line.startsWith("MOA  351") || line.mid(8).trimmed().toDouble() == 0)
            continue;
        ++declared;
        EXPECT_TRUE(withAppendix.contains(payee)) << payee.toStdString();
    }
    // Keeps the loop from passing on nothing: at least four groups must have declared benefits.
    EXPECT_GT(declared, 3);

    EXPECT_EQ(form->LabelIR8A->text(), run.LabelIR8A);
    EXPECT_EQ(form->LabelIR8A->text(), QStringLiteral("Total IR8A Employee Count : %1").arg(run.Ir8aCount));
    EXPECT_GT(run.Ir8aCount, 10);
    EXPECT_EQ(form->LabelCountIR8S->text(), run.LabelCountIR8S);
    EXPECT_EQ(form->LabelCountAP8A->text(), run.LabelCountAP8A);
    EXPECT_EQ(form->LabelCountIR8AB->text(), run.LabelCountIR8AB);
    EXPECT_EQ(form->lblAmendment->text(), "Amendment : " + QString::number(run.Generation.AmendmentCount));

    // These are beginnings of texts, since the process lines go on with text that varies by
    // employee. Other texts may stand between them.
    const QStringList order = {QStringLiteral("Prepare for writing........please wait"),
                               QStringLiteral("Ready for writing..........") + out + QStringLiteral("/DEMO_CS_IR8A.txt"),
                               QStringLiteral("IR8A Process Employee "),
                               QStringLiteral("File(IR8A) have been generated."),
                               QStringLiteral("IR8S Process Employee "),
                               QStringLiteral("File(IR8S) have been generated."),
                               QStringLiteral("IRA8A Process Employee "),
                               QStringLiteral("File(Appendix 8A) have been generated."),
                               QStringLiteral("All files have been generated successfully.")};
    qsizetype at = 0;
    for (const QString& text : order) {
        // Each search starts where the previous text was found, so a text that appears only
        // earlier counts as missing. That is how the order is enforced.
        const auto it = std::find_if(watch.texts.begin() + at, watch.texts.end(),
                                     [&](const QString& t) { return t.startsWith(text); });
        ASSERT_NE(it, watch.texts.end()) << "missing or out of order: " << text.toStdString();
        at = it - watch.texts.begin();
    }
    EXPECT_EQ(watch.texts.back(), "All files have been generated successfully.");
}

TEST_F(CrimsonLogicDialog, AFinBeginningKIsListedAndLeavesThePreviousFilesAlone)
{
    // Picks an employee of the current user with an IRDX8A row. MIN makes the choice the same on
    // each run.
    const QString someone = rows(QStringLiteral("SELECT MIN(S.EMP_NO) FROM EMPSERV S JOIN IRDX8A X ON X.EMPCODE = S.EMP_NO "
                                                "WHERE S.USERID = 'MASTER'"))
                                .value(0);
    ASSERT_FALSE(someone.isEmpty());
    const QVariantMap who{{"E", someone}};
    // Kept so that the number can be put back for the second Generate.
    const QString ic = rows(QStringLiteral("SELECT NEW_IC FROM EMPLOYEE WHERE EMP_NO = :E"), who).value(0);
    // With NEW_IC empty, the tax number beginning with K is the one that gets checked. The repair
    // further down restores NEW_IC alone, and the K number then does no harm.
    exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = '', INCOME_TAX_AC_NO = 'K1234567X' WHERE EMP_NO = :E"), who);
    auto form = MakeForm();
    const QString app8a = form->Edit3->text();
    // Files an earlier run left under the set's names stay as they were: the run puts no set out.
    touch(gateway::AdditionalRecordName(app8a));
    touch(form->EditIR8AB->text());
    const QStringList previous = ExistingFiles();
    // Makes sure that both planted files are seen by the listing, without which the comparison
    // after the run would prove little.
    ASSERT_EQ(previous.size(), 2);
    form->BitBtn2Click();

    const gateway::CrimsonLogicRunResult& run = form->LastRun();
    EXPECT_TRUE(run.ErrorsLogged);
    EXPECT_EQ(ui->messages().last(), gateway::GatewayValidationErrorsMessage);
    EXPECT_FALSE(ui->sawText(QStringLiteral("-- COMPLETED PROCESS --")));
    // Same names as before means no new file, even for the forms that had no fault. The loop then
    // checks that the old content is intact.
    EXPECT_EQ(ExistingFiles(), previous);
    for (const QString& name : previous) {
        QFile f(QDir(out).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "old\r\n") << name.toStdString();
    }
    // Validation errors open one listing in place of the completion message, and the row must name
    // the employee changed above.
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const auto* listing = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(listing->caption, "Error Report");
    EXPECT_EQ(listing->rendered.textsOf(QStringLiteral("lblTitle")).value(0), "IRASLINE ERROR LISTING");
    EXPECT_TRUE(listing->rendered.textsOf(QStringLiteral("txtMsg")).contains(
        QStringLiteral("Invalid Fin Number# Employee ID: ") + someone))
        << listing->rendered.textsOf(QStringLiteral("txtMsg")).join('\n').toStdString();
    EXPECT_EQ(form->Edit3->text(), app8a);

    // Put right, the next Generate writes under the same names.
    exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = :IC WHERE EMP_NO = :E"), {{"E", someone}, {"IC", ic}});
    // Drops the first run's messages, so the completion text found below belongs to the second
    // run.
    ui->clear();
    form->BitBtn2Click();
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    EXPECT_TRUE(QFile::exists(app8a));
    EXPECT_EQ(ui->messages().last(), "-- COMPLETED PROCESS --");
}

TEST_F(CrimsonLogicDialog, ACancelAnsweredYesLeavesNoFileAndNoAnswersNoGoesOn)
{
    // The same question is answered both ways at the IR8A step, then with Yes during the
    // generation, before any writing has begun.
    const struct {
        const char* cancelAt;
        ui::Answer answer;
        bool completes;
    } cases[] = {{"IR8A Process Employee ", ui::Answer::Yes, false},
                 {"IR8A Process Employee ", ui::Answer::No, true},
                 // The first steps of the run are the generation's.
                 {"", ui::Answer::Yes, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cancelAt) + (c.completes ? " No" : " Yes"));
        SelectThree();
        // The case answered No completes and leaves its files, which would make the following case
        // find files that it did not write.
        for (const QString& f : ExistingFiles())
            QFile::remove(out + QLatin1Char('/') + f);
        RunWindowWatch watch;
        watch.cancel = true;
        watch.cancelAt = QString::fromLatin1(c.cancelAt);
        ui->clear();
        // The answer is tied to the question's text. No answers left pending afterwards proves
        // that the question really was asked.
        ui->answer(c.answer, QStringLiteral("Cancel the process.........."));
        auto form = MakeForm();
        form->BitBtn2Click();
        EXPECT_EQ(ui->pendingAnswers(), 0);
        EXPECT_EQ(ui->sawText(QStringLiteral("-- COMPLETED PROCESS --")), c.completes);
        if (c.completes) {
            EXPECT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
            EXPECT_TRUE(QFile::exists(form->Edit1->text()));
            continue;
        }
        EXPECT_TRUE(form->LastRun().IsCancelled());
        // The last text must be the cancellation, so nothing may be shown after it.
        EXPECT_EQ(watch.texts.back(), "User cancels the process....");
        // The stop ends the whole run: no later step shows its text.
        const QString later = watch.cancelAt.isEmpty() ? QStringLiteral("Ready for writing") : QStringLiteral("IR8S Process");
        for (const QString& text : watch.texts)
            EXPECT_FALSE(text.startsWith(later)) << text.toStdString();
        // The IR8A file was under way when the second kind of stop came, so this also shows that a
        // partly done set is not left in the folder.
        EXPECT_TRUE(ExistingFiles().isEmpty()) << ExistingFiles().join(' ').toStdString();
        EXPECT_TRUE(form->BitBtn2->isEnabled());
    }
}

TEST_F(CrimsonLogicDialog, AnAppendix8BErrorOrAMissingParameterRowLeavesNothing)
{
    SelectThree();
    // Someone with a 2022 Appendix 8B row must be among the selected, or the run might have no
    // such file to write and would not meet the blocked path.
    const QString holder = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM APPD8B WHERE YEAR = '2022'")).value(0);
    ASSERT_FALSE(holder.isEmpty());
    // Replaces the selection made by SelectThree with one of its employees and the holder.
    context.SelectionFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO IN ('%1','%2')").arg(three[0], holder);
    {
        auto form = MakeForm();
        // A folder in the place of the Appendix 8B file: it cannot be written.
        ASSERT_TRUE(QDir().mkpath(form->EditIR8AB->text()));
        // The blocked file is one of a set: its failure must also keep the other forms' files out
        // of the folder.
        form->BitBtn2Click();
        EXPECT_TRUE(form->LastRun().IsError());
        EXPECT_TRUE(ui->sawText(form->LastRun().Message));
        EXPECT_FALSE(ui->sawText(QStringLiteral("-- COMPLETED PROCESS --")));
        EXPECT_TRUE(ExistingFiles().isEmpty()) << ExistingFiles().join(' ').toStdString();
        // Cleared away so that the second half fails for the missing parameter row and not for the
        // blocked path again.
        QDir(form->EditIR8AB->text()).removeRecursively();
    }
    ui->clear();
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '2022'"));
    // A new dialog, made after the row is gone, so that nothing read by the first one can hide the
    // loss.
    auto form = MakeForm();
    form->BitBtn2Click();
    EXPECT_TRUE(form->LastRun().IsError());
    EXPECT_EQ(ui->messages().last(), "Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter.");
    EXPECT_TRUE(ExistingFiles().isEmpty()) << ExistingFiles().join(' ').toStdString();
    // The count stays at its starting value because the run ended before it had a result to show.
    EXPECT_EQ(form->lblAmendment->text(), "Amendment : 0");
}

TEST_F(CrimsonLogicDialog, TheChecksStopWithThisDialogsTexts)
{
    SelectThree();
    // A nationality code left unmapped.
    {
        // The unmapped code is taken back at the end of the block; left in place, it would stop
        // the later runs before they reach the gender check.
        db::Transaction undoPlant(*conn);
        exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('NAT', 'XX', 'Unknown')"));
        auto form = MakeForm();
        // A handler returns -1 for a dialog it does not deal with. Here the code setup is
        // rejected, as if the user closed it without mapping the code.
        ui->onDialog([](QDialog& d) { return dynamic_cast<TFormCodeSetup*>(&d) ? int(QDialog::Rejected) : -1; });
        form->BitBtn2Click();
        EXPECT_EQ(ui->messages().last(), "Please setup the IRAS code to continue the IRAS submission!");
        EXPECT_FALSE(QFile::exists(form->Edit1->text()));
    }
    // A gender left empty, then the same employee flagged for IR21.
    exec(QStringLiteral("UPDATE EMPLOYEE SET SEX = NULL WHERE EMP_NO = :E"), {{"E", three[1]}});
    ui->clear();
    auto form = MakeForm();
    // Unticked, so that the employee without a gender is part of the run and the check has someone
    // to find.
    form->chkIR21->setChecked(false);
    QStringList listed;
    // The handler runs while Generate is still in progress, so the grid has to be read here,
    // before the dialog is gone.
    ui->onDialog([&](QDialog& d) {
        auto* grid = dynamic_cast<TFormCodeSetupNAT*>(&d);
        if (!grid)
            return -1;
        EXPECT_EQ(grid->windowTitle(), "Update Gender Dialog");
        for (int r = 0; r < grid->model().rowCount(); ++r)
            listed << grid->model().value(r, QStringLiteral("EMP_NO")).toString();
        return int(QDialog::Rejected);
    });
    form->BitBtn2Click();
    // The grid must hold just the one changed employee, not the whole selection.
    EXPECT_EQ(listed, QStringList{three[1]});
    EXPECT_EQ(ui->messages().last(), "Please fill in gender to continue the IRAS submission!");
    EXPECT_FALSE(QFile::exists(form->Edit1->text()));

    // Works whether or not the employee already has an EMPMISC row.
    exec(QStringLiteral("INSERT OR REPLACE INTO EMPMISC (EMP_NO, IR21) VALUES (:E, 'T')"), {{"E", three[1]}});
    ui->clear();
    // With the box ticked, the flagged employee is left out of the run. The gender is still empty,
    // so passing the check now is due to the exclusion and not to a repair.
    form->chkIR21->setChecked(true);
    form->BitBtn2Click();
    EXPECT_FALSE(ui->sawText(QStringLiteral("Please fill in gender to continue the IRAS submission!")));
    EXPECT_TRUE(ui->sawText(QStringLiteral("-- COMPLETED PROCESS --"))) << ui->texts().join('\n').toStdString();
}
