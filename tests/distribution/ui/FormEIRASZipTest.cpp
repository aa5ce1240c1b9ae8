// "Annual Tax Statement" over the demo company (user MASTER) with its "EIRASZIP" settings: the whole
// archive with the real form dialog runs, and with report-step doubles what reaches each hidden dialog
// and what a stop, an empty template or a declined zip leaves behind.
#include "distribution/ui/FormEIRASZip.h"
#include "distribution/ui/TaxArchiveDemo.h"
#include "distribution/ArchiveFiles.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/paths/Paths.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using archive_test::fileBytes;
using archive_test::zipEntries;

// One entry per call of a step double, in run order, so entry i lines up with generations[i] and
// with row i of an expected table. The caption is copied while the step runs because QrFormMenu is
// null again once the run has ended.
struct StepSeen {
    int mode;
    QString caption;
    QString reportName;
    QString folder;
    QString fileTemplate;
    QString batch;
};

// Runs the form in one of two ways: with no factory and real generation, or with doubles that
// record their input and write just enough for the zip and manifest to be made. The tests then
// compare labels, messages, P_HIST2 rows and the files on disk.
class AnnualTaxStatement : public archive_test::TaxArchiveDemo {
protected:
    void SetUp() override
    {
        TaxArchiveDemo::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before root is used.
        if (HasFatalFailure())
            return;
        // The local side of C:\ARCHIVE\IRAS\MASTER\, where recordStep puts its PDFs through
        // mapWindowsPath and where pdfsLeft looks for them.
        userFolder = paths::join(root, QStringLiteral("MASTER"));

        // Four registrations cover five reports: EIR8A and EIR8ASUP share the IR8A step and differ
        // by mode, which is why a full run leaves five entries in seen.
        for (ReportStep step : {ReportStep::ExportIr8aPdfs, ReportStep::ExportIr8sPdfs, ReportStep::ExportAppendix8aPdfs,
                                ReportStep::ExportAppendix8bPdfs})
            doubles.Register(step, [this](const ReportStepInput& in) { return recordStep(in); });
    }
    // A report step double: what the dialog handed over, then one PDF and its log row for E00001.
    ReportStepResult recordStep(const ReportStepInput& in)
    {
        seen.push_back({in.options.ReportMode, QrFormMenu ? QrFormMenu->windowTitle() : QStringLiteral("<none>"),
                        in.options.ArchiveReportName, in.options.ArchiveFolder, in.options.ArchiveFileTemplate,
                        in.options.BatchLetter});
        // Returns before a PDF or log row is written, so after a stop the folder holds just the
        // files of the steps that finished.
        if (in.options.ArchiveReportName == failAt)
            return ReportStepResult::From(RunResult::Failure(QStringLiteral("printer on fire")));
        // replace() changes the string it is called on, hence the copy of the const input.
        // "<GPID>_IR8A.pdf" becomes "G00001_IR8A.pdf".
        const QString file = QString(in.options.ArchiveFileTemplate).replace(QStringLiteral("<GPID>"), QStringLiteral("G00001"));
        const QString folder = paths::mapWindowsPath(in.options.ArchiveFolder);
        QDir().mkpath(folder);
        QFile pdf(paths::join(folder, file));
        if (!pdf.open(QIODevice::WriteOnly))
            return ReportStepResult::From(RunResult::Failure(pdf.errorString()));
        pdf.write("%PDF-1.4");
        // DEPT_CODE carries the report name, COL_DESC2 the file name and COL_DESC3 the group id,
        // the same columns the full demo run is checked by. The file name has to match the one on
        // disk.
        testing_support::exec(in.connection,
                              QStringLiteral("INSERT INTO P_HIST2 (USERID, DEPT_CODE, EMP_NO, COL_DESC1, COL_DESC2, COL_DESC3, "
                                             "COL_VAL1) VALUES ('MASTER', :D, 'E00001', '2023-02-05-00:00', :F, 'G00001', 1)"),
                              {{"D", in.options.ArchiveReportName}, {"F", file}});
        return ReportStepResult::From(RunResult::Success(), 1);
    }

