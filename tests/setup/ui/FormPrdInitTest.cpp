/*
 * Checks the period initialization: its window, the run without a window and the offer to
 * recalculate CPF. Most tests plant a wrong figure in YTDEMPL and look afterwards whether it is
 * still there, which tells whether a run took place and was kept. RECALCULATE_CPF in IR8APARA
 * decides whether the offer is made, and a successful run sets it. Questions are answered in
 * advance through the ui guard, and the report a run produces is caught by an output guard that
 * must exist before the run starts.
 */
#include "setup/ui/FormPrdInit.h"

#include "../SetupFixture.h"
#include "platform/report/Report.h"
#include "setup/ui/FormParam.h"
#include "support/ScriptedUi.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Adds the year of the run and a few readings of the tables. The counts come back as text, so they
// are compared with texts such as "0".
class FormPrdInitTest : public setup_fixture::AdminDemoTestOf<testing_support::ScriptedUiGuard> {
protected:
    void SetUp() override
    {
        AdminDemoTestOf::SetUp();
        ctx.IncomeYear = QStringLiteral("2022");
    }
    QString bonusRows() { return one(QStringLiteral("SELECT COUNT(*) FROM EMPBONUS")); }
    // Reads the flag of one row, while the tests clear it in the whole table.
    QString flag()
    {
        return one(QStringLiteral("SELECT RECALCULATE_CPF FROM IR8APARA WHERE YEAR = '2022' AND CO_REG = '199901234K'"));
    }
    // A stored figure every run corrects.
    void plantWrongFigure() { exec(QStringLiteral("UPDATE YTDEMPL SET OWCPFEMPEE = 1 WHERE PERIOD = '202203'")); }
    // Counts the planted value in all periods, not just in March. A test that expects no run
    // therefore compares with the count taken right after planting.
    QString plantedLeft() { return one(QStringLiteral("SELECT COUNT(*) FROM YTDEMPL WHERE OWCPFEMPEE = 1")); }
};

} // namespace

TEST_F(FormPrdInitTest, ShowsItsLabelsButtonsAndTheBoxesOnlyAfterF10)
{
    TFormPrdInit form(*conn, ctx);
    EXPECT_EQ(form.windowTitle(), "Period Initialize");
    EXPECT_EQ(form.Panel1->text(), "Process Pay Transaction");
    QStringList labels;
    for (QLabel* l : {form.Label1, form.Label2, form.Label3, form.Label4})
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"This function will compute:", "1. Voluntary Contribution", "2. Supplementary Bonus",
                                   "3. CPF contribution"}));
    EXPECT_EQ(form.BitBtn1->text(), "&Process");
    EXPECT_EQ(form.BitBtn3->text(), "&Cancel");
    form.show();
    for (QCheckBox* box : {form.CheckBox1, form.CheckBoxClear, form.CheckBoxExclude, form.CheckBoxCPFMax})
        EXPECT_FALSE(box->isVisible()) << box->text().toStdString();
    // The key is given to the handler directly. The form has to be shown first, as isVisible is
    // false for a box in a window that is not on the screen.
    form.FormKeyDown(Qt::Key_F10);
    for (QCheckBox* box : {form.CheckBox1, form.CheckBoxClear, form.CheckBoxExclude})
        EXPECT_TRUE(box->isVisible()) << box->text().toStdString();
    // F10 reveals three of the four boxes; this one stays hidden.
    EXPECT_FALSE(form.CheckBoxCPFMax->isVisible());
    EXPECT_EQ(form.CheckBoxClear->text(), "Clear  Voluntary record ?");

    // Whatever the user chose, the next show starts with the voluntary clearing unticked.
    EXPECT_FALSE(form.CheckBoxClear->isChecked());
    form.CheckBoxClear->setChecked(true);
    form.hide();
    form.show();
    EXPECT_FALSE(form.CheckBoxClear->isChecked());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_F(FormPrdInitTest, F11EmptiesEveryBonusRecordOnlyAfterYes)
{
    // Makes sure there is a bonus record to lose; in an empty table the answers No and Yes could
    // not be told apart.
    exec(QStringLiteral("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('E00001', '202112', 'B', 100)"));
    const QString before = bonusRows();
    ASSERT_NE(before, "0");
    TFormPrdInit form(*conn, ctx);
    form.show();
    const QString question = QStringLiteral("Are you sure you want to clear Bonus which affect the variance report?");
    // No must leave both the records and the window. Yes then empties the table and closes the
    // window, and the same key is used for both.
    ui->answer(ui::Answer::No, question);
    form.FormKeyDown(Qt::Key_F11);
    EXPECT_EQ(bonusRows(), before);
    EXPECT_TRUE(form.isVisible());
    ui->answer(ui::Answer::Yes, question);
    form.FormKeyDown(Qt::Key_F11);
    EXPECT_EQ(bonusRows(), "0");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_F(FormPrdInitTest, AYearWithoutPayrollParametersSaysSoAndRunsNothing)
{
    exec(QStringLiteral("DELETE FROM PAYPARA1 WHERE YEAR = '2022'"));
    // Planted before the form is made, so that the count covers the constructor as well as the
    // click on Process.
    plantWrongFigure();
    const QString planted = plantedLeft();
    TFormPrdInit form(*conn, ctx);
    EXPECT_EQ(ui->messages(), QStringList{"Database Year not defined ! "});
    // The year is reported once when the form is made and again, in longer words, when Process is
    // tried; the false result and the untouched figures show that no run followed.
    EXPECT_FALSE(form.BitBtn1Click());
    EXPECT_TRUE(ui->sawText(QStringLiteral("2022 Database Year not defined !\r\n\r\nYou never define parameter on year: 2022")));
    EXPECT_EQ(plantedLeft(), planted);
}

TEST_F(FormPrdInitTest, UnreadableTablesAreNamedAndNothingRuns)
{
    plantWrongFigure();
    const QString planted = plantedLeft();
    // The table is dropped before the form is made, because it is the constructor that reports the
    // table it cannot open.
    exec(QStringLiteral("DROP TABLE CPFTRX"));
    TFormPrdInit form(*conn, ctx);
    // An assertion and not an expectation, since front() below needs a message to be there.
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().front().startsWith(QStringLiteral("error in opening file! ")));
    EXPECT_TRUE(ui->messages().front().contains(QStringLiteral("CPFTRX"))) << ui->messages().front().toStdString();
    EXPECT_FALSE(form.BitBtn1Click());
    EXPECT_EQ(plantedLeft(), planted);
}

