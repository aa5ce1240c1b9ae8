// The pay-history PDFs over the demo company with the real generation: "E - Pay History" storing one
// E_IRAS row per employee with lines, and the pay-history archive run writing its PDFs, zip and
// manifest; the dialog is answered the way a user presses "Generate".
#include "distribution/ArchiveFiles.h"
#include "distribution/QRFormEmpYTD1.h"
#include "distribution/ui/PayHistoryArchiveCommand.h"
#include "distribution/ui/QRprnForm.h"
#include "engine/GenerationFixture.h"
#include "platform/paths/Paths.h"
#include "platform/paths/WholeFile.h"
#include "shell/SchemaUpgrade.h"
#include "support/PdfWords.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using archive_test::checkedPdfText;
using archive_test::fileBytes;
using archive_test::zipEntries;

// Paths come back relative to the folder and sorted, with hidden files and subfolders included, so
// lists can be compared directly. A folder that does not exist gives an empty list, the same as an
// empty one.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class PayHistoryPdfs : public generation_test::GenerationDemo {
protected:
    void SetUp() override {
        GenerationDemo::SetUp();
        // A fatal failure in the base SetUp does not stop this one by itself, and the statements
        // below need its connection.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(work.isValid() && userData.isValid());
        previousXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", userData.path().toUtf8());
        // Starting from an empty table lets the tests count all rows of E_IRAS as the run's own.
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        // The work folder belongs to this test alone, so any file found in it after a run was left
        // there by the run or by the test's own helpers.
        context.WorkFolder = work.path();
        context.QueryName = QStringLiteral("ALL");
    }
    void TearDown() override {
        // The environment belongs to the whole process, so the earlier value is put back before
        // other tests run.
        qputenv("XDG_DATA_HOME", previousXdg);
        GenerationDemo::TearDown();
    }

    // The next dialog: the range typed in, then "Generate" pressed.
    void pressGenerate(const QString& from, const QString& to, const QString& firstEmployee = {},
                       const QString& lastEmployee = {}) {
        // The handler runs later, when the command opens its dialog, so the arguments are captured
        // by copy; references would dangle once this method has returned. Call it before the
        // command it is meant for.
        ui->onDialog([=, this](QDialog& d) {
            // The cast is unchecked: the next dialog to open must be the report parameter form.
            auto& form = static_cast<TQRprnForm&>(d);
            // The state is noted before anything is typed, so it shows the dialog as the command
            // prepared it. isHidden tells whether a button was itself hidden, even while the
            // window is not on screen; a shown Generate and a hidden Preview give "generate:1
            // process:0".
            dialogShown << QStringLiteral("%1 generate:%2 process:%3 format:%4")
                               .arg(form.windowTitle())
                               .arg(!form.btnGenerate->isHidden())
                               .arg(!form.Preview->isHidden())
                               .arg(form.wwDBComboBox1->currentIndex());
            form.wwDBLookupComboPrd1->setEditText(from);
            form.wwDBLookupComboPrd2->setEditText(to);
            // Without a first employee both employee boxes keep what the dialog put there.
            if (!firstEmployee.isEmpty()) {
                form.wwDBLookupComboEmp1->setEditText(firstEmployee);
                form.wwDBLookupComboEmp2->setEditText(lastEmployee);
            }
            form.btnGenerateClick();
            return form.result();
        });
    }

    // The employees with records of the user's generation and lines of the user's last range.
    QStringList employeesWithLines() {
        // An employee can have several lines and several IR8AR rows, so DISTINCT keeps the join
        // from repeating the number. Call it after a run, since it reads the tables as that run
        // left them.
        return rows(QStringLiteral(
            "SELECT DISTINCT P_HIST1.EMPCODE FROM P_HIST1 INNER JOIN IR8AR ON IR8AR.EMPCODE = P_HIST1.EMPCODE "
            "AND IR8AR.USERID = 'MASTER' WHERE P_HIST1.USERID = 'MASTER' ORDER BY 1"));
    }

    testing_support::ScriptedUiGuard ui;
    RecordingRunFeedback feedback;
    QTemporaryDir work;
    QTemporaryDir userData;
    QByteArray previousXdg;
    // One entry per dialog opened during the test. Clearing the scripted UI does not empty it, so
    // its size also shows that a later command opened no dialog.
    QStringList dialogShown;
};

} // namespace

