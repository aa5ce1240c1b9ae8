// The IR8A form runs of the dialog over the demo company with the real generation: the print of
// mode 1 with its filters, the E-IR8A store of mode 555 and the archive exports of modes 1001 and 1002.
#include "forms/EmployeePdfRun.h"
#include "forms/FormFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/paths/WholeFile.h"
#include "platform/report/Report.h"
#include "support/PdfWords.h"
#include "support/ScriptedUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using form_test::pdfText;
using form_test::pdfToolsInstalled;

// Each test opens the dialog with open(mode), sets its controls, starts a run and compares the
// outcome with what it reads from the database itself. The records come from the run's own
// generation, so expected counts must be queried after the run and not before it.
class Ir8aRuns : public form_test::StoreDemo {
protected:
    // The real generation, then a supplementary record for E00001 and E00004 as a previous year's bonus
    // paid in the income year would give them (the demo's year has none).
    std::unique_ptr<TQrFormMenu> open(int mode) {
        auto d = std::make_unique<TQrFormMenu>(*conn, context, &feedback);
        // The dialog calls this for its generation, so the added rows are in IR8AR by the time the
        // same run selects what to print or store. They go in through the connection the dialog
        // passes, which keeps them in the same unit of work as the generated ones.
        d->Generator = [](db::Connection& c, const shell::WorkingContext& ctx,
                          const GenerationOptions& options, RunFeedback& fb) {
            GenerationResult result = RunDialogGeneration(c, ctx, options, fb);
            // A failed generation is handed back as it is, so the test meets the real error and
            // not a second one from the insert.
            if (result.IsOk())
                testing_support::exec(
                    c, QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, BONUS) "
                                      "VALUES ('MASTER', 'E00001', 'L', 'O', 1500), "
                                      "('MASTER', 'E00004', 'L', 'O', 800)"));
            return result;
        };
        // The generator is in place and the mode prepared before FormShow, so the form opens ready
        // for the run the test will start.
        PrepareFormMenu(*d, mode);
        d->FormShow();
        return d;
    }
    // The extra text is appended to the WHERE clause as it stands, so it must be empty or begin
    // with AND.
    int userRecords(const QString& extra = {}) {
        return rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' ") + extra)
            .value(0)
            .toInt();
    }

    testing_support::ScriptedUiGuard ui;
};

} // namespace

TEST_F(Ir8aRuns, PrintGivesOnePrintAndOnePreviewWithAPagePerRecordOfTheChoice) {
    report::OutputGuard output;
    auto d = open(1);
    d->CheckBoxIR8E->setChecked(false);
    d->Preview->click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    ASSERT_EQ(output->requests.size(), 2u);
    EXPECT_EQ(output->requests[0].kind, report::RecordingOutput::Kind::Print);
    EXPECT_EQ(output->requests[1].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(output->requests[1].caption, QStringLiteral("IR8A Report"));
    // The count is taken after the run, and the assertion that it is above zero keeps the page
    // check from passing as 0 equal to 0.
    const int all = userRecords();
    ASSERT_GT(all, 0);
    EXPECT_EQ(output->requests[1].rendered.pageCount(), all);
    EXPECT_EQ(output->requests[1].rendered.textsOf(QStringLiteral("ppLabel2")).value(0),
              QStringLiteral("FORM IR8A"));

    // Earlier requests are dropped so that index 0 is the next run's output; the same is done
    // before each later click.
    output->requests.clear();
    d->CheckBoxSuppOnly->setChecked(true);
    d->Button1->click();
    ASSERT_EQ(output->requests.size(), 1u);
    const int supplements = userRecords(QStringLiteral("AND TYPE = 'L'"));
    ASSERT_GT(supplements, 0);
    EXPECT_EQ(output->requests[0].rendered.pageCount(), supplements);
    // The caption is expected once for each page, so the list repeats it as often as there are
    // supplementary records. The two rows added in open, for instance, call for two pages and two
    // equal captions.
    EXPECT_EQ(output->requests[0].rendered.textsOf(QStringLiteral("ppLabel85")),
              QStringList(QVector<QString>(supplements, QStringLiteral("Supplimentary"))));

    output->requests.clear();
    // With the supplementary filter off again, the choice of employees is what narrows the print.
    d->CheckBoxSuppOnly->setChecked(false);
    const QString first = d->EmployeeRows->item(0, 0)->text();
    // Rows 0 and 2 leave a gap on purpose: a run that took the two picks as the ends of a range
    // would also print the employee of row 1, and the page count would be too high.
    const QString third = d->EmployeeRows->item(2, 0)->text();
    TQrFormMenu::SetSelected(*d->EmployeeRows, first, true);
    TQrFormMenu::SetSelected(*d->EmployeeRows, third, true);
    d->Button1->click();
    ASSERT_EQ(output->requests.size(), 1u);
    // Records are counted, not employees, because a page is printed for each record: a pick with
    // both a main and a supplementary record adds two pages.
    const int picked =
        rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE IN (:A, :B)"),
             {{"A", first}, {"B", third}})
            .value(0)
            .toInt();
    EXPECT_EQ(output->requests[0].rendered.pageCount(), picked);
    // A linked employee shares his name with his other number: the name is one of the two picked.
    for (const QString& name : output->requests[0].rendered.textsOf(QStringLiteral("ppDBText1")))
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE EMP_NAME = :N AND EMP_NO IN (:A, :B)"),
                       {{"N", name}, {"A", first}, {"B", third}})
                      .value(0),
                  QStringLiteral("1"))
            << name.toStdString();
}