    // The form keeps the factory by pointer, so the caller's factory must outlive the returned
    // form. A null factory leaves the real report steps in place.
    std::unique_ptr<TFormEIRASZip> open(const ReportStepFactory* factory, bool realGeneration = false)
    {
        auto form = std::make_unique<TFormEIRASZip>(*conn, context);
        form->Feedback = &feedback;
        form->Factory = factory;
        // Replaces the data generation by one that notes its options and returns a default result,
        // which the form takes as success and goes on to the report step.
        if (!realGeneration)
            form->Generator = [this](db::Connection&, const shell::WorkingContext&, const GenerationOptions& options,
                                     RunFeedback&) {
                generations.push_back(options);
                return GenerationResult();
            };
        return form;
    }

    // Same order as ReportNames, which is also the run order, so the list reads as progress:
    // finished steps first, then the running one, then the waiting ones.
    QStringList labels(const TFormEIRASZip& form) const
    {
        return {form.LabelSIR8A->text(), form.LabelSIR8S->text(), form.LabelSApp8A->text(), form.LabelSIR8ASupp->text(),
                form.LabelSApp8B->text()};
    }
    QStringList rootFiles(const QString& pattern) const
    {
        return QDir(root).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // A folder that does not exist gives an empty list as well, so an empty result means no PDF is
    // left, whether or not the folder itself remains.
    QStringList pdfsLeft() const
    {
        return QDir(userFolder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files, QDir::Name);
    }
    // Only updates: a key without a row in PSPARA stays absent and no error is raised. Leaving out
    // the format clears FORMAT along with the new parameter.
    void setting(const char* key, const QString& parameter, const QString& format = {})
    {
        exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = :P, FORMAT = :F WHERE CODE = 'EIRASZIP' AND \"KEY\" = :K"),
             {{"P", parameter}, {"F", format}, {"K", QString::fromLatin1(key)}});
    }

    testing_support::ScriptedUiGuard ui;
    RecordingRunFeedback feedback;
    QString userFolder;
    ReportStepFactory doubles;
    std::vector<StepSeen> seen;
    std::vector<GenerationOptions> generations;
    // Report name at which recordStep fails, for example "EIR8S". Left empty, it matches none of
    // the five reports.
    QString failAt;
};

} // namespace

