// The annual tax statement archive run on the demo company of each kind, with a document double in
// place of the form dialog: the settings checked first, the user's log and folder cleared, the five
// steps in order with their templates, the manifest and zip, and what each stop leaves behind.
#include "distribution/AnnualTaxArchive.h"
#include "distribution/ArchiveFiles.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/zip/FolderZip.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <deque>
#include <gtest/gtest.h>

using namespace distribution;
using testing_support::exec;

namespace {

using archive_test::fileBytes;
using archive_test::zipEntries;

// Each test sets up settings and documents in the fixture, calls run, and compares the result with
// the recorded step inputs, the feedback, the log table and the files left on disk. The run under
// test gets three callables: a document double that writes a tiny PDF and a log row per listed
// employee, the real zip function behind a counter, and a clock fixed at this time, so names that
// carry date and time can be written as constants. What steers a run, such as failAt, stopAtStep
// and answers, has to be set before run is called.
const QDateTime RunAt(QDate(2023, 2, 5), QTime(14, 5, 9));
const QString User = QStringLiteral("ARCHU");

// The gpid replaces <GPID> in the step's file name, while the employee number goes into the log
// row alone.
struct Document {
    const char* empNo;
    const char* gpid;
};

class TaxStatementArchive : public testing_support::RolledBackDemoTest<> {
protected:
    void SetUp() override
    {
        RolledBackDemoTest::SetUp();
        // A fatal failure in the base set-up returns from that method only. Without this check the
        // lines below would go on with a connection that may not be there.
        if (HasFatalFailure())
            return;
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = User;
        context.WorkFolder = QStringLiteral("C:\\TEMP");
        // The Windows path is translated to a local folder. It has to agree with the archive
        // folder in the demo's settings, because the steps are expected to receive
        // C:\ARCHIVE\IRAS\ARCHU\.
        root = paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE\\IRAS"));
        // The PDFs are collected in a folder per user. The zip and the manifest go one level
        // higher, into root.
        userFolder = paths::join(root, User);
        // The fixture of three rows: header "yes", no delimiter row, the demo's "RNO" 1000 and group SG01.
        setting("MANIFESTHEADER", "yes");
        exec(*conn, QStringLiteral("DELETE FROM PSPARA WHERE CODE = 'EIRASZIP' AND \"KEY\" = 'DELIMETER'"));
        // Three documents in two steps. The other reports have no entry, so their steps succeed
        // without writing a file.
        documents["EIR8A"] = {{"E001", "G1"}, {"E002", "G2"}};
        documents["EAPP8A"] = {{"E001", "G1"}};
    }
    void TearDown() override
    {
        QDir(root).removeRecursively();
        RolledBackDemoTest::TearDown();
    }