TEST_F(Ir8aRuns, BatchValueQqPrintsTheUsersFinalRecords) {
    // Two rows belong to the user and one to somebody else for the same employee. A run that
    // ignored USERID would print three pages instead of two.
    exec(QStringLiteral(
        "INSERT INTO IR8AR_FINAL (USERID, EMPCODE, TYPE, GROSSWAGE) VALUES ('MASTER', 'E00005', 'C', 10), "
        "('MASTER', 'E00005', 'L', 0), ('OTHER', 'E00005', 'C', 20)"));
    report::OutputGuard output;
    auto d = open(1);
    // The batch value is typed in lower case, while the test below expects it to select
    // IR8AR_FINAL all the same.
    d->cbbBATCH->setEditText(QStringLiteral("qq"));
    d->Button1->click();
    ASSERT_EQ(output->requests.size(), 1u) << d->LastRun().Message.toStdString();
    EXPECT_EQ(output->requests[0].rendered.pageCount(), 2);
    output->requests.clear();
    // Ticking this box narrows the same batch from two pages to one; the other settings stay as
    // they were.
    d->chkIR8A->setChecked(true);
    d->Button1->click();
    ASSERT_EQ(output->requests.size(), 1u);
    EXPECT_EQ(output->requests[0].rendered.pageCount(), 1);
}