// The cases cover a 30-day month, February in a leap year and in a common year, and December,
// where stepping to the next month crosses into another year: 202212 must still give 2022-12-31.
TEST(PayHistoryPeriodEnds, TheLastDayOfTheToPeriodsMonth) {
    const struct {
        const char* period;
        const char* end;
    } cases[] = {
        {"202206", "2022-06-30-00:00"},
        {"202402", "2024-02-29-00:00"},
        {"202302", "2023-02-28-00:00"},
        {"202212", "2022-12-31-00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PayHistoryPeriodEnd(QString::fromLatin1(c.period)), QString::fromLatin1(c.end)) << c.period;
}

TEST_F(PayHistoryPdfs, EPayHistoryStoresOneCheckedPdfPerEmployeeWithLinesAndARerunKeepsTheRowsOwnColumns) {
    // A row without an employee number, of the same year and type as the run's, must be gone
    // afterwards: the total count below leaves no room for it.
    exec(QStringLiteral("INSERT INTO E_IRAS (EMPNO, \"YEAR\", TYPE) VALUES ('', '2022', '4')"));
    pressGenerate(QStringLiteral("202201"), QStringLiteral("202212"));
    RunEPayHistory(*conn, context, QString(), &feedback);
    EXPECT_EQ(dialogShown, QStringList{"Reports  Parameter generate:1 process:0 format:1"});
    const QStringList employees = employeesWithLines();
    // With two or more employees, the first and the last checked below are different people.
    ASSERT_GE(employees.size(), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS WHERE TYPE = '4' AND \"YEAR\" = '2022' AND "
                                  "USERID = 'MASTER' ORDER BY 1")),
              employees);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), QStringList{QString::number(employees.size())});
    EXPECT_EQ(ui->messages(),
              QStringList{QStringLiteral("%1 Pay History Documents generated!").arg(employees.size())});

    for (const QString& empNo : {employees.first(), employees.last()}) {
        SCOPED_TRACE(empNo.toStdString());
        db::Query q(*conn);
        q.setSql(QStringLiteral("SELECT REPORT FROM E_IRAS WHERE EMPNO = :EMPNO"));
        q.bind(QStringLiteral("EMPNO"), empNo);
        ASSERT_TRUE(q.open() && !q.eof()) << q.lastError().toStdString();
        const QString text = checkedPdfText(q.value(0).toByteArray(), work.path());
        // The report's own spacing is the layout's; the text keeps the label, the number and the name.
        const QRegularExpression code(QStringLiteral("Employee's code : +") + empNo + QStringLiteral(" +\\( "));
        EXPECT_TRUE(text.contains(code)) << text.left(1500).toStdString();
    }
    // The PDFs belong in the database only, so neither the work folder nor the mapped C:\TEMP may
    // keep a file.
    EXPECT_TRUE(filesUnder(work.path()).isEmpty()) << filesUnder(work.path()).join('|').toStdString();
    const QString mappedTemp = paths::mapWindowsPath(QStringLiteral("C:\\TEMP"));
    EXPECT_TRUE(filesUnder(mappedTemp).isEmpty()) << filesUnder(mappedTemp).join('|').toStdString();

    const QString kept = employees.first();
    // The row is given another user, a send date and a report that is no PDF. The rerun ends in
    // 202206, still year 2022, so it meets this same row: it must replace "old" and leave the
    // other two columns alone.
    exec(QStringLiteral("UPDATE E_IRAS SET USERID = 'CLERK', SEND_DATE = '2023-03-01', REPORT = 'old' WHERE EMPNO = :E"),
         {{"E", kept}});
    ui->clear();
    pressGenerate(QStringLiteral("202201"), QStringLiteral("202206"));
    RunEPayHistory(*conn, context, QString(), &feedback);
    // The first four characters are enough to tell a new PDF from the "old" put in above.
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID || '|' || COALESCE(SEND_DATE, '') || '|' || "
                                  "SUBSTR(CAST(REPORT AS TEXT), 1, 4) FROM E_IRAS WHERE EMPNO = :E"),
                   {{"E", kept}}),
              QStringList{"CLERK|2023-03-01|%PDF"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS WHERE EMPNO IS NULL OR EMPNO = ''")),
              QStringList{"0"});
}

