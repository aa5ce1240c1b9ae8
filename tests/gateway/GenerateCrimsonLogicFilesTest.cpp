// The gateway run over the demo company: generation, the writers in their order and the file set,
// which is put out whole or not at all: a validation row, a cancel anywhere, an error or a kill
// leaves the previous run's set as it was.
#include "engine/GenerationFixture.h"
#include "engine/GenerationModules.h"
#include "gateway/App8aMessage.h"
#include "gateway/GatewayRun.h"
#include "gateway/GenerateCrimsonLogicFiles.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "support/GatewayCompany.h"
#include "support/IraslineLayoutChecker.h"
#include "support/ChildRun.h"
#include "support/RecordingRunFeedback.h"
#include "platform/paths/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using gateway::CrimsonLogicRunResult;
using testing_support::IraslineKind;

// Answers Yes to the stop question at the first employee of the step whose progress text begins
// with `stopAt`; kills the process at the first progress text that begins with `killAt`.
class StoppingFeedback : public RecordingRunFeedback {
public:
    void SetProgressText(const QString& text) override
    {
        // Recorded before the kill test, so the text is in progressTexts either way. The isEmpty
        // test is needed because any text starts with an empty string, which would kill the
        // process at the first text of a run without killAt.
        RecordingRunFeedback::SetProgressText(text);
        current = text;
        if (!killAt.isEmpty() && text.startsWith(killAt))
            testing_support::KillThisProcess();
    }
    void BeginProgress(int maximum, const QString& text) override
    {
        // A step may name itself here without a SetProgressText, so `current` must follow this
        // call too or stopAt would be compared with an older text. killAt is not looked at here: a
        // kill comes only from SetProgressText.
        RecordingRunFeedback::BeginProgress(maximum, text);
        current = text;
    }
    [[nodiscard]] bool StepProgress() override
    {
        // The base is asked first, so that it records the step and can stop the run by stopAtStep.
        // False means stop, and it is returned at every step for as long as `current` begins with
        // stopAt.
        const bool go = RecordingRunFeedback::StepProgress();
        return go && (stopAt.isEmpty() || !current.startsWith(stopAt));
    }

    QString stopAt;
    QString killAt;
    QString current;
};

// Options, feedback and folder belong to the test, not to a single run, so they carry over when a
// test calls run() again. A test with several runs therefore puts in a new StoppingFeedback, or
// the texts and stop settings of the run before would count for the next one.
class CrimsonLogicRun : public generation_test::GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this return
        // the set-up would go on with a database that is not ready.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        o.Ir8aFile = dir.filePath(QStringLiteral("DEMO_CS_IR8A.txt"));
        o.Ir8sFile = dir.filePath(QStringLiteral("DEMO_CS_IR8S.txt"));
        o.App8aFile = dir.filePath(QStringLiteral("DEMO_CS_App8A.txt"));
        o.SupplementFile = dir.filePath(QStringLiteral("DEMO_CS_IR8ASUP.txt"));
        o.App8bFile = dir.filePath(QStringLiteral("DEMO_CS_APP8B.txt"));
        o.Batch = QStringLiteral("O");
        o.Revision = 1;
        o.ExcludeIR21 = true;
        // A fixed date makes the bytes of the files repeatable; the last test looks for it as
        // "20230331" and swaps it for another day.
        o.RunDate = QDate(2023, 3, 31);
        // Emptied so that the rows found in ERRORLOG after a run are those of that run, and their
        // number can be compared with `logged`.
        exec(QStringLiteral("DELETE FROM ERRORLOG"));
    }

    CrimsonLogicRunResult run()
    {
        // Each run gets its own data module, generation modules and log over the shared
        // connection, so what passes from one run to the next is in the database and the folder,
        // not in these objects. The messages are copied out because the log ends with this
        // function.
        TDataModule4 dm(*conn, context, feedback);
        GenerationModules modules(*conn, context, feedback);
        IncomeTaxErrorLog log(*conn, context.UserId);
        CrimsonLogicRunResult result = gateway::GenerateCrimsonLogicFiles(dm, &modules, o, QString(), log, feedback);
        logged = log.Messages();
        return result;
    }

    // Files of the set that lie in the folder.
    QStringList leftOver() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // Holds the bytes as well as the names, and shows names that begin with a dot, which the kill
    // test has to filter out itself. Comparing it with the planted set thus also proves that no
    // temporary file remains.
    std::map<QString, QByteArray> folder() const { return testing_support::FolderContents(dir.path()); }

    // A previous run's set: the names of the run, each with a text of its own.
    std::map<QString, QByteArray> plantPreviousSet()
    {
        // The names depend on the options, so WriteSupplement must be set before the call if the
        // supplement is to be part of the set. What is returned is the whole folder, including any
        // file that was there before.
        for (const QString& name : gateway::CrimsonLogicRunFileNames(o)) {
            QFile f(name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("previous " + QFileInfo(name).fileName().toLatin1() + "\r\n");
        }
        return folder();
    }

    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }

    static QByteArray contents(const QString& path)
    {
        // A file that cannot be opened reads as empty, so a caller that needs to tell missing from
        // empty must check that it exists.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    IncomeTaxRunOptions o;
    StoppingFeedback feedback;
    QStringList logged;
};

} // namespace