TEST_F(Ir8aRuns, EIr8aStoresOnePdfPerEmployeeAndARerunKeepsTheRows) {
    auto d = open(555);
    d->CheckBoxIR8E->setChecked(false);
    d->btnPDF->click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    // DISTINCT folds an employee's main and supplementary records into one entry, since both go
    // into a single stored PDF. Both queries sort by the employee number, so the lists can be
    // compared directly.
    const QStringList employees =
        rows(QStringLiteral("SELECT DISTINCT EMPCODE FROM IR8AR WHERE USERID = 'MASTER' ORDER BY 1"));
    ASSERT_FALSE(employees.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS WHERE TYPE = '1' AND YEAR = '2022' ORDER BY 1")),
              employees);
    // The order counts as well: the number of documents is announced first, the end of the store
    // after it.
    EXPECT_EQ(ui->messages(),
              (QStringList{QStringLiteral("%1 IR8A Documents generated.").arg(employees.size()),
                           QStringLiteral("IRAS Done")}));
    // A PDF begins with the four characters %PDF, so the query counts stored reports that start
    // with anything else and expects 0.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT COUNT(*) FROM E_IRAS WHERE SUBSTR(CAST(REPORT AS TEXT), 1, 4) <> '%PDF'")),
              QStringList{QStringLiteral("0")});
    // The run must leave no working files behind. This is checked before the test writes its own
    // check.pdf into the same folder.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An employee with a supplementary record is chosen because the stored PDF then has to hold
    // more than the main form.
    const QString withSupplement =
        rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'L' ORDER BY 1"))
            .value(0);
    ASSERT_FALSE(withSupplement.isEmpty());
    if (pdfToolsInstalled()) {
        const QString path = work.filePath(QStringLiteral("check.pdf"));
        ASSERT_NO_FATAL_FAILURE(saveStoredPdf(withSupplement, path));
        // The 2 stands for one main and one supplementary page, in line with the one page for each
        // record of the printed form.
        const QString text = pdfText(path, 2);
        EXPECT_TRUE(text.contains(QStringLiteral("FORM IR8A")));
        const QString name =
            rows(QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", withSupplement}})
                .value(0);
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
        const QString gross =
            rows(QStringLiteral("SELECT GROSSWAGE FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C' AND "
                                "EMPCODE = :E"),
                 {{"E", withSupplement}})
                .value(0);
        // The raw currency value is an integer with four decimals, so a gross of 1234.5 is
        // 12345000 and is searched for as 1,234.50. Text that cannot be parsed falls back to zero.
        const QString grossText = report::formatScaled(QStringLiteral("#,##0.00"),
                                                       Currency::parse(gross).value_or(Currency()).raw(), 4);
        EXPECT_TRUE(text.contains(grossText)) << grossText.toStdString();
        QFile::remove(path);
    }

    // The rows are marked with a send date and a user that the run itself would not write. If the
    // rerun deleted and inserted rows, or overwrote these columns, the marks would be lost.
    exec(QStringLiteral("UPDATE E_IRAS SET SEND_DATE = '2023-02-01', USERID = 'FIRST'"));
    ui->clear();
    d->btnPDF->click();
    ASSERT_TRUE(d->LastRun().IsOk());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS")).value(0).toInt(), employees.size());
    // A single distinct value proves that every row kept both marks, and the count above proves
    // that none was added.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT USERID || SEND_DATE FROM E_IRAS")),
              QStringList{QStringLiteral("FIRST2023-02-01")});
}