// A device that fills up: the PDF that cannot be written whole stops the run, which says so and names
// the employee; no stored PDF is replaced by a cut-short one, and the archive logs and zips nothing of it.
TEST_F(PayHistoryPdfs, APdfThatCannotBeWrittenWholeStopsTheRunAndReplacesNothing) {
    // This first run has no size limit and stores the good PDFs that the failing run must leave
    // untouched.
    pressGenerate(QStringLiteral("202201"), QStringLiteral("202212"));
    RunEPayHistory(*conn, context, QString(), &feedback);
    const QStringList employees = employeesWithLines();
    ASSERT_GE(employees.size(), 2);
    // HEX turns each PDF into text, so comparing the lists compares the stored reports byte by
    // byte.
    const QString storedSql = QStringLiteral("SELECT EMPNO || '|' || HEX(REPORT) FROM E_IRAS ORDER BY EMPNO");
    const QStringList before = rows(storedSql);
    ASSERT_EQ(before.size(), employees.size());

    ui->clear();
    paths::setOutputSizeLimitForTests(4096);
    pressGenerate(QStringLiteral("202201"), QStringLiteral("202206"));
    RunEPayHistory(*conn, context, QString(), &feedback);
    // The limit is lifted before the first ASSERT, because an ASSERT that fails leaves the test at
    // once and would carry the limit into later tests.
    paths::setOutputSizeLimitForTests(0);
    // A single message, naming the first employee, shows that the run stopped there and did not go
    // on to fail for each of the others.
    ASSERT_EQ(ui->messages().size(), 1) << ui->messages().join('|').toStdString();
    EXPECT_TRUE(ui->messages().first().startsWith(QStringLiteral("Employee %1: Cannot write the file ").arg(employees.first())))
        << ui->messages().first().toStdString();
    EXPECT_FALSE(ui->sawText(QStringLiteral("Documents generated")));
    EXPECT_EQ(rows(storedSql), before);
    db::Query q(*conn);
    q.setSql(QStringLiteral("SELECT REPORT FROM E_IRAS WHERE EMPNO = :EMPNO"));
    q.bind(QStringLiteral("EMPNO"), employees.first());
    ASSERT_TRUE(q.open() && !q.eof());
    EXPECT_FALSE(checkedPdfText(q.value(0).toByteArray(), work.path()).isEmpty()) << "the previous PDF still opens";
    EXPECT_TRUE(filesUnder(work.path()).isEmpty()) << filesUnder(work.path()).join('|').toStdString();

    // The archive run needs its file names before it opens the dialog, so both are set here;
    // otherwise it would end before reaching the write that is to fail.
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.zip' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'ZIPFILE'"));
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.csv' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'MANIFESTFILE'"));
    const QString root = paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE\\PAYHIST"));
    ui->clear();
    paths::setOutputSizeLimitForTests(4096);
    pressGenerate(QStringLiteral("202201"), QStringLiteral("202206"), QStringLiteral("E00001"),
                  QStringLiteral("E00002"));
    RunPayHistoryArchiveCommand(*conn, context, QString(), &feedback);
    paths::setOutputSizeLimitForTests(0);
    EXPECT_TRUE(ui->sawText(QStringLiteral("Employee E00001: Cannot write the file "))) << ui->texts().join('|').toStdString();
    EXPECT_FALSE(ui->sawText(QStringLiteral("Backup completed")));
    // No log row may remain for a PDF that was not written whole.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM P_HIST4 WHERE USERID = 'MASTER'")), QStringList{"0"});
    EXPECT_TRUE(filesUnder(root).isEmpty()) << filesUnder(root).join('|').toStdString();
}