TEST_F(CrimsonLogicRun, TheDemoCompanyGivesCheckedFilesInTheRunsOrder)
{
    exec(QStringLiteral("UPDATE IR8APARA SET PAID_1997_1998 = 'T' WHERE YEAR = '2022'"));
    o.WriteSupplement = true;
    const CrimsonLogicRunResult result = run();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << "\n" << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    EXPECT_TRUE(result.Generated);
    EXPECT_FALSE(result.ErrorsLogged);
    EXPECT_EQ(result.FinalLabel, "All files have been generated successfully.");
    EXPECT_EQ(result.ClosingMessage, "-- COMPLETED PROCESS --");

    // Counts the employees from the rows the run has just generated, apart from the writer's own
    // count: those selected for the user that have a record of type C. The minimum of 10 keeps the
    // comparison from passing on an empty company.
    const QStringList selected = rows(QStringLiteral(
        "SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN IR8AR R ON R.EMPCODE = S.EMP_NO AND R.USERID = 'MASTER' AND "
        "R.TYPE = 'C' WHERE S.USERID = 'MASTER' ORDER BY S.EMP_NO"));
    ASSERT_GE(selected.size(), 10);
    EXPECT_EQ(result.LabelIR8A, QStringLiteral("Total IR8A Employee Count : %1").arg(selected.size()));
    EXPECT_EQ(result.Ir8aCount, selected.size());

    ASSERT_FALSE(result.FilesWritten.isEmpty());
    EXPECT_EQ(result.FilesWritten.front(), o.Ir8aFile);
    QStringList onDisk;
    for (const QString& name : result.FilesWritten) {
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
        onDisk << QFileInfo(name).fileName();
        // The name decides the kind. Whatever matches none of the four names is checked as
        // Appendix 8A, which covers both that file and its additional record.
        const IraslineKind kind = name == o.Ir8aFile         ? IraslineKind::Ir8a
                                  : name == o.Ir8sFile       ? IraslineKind::Ir8s
                                  : name == o.App8bFile      ? IraslineKind::App8b
                                  : name == o.SupplementFile ? IraslineKind::Ir8aSupplement
                                                             : IraslineKind::App8a;
        const auto problems = testing_support::CheckIraslineFile(kind, contents(name), name);
        EXPECT_TRUE(problems.empty()) << testing_support::DescribeIraslineProblems(problems).toStdString();
    }
    // FilesWritten is in the order of writing and leftOver() in the order of names. Once sorted,
    // equal lists mean that the folder holds no file the run did not report.
    onDisk.sort();
    EXPECT_EQ(leftOver(), onDisk);

    // Each writer's texts in the run's order, after the generation's.
    const QStringList order = {QStringLiteral("Ready for writing..........") + o.Ir8aFile,
                               QStringLiteral("File(IR8A) have been generated."),
                               QStringLiteral("IR8S Process Employee "),
                               QStringLiteral("IRA8A Process Employee "),
                               QStringLiteral("Ready for writing.......... ") + o.SupplementFile,
                               QStringLiteral("File (IR8A Supplementary) have been generated."),
                               QStringLiteral("All files have been generated successfully.")};
    // The search starts here, so a text from the generation cannot stand in for a writer's.
    qsizetype at = feedback.progressTexts.indexOf(QStringLiteral("Prepare for writing........please wait"));
    ASSERT_GE(at, 0);
    // Each text is matched by its beginning and searched for from the previous hit onwards. Other
    // texts may lie between, but one that appears only earlier fails as out of order.
    for (const QString& text : order) {
        const auto it = std::find_if(feedback.progressTexts.begin() + at, feedback.progressTexts.end(),
                                     [&](const QString& t) { return t.startsWith(text); });
        ASSERT_NE(it, feedback.progressTexts.end()) << "missing or out of order: " << text.toStdString();
        at = it - feedback.progressTexts.begin();
    }
    EXPECT_EQ(feedback.progressTexts.back(), "All files have been generated successfully.");
}