TEST_F(FormPrdInitTest, AnUnseenRunPreviewsTheCheckingReportOfItsWarnings)
{
    const QString pr = one(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"));
    // Gives one employee a voluntary fund that draws a warning, so the run has something to put in
    // its checking report.
    exec(QStringLiteral("UPDATE EMPLOYEE SET ER_VOLNTRY_FUND = 1 WHERE EMP_NO = :E"), {{"E", pr}});
    plantWrongFigure();
    // Must stand before the run: it collects the preview, which the test then reads back as pages
    // and texts.
    report::OutputGuard output;
    EXPECT_TRUE(RunPeriodInitializeUnseen(*conn, ctx));
    // The global pointer to the form must be null again once the unseen run is over.
    EXPECT_EQ(FormPrdInit, nullptr);
    EXPECT_EQ(plantedLeft(), "0");
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(preview->caption, "Checking report");
    ASSERT_EQ(preview->rendered.pageCount(), 1);
    const QStringList texts = preview->rendered.pages.front().texts();
    EXPECT_TRUE(texts.contains("ERROR CHECKING REPORT ")) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Warning !,Employee : %1 Voluntary not defined !").arg(pr)))
        << texts.join('\n').toStdString();
    EXPECT_TRUE(preview->rendered.layoutFaults().isEmpty()) << preview->rendered.layoutFaults().join('\n').toStdString();
}

TEST_F(FormPrdInitTest, SavingTheParametersOffersTheRecalculationWhileTheFlagIsUnset)
{
    const QString question = QStringLiteral("Do you want to RECALCULATE CPF ?");
    // Saves the parameters once with the given answer to the offer. Cancel is not an answer here
    // but means that no question is expected, so nothing is queued; the check of pendingAnswers
    // then shows that a queued answer was used.
    const auto save = [&](ui::Answer offer) {
        TFormParam form(*conn, ctx);
        form.FormShow();
        form.setValue(QStringLiteral("DESIGNATION"), QStringLiteral("HR Director"));
        if (offer != ui::Answer::Cancel)
            ui->answer(offer, question);
        form.wwDBNavigator1PostClick();
        EXPECT_EQ(ui->pendingAnswers(), 0) << ui->texts().join('\n').toStdString();
    };
    exec(QStringLiteral("UPDATE IR8APARA SET RECALCULATE_CPF = 0"));
    // Planted before the trigger below exists, as that trigger aborts an update of a March 2022
    // row and would stop this one too.
    plantWrongFigure();
    const QString planted = plantedLeft();

    save(ui::Answer::No);
    EXPECT_EQ(flag(), "0");
    EXPECT_EQ(plantedLeft(), planted);

    // A run that fails leaves every row and the flag.
    exec(QStringLiteral("CREATE TRIGGER refuse_march BEFORE UPDATE ON YTDEMPL WHEN NEW.PERIOD = '202203' "
                        "BEGIN SELECT RAISE(ABORT, 'March is locked'); END"));
    ui->clear();
    save(ui::Answer::Yes);
    EXPECT_TRUE(ui->sawText(QStringLiteral("March is locked")));
    // The flag stays unset after a failed run, so the next save makes the offer again.
    EXPECT_EQ(flag(), "0");
    EXPECT_EQ(plantedLeft(), planted);

    exec(QStringLiteral("DROP TRIGGER refuse_march"));
    save(ui::Answer::Yes);
    EXPECT_EQ(flag(), "1");
    EXPECT_EQ(plantedLeft(), "0");

    // Clears the texts of the earlier saves, in which the question did appear; without this the
    // last check would find it.
    ui->clear();
    save(ui::Answer::Cancel);
    EXPECT_FALSE(ui->sawText(question));
}

TEST_F(FormPrdInitTest, TheMainWindowsOfferAsksOnlyWhileTheFlagIsUnset)
{
    const QString question = QStringLiteral("Do you want to RECALCULATE CPF ?");
    // The demo as it starts brings no question; the flag is cleared after this call to bring it
    // about.
    OfferRecalculateCpf(*conn, ctx);
    EXPECT_FALSE(ui->sawText(question));

    exec(QStringLiteral("UPDATE IR8APARA SET RECALCULATE_CPF = 0"));
    plantWrongFigure();
    ui->answer(ui::Answer::No, question);
    OfferRecalculateCpf(*conn, ctx);
    EXPECT_EQ(flag(), "0");
    // After No the flag and the wrong figures are both left, so the next call offers again.
    EXPECT_NE(plantedLeft(), "0");

    ui->answer(ui::Answer::Yes, question);
    OfferRecalculateCpf(*conn, ctx);
    EXPECT_EQ(flag(), "1");
    EXPECT_EQ(plantedLeft(), "0");
    EXPECT_EQ(ui->pendingAnswers(), 0);

    // A table without the column never asks.
    exec(QStringLiteral("ALTER TABLE IR8APARA DROP COLUMN RECALCULATE_CPF"));
    ui->clear();
    OfferRecalculateCpf(*conn, ctx);
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('\n').toStdString();
}

namespace {

// A demo of 500 employees, every one of them without the dates of a pay group.
class FormPrdInitManyNoticesTest : public setup_fixture::AdminDemoTestOf<testing_support::ScriptedUiGuard> {
protected:
    FormPrdInitManyNoticesTest() : AdminDemoTestOf(500) {}
    void SetUp() override
    {
        AdminDemoTestOf::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before the database is used.
        if (HasFatalFailure())
            return;
        ctx.IncomeYear = QStringLiteral("2022");
        // Without these rows no employee's pay group has its dates, so each of the 500 draws a
        // notice.
        exec(QStringLiteral("DELETE FROM PGRP_TRX"));
    }
};

} // namespace

// One notice per employee must not mean 500 boxes: the user gets a single box with the count and
// the first ten, and the checking report carries the full list.
TEST_F(FormPrdInitManyNoticesTest, ANoticePerEmployeeGivesABoxOfTenLinesAndTheCheckingReportOfAll)
{
    const QStringList employees = column(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"));
    ASSERT_EQ(employees.size(), 500);
    report::OutputGuard output;
    EXPECT_TRUE(RunPeriodInitializeUnseen(*conn, ctx));

    ASSERT_EQ(ui->messages().size(), 1) << ui->messages().join('\n').left(2000).toStdString();
    // Empty lines are skipped, so spacing in the box does not upset the count of eleven: one
    // heading and ten notices.
    const QStringList box = ui->messages().front().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(box.size(), 11) << "the count, then ten notices";
    EXPECT_TRUE(box.front().startsWith(QStringLiteral("500 warnings"))) << box.front().toStdString();
    // The heading is at index 0, so notice i stands at i + 1. The notices must follow the order of
    // the employee numbers.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(box[i + 1], QStringLiteral("Employee#%1 Warning , Pay Group STD not defined !").arg(employees[i]));

    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    // The texts of the pages are gathered into one list, because 500 notices may run over several
    // pages and a notice may stand on whichever it falls.
    QStringList texts;
    for (const auto& page : output->last(report::RecordingOutput::Kind::Preview)->rendered.pages)
        texts << page.texts();
    for (const QString& emp : employees)
        EXPECT_TRUE(texts.contains(QStringLiteral("Employee#%1 Warning , Pay Group STD not defined !").arg(emp)))
            << emp.toStdString();
}