// A device that fills up during "E - IR8A Report": the run stops at the PDF it cannot write whole, says
// so naming the employee, and every stored PDF stays the one that was there before.
TEST_F(Ir8aRuns, EIr8aThatCannotWriteAPdfWholeStopsAndReplacesNoStoredPdf) {
    auto d = open(555);
    d->btnPDF->click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    // HEX turns the stored bytes into text, so a change of one byte in any PDF shows up when the
    // lists are compared.
    const QString storedSql = QStringLiteral("SELECT EMPNO || '|' || HEX(REPORT) FROM E_IRAS ORDER BY EMPNO");
    const QStringList before = rows(storedSql);
    ASSERT_FALSE(before.isEmpty());
    // The run is expected to work through the employees in number order, so the lowest number is
    // the one whose PDF fails first.
    const QString first = rows(QStringLiteral("SELECT MIN(EMPNO) FROM E_IRAS")).value(0);

    ui->clear();
    // The limit lies below the size of the employee's PDF, so the first write is cut short. It is
    // lifted straight after the click, before any check, so that nothing later in the process runs
    // into it.
    paths::setOutputSizeLimitForTests(4096);
    d->btnPDF->click();
    paths::setOutputSizeLimitForTests(0);
    EXPECT_TRUE(d->LastRun().IsError());
    // Only the beginning is compared, because the text goes on with details of the file that the
    // test does not fix.
    EXPECT_TRUE(d->LastRun().Message.startsWith(QStringLiteral("Employee %1: Cannot write the file ").arg(first)))
        << d->LastRun().Message.toStdString();
    EXPECT_TRUE(ui->sawText(QStringLiteral("Employee %1: Cannot write the file ").arg(first)));
    // A stopped run must not announce a count, not even for the documents it had finished.
    EXPECT_FALSE(ui->sawText(QStringLiteral("Documents generated")));
    // The whole list is compared, so the failing employee's old PDF and those of the employees
    // after him must be unchanged.
    EXPECT_EQ(rows(storedSql), before);
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    if (pdfToolsInstalled()) {
        const QString path = work.filePath(QStringLiteral("check.pdf"));
        ASSERT_NO_FATAL_FAILURE(saveStoredPdf(first, path));
        // The previous PDF has a page for each of the employee's records, so the expected number
        // of pages is counted from IR8AR.
        const int pages =
            rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E"), {{"E", first}})
                .value(0)
                .toInt();
        const QString text = pdfText(path, pages);
        const QString name = rows(QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", first}}).value(0);
        EXPECT_TRUE(text.contains(name)) << "the previous PDF still opens: " << text.toStdString();
        QFile::remove(path);
    }
}

TEST_F(Ir8aRuns, ArchiveExportsNameTheFilesByGpidAndLogThem) {
    QTemporaryDir archive;
    auto d = open(1001);
    // This folder is only named here and not created; the run has to make it, or the listing below
    // would find no files.
    d->ArchiveFolder = archive.filePath(QStringLiteral("eir8a"));
    d->ArchiveFileTemplate = QStringLiteral("<gpid>_IR8A.pdf");
    d->ArchiveReportName = QStringLiteral("EIR8A");
    d->Button1Click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    const QStringList files = QDir(d->ArchiveFolder).entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("G00001_IR8A.pdf")));
    // E00001 is filed as G00001, but E00003 under the employee number itself, which shows what the
    // placeholder gives when it does not yield a separate number.
    EXPECT_TRUE(files.contains(QStringLiteral("E00003_IR8A.pdf"))) << files.join(' ').toStdString();
    // The log keeps the day as text with a fixed ending, so 2023-02-01 would be written
    // 2023-02-01-00:00.
    const QString date =
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-00:00");
    // The columns are joined into one string so that a single comparison covers user, report name,
    // day, file name, number and value. The cast makes the value read 1 whatever decimals the
    // column returns.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT USERID || '|' || DEPT_CODE || '|' || COL_DESC1 || '|' || COL_DESC2 || '|' || "
                  "COL_DESC3 || '|' || CAST(COL_VAL1 AS INTEGER) FROM P_HIST2 WHERE EMP_NO = 'E00001'")),
              QStringList{"MASTER|EIR8A|" + date + "|G00001_IR8A.pdf|G00001|1"});
    // There is one log row for each file, so a missing or doubled entry shows as a difference in
    // the counts.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM P_HIST2 WHERE DEPT_CODE = 'EIR8A'")).value(0).toInt(),
              files.size());

    auto supplement = open(1002);
    supplement->ArchiveFolder = archive.filePath(QStringLiteral("eir8asup"));
    // The placeholder is in capitals here and in small letters in the first export, so both
    // spellings have to be replaced.
    supplement->ArchiveFileTemplate = QStringLiteral("<GPID>_SUP.pdf");
    supplement->ArchiveReportName = QStringLiteral("EIR8ASUP");
    supplement->Button1Click();
    ASSERT_TRUE(supplement->LastRun().IsOk()) << supplement->LastRun().Message.toStdString();
    const QStringList withSupplement = rows(QStringLiteral(
        "SELECT DISTINCT EMPCODE FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'L' ORDER BY 1"));
    ASSERT_FALSE(withSupplement.isEmpty());
    // Supplementary exports are logged with 4 where the main export logs 1. The query has no
    // DISTINCT, so an employee logged twice would fail the comparison.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT EMP_NO FROM P_HIST2 WHERE DEPT_CODE = 'EIR8ASUP' AND COL_VAL1 = 4 ORDER BY 1")),
              withSupplement);
    EXPECT_EQ(QDir(supplement->ArchiveFolder).entryList(QDir::Files).size(), withSupplement.size());
    // Neither export may show a message; the outcome is read from LastRun instead.
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

