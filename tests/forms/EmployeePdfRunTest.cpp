// The per-employee PDF protocol with a document double: the E_IRAS store, the archive export with its
// names and P_HIST2 rows, the stop, the support account's diagnostics and the files left behind.
#include "forms/EmployeePdfRun.h"
#include "engine/GenerationFixture.h"
#include "shell/SchemaUpgrade.h"
#include "support/StatementCounter.h"
#include "support/RecordingRunFeedback.h"
#include "support/RecordingUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Stands in for the support account's dialog. ChooseStart keeps the list it is offered and answers
// with the preset start, a zero-based index into that list; Tell collects the messages. An
// ordinary user's run should leave listed empty, which is how a test proves that nothing was
// asked.
class PdfDiagnostics : public PdfRunDiagnostics {
public:
    int start = 0;
    QStringList listed;
    QStringList told;
    int ChooseStart(const QStringList& employees) override {
        listed = employees;
        return start;
    }
    void Tell(const QString& text) override { told << text; }
};

// Runs the store and the export against the demo database with a document that renders short text
// instead of a real PDF. The lambdas set in SetUp read employees, failOn and pass when they are
// called, so a test steers a run by changing those members beforehand, without replacing the
// document.
class EmployeePdfs : public generation_test::GenerationDemo {
protected:
    void SetUp() override {
        GenerationDemo::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this check is what
        // keeps the lines below from using a connection that was not set up.
        if (HasFatalFailure())
            return;
        QString error;
        // The table is created only when the demo database lacks it; the silent feedback keeps
        // this preparation out of the steps and texts that feedback records for the run under
        // test.
        if (!shell::TableExists(*conn, QStringLiteral("E_IRAS"), false)) {
            SilentRunFeedback silent;
            ASSERT_TRUE(shell::CreateIrasTables(*conn, shell::GroupEIras, &error, silent))
                << error.toStdString();
        }
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        ASSERT_TRUE(work.isValid());
        context.WorkFolder = work.path();
        // The support account's files are kept below the user's data folder. Pointing the variable
        // at a temporary folder keeps them out of the real home of whoever runs the tests and lets
        // a test look for them; TearDown puts the earlier value back for the tests that follow in
        // the same process.
        previousXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", userData.path().toUtf8());
        document.Employees = [this](QStringList& list) {
            list = employees;
            return RunResult::Success();
        };
        // The number is noted before the failure check, so rendered also lists the employee whose
        // PDF was refused. The text carries the number and the pass, for example "%PDF-1.4 E00001
        // 2", which lets a stored row show both whose document it holds and which run wrote it.
        document.Render = [this](const QString& empNo, const QString&, QByteArray& pdf) {
            rendered << empNo;
            if (empNo == failOn)
                return RunResult::Failure(QStringLiteral("The printer driver refused."));
            pdf = "%PDF-1.4 " + empNo.toUtf8() + " " + QByteArray::number(pass);
            return RunResult::Success();
        };
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", previousXdg);
        GenerationDemo::TearDown();
    }

    // Gives each row as one bar-separated text, in the order of the employee numbers. COALESCE is
    // needed because joining a NULL with || makes the whole text NULL. In
    // "E00001|1|MASTER||%PDF-1.4 E00001 1" the empty place before the document is a SEND_DATE that
    // is not set.
    QStringList storedRows() {
        return rows(QStringLiteral(
            "SELECT EMPNO || '|' || TYPE || '|' || COALESCE(USERID, '') || '|' || "
            "COALESCE(SEND_DATE, '') || '|' || CAST(REPORT AS TEXT) FROM E_IRAS ORDER BY EMPNO"));
    }
    // The diagnostics are handed over on every run, whoever the user is; it is left to the run to
    // consult them only for the support account.
    PdfRunResult store() { return StoreEmployeePdfs(*conn, context, document, kind, feedback, &diagnostics); }
    // The default report is what the tests look for in DEPT_CODE of P_HIST2. A file template has
    // to be given each time, since the names built from it are what most export tests are about.
    PdfRunResult exportTo(const QString& folder, const QString& fileTemplate, const QString& report = "EIR8A",
                          int order = 1) {
        return ExportEmployeePdfs(*conn, context, document, folder, fileTemplate, report, order, feedback,
                                  &diagnostics);
    }