    // This is an UPDATE, so it changes nothing when the key has no row: a test can alter an
    // existing setting with it but not add one.
    void setting(const char* key, const QString& parameter)
    {
        exec(*conn, QStringLiteral("UPDATE PSPARA SET PARAMETER = :P WHERE CODE = 'EIRASZIP' AND \"KEY\" = :K"),
             {{"P", parameter}, {"K", QString::fromLatin1(key)}});
    }
    // The part of the file name before the first underscore is stored as well: G1_IR8A.pdf gives
    // G1. The order value records which of the five forms the row belongs to.
    void logRow(const QString& user, const QString& report, const QString& empNo, const QString& file, int order)
    {
        exec(*conn,
             QStringLiteral("INSERT INTO P_HIST2 (USERID, DEPT_CODE, EMP_NO, COL_DESC1, COL_DESC2, COL_DESC3, COL_VAL1) "
                            "VALUES (:U, :D, :E, '2023-02-05-00:00', :F, :G, :V)"),
             {{"U", user}, {"D", report}, {"E", empNo}, {"F", file}, {"G", file.section('_', 0, 0)}, {"V", order}});
    }
    QStringList logRows()
    {
        return testing_support::column(
            *conn, QStringLiteral("SELECT USERID || '/' || DEPT_CODE || '/' || EMP_NO FROM P_HIST2 ORDER BY 1"));
    }
    // Qt matches the name filter without regard to case, so a file ending in .PDF is found too.
    // The list is sorted by name, and a missing folder gives an empty one.
    QStringList pdfsLeft() const
    {
        return QDir(userFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    // The document double: each employee's PDF named by the step's template in the step's folder, and
    // its log row with the document order of the real exports.
    RunResult runStep(const TaxStatementStepInput& in)
    {
        const QString report = QString::fromLatin1(in.Step.ReportName);
        // Recorded before the failure check, so a step that fails is counted among the inputs as
        // well.
        inputs << QStringList{report, QString::number(in.Step.ReportMode), in.FileTemplate, in.ArchiveFolder, in.Batch}
                      .join('|');
        if (report == failAt)
            return RunResult::Failure(QStringLiteral("printer on fire"));
        static const QMap<QString, int> order{
            {"EIR8A", 1}, {"EIR8S", 2}, {"EAPP8A", 3}, {"EIR8ASUP", 4}, {"EAPP8B", 5}};
        const QString folder = paths::mapWindowsPath(in.ArchiveFolder);
        QDir().mkpath(folder);
        // A report without an entry yields an empty list, and the loop does nothing.
        for (const Document& d : documents.value(report)) {
            const QString file = QString(in.FileTemplate).replace(QStringLiteral("<GPID>"), QString::fromLatin1(d.gpid));
            // Opening for writing empties a file of the same name, so two steps with the same
            // resulting name leave one PDF but two log rows.
            QFile pdf(paths::join(folder, file));
            if (!pdf.open(QIODevice::WriteOnly))
                return RunResult::Failure(pdf.errorString());
            pdf.write("%PDF-1.4");
            logRow(User, report, QString::fromLatin1(d.empNo), file, order.value(report));
        }
        return RunResult::Success();
    }

    // Starts with empty inputs and a new feedback, so after a second call they describe that call
    // alone. zipCalls is not reset and counts over the whole test.
    TaxStatementArchiveResult run(const QString& batch = QStringLiteral("O"))
    {
        inputs.clear();
        feedback = RecordingRunFeedback();
        feedback.stopAtStep = stopAtStep;
        // The answers are copied, so each run gets the same script however many questions the one
        // before it asked.
        feedback.answers = answers;
        TaxStatementArchiveTools tools;
        tools.RunStep = [this](const TaxStatementStepInput& in) { return runStep(in); };
        tools.Zip = [this](const ZipJob& job, int* count) {
            ++zipCalls;
            const zipfile::FolderZipResult r = zipfile::zipFiles(job.Folder, job.Files, job.WritePath, job.Password);
            *count = r.count;
            return r.ok;
        };
        tools.Now = [] { return RunAt; };
        return RunTaxStatementArchive(*conn, context, batch, tools, feedback);
    }
    // The progress texts after the run's begin: one a step started.
    QStringList stepTexts() const { return feedback.progressTexts.mid(1); }
    static QStringList generating(int steps)
    {
        const QStringList all{"Generating IR8A", "Generating IR8S", "Generating Appendix 8A", "Generating IR8A Supplement",
                              "Generating Appendix 8B"};
        return all.mid(0, steps);
    }

    shell::WorkingContext context;
    QString root;
    QString userFolder;
    QMap<QString, std::vector<Document>> documents;
    QString failAt;
    QStringList inputs;
    RecordingRunFeedback feedback;
    // Counted from 1, with 0 for no stop. The result's StoppedAtStep counts from 0, so a stop set
    // at 2 is reported as 1.
    int stopAtStep = 0;
    std::deque<bool> answers{true};
    int zipCalls = 0;
    // The digits are the fixed clock: 5 February 2023, 14:05:09. SG01 is the demo's pay group.
    const QString zipName = QStringLiteral("IRAS_SG01_20230205_140509.zip");
    const QString manifestName = QStringLiteral("IRAS_SG01_20230205_140509.csv");
};

} // namespace

// Follows a complete run over the remains of an earlier one, then repeats it. The first run shows
// what is cleared and what is spared, the second that a repeat replaces its own output instead of
// adding to it.
TEST_P(TaxStatementArchive, TheRunClearsTheUsersLogRunsTheFiveStepsAndWritesZipAndManifest)
{
    // What an earlier run left: the user's log rows and PDF, another user's and another module's rows.
    logRow(User, QStringLiteral("EIR8S"), QStringLiteral("E009"), QStringLiteral("G9_IR8S.pdf"), 2);
    logRow(QStringLiteral("OTHER"), QStringLiteral("EIR8A"), QStringLiteral("E001"), QStringLiteral("X_IR8A.pdf"), 1);
    logRow(User, QStringLiteral("EHISTZIP"), QStringLiteral("E001"), QStringLiteral("G1_PH.pdf"), 1);
    ASSERT_TRUE(QDir().mkpath(userFolder));
    // The extension is in capitals on purpose: clearing the folder has to remove this file as
    // well.
    QFile old(paths::join(userFolder, QStringLiteral("G9_IR8S.PDF")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();

    const TaxStatementArchiveResult r = run();
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    const QString folder = QStringLiteral("C:\\ARCHIVE\\IRAS\\ARCHU\\");
    EXPECT_EQ(inputs, (QStringList{"EIR8A|1001|<GPID>_IR8A.pdf|" + folder + "|O", "EIR8S|1005|<GPID>_IR8S.pdf|" + folder + "|O",
                                   "EAPP8A|1003|<GPID>_APP8A.pdf|" + folder + "|O",
                                   "EIR8ASUP|1002|<GPID>_IR8ASUP.pdf|" + folder + "|O",
                                   "EAPP8B|1004|<GPID>_APP8B.pdf|" + folder + "|O"}));
    EXPECT_EQ(feedback.begun, 1);
    EXPECT_EQ(feedback.lastMaximum, 5);
    EXPECT_EQ(stepTexts(), generating(5));
    EXPECT_EQ(feedback.steps, 5);
    EXPECT_EQ(feedback.ended, 1);
    EXPECT_TRUE(feedback.questions.isEmpty()) << "no manifest stood in the way";
    // The setting 1000 is the last number used, so the lines run from 1001 to 1003. They are
    // grouped by employee and then follow the form order, which puts G1's IR8A before its APP8A
    // although the zip lists them by name. The period end comes from income year 2022.
    EXPECT_EQ(fileBytes(paths::join(root, manifestName)),
              "Worker,Pay_Group,Pay_Period_End_Date,Payment_Date,Net_Amount,Gross_Amount,Currency,Check_Number,"
              "Display_Date,File_Name\r\n"
              "G1,SG01,2022-12-31-00:00,2022-12-31-00:00,0,0,SGD,1001,2023-02-05-00:00,G1_IR8A.pdf\r\n"
              "G1,SG01,2022-12-31-00:00,2022-12-31-00:00,0,0,SGD,1002,2023-02-05-00:00,G1_APP8A.pdf\r\n"
              "G2,SG01,2022-12-31-00:00,2022-12-31-00:00,0,0,SGD,1003,2023-02-05-00:00,G2_IR8A.pdf\r\n");
    EXPECT_EQ(zipEntries(paths::join(root, zipName)), (QStringList{"G1_APP8A.pdf", "G1_IR8A.pdf", "G2_IR8A.pdf"}));
    EXPECT_EQ(feedback.notices, QStringList{"Backup completed. Files Compressed : 3"});
    EXPECT_EQ(feedback.noticeKinds, QList<RunFeedback::Notice>{RunFeedback::Notice::Information});
    EXPECT_TRUE(feedback.lines.isEmpty());
    // Once they are in the zip, the PDFs are removed from the user's folder.
    EXPECT_TRUE(pdfsLeft().isEmpty());
    EXPECT_TRUE(QDir(userFolder).entryList(QDir::Files).isEmpty());
    // The old EIR8S row of E009 is gone. The user's EHISTZIP row and the other user's row survive,
    // so the clearing goes by both user and report.
    EXPECT_EQ(logRows(), (QStringList{"ARCHU/EAPP8A/E001", "ARCHU/EHISTZIP/E001", "ARCHU/EIR8A/E001", "ARCHU/EIR8A/E002",
                                      "OTHER/EIR8A/E001"}));

    // "RNO" is not stored back: the next run numbers from 1001 again, replacing the manifest when told.
    const TaxStatementArchiveResult again = run(QStringLiteral("A"));
    ASSERT_TRUE(again.IsOk()) << again.Message.toStdString();
    EXPECT_TRUE(inputs.first().endsWith(QStringLiteral("|A")));
    EXPECT_EQ(feedback.questions, QStringList{"Manifest file already exists, Do you wish to overwrite it?"});
    EXPECT_TRUE(fileBytes(paths::join(root, manifestName)).contains(",SGD,1001,2023-02-05-00:00,G1_IR8A.pdf\r\n"));
    // The repeat removed its three earlier rows and wrote three new ones. Without the clearing
    // there would be eight.
    EXPECT_EQ(logRows().size(), 5);
}

// Two templates that give one file name: the second form replaced the first in the folder, so the
// run names the clash and stops before the zip rather than archiving one form under two lines.
TEST_P(TaxStatementArchive, TwoTemplatesGivingOneFileNameStopTheRunBeforeTheZip)
{
    // Gives Appendix 8A the file name of IR8A. E001 has both forms and so has two log rows for
    // G1_IR8A.pdf; E002 has one form and no clash.
    setting("APP8A", QStringLiteral("<GPID>_IR8A.pdf"));
    const TaxStatementArchiveResult r = run();
    EXPECT_TRUE(r.IsError());
    // The clash is found after the steps have finished, so no step is named as the one that
    // stopped: -1 stands for none.
    EXPECT_EQ(r.StoppedAtStep, -1);
    EXPECT_EQ(r.Message, "The archive file G1_IR8A.pdf is named for two documents of employee E001: one document has "
                         "replaced the other. Check the file-name templates.");
    EXPECT_EQ(zipCalls, 0);
    EXPECT_TRUE(feedback.notices.isEmpty());
    EXPECT_FALSE(QFile::exists(paths::join(root, zipName)));
    EXPECT_FALSE(QFile::exists(paths::join(root, manifestName)));
    // Three documents were produced but two files are left, because G1's second form overwrote the
    // first. They stay in the folder for the user to look at.
    EXPECT_EQ(pdfsLeft(), (QStringList{"G1_IR8A.pdf", "G2_IR8A.pdf"}));
}

TEST_P(TaxStatementArchive, AStepThatStopsEndsTheRunKeepingItsPdfsWithoutZipOrManifest)
{
    documents["EIR8S"] = {{"E002", "G2"}};
    failAt = QStringLiteral("EAPP8A");
    const TaxStatementArchiveResult r = run();
    EXPECT_TRUE(r.IsError());
    EXPECT_EQ(r.Message, "printer on fire");
    // Counted from 0, so 2 is the third step, EAPP8A. Three steps were started and recorded, but
    // the feedback counts two because the failing one was never completed.
    EXPECT_EQ(r.StoppedAtStep, 2);
    EXPECT_EQ(inputs.size(), 3);
    EXPECT_EQ(stepTexts(), generating(3));
    EXPECT_EQ(feedback.steps, 2);
    // The progress is closed on a failure too, so whoever shows it is not left with an open run.
    EXPECT_EQ(feedback.ended, 1);
    EXPECT_EQ(zipCalls, 0);
    EXPECT_FALSE(QFile::exists(paths::join(root, zipName)));
    EXPECT_FALSE(QFile::exists(paths::join(root, manifestName)));
    EXPECT_EQ(pdfsLeft(), (QStringList{"G1_IR8A.pdf", "G2_IR8A.pdf", "G2_IR8S.pdf"}));
}

// The officer stops the run at the end of the second document: the run ends there, Cancelled with
// nothing to show, the PDFs written so far kept and no archive made.
TEST_P(TaxStatementArchive, AStopAtAStepEndsTheRunKeepingItsPdfs)
{
    documents["EIR8S"] = {{"E002", "G2"}};
    stopAtStep = 2;
    // Both steps finish their work before the stop is noticed, which is why G2_IR8S.pdf from the
    // second one is among the files kept.
    const TaxStatementArchiveResult r = run();
    EXPECT_TRUE(r.IsCancelled());
    EXPECT_TRUE(r.Message.isEmpty());
    EXPECT_EQ(r.StoppedAtStep, 1);
    EXPECT_EQ(inputs.size(), 2);
    EXPECT_EQ(stepTexts(), generating(2));
    EXPECT_EQ(feedback.ended, 1);
    EXPECT_EQ(zipCalls, 0);
    EXPECT_TRUE(feedback.notices.isEmpty());
    EXPECT_FALSE(QFile::exists(paths::join(root, zipName)));
    EXPECT_EQ(pdfsLeft(), (QStringList{"G1_IR8A.pdf", "G2_IR8A.pdf", "G2_IR8S.pdf"}));
}

// An existing manifest replaced only on Yes: a No, and the No of a feedback with nobody to ask, leave
// the manifest as it was, make no zip and keep the PDFs.
TEST_P(TaxStatementArchive, AManifestKeptOnNoLeavesNoArchive)
{
    ASSERT_TRUE(QDir().mkpath(root));
    QFile manifest(paths::join(root, manifestName));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("earlier");
    manifest.close();
    for (const bool scripted : {true, false}) {
        SCOPED_TRACE(scripted ? "answered No" : "nobody to ask");
        // A scripted No and an empty script must end alike. The default answer is Yes and would
        // let the run replace the manifest.
        answers = scripted ? std::deque<bool>{false} : std::deque<bool>{};
        const TaxStatementArchiveResult r = run();
        EXPECT_TRUE(r.IsError());
        EXPECT_TRUE(r.Message.startsWith("The archive was not written. The PDF files remain in ")) << r.Message.toStdString();
        EXPECT_EQ(feedback.questions, QStringList{"Manifest file already exists, Do you wish to overwrite it?"});
        EXPECT_TRUE(feedback.notices.isEmpty());
        EXPECT_EQ(zipCalls, 0);
        EXPECT_EQ(fileBytes(paths::join(root, manifestName)), "earlier");
        // In the second pass these names are there from the first. The run clears them and writes
        // them again, so the list stays at three.
        EXPECT_EQ(pdfsLeft(), (QStringList{"G1_APP8A.pdf", "G1_IR8A.pdf", "G2_IR8A.pdf"}));
    }
}

TEST_P(TaxStatementArchive, ABadSettingStopsTheRunBeforeAnyLogRowOrPdfIsRemoved)
{
    // A thousands separator is refused rather than read as 1 or 1000, a blank name is refused, and
    // so is a name with a folder part, which would put the manifest outside the archive folder.
    const struct {
        const char* key;
        const char* parameter;
        const char* message;
    } cases[] = {
        {"RNO", "1,000", "The RNO setting \"1,000\" of module EIRASZIP is not a whole number."},
        {"ZIPFILE", "", "The archive setting ZIPFILE of module EIRASZIP gives no file name."},
        {"MANIFESTFILE", "..\\IRAS.csv", "The archive setting MANIFESTFILE of module EIRASZIP gives \"..\\IRAS.csv\", which is "
                                         "not a plain file name."},
    };
    // This log row and the PDF below stand for an earlier run's output. Both must survive each bad
    // setting, which shows that the settings are checked before anything is cleared.
    logRow(User, QStringLiteral("EIR8A"), QStringLiteral("E009"), QStringLiteral("G9_IR8A.pdf"), 1);
    ASSERT_TRUE(QDir().mkpath(userFolder));
    QFile kept(paths::join(userFolder, QStringLiteral("G9_IR8A.pdf")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QString original = testing_support::column(
            *conn, QStringLiteral("SELECT PARAMETER FROM PSPARA WHERE CODE = 'EIRASZIP' AND \"KEY\" = :K"), {{"K", key}})
                                     .value(0);
        setting(c.key, QString::fromLatin1(c.parameter));
        // Restores the value at the end of each turn, so one setting is wrong at a time. Otherwise
        // the bad number from the first case could still stop the run before the file names are
        // looked at.
        const auto restore = qScopeGuard([&] { setting(c.key, original); });
        const TaxStatementArchiveResult r = run();
        EXPECT_EQ(r.Message, QString::fromLatin1(c.message)) << c.key;
        EXPECT_EQ(r.StoppedAtStep, -1);
        EXPECT_TRUE(inputs.isEmpty()) << c.key;
        // The progress is opened before the settings are checked, so it has begun although no step
        // is announced.
        EXPECT_EQ(feedback.begun, 1);
        EXPECT_TRUE(stepTexts().isEmpty()) << c.key;
        EXPECT_EQ(feedback.steps, 0);
        EXPECT_EQ(logRows(), QStringList{"ARCHU/EIR8A/E009"}) << c.key;
        EXPECT_EQ(pdfsLeft(), QStringList{"G9_IR8A.pdf"}) << c.key;
    }
}

// Runs the archive tests once for each demo kind; without this line the TEST_P bodies would have
// no parameter to run with.
INSTANTIATE_TEST_SUITE_P(BothKinds, TaxStatementArchive, KOVRA_BOTH_DEMO_KINDS);