// Every stored IR8A names the bank the employee's salary is credited to.
TEST_F(Ir8aRuns, EIr8aPdfsNameEachEmployeesBank) {
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    auto d = open(555);
    d->btnPDF->click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    const QStringList stored = rows(QStringLiteral("SELECT EMPNO FROM E_IRAS WHERE TYPE = '1' ORDER BY 1"));
    // The fixed number guards the loop below, which would pass without checking anything if no PDF
    // had been stored.
    EXPECT_EQ(stored.size(), 39);
    for (const QString& empNo : stored) {
        SCOPED_TRACE(empNo.toStdString());
        // Bank and branch are both matched, because the bank's number alone could find rows of
        // several branches.
        const QString bank = rows(QStringLiteral("SELECT PAY_BANK.BANK_NAME FROM EMPLOYEE, PAY_BANK "
                                                 "WHERE PAY_BANK.BANK_ID = EMPLOYEE.BANK_ID AND "
                                                 "PAY_BANK.BANK_BRANCH = EMPLOYEE.BANK_BRANCH_CODE AND "
                                                 "EMPLOYEE.EMP_NO = :E"),
                                  {{"E", empNo}})
                                 .value(0);
        ASSERT_FALSE(bank.isEmpty()) << "the demo employee has a bank and branch";
        const QString path = work.filePath(empNo + QStringLiteral(".pdf"));
        ASSERT_NO_FATAL_FAILURE(saveStoredPdf(empNo, path));
        // The layout option keeps the text in its place on the page, so words printed under a
        // caption come out on the lines after it. The final dash sends the text to standard
        // output.
        const QString text = form_test::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path,
                                                                         QStringLiteral("-")});
        QFile::remove(path);
        // The bank's name stands under its caption.
        const QStringList lines = text.split(QLatin1Char('\n'));
        bool under = false;
        for (int i = 0; i + 1 < lines.size() && !under; ++i)
            if (lines[i].contains(QStringLiteral("Bank to which salary is credited")))
                for (int j = i + 1; j < qMin(lines.size(), i + 4); ++j)
                    under = under || lines[j].contains(bank);
        EXPECT_TRUE(under) << text.toStdString();
    }
}

// The demo's ex-gratia leaver served the group from 5 Jan 2011, four years before his hire here, to
// his cessation on 30 Nov 2021: 3,982 days, 3982 / 365 x 12 = 130.9151 months, 10.91 years.
TEST_F(Ir8aRuns, ExGratiaLeaversLengthOfServiceCountsFromTheOriginalHire) {
    // The expected length of service rests on these dates, so they are confirmed first. Counted
    // from the later hire the service would be 2,521 days, or 6.91 years, which tells the two
    // starting dates apart.
    EXPECT_EQ(rows(QStringLiteral("SELECT ORIGINAL_HIRED_DATE || ' ' || HIRED_DATE || ' ' || TERMINATION_DATE "
                                  "FROM EMPLOYEE WHERE EMP_NO = 'E00025'")),
              QStringList{QStringLiteral("2011-01-05 2015-01-05 2021-11-30")});
    report::OutputGuard output;
    auto d = open(1);
    // The same number at both ends makes a range of one employee, so a single page is expected.
    d->wwDBLookupComboEmp1->setEditText(QStringLiteral("E00025"));
    d->wwDBLookupComboEmp2->setEditText(QStringLiteral("E00025"));
    d->Button1->click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    ASSERT_EQ(output->requests.size(), 1u);
    const report::RenderedReport& pages = output->requests[0].rendered;
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText91")), QStringList{QStringLiteral("5,000.00")});
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText141")), QStringList{QStringLiteral("10.91")});
    // The unit is checked with the figure, since 10.91 is right in years and wrong in months. The
    // spaces around the text are part of the comparison.
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppLabel306")), QStringList{QStringLiteral(" YR(S) ")});
}