    // A document whose PDF holds the employee's name, read on the connection it renders on, each
    // thread that renders one noted in `renderers`; OnConnection makes the workers' copies.
    void renderEmployeeNamesOnWorkers() {
        // Builds a render function bound to one connection. The query sits in a shared pointer
        // held by the returned lambda, so it lives as long as any copy of that lambda and is
        // reused for each employee instead of being built again.
        const auto renderOn = [this](db::Connection& c) {
            auto name = std::make_shared<db::Query>(c);
            name->setSql(QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"));
            name->setKeepPrepared(true);
            return [this, name](const QString& empNo, const QString&, QByteArray& pdf) {
                {
                    // Two workers may get here at once and std::set does not lock itself. The lock
                    // ends before the query is opened, so the threads still render side by side.
                    // The list rendered has no lock, which is why this function leaves it alone.
                    const std::lock_guard lock(renderersMutex);
                    renderers.insert(std::this_thread::get_id());
                }
                if (empNo == failOn)
                    return RunResult::Failure(QStringLiteral("The printer driver refused."));
                name->bind(QStringLiteral("E"), empNo);
                if (!name->open() || name->eof())
                    return RunResult::Failure(name->lastError());
                // The name comes from the database, so two runs give equal text only if the
                // worker's connection reads the same data as the main one.
                pdf = "%PDF-1.4 " + empNo.toUtf8() + " " + name->value(0).toString().toUtf8() + " " +
                      QByteArray::number(pass);
                return RunResult::Success();
            };
        };
        document.Render = renderOn(*conn);
        // renderOn is captured by value because it is a local of this method and is gone when a
        // run calls OnConnection. Each copy of the document gets a query on the connection passed
        // in; sharing the main connection's query would have several threads using one connection.
        document.OnConnection = [renderOn](db::Connection& c, PdfDocument& copy) {
            copy.Render = renderOn(c);
            return RunResult::Success();
        };
    }

    std::mutex renderersMutex;
    std::set<std::thread::id> renderers;
    testing_support::RecordingUiGuard ui;
    QTemporaryDir work;
    QTemporaryDir userData;
    QByteArray previousXdg;
    PdfDocument document;
    // The parts of this kind come back in the expectations: "1" in the TYPE column, "IR8A" in file
    // names such as E00002IR8A2022.pdf, and the text after the count. The text starts with a blank
    // because the number is put directly before it, as in "3 IR8A Documents generated."
    PdfDocumentKind kind{QStringLiteral("1"), QStringLiteral("IR8A"),
                         QStringLiteral(" IR8A Documents generated."), true};
    // E00001 is listed twice on purpose. A run has to take it once, at its first place, so these
    // four entries give three documents in the order E00001, E00002, E00003.
    QStringList employees{QStringLiteral("E00001"), QStringLiteral("E00002"), QStringLiteral("E00001"),
                          QStringLiteral("E00003")};
    QStringList rendered;
    // Empty means that no employee fails, as no test lists an empty employee number.
    QString failOn;
    int pass = 1;
    RecordingRunFeedback feedback;
    PdfDiagnostics diagnostics;
};

} // namespace

TEST_F(EmployeePdfs, StoreWritesOneRowPerEmployeeAndARerunOnlyReplacesTheDocument) {
    const PdfRunResult first = store();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    EXPECT_EQ(first.Count, 3);
    EXPECT_EQ(first.Lines, QStringList{QStringLiteral("3 IR8A Documents generated.")});
    EXPECT_EQ(rendered, (QStringList{"E00001", "E00002", "E00003"}));
    EXPECT_EQ(storedRows(),
              (QStringList{"E00001|1|MASTER||%PDF-1.4 E00001 1", "E00002|1|MASTER||%PDF-1.4 E00002 1",
                           "E00003|1|MASTER||%PDF-1.4 E00003 1"}));
    // The PDFs pass through the work folder on their way into the table, and a finished run has to
    // leave nothing behind there.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(diagnostics.listed.isEmpty());

    // The second run differs in user and document text, and one row has gained a send date. Only
    // the document may change: USERID stays MASTER although CLERK runs it, and E00002 keeps
    // 2023-02-01. Deleting and inserting the rows again would lose both.
    exec(QStringLiteral("UPDATE E_IRAS SET SEND_DATE = '2023-02-01' WHERE EMPNO = 'E00002'"));
    context.UserId = QStringLiteral("CLERK");
    pass = 2;
    ASSERT_TRUE(store().IsOk());
    EXPECT_EQ(storedRows(), (QStringList{"E00001|1|MASTER||%PDF-1.4 E00001 2",
                                         "E00002|1|MASTER|2023-02-01|%PDF-1.4 E00002 2",
                                         "E00003|1|MASTER||%PDF-1.4 E00003 2"}));
}