TEST_F(AnnualTaxStatement, TheFormOpensWithItsBatchChoicesAndWaitingLabels)
{
    TFormEIRASZip form(*conn, context);
    EXPECT_EQ(FormEIRASZip, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Annual Tax Statement"));
    EXPECT_EQ(form.ArchiveModule, QStringLiteral("EIRASZIP"));
    EXPECT_EQ(form.ReportNames, (QStringList{"EIR8A", "EIR8S", "EAPP8A", "EIR8ASUP", "EAPP8B"}));
    QStringList items;
    // Joins the visible text and the stored code of each choice, so one comparison covers wording,
    // code and order.
    for (int i = 0; i < form.cbbBATCH->count(); ++i)
        items << form.cbbBATCH->itemText(i) + '=' + form.cbbBATCH->itemData(i).toString();
    EXPECT_EQ(items, (QStringList{"Original=O", "Amendment=A", "Final record=Z"}));
    // The batch value is the item's data, "O", and not its text "Original".
    EXPECT_EQ(form.BatchValue(), QStringLiteral("O"));
    EXPECT_EQ(labels(form), QStringList(5, QStringLiteral("[...]")));
    EXPECT_EQ(form.BitBtnGenerate->text(), QStringLiteral("&Generate"));
}

TEST_F(AnnualTaxStatement, OriginalArchivesEveryDocumentOfTheDemoIntoTheZipAndTheManifest)
{
    auto form = open(nullptr, true);
    // Goes through the button, so the connection from the click to the handler is tested too; the
    // tests with doubles call the handler directly.
    form->BitBtnGenerate->click();
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    EXPECT_EQ(labels(*form), QStringList(5, QStringLiteral("[ Completed ]")));
    EXPECT_EQ(QrFormMenu, nullptr);

    const QStringList logged = rows(QStringLiteral("SELECT COL_DESC2 FROM P_HIST2 WHERE USERID = 'MASTER' ORDER BY 1"));
    // With five reports, more than five rows means at least one report wrote several documents, so
    // the order checks below have something to work on.
    ASSERT_GT(logged.size(), 5);
    const QStringList zips = rootFiles(QStringLiteral("*.zip"));
    const QStringList manifests = rootFiles(QStringLiteral("*.csv"));
    ASSERT_EQ(zips.size(), 1);
    ASSERT_EQ(manifests.size(), 1);
    EXPECT_TRUE(zips[0].startsWith(QStringLiteral("IRAS_SG01_"))) << zips[0].toStdString();
    // Exactly the zip and the manifest: the run may leave no work file beside them.
    EXPECT_EQ(QDir(root).entryList(QDir::Files).size(), 2);
    // Compares names and order, so the entries must come out sorted by file name just as the query
    // sorts them.
    EXPECT_EQ(zipEntries(paths::join(root, zips[0])), logged);
    EXPECT_TRUE(pdfsLeft().isEmpty());
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Backup completed. Files Compressed : %1").arg(logged.size())});

    // By employee, then document order: an employee with IR8A and Appendix 8A lists the IR8A first.
    const QStringList lines = QString::fromLatin1(fileBytes(paths::join(root, manifests[0]))).split(QStringLiteral("\r\n"));
    // The header and the empty piece after the final line break add two: 7 documents would give 9
    // pieces.
    ASSERT_EQ(lines.size(), logged.size() + 2);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Worker,Pay_Group,")));
    EXPECT_EQ(lines.last(), QString());
    // Joins the log with itself to find employees having both an IR8A and an Appendix 8A. In the
    // split row, pair[1] is the IR8A file and pair[2] the Appendix 8A file.
    const QStringList both = rows(QStringLiteral(
        "SELECT A.COL_DESC3 || '|' || A.COL_DESC2 || '|' || B.COL_DESC2 FROM P_HIST2 A JOIN P_HIST2 B ON B.EMP_NO = A.EMP_NO "
        "AND B.USERID = A.USERID WHERE A.USERID = 'MASTER' AND A.DEPT_CODE = 'EIR8A' AND B.DEPT_CODE = 'EAPP8A'"));
    ASSERT_FALSE(both.isEmpty());
    const QStringList pair = both.first().split('|');
    int ir8aLine = -1;
    int app8aLine = -1;
    // Skips the header at 0 and the empty last piece, so i is also the document's running number:
    // the first line carries 1001, the second 1002.
    for (int i = 1; i < lines.size() - 1; ++i) {
        const QStringList columns = lines[i].split(',');
        // Has to stop the test, since columns 7 and 9 are read next. A comma inside a value would
        // also show up here as an eleventh column.
        ASSERT_EQ(columns.size(), 10) << lines[i].toStdString();
        EXPECT_EQ(columns[7], QString::number(1000 + i));
        EXPECT_EQ(columns[2], QStringLiteral("2022-12-31-00:00"));
        if (columns[9] == pair[1])
            ir8aLine = i;
        if (columns[9] == pair[2])
            app8aLine = i;
    }
    // Both positions start at -1, so this also proves that the file name was found in the
    // manifest.
    EXPECT_GT(ir8aLine, 0);
    // Between them only the same employee's other documents (its IR8S).
    ASSERT_GT(app8aLine, ir8aLine);
    for (int i = ir8aLine + 1; i < app8aLine; ++i)
        EXPECT_EQ(lines[i].section(',', 0, 0), lines[ir8aLine].section(',', 0, 0)) << lines[i].toStdString();
}

TEST_F(AnnualTaxStatement, EachHiddenDialogGetsItsModeCaptionTemplateFolderAndTheChosenBatch)
{
    auto form = open(&doubles);
    // Index 1 is Amendment, code A. Moving away from the preselected Original shows that the
    // choice is really passed on.
    form->cbbBATCH->setCurrentIndex(1);
    form->BitBtnGenerateClick();
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    const QString folder = QStringLiteral("C:\\ARCHIVE\\IRAS\\MASTER\\");
    // Rows stand in run order, which is not the order of the modes. EIR8ASUP shares its caption
    // with EIR8A, so only mode, report name and template tell the two apart.
    const struct {
        int mode;
        const char* caption;
        const char* report;
        const char* fileTemplate;
    } expected[] = {
        {1001, "IR8A Form Print Dialog", "EIR8A", "<GPID>_IR8A.pdf"},
        {1005, "IR8S Form Print Dialog", "EIR8S", "<GPID>_IR8S.pdf"},
        {1003, "Appendix 8A Form Print Dialog", "EAPP8A", "<GPID>_APP8A.pdf"},
        {1002, "IR8A Form Print Dialog", "EIR8ASUP", "<GPID>_IR8ASUP.pdf"},
        {1004, "Appendix 8B Form Print Dialog", "EAPP8B", "<GPID>_APP8B.pdf"},
    };
    // Both sizes must hold before the loop, which uses one index for seen, generations and
    // expected.
    ASSERT_EQ(seen.size(), 5u);
    ASSERT_EQ(generations.size(), 5u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].mode, expected[i].mode);
        EXPECT_EQ(seen[i].caption, QString::fromLatin1(expected[i].caption));
        EXPECT_EQ(seen[i].reportName, QString::fromLatin1(expected[i].report));
        EXPECT_EQ(seen[i].fileTemplate, QString::fromLatin1(expected[i].fileTemplate));
        EXPECT_EQ(seen[i].folder, folder);
        EXPECT_EQ(seen[i].batch, QStringLiteral("A")) << seen[i].mode;
        EXPECT_EQ(generations[i].Batch, QStringLiteral("A")) << seen[i].mode;
    }
    EXPECT_EQ(QrFormMenu, nullptr);
}