namespace {

// The E-form stores with their generations committed, as the program runs them, so that the worker
// threads' connections see the records; the suite's demo company is its own.
class EFormRenderThreads : public Ir8aRuns {
protected:
    void SetUp() override {
        Ir8aRuns::SetUp();
        // The base class must have set up first, as this ends the undo it holds. Changes made from
        // here on are committed, because another connection cannot see records of an open
        // transaction; the tests therefore clear what would disturb a later run.
        undo.reset();
    }
    void TearDown() override {
        // The thread count is shared by the whole process. Restoring it here works even when an
        // ASSERT has ended the test early, because googletest still calls TearDown.
        SetPdfRenderThreads(threadsBefore);
        Ir8aRuns::TearDown();
    }
    // Each stored PDF of the type by employee: its words with their boxes on the page.
    QMap<QString, QString> storedWords(const QString& type) {
        QMap<QString, QString> words;
        db::Query q(*conn);
        q.setSql(QStringLiteral("SELECT EMPNO, REPORT FROM E_IRAS WHERE TYPE = :T ORDER BY 1"));
        q.bind(QStringLiteral("T"), type);
        // ASSERT cannot be used in a function that returns a value, so a failed query is recorded
        // here and the function carries on.
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        // An empty result makes first() false and gives an empty map, which callers have to check
        // for themselves.
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            words.insert(q.value(0).toString(), testing_support::PdfWords(q.value(1).toByteArray(), work.path()));
        return words;
    }
    // The PDFs of one thread and of two, by name: the same names, each with words, the same words.
    static void ExpectSameWords(const QMap<QString, QString>& one, const QMap<QString, QString>& two) {
        EXPECT_EQ(one.keys(), two.keys());
        for (auto it = one.cbegin(); it != one.cend(); ++it) {
            // Without this, two PDFs from which no words could be read would count as equal.
            EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
            // A name missing from the second map yields an empty string here, which differs from
            // the words of the first.
            EXPECT_EQ(it.value(), two.value(it.key())) << it.key().toStdString();
        }
    }
    // Read while the fixture is constructed, so before the test body can change the setting;
    // googletest builds a new fixture for each test.
    const int threadsBefore = PdfRenderThreads();
};

} // namespace

TEST_F(EFormRenderThreads, TwoThreadsStoreThePdfsOfOneInTextAndPositions) {
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    // Each dialog mode is paired with the TYPE its PDFs are stored under, so mode 103 is read back
    // as type 5.
    const struct {
        int mode;
        const char* type;
    } forms[] = {{555, "1"}, {101, "2"}, {102, "3"}, {103, "5"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.mode);
        QMap<QString, QString> words[2];
        for (const int threads : {1, 2}) {
            SetPdfRenderThreads(threads);
            // A rerun keeps existing rows, so the table is emptied before each pass; otherwise the
            // PDFs of two threads could not be told from those left by one.
            exec(QStringLiteral("DELETE FROM E_IRAS"));
            auto d = open(f.mode);
            d->ActionCode = QStringLiteral("G");
            d->Button1Click();
            ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
            // One thread fills element 0 and two threads element 1.
            words[threads - 1] = storedWords(QString::fromLatin1(f.type));
        }
        ASSERT_FALSE(words[0].isEmpty());
        ExpectSameWords(words[0], words[1]);
    }
    // These rows are committed and no undo removes them, so the test clears the table itself.
    exec(QStringLiteral("DELETE FROM E_IRAS"));
}

// The archive exports render on the workers as the stores do: with two threads the workers render
// every PDF, and the files are those one thread writes, word for word and in place.
TEST_F(EFormRenderThreads, TheArchiveExportsRenderOnTheWorkersTheFilesOfOneThread) {
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    const struct {
        int mode;
        const char* report;
    } exports[] = {{1001, "EIR8A"}, {1005, "EIR8S"}, {1003, "EAPP8A"}, {1004, "EAPP8B"}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.mode);
        QMap<QString, QString> words[2];
        for (const int threads : {1, 2}) {
            SetPdfRenderThreads(threads);
            // A new folder for each pass keeps files written by one thread from being taken for
            // those of two. It is declared before the dialog, so it outlives it.
            QTemporaryDir archive;
            auto d = open(e.mode);
            d->ArchiveFolder = archive.path();
            d->ArchiveFileTemplate = QStringLiteral("<gpid>.pdf");
            d->ArchiveReportName = QString::fromLatin1(e.report);
            // The counter runs on through the whole process, so only its growth over this run says
            // anything.
            const qint64 before = PdfsRenderedByWorkers();
            d->Button1Click();
            ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
            const QStringList files = QDir(archive.path()).entryList(QDir::Files);
            ASSERT_FALSE(files.isEmpty());
            // With one thread no PDF may come from a worker. With two, each file must, so a run
            // that quietly rendered some itself would fail here even if the files were right.
            EXPECT_EQ(PdfsRenderedByWorkers() - before, threads == 1 ? 0 : files.size());
            for (const QString& file : files) {
                QFile pdf(archive.filePath(file));
                ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << file.toStdString();
                words[threads - 1].insert(file, testing_support::PdfWords(pdf.readAll(), work.path()));
            }
        }
        ExpectSameWords(words[0], words[1]);
    }
}