// Three rows are there beforehand. The one of E00001 has an empty company and type 1, so the run
// takes it as its own and replaces just the document, leaving USERID at OLD. Neither row of E00002
// matches, one by its type and one by its company C2, so a fourth row is added for MASTER.
TEST_F(EmployeePdfs, StoreKeepsRowsOfOtherTypesAndCompaniesAndMatchesAnEmptyCompanyEitherWay) {
    exec(QStringLiteral(
        "INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, COMPANY_CODE, REPORT) VALUES "
        "('E00001', '2022', '1', 'OLD', '', 'old'), ('E00002', '2022', '2', 'OLD', NULL, 'ir8s'), "
        "('E00002', '2022', '1', 'OLD', 'C2', 'other company')"));
    employees = {QStringLiteral("E00001"), QStringLiteral("E00002")};
    ASSERT_TRUE(store().IsOk());
    // The dash marks a company that is NULL, while an empty one adds nothing. "E000011OLD%PDF-1.4
    // E00001 1" therefore shows that the old row kept its empty company, and "E000021MASTER-" that
    // the new row was stored with NULL.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT EMPNO || TYPE || USERID || COALESCE(COMPANY_CODE, '-') || CAST(REPORT AS TEXT) "
                  "FROM E_IRAS ORDER BY EMPNO, TYPE, COMPANY_CODE")),
              (QStringList{"E000011OLD%PDF-1.4 E00001 1", "E000021MASTER-%PDF-1.4 E00002 1",
                           "E000021OLDC2other company", "E000022OLD-ir8s"}));
}

TEST_F(EmployeePdfs, ConfirmedStopAfterTheFirstEmployeeEndsTheStoreKeepingItsRow) {
    // The stop is confirmed at the second step, before E00002 is stored. The result is cancelled,
    // yet it still reports the one document that was finished, and that row stays.
    feedback.stopAtStep = 2;
    const PdfRunResult result = store();
    EXPECT_TRUE(result.IsCancelled());
    EXPECT_EQ(result.Lines, QStringList{QStringLiteral("1 IR8A Documents generated.")});
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS")), QStringList{QStringLiteral("E00001")});
}

// The message has to name the employee, repeat the renderer's own text and end with the file. That
// file name is the employee number, the kind and the income year run together: E00002, IR8A and
// 2022. The row of E00001, stored before the failure, is kept, and the work folder is emptied just
// as after a good run.
TEST_F(EmployeePdfs, APdfThatIsNotWrittenEndsTheRunWithItsFileNameAndNoRow) {
    failOn = QStringLiteral("E00002");
    const PdfRunResult result = store();
    ASSERT_TRUE(result.IsError());
    EXPECT_TRUE(
        result.Message.startsWith(QStringLiteral("Employee E00002: The printer driver refused. Filename : ")))
        << result.Message.toStdString();
    EXPECT_TRUE(result.Message.endsWith(QStringLiteral("E00002IR8A2022.pdf")));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS")), QStringList{QStringLiteral("E00001")});
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(EmployeePdfs, SupportAccountPicksTheStartIsToldEachEmployeeAndKeepsItsFiles) {
    context.UserId = QStringLiteral("OVERLORD");
    // The start is an index, so 1 means the second employee. The whole list of three is offered,
    // without the duplicate, but E00001 is then neither announced nor stored.
    diagnostics.start = 1;
    ASSERT_TRUE(store().IsOk());
    EXPECT_EQ(diagnostics.listed, (QStringList{"E00001", "E00002", "E00003"}));
    EXPECT_EQ(diagnostics.told,
              (QStringList{"Generating PDF file...E00002", "Generating PDF file...E00003"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS ORDER BY EMPNO")),
              (QStringList{"E00002", "E00003"}));
    // For this account the PDF stays on disk after the run, under the user's data folder and not
    // under the work folder.
    EXPECT_TRUE(QFile::exists(userData.filePath(QStringLiteral("kovra-iras/C/TEMP/E00002IR8A2022.pdf"))));
}

TEST_F(EmployeePdfs, ExportNamesEachFileByTheGpidAndLogsIt) {
    // The three employees cover the sources of a name: E00001 has a GPID, E00002 has no EMPMISC
    // row at all, and E00003 has one that holds only blanks. The last two fall back to the
    // employee number, giving E00002_IR8A.pdf and E00003_IR8A.pdf.
    exec(QStringLiteral("DELETE FROM EMPMISC WHERE EMP_NO IN ('E00001', 'E00002', 'E00003')"));
    exec(QStringLiteral("INSERT INTO EMPMISC (EMP_NO, CHAR10) VALUES ('E00001', 'G0001'), ('E00003', '  ')"));
    // This log row has its keys in lower case. The export has to recognise it as the row of E00001
    // and update it, so the expected list still shows "master|eir8a|e00001" but with the new file
    // name in place of old.pdf, and no second row for that employee.
    exec(QStringLiteral(
        "INSERT INTO P_HIST2 (USERID, DEPT_CODE, EMP_NO, COL_DESC2) VALUES ('master', 'eir8a', 'e00001', "
        "'old.pdf')"));
    QTemporaryDir archive;
    // Neither deep nor er exists yet, so the export has to create the missing parent folder as
    // well.
    const QString folder = archive.filePath(QStringLiteral("deep/er"));
    const PdfRunResult result = exportTo(folder, QStringLiteral("<gpid>_IR8A.pdf"));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Count, 3);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"E00002_IR8A.pdf", "E00003_IR8A.pdf", "G0001_IR8A.pdf"}));
    const QString today =
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-00:00");
    // The order goes by the upper-case number because the seeded e00001 is in lower case and,
    // compared byte by byte, would sort after E00002 and E00003.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT USERID || '|' || DEPT_CODE || '|' || EMP_NO || '|' || COL_DESC1 || '|' || "
                  "COL_DESC2 || '|' || COL_DESC3 || '|' || CAST(COL_VAL1 AS INTEGER) FROM P_HIST2 "
                  "ORDER BY UPPER(EMP_NO)")),
              (QStringList{"master|eir8a|e00001|" + today + "|G0001_IR8A.pdf|G0001|1",
                           "MASTER|EIR8A|E00002|" + today + "|E00002_IR8A.pdf|E00002|1",
                           "MASTER|EIR8A|E00003|" + today + "|E00003_IR8A.pdf|E00003|1"}));
    // The archive export writes files and log rows; the E_IRAS store must stay untouched by it.
    EXPECT_TRUE(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS")).isEmpty());
}

