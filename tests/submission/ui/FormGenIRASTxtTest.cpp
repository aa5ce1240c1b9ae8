// "Progress Indicator" over three demo employees: its creation, Cancel answered Yes during the IR8A
// loop, an error while writing, the completion message and the error listing as a PDF.
#include "engine/GenerationFixture.h"
#include "submission/ui/FormGenIRASTxt.h"
#include "support/ScriptedUi.h"
#include "support/WindowPasses.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class GeneratorWindow : public generation_test::GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        three = rows(QStringLiteral("SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN P_HTRX H ON H.EMPCODE = S.EMP_NO AND "
                                    "H.PERIOD LIKE '2022%' WHERE S.USERID = 'MASTER' ORDER BY S.EMP_NO LIMIT 3"));
        ASSERT_EQ(three.size(), 3);
        context.SelectionFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO IN ('%1')").arg(three.join(QStringLiteral("','")));
        options.Ir8aFile = dir.filePath(QStringLiteral("IR8A.TXT"));
        options.Ir8sFile = dir.filePath(QStringLiteral("IR8S.TXT"));
        options.RunDate = QDate(2023, 1, 3);
    }

    QTemporaryDir dir;
    QStringList three;
    IncomeTaxRunOptions options;
    testing_support::ScriptedUiGuard ui;
};

} // namespace

TEST_F(GeneratorWindow, CreationBlanksEveryPostalCodeAndTheUsersErrorRows)
{
    exec(QStringLiteral("INSERT INTO IRAS_ADDR (EMP_NO, POSTAL_CODE) VALUES ('X', '123456')"));
    exec(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('MASTER', 'old'), ('OTHER', 'kept')"));
    TFormGenIRASTxt form(*conn, context);
    EXPECT_EQ(FormGenIRASTxt, &form);
    EXPECT_EQ(form.windowTitle(), "Progress Indicator");
    EXPECT_EQ(form.size(), QSize(373, 56));
    EXPECT_EQ(form.Button1->text(), "&Cancel");
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRAS_ADDR WHERE POSTAL_CODE <> ''")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM ERRORLOG ORDER BY rowid")), QStringList{"kept"});
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(GeneratorWindow, ARunOfThreeEmployeesEndsWithTheCompletionMessage)
{
    TFormGenIRASTxt form(*conn, context);
    const IncomeTaxRunResult& result = form.GenerateIncomeTaxFiles(options);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.LabelIR8A, "Total IR8A Employee Count : 3");
    EXPECT_EQ(form.Label1->text(), "All files have been generated successfully.");
    EXPECT_EQ(form.Button1->text(), "&Close");
    EXPECT_EQ(ui->messages(), QStringList{"-- COMPLETED PROCESS --"});
    EXPECT_TRUE(QFile::exists(options.Ir8aFile));
}

TEST_F(GeneratorWindow, CancelAnsweredYesAfterTheFirstEmployeeLeavesNoFile)
{
    // Cancel is pressed at an exact step: the bar moves at each one.
    testing_support::EveryStepAPass everyStep;
    TFormGenIRASTxt form(*conn, context);
    // The Cancel button is pressed while the first employee's record is written.
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, &form, [&](int value) {
        if (value == 2 && form.Label1->text().startsWith(QLatin1String("IR8A Process Employee ")))
            form.Button1->click();
    });
    ui->answer(ui::Answer::Yes, QStringLiteral("Cancel the process.........."));
    const IncomeTaxRunResult& result = form.GenerateIncomeTaxFiles(options);
    EXPECT_TRUE(result.IsCancelled());
    EXPECT_EQ(form.Label1->text(), "User cancels the process....");
    EXPECT_FALSE(QFile::exists(options.Ir8aFile));
    EXPECT_EQ(ui->pendingAnswers(), 0);
    EXPECT_FALSE(ui->sawText(QStringLiteral("-- COMPLETED PROCESS --")));
}

TEST_F(GeneratorWindow, CancelAnsweredNoGoesOn)
{
    // Cancel is pressed at an exact step: the bar moves at each one.
    testing_support::EveryStepAPass everyStep;
    TFormGenIRASTxt form(*conn, context);
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, &form, [&](int value) {
        if (value == 2 && form.Label1->text().startsWith(QLatin1String("IR8A Process Employee ")))
            form.Button1->click();
    });
    ui->answer(ui::Answer::No, QStringLiteral("Cancel the process.........."));
    EXPECT_TRUE(form.GenerateIncomeTaxFiles(options).IsOk());
    EXPECT_TRUE(QFile::exists(options.Ir8aFile));
}

TEST_F(GeneratorWindow, AnErrorWhileWritingLeavesNoFileAndShowsItsText)
{
    exec(QStringLiteral("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = :E"), {{"E", three[1]}});
    TFormGenIRASTxt form(*conn, context);
    // The employee's row cannot be logged once the table is gone.
    exec(QStringLiteral("DROP TABLE ERRORLOG"));
    const IncomeTaxRunResult& result = form.GenerateIncomeTaxFiles(options);
    ASSERT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains("ERRORLOG")) << result.Message.toStdString();
    EXPECT_TRUE(ui->sawText(result.Message));
    EXPECT_EQ(form.Label1->text(), result.Message);
    EXPECT_FALSE(QFile::exists(options.Ir8aFile));
}

TEST_F(GeneratorWindow, LoggedRowsAreListedInAPdfInsteadOfTheCompletionMessage)
{
    exec(QStringLiteral("UPDATE EMPLOYEE SET SEX = '', DOB = NULL WHERE EMP_NO = :E"), {{"E", three[0]}});
    report::OutputGuard output;
    TFormGenIRASTxt form(*conn, context);
    const IncomeTaxRunResult& result = form.GenerateIncomeTaxFiles(options);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.ErrorsLogged);
    EXPECT_FALSE(ui->sawText(QStringLiteral("-- COMPLETED PROCESS --")));
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    EXPECT_EQ(output->last(report::RecordingOutput::Kind::Preview)->caption, "Error Report");
    EXPECT_EQ(form.ErrorListing().page().orientation(), report::Orientation::Landscape);
    const report::RenderedReport& listed = output->last(report::RecordingOutput::Kind::Preview)->rendered;
    EXPECT_TRUE(listed.layoutFaults().isEmpty()) << listed.layoutFaults().join('\n').toStdString();

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = dir.filePath(QStringLiteral("errors.pdf"));
    const report::WriteResult written = report::writePdf(form.ErrorListing(), pdf);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("IRASLINE ERROR LISTING"));
    EXPECT_TRUE(text.contains("Date :"));
    const QStringList expected = {QStringLiteral("Employee No %1 Sex cannot be blank !").arg(three[0]),
                                  QStringLiteral("Employee %1 DOB cannot be blank!").arg(three[0])};
    for (const QString& row : expected)
        EXPECT_TRUE(text.contains(row)) << row.toStdString() << "\n" << text.toStdString();
}