TEST_F(CrimsonLogicRun, AFinBeginningKPutsNoSetOutKeepsThePreviousOneAndTheLoggedRows)
{
    // MIN picks the same employee on each run, and the message checked below must name him.
    const QString someone = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
    exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = '', INCOME_TAX_AC_NO = 'K1234567X' WHERE EMP_NO = :E"),
         {{"E", someone}});
    o.WriteSupplement = true;
    // Has to come before the set is planted, so that `previous` contains it and the comparison
    // after the run also covers a file that is not part of the set.
    touch(dir.filePath(QStringLiteral("unrelated.txt")));
    const std::map<QString, QByteArray> previous = plantPreviousSet();

    const CrimsonLogicRunResult result = run();
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Message, "There are validation errors reported. Please resolve the problem to output the submission!");
    EXPECT_TRUE(result.ErrorsLogged);
    EXPECT_TRUE(result.ClosingMessage.isEmpty());
    EXPECT_TRUE(result.FilesWritten.isEmpty());
    // Only the files are held back. The messages stay in ERRORLOG and the generated rows in IR8AR,
    // as the checks below require, so a failed run must not roll the database back with the file
    // set.
    EXPECT_EQ(folder(), previous);
    EXPECT_TRUE(logged.contains(QStringLiteral("Invalid Fin Number# Employee ID: ") + someone)) << logged.join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER'")).size(), logged.size());
    EXPECT_FALSE(rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER'")).isEmpty());
}