TEST_F(AnnualTaxStatement, AFailingStepShowsItsErrorOnceAndEndsTheRunWithoutZipOrManifest)
{
    failAt = QStringLiteral("EIR8S");
    auto form = open(&doubles);
    form->BitBtnGenerateClick();
    EXPECT_TRUE(form->LastRun().IsError());
    // The label of the failing step stays at Generating and the later ones are never touched, so
    // the labels show where the run stopped.
    EXPECT_EQ(labels(*form), (QStringList{"[ Completed ]", "[ Generating ]", "[...]", "[...]", "[...]"}));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("printer on fire")});
    EXPECT_TRUE(rootFiles(QStringLiteral("*.zip")).isEmpty());
    EXPECT_TRUE(rootFiles(QStringLiteral("*.csv")).isEmpty());
    // The IR8A step had finished, so its PDF stays after the stop; it is the next run that removes
    // it.
    EXPECT_EQ(pdfsLeft(), QStringList{QStringLiteral("G00001_IR8A.pdf")});
    EXPECT_EQ(QrFormMenu, nullptr);

    // The next run starts over: the labels, the log rows and the folder's PDFs of the last one go.
    failAt.clear();
    seen.clear();
    form->BitBtnGenerateClick();
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    EXPECT_EQ(labels(*form), QStringList(5, QStringLiteral("[ Completed ]")));
    // The stopped run left one row, for IR8A. Without the clean-up at the start of the second run
    // the count would be six.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM P_HIST2 WHERE USERID = 'MASTER'")), QStringList{"5"});
}