// E00001X has an IR8AR record but no P_HIST1 line, while E00001 has two records and one line. The
// form is called directly, without a dialog, first to store and then to archive. Both employees
// are listed as having records, yet only E00001 gets a row and a file.
TEST_F(PayHistoryPdfs, AnEmployeeWithoutLinesGetsNeitherPdfNorRow) {
    exec(QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('E00001X', 'No Pay')"));
    exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E00001X', 'MASTER')"));
    exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
    // The two types for E00001 would list it twice if records were counted instead of employees.
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) VALUES ('MASTER', 'E00001X', 'O'), "
                        "('MASTER', 'E00001', 'O'), ('MASTER', 'E00001', 'S')"));
    exec(QStringLiteral("DELETE FROM P_HIST1 WHERE USERID = 'MASTER'"));
    exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ID, ALW_CODE, ALW_DESC, YTD01) VALUES "
                        "('MASTER', 'E00001', '1', 'BAS', 'Basic Salary', 100)"));
    PayHistoryOptions dialog;
    dialog.FromPeriod = QStringLiteral("202201");
    dialog.ToPeriod = QStringLiteral("202212");
    dialog.FromEmployee = QStringLiteral("E00001");
    // E00001X sorts directly after E00001, so the range holds both, and the missing PDF cannot be
    // put down to the range.
    dialog.ToEmployee = QStringLiteral("E00001X");
    TQRFormEmpYTD1 form(*conn, context, QString(), QString());
    QStringList employees;
    ASSERT_TRUE(form.EmployeesWithRecords(dialog, employees).IsOk());
    EXPECT_EQ(employees, (QStringList{"E00001", "E00001X"})) << "each employee once";

    const PdfRunResult stored = form.GeneratePayHistoryPdfs(dialog, feedback);
    ASSERT_TRUE(stored.IsOk()) << stored.Message.toStdString();
    EXPECT_EQ(stored.Lines, QStringList{"1 Pay History Documents generated!"});
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS")), QStringList{"E00001"});

    // The same form now writes files instead of E_IRAS rows. The test does not create the archive
    // folder, so the run has to.
    form.ArchiveMode = true;
    form.ArchiveReportName = QStringLiteral("EHISTZIP");
    form.ArchiveFolder = work.filePath(QStringLiteral("archive"));
    // For E00001, whose GPID in the demo is G00001, and the year 2022 this gives
    // G00001_PH_2022.pdf.
    form.ArchiveFileTemplate = QStringLiteral("<GPID>_PH_<IRASYEAR>.pdf");
    const PdfRunResult archived = form.GeneratePayHistoryPdfs(dialog, feedback);
    ASSERT_TRUE(archived.IsOk()) << archived.Message.toStdString();
    // In archive mode a successful run returns no closing line, unlike the storing run above.
    EXPECT_TRUE(archived.Lines.isEmpty());
    EXPECT_EQ(QDir(form.ArchiveFolder).entryList(QDir::Files), QStringList{"G00001_PH_2022.pdf"});
    const QString fileDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-00:00");
    // The log row holds the user, the report name, the employee, the GPID, the end of the
    // to-period (202212 gives 2022-12-31), the day of the run and the file name.
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID || '|' || DEPT_CODE || '|' || EMP_CODE || '|' || COL_DESC_SF || '|' "
                                  "|| COL_DESC_ALW || '|' || DESCR1 || '|' || DESCR2 FROM P_HIST4")),
              QStringList{"MASTER|EHISTZIP|E00001|G00001|2022-12-31-00:00|" + fileDate + "|G00001_PH_2022.pdf"});
}