TEST_F(CrimsonLogicRun, AYesToTheStopQuestionAnywhereEndsTheRunWithThePreviousSetKept)
{
    // In the second and third case the IR8A writer has already finished when the stop comes. The
    // previous set must survive all the same, so no file may go to its final name before the last
    // writer is done.
    const struct {
        const char* stopAt;
        const char* laterText;  // a text no later writer may show
    } cases[] = {
        {"IR8A Process Employee ", "IR8S Process Employee "},
        {"IR8S Process Employee ", "IRA8A Process Employee "},
        {"IRA8A Process Employee ", "File (IR8A Supplementary) have been generated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAt);
        // Drops the texts of the case before. Its "IR8S Process Employee " texts, for example,
        // could otherwise fail a later check although this run never showed them.
        feedback = StoppingFeedback();
        feedback.stopAt = QString::fromLatin1(c.stopAt);
        o.WriteSupplement = true;
        const std::map<QString, QByteArray> previous = plantPreviousSet();
        const CrimsonLogicRunResult result = run();
        EXPECT_TRUE(result.IsCancelled()) << result.Message.toStdString();
        EXPECT_EQ(result.FinalLabel, "User cancels the process....");
        EXPECT_EQ(feedback.progressTexts.back(), "User cancels the process....");
        EXPECT_TRUE(result.ClosingMessage.isEmpty());
        EXPECT_EQ(folder(), previous);
        EXPECT_FALSE(feedback.progressTexts.contains(QString::fromLatin1(c.laterText)));
        // The contains() above finds only an exact text. This loop also finds one that goes on
        // after the prefix, for instance with an employee.
        for (const QString& text : feedback.progressTexts)
            EXPECT_FALSE(text.startsWith(QString::fromLatin1(c.laterText))) << text.toStdString();
    }
}

TEST_F(CrimsonLogicRun, AStopInsideTheGenerationEndsTheRunBeforeAnyFileWithThePreviousSetKept)
{
    const std::map<QString, QByteArray> previous = plantPreviousSet();
    // The second progress step still lies inside the generation, so the cancel must show in
    // result.Generation as well as in the result of the run.
    feedback.stopAtStep = 2;
    const CrimsonLogicRunResult result = run();
    EXPECT_TRUE(result.IsCancelled());
    EXPECT_TRUE(result.Generation.IsCancelled());
    EXPECT_EQ(result.FinalLabel, "User cancels the process....");
    EXPECT_EQ(folder(), previous);
    for (const QString& text : feedback.progressTexts)
        EXPECT_FALSE(text.startsWith(QStringLiteral("Ready for writing"))) << text.toStdString();
}

TEST_F(CrimsonLogicRun, AnAppendix8BFileThatCannotBeWrittenEndsTheRunWithItsMessage)
{
    // A folder under the file's own name makes the Appendix 8B file impossible to put in place.
    // leftOver() lists files only, so this folder does not count in the check below that nothing
    // was written.
    ASSERT_TRUE(QDir().mkpath(o.App8bFile));
    const CrimsonLogicRunResult result = run();
    ASSERT_TRUE(result.IsError());
    EXPECT_FALSE(result.Message.isEmpty());
    EXPECT_NE(result.Message, gateway::GatewayValidationErrorsMessage);
    EXPECT_FALSE(result.ErrorsLogged);
    EXPECT_TRUE(result.ClosingMessage.isEmpty());
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(' ').toStdString();
    for (const QString& text : feedback.progressTexts)
        EXPECT_FALSE(text.startsWith(QStringLiteral("File (IR8A Supplementary)"))) << text.toStdString();
}

TEST_F(CrimsonLogicRun, WithoutTheIr8aParaRowNothingIsGeneratedOrWritten)
{
    const std::map<QString, QByteArray> previous = plantPreviousSet();
    // Read before the parameter row is deleted and the run is started. The same list afterwards
    // shows that the run stopped before the generation touched IR8AR; type and code are joined so
    // that a change in either one is noticed.
    const QStringList before = rows(QStringLiteral("SELECT EMPCODE || TYPE FROM IR8AR WHERE USERID = 'MASTER' ORDER BY 1"));
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '2022'"));
    const CrimsonLogicRunResult result = run();
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Message, "Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter.");
    EXPECT_FALSE(result.Generated);
    EXPECT_EQ(folder(), previous);
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE || TYPE FROM IR8AR WHERE USERID = 'MASTER' ORDER BY 1")), before);
}

TEST_F(CrimsonLogicRun, AUserWithoutEmployeesGetsAnEmptyIr8aFileAndNoIr8sOrAppendix8AFile)
{
    context.UserId = QStringLiteral("NOBODY");
    // Old files under the names of the two messages that will have no content. A successful run
    // replaces the whole set, so it must remove them and not leave them beside the new IR8A file.
    touch(o.App8aFile);
    touch(o.Ir8sFile);
    const CrimsonLogicRunResult result = run();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // The Appendix 8B file follows the company's share acquisitions, not the user's employees.
    EXPECT_EQ(result.FilesWritten.value(0), o.Ir8aFile);
    for (const QString& absent : {o.Ir8sFile, o.App8aFile, gateway::AdditionalRecordName(o.App8aFile)}) {
        EXPECT_FALSE(QFile::exists(absent)) << absent.toStdString();
        EXPECT_FALSE(result.FilesWritten.contains(absent));
    }
    EXPECT_EQ(result.LabelCountIR8S, "Total IR8S Employee Count : 0");
    EXPECT_TRUE(result.LabelCountAP8A.isEmpty());
    EXPECT_EQ(result.LabelIR8A, "Total IR8A Employee Count : 0");
    const QByteArray ir8a = contents(o.Ir8aFile);
    // No LIN segment means no employee detail, yet header and closing segment are there and the
    // file has to pass the layout check. This differs from IR8S, where nobody to report means no
    // file.
    EXPECT_FALSE(ir8a.contains("LIN  "));
    EXPECT_TRUE(ir8a.endsWith("RES  ZZ\r\n")) << ir8a.right(40).toStdString();
    const auto problems = testing_support::CheckIraslineFile(IraslineKind::Ir8a, ir8a);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeIraslineProblems(problems).toStdString();
    EXPECT_EQ(result.ClosingMessage, "-- COMPLETED PROCESS --");
}