TEST_F(AnnualTaxStatement, AnEmptyAppendix8bTemplateStopsTheRunOnlyWhenThereAreAppendix8bRecords)
{
    setting("APP8B", QString());
    // Starts from the real steps and replaces three, so Appendix 8B still runs for real and meets
    // the empty template itself.
    ReportStepFactory factory = ReportStepFactory::Default();
    for (ReportStep step : {ReportStep::ExportIr8aPdfs, ReportStep::ExportIr8sPdfs, ReportStep::ExportAppendix8aPdfs})
        factory.Register(step, [this](const ReportStepInput& in) { return recordStep(in); });
    // Guards the premise: without 2022 records in the demo the empty template would not stop the
    // run.
    ASSERT_FALSE(rows(QStringLiteral("SELECT EMP_NO FROM APPD8B WHERE YEAR = '2022'")).isEmpty());

    auto form = open(&factory);
    form->BitBtnGenerateClick();
    EXPECT_TRUE(form->LastRun().IsError());
    EXPECT_EQ(labels(*form), (QStringList{"[ Completed ]", "[ Completed ]", "[ Completed ]", "[ Completed ]",
                                          "[ Generating ]"}));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("The archive file name template is empty.")});
    EXPECT_TRUE(rootFiles(QStringLiteral("*.zip")).isEmpty());
    EXPECT_TRUE(rootFiles(QStringLiteral("*.csv")).isEmpty());
    // IR8A, IR8S, APP8A and IR8ASUP: three doubles, of which the IR8A one ran twice.
    EXPECT_EQ(pdfsLeft().size(), 4);

    // Without Appendix 8B records the empty template writes nothing and the archive is made.
    exec(QStringLiteral("DELETE FROM APPD8B"));
    ui->clear();
    form->BitBtnGenerateClick();
    ASSERT_TRUE(form->LastRun().IsOk()) << form->LastRun().Message.toStdString();
    EXPECT_EQ(rootFiles(QStringLiteral("*.zip")).size(), 1);
    EXPECT_EQ(rootFiles(QStringLiteral("*.csv")).size(), 1);
}

TEST_F(AnnualTaxStatement, ADeclinedZipOverwriteKeepsThePdfsAndWritesNoManifest)
{
    // Undated names, so the zip of an earlier run is in the way.
    setting("ZIPFILE", QStringLiteral("IRAS_<GROUP>.zip"));
    setting("MANIFESTFILE", QStringLiteral("IRAS_<GROUP>.csv"));
    // No run has happened yet, so the archive folder may not exist and the earlier zip could not
    // be created.
    ASSERT_TRUE(QDir().mkpath(root));
    // The name the new template yields, with <GROUP> replaced by SG01. If they differed, the
    // overwrite question would not come up.
    const QString zip = paths::join(root, QStringLiteral("IRAS_SG01.zip"));
    {
        // The inner block closes the file, so its content is on disk before the run looks at it.
        QFile earlier(zip);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    ui->answer(ui::Answer::No, QStringLiteral("Zip file already exists, Do you wish to overwrite it?"));
    auto form = open(&doubles);
    form->BitBtnGenerateClick();
    EXPECT_TRUE(form->LastRun().IsError());
    // The scripted No was used up, which proves that the overwrite question was asked.
    EXPECT_EQ(ui->pendingAnswers(), 0);
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("The archive was not written. The PDF files remain in ") +
                                          QDir::toNativeSeparators(userFolder) + '.'});
    EXPECT_EQ(fileBytes(zip), "earlier");
    EXPECT_TRUE(rootFiles(QStringLiteral("*.csv")).isEmpty());
    EXPECT_EQ(pdfsLeft().size(), 5);
    // All five steps had finished before the question, so the labels say Completed although the
    // run as a whole ends in an error.
    EXPECT_EQ(labels(*form), QStringList(5, QStringLiteral("[ Completed ]")));
}