TEST_F(PayHistoryPdfs, TheArchiveRunZipsThePdfsAndWritesTheManifestOfTheToPeriod) {
    // With the header off, the manifest compared below starts directly with the first employee's
    // line.
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = 'NO' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'MANIFESTHEADER'"));
    exec(QStringLiteral("DELETE FROM PSPARA WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'RNO'"));
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.zip' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'ZIPFILE'"));
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.csv' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'MANIFESTFILE'"));
    // The archive names its files by EMPMISC.CHAR10, so values unlike the employee numbers show
    // which of the two was used.
    exec(QStringLiteral("UPDATE EMPMISC SET CHAR10 = 'G123' WHERE EMP_NO = 'E00001'"));
    exec(QStringLiteral("UPDATE EMPMISC SET CHAR10 = 'G456' WHERE EMP_NO = 'E00002'"));
    // One leftover log row is the user's own and must disappear; the other belongs to another user
    // and must survive the run.
    exec(QStringLiteral("INSERT INTO P_HIST4 (USERID, DEPT_CODE, EMP_CODE, DESCR2) VALUES ('MASTER', 'EHISTZIP', "
                        "'E09999', 'stale.pdf'), ('OTHER', 'EHISTZIP', 'E00001', 'other.pdf')"));
    const QString root = paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE\\PAYHIST"));
    const QString userFolder = root + QStringLiteral("/MASTER");
    ASSERT_TRUE(QDir().mkpath(userFolder));
    // A PDF left from an earlier run, with its extension in capitals, must neither enter the zip
    // nor stay in the folder.
    QFile stale(userFolder + QStringLiteral("/left.PDF"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    pressGenerate(QStringLiteral("202201"), QStringLiteral("202206"), QStringLiteral("E00001"),
                  QStringLiteral("E00002"));
    RunPayHistoryArchiveCommand(*conn, context, QString(), &feedback);
    EXPECT_EQ(dialogShown, QStringList{"Reports  Parameter generate:1 process:0 format:1"});
    ASSERT_EQ(employeesWithLines(), (QStringList{"E00001", "E00002"}));
    EXPECT_EQ(ui->messages(), QStringList{"Backup completed. Files Compressed : 2"});
    EXPECT_EQ(zipEntries(root + QStringLiteral("/PH.zip")), (QStringList{"G123_PH_2022.pdf", "G456_PH_2022.pdf"}));
    const QByteArray fileDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "-00:00";
    // The to-period 202206 gives 2022-06-30 in both date columns, the eighth column counts the
    // lines from 1, and each line, the last included, ends with CR LF.
    EXPECT_EQ(fileBytes(root + QStringLiteral("/PH.csv")),
              "G123,SG01,2022-06-30-00:00,2022-06-30-00:00,0,0,SGD,1," + fileDate + ",G123_PH_2022.pdf\r\n"
              "G456,SG01,2022-06-30-00:00,2022-06-30-00:00,0,0,SGD,2," + fileDate + ",G456_PH_2022.pdf\r\n");
    // Once zipped, the single PDFs are removed, and the leftover file with them.
    EXPECT_TRUE(filesUnder(userFolder).isEmpty()) << filesUnder(userFolder).join('|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID || '|' || EMP_CODE FROM P_HIST4 ORDER BY 1")),
              (QStringList{"MASTER|E00001", "MASTER|E00002", "OTHER|E00001"}));

    // A declined overwrite of the archive keeps the new PDFs and writes no manifest.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/PH.csv")));
    // The bytes of the first archive are kept to show that declining leaves it exactly as it was.
    const QByteArray firstZip = fileBytes(root + QStringLiteral("/PH.zip"));
    ui->clear();
    ui->answer(ui::Answer::No, QStringLiteral("Zip file already exists"));
    // Only E00001 is asked for this time, so exactly one new PDF should remain in the user's
    // folder.
    pressGenerate(QStringLiteral("202201"), QStringLiteral("202206"), QStringLiteral("E00001"),
                  QStringLiteral("E00001"));
    RunPayHistoryArchiveCommand(*conn, context, QString(), &feedback);
    EXPECT_EQ(ui->messages(),
              QStringList{"The archive was not written. The PDF files remain in " + QDir::toNativeSeparators(userFolder) + "."});
    EXPECT_EQ(fileBytes(root + QStringLiteral("/PH.zip")), firstZip);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/PH.csv")));
    EXPECT_EQ(filesUnder(userFolder), QStringList{"G123_PH_2022.pdf"});
    // No answer left over means that the overwrite question was really asked.
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

// Two ways to end early: a range with its ends reversed is refused after the dialog, and an empty
// ZIPFILE stops the command before any dialog opens.
TEST_F(PayHistoryPdfs, ARefusedRangeOrAMissingNameEndsTheArchiveRunWithNothingZipped) {
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.zip' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'ZIPFILE'"));
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.csv' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'MANIFESTFILE'"));
    const QString root = paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE\\PAYHIST"));
    pressGenerate(QStringLiteral("202201"), QStringLiteral("202206"), QStringLiteral("E00002"),
                  QStringLiteral("E00001"));
    RunPayHistoryArchiveCommand(*conn, context, QString(), &feedback);
    EXPECT_EQ(ui->messages(), (QStringList{"Invalid Employee code Range !", "The archive was not written."}));
    EXPECT_TRUE(filesUnder(root).isEmpty()) << filesUnder(root).join('|').toStdString();

    // This log row shows how far the second run gets: a run that goes ahead clears the user's old
    // rows, so finding it afterwards means the command stopped before that.
    exec(QStringLiteral("INSERT INTO P_HIST4 (USERID, DEPT_CODE, EMP_CODE) VALUES ('MASTER', 'EHISTZIP', 'E00001')"));
    exec(QStringLiteral("UPDATE PSPARA SET PARAMETER = '' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'ZIPFILE'"));
    ui->clear();
    RunPayHistoryArchiveCommand(*conn, context, QString(), &feedback);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().contains(QStringLiteral("ZIPFILE"))) << ui->messages().first().toStdString();
    // The one entry comes from the first run; the second added none.
    EXPECT_TRUE(dialogShown.size() == 1) << "no dialog once a name is missing";
    EXPECT_EQ(rows(QStringLiteral("SELECT EMP_CODE FROM P_HIST4 WHERE USERID = 'MASTER'")), QStringList{"E00001"});
}

namespace {

// E - Pay History as the program runs it, committing as it goes, so that the worker threads'
// connections see the lines; the suite's demo company is its own.
class PayHistoryRenderThreads : public PayHistoryPdfs {
protected:
    void SetUp() override {
        PayHistoryPdfs::SetUp();
        // This follows the base SetUp, which must have finished before undo is dropped. Changes
        // made from here on are not undone for the test.
        undo.reset();
    }
    void TearDown() override {
        // The thread count is a setting outside the fixture, so it is put back for the tests that
        // follow.
        SetPdfRenderThreads(threadsBefore);
        PayHistoryPdfs::TearDown();
    }
    // Read when the fixture object is built, before the test body changes the setting.
    const int threadsBefore = PdfRenderThreads();
};

} // namespace

TEST_F(PayHistoryRenderThreads, TwoThreadsStoreThePdfsOfOneInTextAndPositions) {
    // The index is the thread count less one: words[0] holds the run with one thread, words[1] the
    // run with two.
    QMap<QString, QString> words[2];
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        SetPdfRenderThreads(threads);
        // Emptied before each run, so the second cannot pass on rows that the first had stored.
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        pressGenerate(QStringLiteral("202201"), QStringLiteral("202212"));
        RunEPayHistory(*conn, context, QString(), &feedback);
        db::Query q(*conn);
        q.setSql(QStringLiteral("SELECT EMPNO, REPORT FROM E_IRAS WHERE TYPE = '4' ORDER BY 1"));
        ASSERT_TRUE(q.open()) << q.lastError().toStdString();
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            words[threads - 1].insert(q.value(0).toString(),
                                      testing_support::PdfWords(q.value(1).toByteArray(), work.path()));
    }
    // QMap returns its keys in ascending order, which lets them be compared with the sorted query
    // result.
    EXPECT_EQ(words[0].keys(), employeesWithLines());
    EXPECT_EQ(words[0].keys(), words[1].keys());
    for (auto it = words[0].cbegin(); it != words[0].cend(); ++it) {
        // Two PDFs without any words would also compare as equal, so each must contain at least
        // one.
        EXPECT_TRUE(it.value().contains(QStringLiteral("<word"))) << it.key().toStdString();
        EXPECT_EQ(it.value(), words[1].value(it.key())) << it.key().toStdString();
    }
    // With undo dropped in SetUp, the stored PDFs have to be removed by hand.
    exec(QStringLiteral("DELETE FROM E_IRAS"));
}