TEST(CrimsonLogicRunFileNames, TheAdditionalRecordAlwaysAndTheSupplementOnlyWhenAsked)
{
    IncomeTaxRunOptions o;
    o.Ir8aFile = QStringLiteral("/o/A.txt");
    o.Ir8sFile = QStringLiteral("/o/S.txt");
    o.App8aFile = QStringLiteral("/o/App8A.txt");
    o.App8bFile = QStringLiteral("/o/B.txt");
    o.SupplementFile = QStringLiteral("/o/SUP.txt");
    // The additional record's name comes from the Appendix 8A name, with "_AdditionalRecord" put
    // before the extension. It is listed even when a run has no such record, so a file left by an
    // earlier run is known as part of the set.
    EXPECT_EQ(gateway::CrimsonLogicRunFileNames(o),
              (QStringList{"/o/A.txt", "/o/S.txt", "/o/App8A.txt", "/o/B.txt", "/o/App8A_AdditionalRecord.txt"}));
    o.WriteSupplement = true;
    EXPECT_TRUE(gateway::CrimsonLogicRunFileNames(o).contains("/o/SUP.txt"));
}

TEST_F(CrimsonLogicRun, MoreThan9999EmployeesEndTheRunBeforeTheFirstFile)
{
    const std::map<QString, QByteArray> previous = plantPreviousSet();
    // The recursion ends at i = 10000, one above the limit even without the demo employees. The
    // codes run from Z00001 to Z10000, and their first letter is how the next two inserts find
    // them.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :COUNT) "
                        "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, SEX, DOB, HIRED_DATE) SELECT 'Z' || "
                        "printf('%05d', i), 'Bulk ' || i, 'S' || printf('%07d', i) || 'A', 'M', '1980-01-01', '2020-01-01' FROM n"),
         {{"COUNT", 10000}});
    exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) SELECT EMP_NO, 'MASTER' FROM EMPLOYEE WHERE EMP_NO LIKE 'Z%'"));
    // A month's pay each, so the generation gives every one of them a record.
    exec(QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY, BASIC) SELECT EMP_NO, '202201', 'E', '', 1000 "
                        "FROM EMPLOYEE WHERE EMP_NO LIKE 'Z%'"));
    const CrimsonLogicRunResult result = run();
    ASSERT_TRUE(result.IsError()) << result.Message.toStdString();
    EXPECT_EQ(result.Message, "The maximun number of employee is 9999. Program exit !");
    EXPECT_EQ(folder(), previous);
    for (const QString& text : feedback.progressTexts)
        EXPECT_FALSE(text.startsWith(QStringLiteral("Ready for writing"))) << text.toStdString();
}

TEST_F(CrimsonLogicRun, OnTheGatewayCompanyRowsLoggedByTheLastFileDeleteTheAppendix8AFilesToo)
{
    // Needs the registration number of the demo company, so it must come before the next line
    // replaces that number in the context.
    testing_support::AddGatewayCompany(*conn, context.CoReg);
    context.CoReg = testing_support::GatewayRegistrationNo;
    const CrimsonLogicRunResult result = run();
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Message, gateway::GatewayValidationErrorsMessage);
    EXPECT_TRUE(result.ErrorsLogged);
    // E006's share row granted in 2002; E001's second residence went to the additional record first.
    EXPECT_EQ(logged, QStringList(3, QStringLiteral("Employee#E006 Invalid date in ERIS record")));
    const QString additional = gateway::AdditionalRecordName(o.App8aFile);
    // Shows that the additional record was really reached before the bad rows were logged. Without
    // it the empty folder below would prove nothing about the deletion of that file.
    EXPECT_TRUE(std::any_of(feedback.progressTexts.begin(), feedback.progressTexts.end(),
                            [&](const QString& t) { return t.endsWith(additional); }));
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(' ').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER'")).size(), 3);
}