TEST_F(EmployeePdfs, ExportSkipsANameThatLeavesTheFolderAndStopsBeforeReplacingAnotherFile) {
    exec(QStringLiteral("DELETE FROM EMPMISC WHERE EMP_NO IN ('E00001', 'E00002', 'E00003')"));
    // The GPID of E00002 turns the template into ../x_IR8A.pdf, a path out of the archive folder.
    // This is treated as a fault of one employee's data: a line tells of it, the run stays Ok and
    // the other two files are written.
    exec(QStringLiteral("INSERT INTO EMPMISC (EMP_NO, CHAR10) VALUES ('E00001', 'G1'), ('E00002', '../x')"));
    QTemporaryDir archive;
    const QString folder = archive.filePath(QStringLiteral("out"));
    PdfRunResult result = exportTo(folder, QStringLiteral("<GPID>_IR8A.pdf"));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Lines, QStringList{QStringLiteral("Archive file name ../x_IR8A.pdf of employee E00002 is not "
                                                       "a valid file name. The employee is skipped.")});
    EXPECT_EQ(result.Count, 2);
    // The parent folder is where ../x_IR8A.pdf would have landed, so it is checked as well as the
    // folder itself.
    EXPECT_EQ(QDir(archive.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"E00003_IR8A.pdf", "G1_IR8A.pdf"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMP_NO FROM P_HIST2 ORDER BY EMP_NO")),
              (QStringList{"E00001", "E00003"}));

    // Without a placeholder every employee gets the same name. E00001 writes IR8A.pdf, and E00002
    // then ends the run with an error before it can overwrite it. Unlike the bad name above this
    // is no skip: the count stays at 1 and the first file is left in place.
    QTemporaryDir second;
    result = exportTo(second.path(), QStringLiteral("IR8A.pdf"));
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(
        result.Message,
        QStringLiteral("Archive file IR8A.pdf of employee E00002 would replace that of employee E00001."));
    EXPECT_EQ(QDir(second.path()).entryList(QDir::Files), QStringList{QStringLiteral("IR8A.pdf")});
    EXPECT_EQ(result.Count, 1);

    // A template of blanks counts as empty.
    result = exportTo(second.path(), QStringLiteral("  "));
    EXPECT_EQ(result.Message, QStringLiteral("The archive file name template is empty."));
}