TEST_F(CrimsonLogicRun, AKilledRunLeavesThePreviousSetAndTheNextRunItsTemporaryFilesGone)
{
    const std::map<QString, QByteArray> previous = plantPreviousSet();
    // Killed once the IR8A file is complete, at the IR8S file's first employee.
    feedback.killAt = QStringLiteral("IR8S Process Employee ");
    // The run takes place in a child process, so nothing it changes in `feedback` or `logged`
    // comes back here; the folder is what shows how far it got.
    ASSERT_TRUE(testing_support::KilledInChild([&] { (void)run(); }));
    std::map<QString, QByteArray> visible;
    // Files whose names begin with a dot are the unfinished ones of the killed run. They are left
    // out so that the files under their final names can be compared with the planted set.
    for (const auto& [name, bytes] : folder())
        if (!name.startsWith('.'))
            visible[name] = bytes;
    EXPECT_EQ(visible, previous);
    EXPECT_GT(folder().size(), previous.size()) << "the kill came before the IR8A file was complete";

    // The next run, stopped before it writes any file.
    feedback = StoppingFeedback();
    // Stopping inside the generation shows that the clean-up does not wait for a writer: even a
    // run that is cancelled this early must have removed the temporary files. folder() includes
    // dot names, so a leftover would fail the last check.
    feedback.stopAtStep = 2;
    const CrimsonLogicRunResult next = run();
    EXPECT_TRUE(next.IsCancelled());
    EXPECT_EQ(folder(), previous);
}

TEST_F(CrimsonLogicRun, AKillBetweenTwoRenamesOfThePublishLeavesOneWholeSetForTheNextRun)
{
    const CrimsonLogicRunResult first = run();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    const std::map<QString, QByteArray> previous = folder();
    const int files = static_cast<int>(previous.size());
    // With fewer than three files some of the rename numbers below would coincide, and a case
    // would test nothing of its own.
    ASSERT_GE(files, 3);
    // The new set differs from the previous one only in its run date.
    std::map<QString, QByteArray> renewed;
    for (const auto& [name, bytes] : previous) {
        // The date must occur exactly once in each file; only then does the replacement below give
        // the bytes that a run dated a day later would write.
        ASSERT_EQ(bytes.count("20230331"), 1) << name.toStdString();
        renewed[name] = QByteArray(bytes).replace("20230331", "20230401");
    }
    // The previous files are set aside by the first `files` renames, the new ones put in place by the next.
    const struct {
        // Number of the rename, counted from 1, before which the process dies. With 3 files the
        // cases are 2, 4, 5 and 6. Before 2 and 4 no new file is in place, so the old set must
        // come back. Before 5 the first new one is, and from then on the next run must complete
        // the new set.
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {{2, &previous}, {files + 1, &previous}, {files + 2, &renewed}, {2 * files, &renewed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killedBefore);
        bool killed = false;
        const auto after = testing_support::AfterKilledPublish(
            dir.path(), previous, c.killedBefore,
            [&] {
                feedback = StoppingFeedback();
                // The new date is what makes this run's files differ from the previous set, and so
                // tells which of the two sets was kept.
                o.RunDate = QDate(2023, 4, 1);
                (void)run();
            },
            [&] {
                // The next run, stopped before it writes.
                feedback = StoppingFeedback();
                feedback.stopAtStep = 2;
                // This run is cancelled inside the generation and publishes nothing of its own. A
                // whole set in the folder afterwards is therefore the work of the recovery at the
                // start of a run.
                EXPECT_TRUE(run().IsCancelled());
            },
            &killed);
        // Proves that the rename number was reached. Had the publish run to its end instead, the
        // two cases that expect the new set would pass without testing a recovery.
        EXPECT_TRUE(killed);
        EXPECT_EQ(after, *c.whole);
    }
}