TEST_F(EmployeePdfs, AnEmptyTemplateStopsTheExportOnlyWhenSomeEmployeeHasADocument) {
    QStringList withDocument;
    // Success with pdf left empty is how a document says that it has nothing for an employee. The
    // lambda reads withDocument by reference, so the list can be changed between the two runs
    // below.
    document.Render = [&](const QString& empNo, const QString&, QByteArray& pdf) {
        rendered << empNo;
        if (withDocument.contains(empNo))
            pdf = "%PDF-1.4";
        return RunResult::Success();
    };
    QTemporaryDir archive;
    const QString folder = archive.filePath(QStringLiteral("out"));

    // With no document for anyone, the empty template does no harm: all three employees are asked,
    // the result is Ok with a count of 0, and the archive folder is not even created.
    PdfRunResult result = exportTo(folder, QString());
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Count, 0);
    EXPECT_EQ(rendered, (QStringList{"E00001", "E00002", "E00003"}));
    EXPECT_FALSE(QDir(folder).exists());

    rendered.clear();
    // Now E00002 has a document. The run notices the empty template only once that document needs
    // a name, so E00001 and E00002 are rendered and E00003 is not. It ends before the folder, a
    // log row or a leftover work file comes about.
    withDocument = QStringList{QStringLiteral("E00002")};
    result = exportTo(folder, QStringLiteral(" "));
    EXPECT_EQ(result.Message, QStringLiteral("The archive file name template is empty."));
    EXPECT_EQ(rendered, (QStringList{"E00001", "E00002"}));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(rows(QStringLiteral("SELECT EMP_NO FROM P_HIST2 WHERE DEPT_CODE = 'EIR8A'")).isEmpty());
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(ArchiveFileNames, PlaceholdersInAnyCaseGiveThePlainNameOrARefusal) {
    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    // With income year 2022, <IRASYEAR> gives 2022 and <YAYEAR> the year after, 2023. A GPID that
    // is itself "<IRASYEAR>" ends up as 2022.pdf, so the GPID is put in before the year is
    // replaced. The refusals are a path in the GPID, a bare ".pdf" left by an empty GPID, and
    // <YEAR>, which is no placeholder and would leave angle brackets in the name.
    const struct {
        const char* fileTemplate;
        const char* gpid;
        const char* name; // empty: refused
    } cases[] = {
        {"<GPID>_PH_<IRASYEAR>.pdf", "G123", "G123_PH_2022.pdf"},
        {"<gpid>-<YAYEAR>.PDF", "G123", "G123-2023.PDF"},
        {"<Gpid>_<irasyear>_<GPID>_<yayear>.pdf", "G1", "G1_2022_G1_2023.pdf"},
        {"<GPID>.pdf", "<IRASYEAR>", "2022.pdf"},
        {"<GPID>_IR8A.pdf", "../x", ""},
        {"<GPID>.pdf", "", ""},
        {"<YEAR>.pdf", "G1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileTemplate);
        QString error;
        const QString name = ArchiveFileName(QString::fromLatin1(c.fileTemplate), QString::fromLatin1(c.gpid),
                                             context, QStringLiteral("E1"), &error);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        // Exactly one of the two is filled: a name comes without an error, and a refusal comes
        // with one.
        EXPECT_EQ(error.isEmpty(), !name.isEmpty()) << error.toStdString();
    }
}

// A number that could leave the run's folder is a fault of that employee's data: the run skips the
// employee, says so, and goes on with the others; nothing is written outside the folders of the run.
TEST_F(EmployeePdfs, AnEmployeeNumberThatCannotNameAFileIsSkippedAndTheRunGoesOn) {
    // The numbers hold a slash, a backslash, the parent folder or a control character. Control
    // characters are shown in the message as \x and two hex digits, so a line feed (0x0A) reads
    // \x0a and cannot break the line; the other numbers are shown as they are.
    const struct {
        QString empNo;
        QString shown;
    } cases[] = {
        {QStringLiteral("../E9"), QStringLiteral("../E9")},
        {QStringLiteral("A/B"), QStringLiteral("A/B")},
        {QStringLiteral("A\\B"), QStringLiteral("A\\B")},
        {QStringLiteral(".."), QStringLiteral("..")},
        {QStringLiteral("E\nX"), QStringLiteral("E\\x0aX")},
        {QString(QChar(0x7F)), QStringLiteral("\\x7f")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Both tables are emptied for each case, so that the rows found further down come from
        // this case's runs and not from the case before.
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        exec(QStringLiteral("DELETE FROM P_HIST2"));
        // The bad number stands between two good ones, so that the row of E00003 proves the run
        // went on after the skip.
        employees = QStringList{QStringLiteral("E00001"), c.empNo, QStringLiteral("E00003")};
        rendered.clear();
        const QString skipped =
            QStringLiteral("Employee number \"%1\" cannot be part of a file name; the employee is skipped.")
                .arg(c.shown);

        const PdfRunResult stored = store();
        ASSERT_TRUE(stored.IsOk()) << stored.Message.toStdString();
        EXPECT_EQ(stored.Lines, (QStringList{skipped, QStringLiteral("2 IR8A Documents generated.")}));
        // The bad number is turned away before rendering; the document is not asked for it at all.
        EXPECT_EQ(rendered, (QStringList{"E00001", "E00003"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS ORDER BY EMPNO")), (QStringList{"E00001", "E00003"}));
        EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

        QTemporaryDir archive;
        const QString folder = archive.filePath(QStringLiteral("out"));
        const PdfRunResult exported = exportTo(folder, QStringLiteral("<GPID>_IR8A.pdf"));
        ASSERT_TRUE(exported.IsOk()) << exported.Message.toStdString();
        // An export reports just the skip, whereas the store above adds its line with the number
        // of documents.
        EXPECT_EQ(exported.Lines, QStringList{skipped});
        EXPECT_EQ(exported.Count, 2);
        // The archive's parent may hold only the folder out. A number such as ../E9 used in a path
        // would have left something beside it.
        EXPECT_EQ(QDir(archive.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("out")});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM P_HIST2")), QStringList{QStringLiteral("2")});
    }
}

// The stored rows are committed a batch of employees at a time, outside any transaction of the caller;
// whatever ends a run (its end, a stop, a failed employee) commits the rows stored before it and
// leaves no transaction open. The support account, asked about each employee, commits each row. No
// PDF is rendered inside a write transaction: the company's write lock is held only while rows are
// written, so that another user's run never waits for this one's rendering or its user's answer.
TEST_F(EmployeePdfs, StoredRowsAreCommittedInBatchesAndKeptWhenTheRunEnds) {
    undo.reset(); // the run's own commits, not a savepoint of the test's transaction
    employees.clear();
    // The numbers run from B00001 to B00120. Padding them to five digits makes text order equal to
    // number order, which the MAX(EMPNO) check below depends on.
    for (int i = 1; i <= 120; ++i)
        employees << QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'));
    // The rows kept follow from where a run ends: B00075 fails, so the 74 before it stay, and a
    // stop at step 61 leaves 60. Neither is a multiple of 50, so both cases also prove that a
    // last, partly filled batch is committed.
    const struct {
        const char* name;
        const char* user;
        int stopAtStep;   // 0: no stop
        const char* fail; // the employee whose PDF fails, or none
        RunStatus status;
        int kept;
        bool batched;
    } cases[] = {
        {"run to its end", "MASTER", 0, "", RunStatus::Ok, 120, true},
        {"failed employee", "MASTER", 0, "B00075", RunStatus::Error, 74, true},
        {"stop", "MASTER", 61, "", RunStatus::Cancelled, 60, true},
        {"support account", "OVERLORD", 0, "B00075", RunStatus::Error, 74, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        context.UserId = QString::fromLatin1(c.user);
        feedback.stopAtStep = c.stopAtStep;
        // The feedback counts steps across runs. Without this reset the stop at step 61 would be
        // measured from the steps of the earlier cases.
        feedback.steps = 0;
        failOn = QString::fromLatin1(c.fail);
        int insideTransaction = 0;
        document.Render = [&](const QString& empNo, const QString&, QByteArray& pdf) {
            if (empNo == failOn)
                return RunResult::Failure(QStringLiteral("The printer driver refused."));
            // Counts the renderings that happen while the connection has an open transaction; the
            // expected number is 0 in every case.
            insideTransaction += conn->inTransaction() ? 1 : 0;
            pdf = "%PDF-1.4 " + empNo.toUtf8();
            return RunResult::Success();
        };
        // Created after the DELETE and anew for each case, so that it counts the commits of this
        // one run alone.
        testing_support::StatementCounter commits(*conn, "COMMIT");
        const PdfRunResult result = store();
        EXPECT_EQ(result.Status, c.status) << result.Message.toStdString();
        EXPECT_FALSE(conn->inTransaction());
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), QStringList{QString::number(c.kept)});
        // The number of rows alone would not show which were kept. With the highest number equal
        // to the count, they are the first employees without a gap.
        EXPECT_EQ(rows(QStringLiteral("SELECT MAX(EMPNO) FROM E_IRAS")),
                  QStringList{QStringLiteral("B%1").arg(c.kept, 5, 10, QLatin1Char('0'))});
        // The division rounds up to whole batches of 50: 120 rows take 169 / 50 = 3 commits, 74
        // take 123 / 50 = 2 and 60 take 109 / 50 = 2. The support account's 74 rows take 74
        // commits.
        EXPECT_EQ(commits.count(), c.batched ? (c.kept + 49) / 50 : c.kept);
        EXPECT_EQ(insideTransaction, 0);
    }
    // With the test's own transaction given up at the start, nothing rolls these rows back, so
    // they have to be deleted by hand.
    exec(QStringLiteral("DELETE FROM E_IRAS"));
}

// Rendered by two worker threads, each on a connection of its own, a run stores what a run on one
// thread stores: the same rows, the same end at a stop or a failed employee, the rows before it kept
// and a failed employee's document of the previous run left as it was. Inside a transaction of the
// caller, which other connections cannot see, the run renders on its own thread.
TEST_F(EmployeePdfs, WorkerThreadsStoreWhatOneThreadStores) {
    undo.reset(); // the worker connections see committed rows only
    employees = rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO LIMIT 30"));
    ASSERT_EQ(employees.size(), 30);
    // A number that cannot name a file goes in at index 7. The list then has 31 entries but still
    // gives 30 rows, and the skipped entry uses up a step and an index, which shifts the expected
    // numbers below.
    employees.insert(7, QStringLiteral("X/1"));
    renderEmployeeNamesOnWorkers();
    const int threadsBefore = PdfRenderThreads();
    // A stop at step 12 lets 11 entries through, and less the skipped X/1 that renews 10
    // documents. A failure at index 21 has 21 entries before it, again less one, so 20 are
    // renewed.
    const struct {
        const char* name;
        int stopAtStep;
        int failAt; // the index of the employee whose PDF fails, or -1
        RunStatus status;
        int renewed; // the employees whose document is of the second run
    } cases[] = {
        {"run to its end", 0, -1, RunStatus::Ok, 30},
        {"stop", 12, -1, RunStatus::Cancelled, 10},
        {"failed employee", 0, 21, RunStatus::Error, 20},
    };
    for (const auto& c : cases) {
        QStringList stored[2];
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            exec(QStringLiteral("DELETE FROM E_IRAS"));
            // Each round first stores all 30 documents as pass 1 on a single thread. The run under
            // test then writes pass 2 over them, so the last digit of a row tells whether that run
            // reached it.
            SetPdfRenderThreads(1);
            pass = 1;
            failOn.clear();
            feedback.stopAtStep = 0;
            ASSERT_TRUE(store().IsOk());
            const QStringList before = storedRows();
            ASSERT_EQ(before.size(), 30);

            SetPdfRenderThreads(threads);
            pass = 2;
            failOn = c.failAt < 0 ? QString() : employees[c.failAt];
            feedback.stopAtStep = c.stopAtStep;
            feedback.steps = 0;
            // Forgets the thread of the preparing run, which rendered here and would upset the
            // checks on renderers below.
            renderers.clear();
            const PdfRunResult result = store();
            EXPECT_EQ(result.Status, c.status) << result.Message.toStdString();
            EXPECT_FALSE(conn->inTransaction());
            stored[threads - 1] = storedRows();
            ASSERT_EQ(stored[threads - 1].size(), 30);
            // The rows come back in the order in which the employees were handled, so the renewed
            // ones must be the first c.renewed rows and the remainder must still hold pass 1. A
            // worker that rendered ahead of the stop or the failure must not have its document
            // stored.
            for (int i = 0; i < 30; ++i)
                EXPECT_TRUE(stored[threads - 1][i].endsWith(i < c.renewed ? " 2" : " 1"))
                    << stored[threads - 1][i].toStdString();
            // One quick worker may render everything before the other gets a turn, so only the
            // bounds are certain. With two threads the calling thread renders nothing, not even
            // after a failure.
            EXPECT_GE(renderers.size(), size_t(1));
            EXPECT_LE(renderers.size(), size_t(threads));
            EXPECT_EQ(renderers.count(std::this_thread::get_id()), size_t(threads == 1 ? 1 : 0));
        }
        EXPECT_EQ(stored[0], stored[1]) << c.name;
    }

    SetPdfRenderThreads(2);
    // An open transaction on the main connection stands for one of the caller. Two threads are
    // still allowed here, yet the calling thread must be the only one that renders.
    undo = std::make_unique<db::Transaction>(*conn);
    renderers.clear();
    feedback.stopAtStep = 0;
    failOn.clear();
    ASSERT_TRUE(store().IsOk());
    EXPECT_EQ(renderers, std::set<std::thread::id>{std::this_thread::get_id()});
    undo.reset();
    // The number of threads is a setting beyond this fixture, so the value found at the start is
    // put back for later tests.
    SetPdfRenderThreads(threadsBefore);
    exec(QStringLiteral("DELETE FROM E_IRAS"));
}

// The worker threads outlive a run and serve the next one, so that what a thread keeps loaded (Qt's
// fonts are kept per thread) is loaded once, not once a run.
TEST_F(EmployeePdfs, WorkerThreadsServeOneStoreRunAfterAnother) {
    undo.reset();
    employees = rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO LIMIT 8"));
    ASSERT_EQ(employees.size(), 8);
    document.Render = [](const QString& empNo, const QString&, QByteArray& pdf) {
        pdf = "%PDF-1.4 " + empNo.toUtf8();
        return RunResult::Success();
    };
    std::mutex mutex;
    std::set<int> workers; // each thread by a number of its own, never that of an earlier thread
    document.OnConnection = [&](db::Connection&, PdfDocument& copy) {
        static std::atomic<int> numbers{0};
        // Set once in the life of each thread, at its first call, and kept for later runs. If
        // every run started two new threads, three runs could give up to six different numbers
        // instead of at most two.
        thread_local const int number = ++numbers;
        const std::lock_guard lock(mutex);
        workers.insert(number);
        // The render function captures nothing, so both workers can use it at the same time
        // without a lock.
        copy.Render = document.Render;
        return RunResult::Success();
    };
    const int threadsBefore = PdfRenderThreads();
    SetPdfRenderThreads(2);
    for (const int run : {1, 2, 3}) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(store().IsOk());
        EXPECT_EQ(storedRows().size(), 8);
    }
    EXPECT_GE(workers.size(), size_t(1));
    EXPECT_LE(workers.size(), size_t(2));
    SetPdfRenderThreads(threadsBefore);
    exec(QStringLiteral("DELETE FROM E_IRAS"));
}

namespace {

// Rendered ahead by two worker threads, an archive export writes what a run on one thread writes: the
// same files under the same names and the same log rows, the same end at a stop or a failed employee,
// with the log rows of every file written before it kept.
TEST_F(EmployeePdfs, WorkerThreadsArchiveWhatOneThreadArchives) {
    undo.reset(); // the worker connections see committed rows only
    employees = rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"));
    ASSERT_EQ(employees.size(), 42);
    renderEmployeeNamesOnWorkers();
    const int threadsBefore = PdfRenderThreads();
    // There is no skipped employee in this list, so the numbers follow directly: a stop at step 31
    // leaves 30 files, and a failure at index 25 leaves the 25 before it.
    const struct {
        const char* name;
        int stopAtStep;
        int failAt; // the index of the employee whose PDF fails, or -1
        RunStatus status;
        int written;
    } cases[] = {
        {"run to its end", 0, -1, RunStatus::Ok, 42},
        {"stop", 31, -1, RunStatus::Cancelled, 30},
        {"failed employee", 0, 25, RunStatus::Error, 25},
    };
    for (const auto& c : cases) {
        QStringList written[2];
        QStringList logged[2];
        QString message[2];
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            exec(QStringLiteral("DELETE FROM P_HIST2"));
            SetPdfRenderThreads(threads);
            failOn = c.failAt < 0 ? QString() : employees[c.failAt];
            feedback.stopAtStep = c.stopAtStep;
            feedback.steps = 0;
            renderers.clear();
            // Each run gets an empty folder of its own, so a file left by the one-thread run can
            // neither be counted for the other nor stand in its way.
            QTemporaryDir archive;
            const PdfRunResult result = exportTo(archive.path(), QStringLiteral("<GPID>_<IRASYEAR>.pdf"));
            EXPECT_EQ(result.Status, c.status) << result.Message.toStdString();
            EXPECT_EQ(result.Count, c.written);
            EXPECT_FALSE(conn->inTransaction());
            // The two runs write to different temporary folders. Replacing the path by <folder>
            // leaves messages that can be compared word for word.
            message[threads - 1] = QString(result.Message).replace(archive.path(), QStringLiteral("<folder>"));
            for (const QString& file : QDir(archive.path()).entryList(QDir::Files, QDir::Name)) {
                QFile f(archive.filePath(file));
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                // Name and content are kept together, so a document stored under another
                // employee's name would show up as a difference.
                written[threads - 1] << file + QLatin1Char(' ') + QString::fromUtf8(f.readAll());
            }
            EXPECT_EQ(written[threads - 1].size(), c.written);
            logged[threads - 1] = rows(QStringLiteral("SELECT EMP_NO || '|' || COL_DESC2 || '|' || COL_DESC3 FROM P_HIST2 "
                                                      "WHERE DEPT_CODE = 'EIR8A' ORDER BY EMP_NO"));
            EXPECT_EQ(logged[threads - 1].size(), c.written);
            // One more than the workers, as the calling thread may join in after a failure.
            EXPECT_LE(renderers.size(), size_t(threads) + 1);
            // A PDF that failed on a worker is rendered again here, for its message.
            EXPECT_EQ(renderers.count(std::this_thread::get_id()), size_t(threads == 1 || c.failAt >= 0 ? 1 : 0));
        }
        EXPECT_EQ(written[0], written[1]) << c.name;
        EXPECT_EQ(logged[0], logged[1]) << c.name;
        EXPECT_EQ(message[0].toStdString(), message[1].toStdString()) << c.name;
        // A failure names the archive's own file, not the one the workers render under.
        if (c.failAt >= 0) {
            EXPECT_TRUE(message[1].contains(QStringLiteral("Filename : <folder>/")) &&
                        message[1].endsWith(QStringLiteral("_2022.pdf")))
                << message[1].toStdString();
        }
    }
    SetPdfRenderThreads(threadsBefore);
    exec(QStringLiteral("DELETE FROM P_HIST2"));
}

} // namespace
