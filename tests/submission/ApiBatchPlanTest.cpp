// The API batch plan over the demo company: batches of the given size, employees already submitted
// left out, pending amendments of one revision, the purge and what it spares, the submitter's lock,
// a stop; and the console's environment label.
#include "SubmissionDemo.h"
#include "engine/GenerationModules.h"
#include "payroll/DemoStaff.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ApiDocuments.h"
#include "submission/DataModule4.h"
#include "support/RecordingRunFeedback.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

namespace {

// Exercises the path from planning to stored documents in a demo database. PrepareBatches
// generates the employees' rows, then writes a numbered plan to IRASAPI_TEMP; the store functions
// turn a text file and one planned batch into an IRASAPI header with IRASAPI_DTL rows. The
// fixtures seed these tables directly and read them back with SQL, mostly for user MASTER and year
// 2022. The derived ApiDocumentStore writes its own small plan and so doesn't depend on the
// planning step. A last test checks the label and state derived from the API address.
class ApiPlan : public SubmissionDemo {
protected:
    void SetUp() override
    {
        SubmissionDemo::SetUp();
        if (HasFatalFailure())
            return;
        // Tests below read the whole of IRASAPI and expect only their own documents there, so this
        // comes before any of them is added.
        SetAsideDemoApiHistory(*conn);
        // The fixed order makes an index such as employees[3] mean the same employee throughout a
        // test.
        employees = rows(QStringLiteral("SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN P_HTRX H ON H.EMPCODE = S.EMP_NO AND "
                                        "H.PERIOD LIKE '2022%' WHERE S.USERID = 'MASTER' ORDER BY S.EMP_NO"));
        ASSERT_GE(employees.size(), 30);
    }

    // The modules are built anew for each call, so nothing they hold carries over to the next one.
    // The feedback is the fixture's own, so a stop step set beforehand takes effect here.
    ApiPlanResult Prepare(const ApiPlanOptions& options)
    {
        TDataModule4 dm(*conn, context, feedback);
        GenerationModules modules(*conn, context, feedback);
        return PrepareBatches(dm, modules, options, feedback);
    }

    // Batch number and employee of the user's plan, in employee order (BATCH_NO is a DOUBLE column).
    QStringList Plan()
    {
        // The cast makes a row read "1:" and the employee code instead of "1.0:" and the code.
        return rows(QStringLiteral("SELECT CAST(BATCH_NO AS INTEGER) || ':' || EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER' ORDER BY EMPCODE"));
    }

    // Adds a document header and one detail row for each employee given, all with the same active
    // flag, and returns the header's id. Year, document type and kind are fixed. An empty employee
    // list gives a header without details.
    int Document(const QString& user, const QString& company, const QString& ind, const QString& status,
                 const QStringList& details, const QString& active = QStringLiteral("Y"))
    {
        exec(QStringLiteral("INSERT INTO IRASAPI (COMPANY_CODE, YEAR, DOCUMENT_IND, DOCUMENTID, SUB_STATUS, USERID, IR8ATYPE) "
                            "VALUES (:C, '2022', :I, 'IR8A', :S, :U, 'C')"),
             {{"C", company}, {"I", ind}, {"S", status}, {"U", user}});
        // The id is assigned by the table, so the highest one is read back straight after the
        // insert, before another document can take its place.
        const int id = rows(QStringLiteral("SELECT MAX(RECORDID) FROM IRASAPI")).value(0).toInt();
        for (const QString& e : details)
            exec(QStringLiteral("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, ACTIVE) VALUES (:R, :E, :A)"),
                 {{"R", id}, {"E", e}, {"A", active}});
        return id;
    }

    RecordingRunFeedback feedback;
    QStringList employees;
};

} // namespace

TEST_F(ApiPlan, AnOriginalPlanFillsBatchesOfTheSizeInEmployeeOrder)
{
    // The plan is kept per user: MASTER's old row must give way to the new plan, while OTHER's row
    // must survive it.
    exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8ATYPE) VALUES "
                        "(9, 'MASTER', 'OLD', 'O', 'C'), (9, 'OTHER', 'KEPT', 'O', 'C')"));
    ApiPlanOptions options;
    options.ExcludeIR21 = false;
    options.BatchSize = 15;
    const ApiPlanResult result = Prepare(options);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    const QStringList planned = rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER' ORDER BY EMPCODE"));
    // The generation writes these rows during Prepare, so the plan must hold exactly the employees
    // that were generated, neither more nor fewer.
    const QStringList written = rows(QStringLiteral("SELECT DISTINCT EMPCODE FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C' "
                                                    "ORDER BY EMPCODE"));
    EXPECT_EQ(planned, written);
    // More than 30 is needed for a third batch of 15 to hold somebody. The three batches expected
    // below hold for 31 to 45 employees; with 40, the sizes would be 15, 15 and 10.
    ASSERT_GT(planned.size(), 30);
    EXPECT_EQ(result.Planned, planned.size());
    EXPECT_EQ(result.Batches, 3);
    const QStringList sizes = rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_TEMP WHERE USERID = 'MASTER' GROUP BY BATCH_NO "
                                                  "ORDER BY BATCH_NO"));
    EXPECT_EQ(sizes, QStringList({"15", "15", QString::number(planned.size() - 30)}));
    // Batches follow the employee order; the NRIC and the plan's letter and kind are kept.
    EXPECT_EQ(Plan().value(15), "2:" + planned[15]);
    // Both sides turn NULL into an empty text, since NULL = NULL is not true in SQL and an
    // employee without a number would drop out of the count.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_TEMP T JOIN EMPLOYEE E ON E.EMP_NO = T.EMPCODE WHERE "
                                  "T.USERID = 'MASTER' AND COALESCE(T.NRIC, '') = COALESCE(E.NEW_IC, '') AND T.BATCH_IND = 'O' "
                                  "AND T.IR8ATYPE = 'C'")),
              QStringList{QString::number(planned.size())});
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'OTHER'")), QStringList{"KEPT"});
}

TEST_F(ApiPlan, SubmittedEmployeesAreSkippedWithoutCountingTowardsTheBatch)
{
    // Everybody but the first two has an active row of a submitted document; the second's row is inactive.
    // The leaver paid outside the payroll comes through the original adjustment alone.
    Document(QStringLiteral("MASTER"), {}, QStringLiteral("O"), QStringLiteral("Y"),
             employees.mid(2) << payroll::DemoStaff::castMember(payroll::CastRole::OriginalAdjustment));
    // An inactive detail row doesn't count as submitted, so this employee must still be planned.
    Document(QStringLiteral("MASTER"), {}, QStringLiteral("O"), QStringLiteral("Y"), {employees[1]}, QStringLiteral("N"));
    ApiPlanOptions options;
    options.ExcludeIR21 = false;
    // With one employee to a batch, a skipped employee that used up a place would show as a gap in
    // the batch numbers or as an extra batch.
    options.BatchSize = 1;
    const ApiPlanResult result = Prepare(options);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(Plan(), QStringList({"1:" + employees[0], "2:" + employees[1]}));
    EXPECT_EQ(result.Batches, 2);
}

TEST_F(ApiPlan, AnAmendmentTakesOnlyPendingRowsOfItsRevision)
{
    // Only the first row qualifies. The second already carries a document's RECORDID, the third
    // belongs to revision 1 and the fourth is marked O instead of A.
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID) VALUES "
                        "(:A, '2022', 'C', 'A', 2, 0), (:B, '2022', 'C', 'A', 2, 7), (:C, '2022', 'C', 'A', 1, 0), "
                        "(:D, '2022', 'C', 'O', 2, 0)"),
         {{"A", employees[3]}, {"B", employees[4]}, {"C", employees[5]}, {"D", employees[6]}});
    ApiPlanOptions options;
    options.BatchInd = QStringLiteral("A");
    options.Revision = 2;
    options.ExcludeIR21 = false;
    const ApiPlanResult result = Prepare(options);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    const QStringList planned = rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER' AND BATCH_IND = 'A' "
                                                    "ORDER BY EMPCODE"));
    EXPECT_TRUE(planned.contains(employees[3]));
    // These indexes are the employees bound to B, C and D above.
    for (int other : {4, 5, 6})
        EXPECT_FALSE(planned.contains(employees[other])) << other;
    // The demo's own amendments count by the same rule.
    EXPECT_EQ(planned, rows(QStringLiteral("SELECT DISTINCT A.EMPCODE FROM IR8A_ADJ A JOIN IR8AR R ON R.EMPCODE = A.EMPCODE AND "
                                           "R.USERID = 'MASTER' AND R.TYPE = 'C' WHERE A.IRYEAR = '2022' AND A.REVISION = 2 AND "
                                           "A.BATCH_IND = 'A' AND A.TYPE = 'C' AND COALESCE(A.RECORDID, 0) = 0 ORDER BY A.EMPCODE")));
}

TEST_F(ApiPlan, ThePurgeTakesTheUsersUnsubmittedDocumentsAndSparesTheRest)
{
    // The first two documents are the ones to purge: one with status U and a detail row, one with
    // no status and no details. Each of the next four differs from them in one respect that must
    // spare it: status, user, company or document letter.
    const int unsubmitted = Document(QStringLiteral("MASTER"), {}, QStringLiteral("O"), QStringLiteral("U"), {employees[0]});
    const int bare = Document(QStringLiteral("MASTER"), {}, QStringLiteral("O"), QString(), {});
    const int submitted = Document(QStringLiteral("MASTER"), {}, QStringLiteral("O"), QStringLiteral("Y"), {"X1"});
    const int otherUser = Document(QStringLiteral("OTHER"), {}, QStringLiteral("O"), QStringLiteral("U"), {"X2"});
    const int otherCompany = Document(QStringLiteral("MASTER"), QStringLiteral("CO2"), QStringLiteral("O"), QStringLiteral("U"), {"X3"});
    const int amendment = Document(QStringLiteral("MASTER"), {}, QStringLiteral("A"), QStringLiteral("U"), {"X4"});
    QString error;
    ASSERT_TRUE(PurgeUnsubmittedDocuments(*conn, context, QStringLiteral("O"), &error)) << error.toStdString();
    QStringList kept;
    // The documents were added in this order, so their ids already rise as the query below returns
    // them.
    for (const int id : {submitted, otherUser, otherCompany, amendment})
        kept << QString::number(id);
    EXPECT_EQ(rows(QStringLiteral("SELECT RECORDID FROM IRASAPI ORDER BY RECORDID")), kept);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_DTL WHERE RECORDID IN (:A, :B)"), {{"A", unsubmitted}, {"B", bare}}),
              QStringList{"0"});
    // Each spared document has one detail with its own code, so a lost detail can be traced to its
    // document.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_DTL ORDER BY EMPCODE")), QStringList({"X1", "X2", "X3", "X4"}));

    // With a company selected, its documents are the ones purged.
    context.MultiCompany = true;
    // The company only applies together with MultiCompany. The earlier purge ran without a
    // selection and left this document alone.
    context.SelectedCompany = QStringLiteral("CO2");
    ASSERT_TRUE(PurgeUnsubmittedDocuments(*conn, context, QStringLiteral("O"), &error));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI WHERE RECORDID = :R"), {{"R", otherCompany}}), QStringList{"0"});
}

TEST_F(ApiPlan, ARunningSubmissionOrAStopLeavesNoPlan)
{
    exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8ATYPE) VALUES "
                        "(1, 'MASTER', 'OLD', 'O', 'C')"));
    const int document = Document(QStringLiteral("MASTER"), {}, QStringLiteral("O"), QStringLiteral("U"), {employees[0]});
    ApiPlanOptions options;
    options.ExcludeIR21 = false;
    {
        // The lock lives as long as this block. QLockFile releases it in its destructor, so the
        // later Prepare isn't turned away.
        QLockFile submitter(ApiLockFilePath(*conn));
        ASSERT_TRUE(submitter.tryLock(0));
        const ApiPlanResult locked = Prepare(options);
        EXPECT_TRUE(locked.IsError());
        EXPECT_EQ(locked.Message, ApiSubmissionRunningMessage);
        // The refusal must come before anything is changed: the old plan and the unsubmitted
        // document are both still there.
        EXPECT_EQ(Plan(), QStringList{"1:OLD"});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI WHERE RECORDID = :R"), {{"R", document}}), QStringList{"1"});
    }
    // A stop in the plan's loop, after the generation's own steps.
    const int generationSteps = [&] {
        // Runs the generation by itself with a separate feedback, only to learn how many steps it
        // takes. The fixture's feedback stays untouched for the real run.
        RecordingRunFeedback counting;
        TDataModule4 dm(*conn, context, counting);
        GenerationModules modules(*conn, context, counting);
        // No commit follows, as this run's rows are not meant to be kept.
        db::Transaction undoRun(*conn);
        // These options must match the ones Prepare passes to the generation. With a different
        // step count the stop could fall inside the generation and the plan's loop would go
        // untested.
        GenerationOptions same;
        same.Period1 = context.FirstPeriod();
        same.Period2 = context.LastPeriod();
        same.ExcludeIR21 = false;
        same.Batch = QStringLiteral("O");
        same.Revision = 1;
        EXPECT_TRUE(RunGeneration(modules, same, counting).IsOk());
        return counting.steps;
    }();
    // If the generation takes 200 steps, the stop comes at step 205, when the plan's loop has
    // already passed over some employees.
    feedback.stopAtStep = generationSteps + 5;
    const ApiPlanResult stopped = Prepare(options);
    EXPECT_TRUE(stopped.IsCancelled()) << stopped.Message.toStdString();
    // Even the OLD row is gone: a stop leaves an empty plan, neither a partial one nor the
    // previous one.
    EXPECT_EQ(Plan(), QStringList());
    EXPECT_EQ(stopped.Planned, 0);
}

namespace {

// Replaces the generated data with a small known set: two employees with their amounts, a plan and
// a four-line text file. The expected documents can then be written out in full.
class ApiDocumentStore : public ApiPlan {
protected:
    void SetUp() override
    {
        ApiPlan::SetUp();
        // The steps below index employees, which is empty if the base SetUp failed.
        if (HasFatalFailure())
            return;
        a = employees[0];
        b = employees[1];
        exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
        // Employee a has a second row of type L with a gross wage of 99. The run's kind is C, so
        // 99 must not turn up in a document.
        exec(QStringLiteral("INSERT INTO IR8AR (EMPCODE, USERID, TYPE, GROSSWAGE, BONUS, CPFEE, BATCH_IND, REVISION) VALUES "
                            "(:A, 'MASTER', 'C', 51000.5, 6000, 2040, 'O', 1), (:B, 'MASTER', 'C', 42000, 0, 0, 'O', 1), "
                            "(:A, 'MASTER', 'L', 99, 0, 0, 'O', 1)"),
             {{"A", a}, {"B", b}});
        // The IR8A and IR8S flags decide who belongs to which document: both employees are in
        // IR8A, only a is in IR8S. LATER sits in batch 2 and must stay out of the documents of
        // batch 1.
        exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, NRIC, BATCH_IND, IR8ATYPE, IR8A, IR8S) VALUES "
                            "(1, 'MASTER', :A, 'S1234567D', 'O', 'C', 1, 1), (1, 'MASTER', :B, 'G7654321K', 'O', 'C', 1, 0), "
                            "(2, 'MASTER', 'LATER', '', 'O', 'C', 1, 0)"),
             {{"A", a}, {"B", b}});
        run.SubmissionId = QStringLiteral("230103140500");
        run.BatchInd = QStringLiteral("O");
        run.Kind = QStringLiteral("C");
        run.Revision = 1;
        file = dir.filePath(QStringLiteral("U1_IR8A_O1_20230103140500.txt"));
        Write(file, "0HEADER\r\n1DETAIL A\r\n1DETAIL B\r\n2TRAILER\r\n");
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failed open ends only this
    // helper, not the calling test. The file is flushed and closed when f goes out of scope.
    static void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString a, b, file;
    ApiDocumentRun run;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ApiDocumentStore, ABatchFileBecomesADocumentWithItsEmployeesValues)
{
    const RunResult stored = StoreBatchDocument(*conn, context, run, 1, file, QStringLiteral("IR8A"));
    ASSERT_TRUE(stored.IsOk()) << stored.Message.toStdString();
    // Joining with || gives NULL as soon as one part is NULL, so the missing company is replaced
    // by a dash. Batch 1 is stored as the four-digit text 0001.
    EXPECT_EQ(rows(QStringLiteral("SELECT COALESCE(COMPANY_CODE, '-') || '|' || YEAR || '|' || SUBMISSIONID || '|' || BATCH || '|' || "
                                  "DOCUMENT_IND || '|' || DOCUMENTID || '|' || REVISION || '|' || SUB_STATUS || '|' || USERID || '|' || "
                                  "IR8ATYPE || '|' || TOTAL FROM IRASAPI")),
              QStringList{"-|2022|230103140500|0001|O|IR8A|1|U|MASTER|C|2"});
    // Every line ends in the four characters backslash, r, backslash, n; no real line break is kept.
    EXPECT_EQ(rows(QStringLiteral("SELECT DOCUMENTDATA FROM IRASAPI")),
              QStringList{"0HEADER\\r\\n1DETAIL A\\r\\n1DETAIL B\\r\\n2TRAILER\\r\\n"});
    // The ID comes from the plan's NRIC and the amounts from the IR8AR row of the run's kind, so a
    // has 51000.5 and not 99.
    EXPECT_EQ(rows(QStringLiteral("SELECT D.EMPCODE || '|' || D.ID || '|' || D.ACTIVE || '|' || D.Type || '|' || D.GROSSWAGE || '|' || "
                                  "D.BONUS || '|' || D.CPFEE || '|' || D.USERID_IR8AR || '|' || D.BATCH_IND || '|' || D.Revision "
                                  "FROM IRASAPI_DTL D JOIN IRASAPI A ON A.RECORDID = D.RECORDID ORDER BY D.EMPCODE")),
              QStringList({a + "|S1234567D|Y|C|51000.5|6000.0|2040.0|MASTER|O|1", b + "|G7654321K|Y|C|42000.0|0.0|0.0|MASTER|O|1"}));

    // The file still has two detail lines, yet the total is 1: it counts the flagged employees of
    // the batch, not the lines of the file.
    ASSERT_TRUE(StoreBatchDocument(*conn, context, run, 1, file, QStringLiteral("IR8S")).IsOk());
    EXPECT_EQ(rows(QStringLiteral("SELECT TOTAL FROM IRASAPI WHERE DOCUMENTID = 'IR8S'")), QStringList{"1"});
}

TEST_F(ApiDocumentStore, NothingIsStoredForAnEmptyOrMissingFileOrWithoutFlaggedEmployees)
{
    // No planned row sets an A8A flag, so the document would have no employees. Refused marks a
    // case that the function turns down itself, as opposed to a database error.
    const ApiStoreResult none = StoreBatchDocument(*conn, context, run, 1, file, QStringLiteral("A8A"));
    ASSERT_TRUE(none.IsError());
    EXPECT_TRUE(none.Refused);
    EXPECT_TRUE(none.Message.startsWith(
        "IRASAPI_TEMP Table returned zero record!. Batch : 1 Document Type A8A Document : O Userid : MASTER\nSELECT * FROM IRASAPI_TEMP"))
        << none.Message.toStdString();
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    // Writing no bytes still creates the file, which keeps the empty case apart from the missing
    // one below.
    Write(empty, {});
    const ApiStoreResult blank = StoreBatchDocument(*conn, context, run, 1, empty, QStringLiteral("IR8A"));
    EXPECT_EQ(blank.Message, "Unable to write to Text file!");
    EXPECT_TRUE(blank.Refused);
    const ApiStoreResult missing = StoreBatchDocument(*conn, context, run, 1, dir.filePath(QStringLiteral("gone.txt")), QStringLiteral("IR8A"));
    EXPECT_TRUE(missing.Message.endsWith(" FileName : " + dir.filePath(QStringLiteral("gone.txt")))) << missing.Message.toStdString();
    EXPECT_TRUE(missing.Refused);
    EXPECT_TRUE(StoreChunkDocument(*conn, context, run, 3, empty).Refused);
    // A text that is none of the document types is turned down as well.
    const ApiStoreResult unknown = StoreBatchDocument(*conn, context, run, 1, file, QStringLiteral("IR8A; DROP TABLE X"));
    EXPECT_TRUE(unknown.IsError());
    EXPECT_TRUE(unknown.Refused);
    // Headers are checked as well as details, so a refusal can't leave an empty document behind.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_DTL")), QStringList{"0"});
}

TEST_F(ApiDocumentStore, ADatabaseThatFailsIsNoRefusalAndKeepsItsWords)
{
    // The database refuses every detail row, as a server does once it has lost the session.
    QSqlQuery raw(conn->database());
    ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON IRASAPI_DTL BEGIN "
                                        "SELECT RAISE(ABORT, 'refused for the test'); END")))
        << raw.lastError().text().toStdString();
    const ApiStoreResult batch = StoreBatchDocument(*conn, context, run, 1, file, QStringLiteral("IR8A"));
    const ApiStoreResult chunk = StoreChunkDocument(*conn, context, run, 3, file);
    // Dropped before the results are checked, since both calls have already returned their
    // outcome.
    ASSERT_TRUE(raw.exec(QStringLiteral("DROP TRIGGER refuse")));
    for (const ApiStoreResult& failed : {batch, chunk}) {
        EXPECT_TRUE(failed.IsError());
        // A caller can tell the two kinds of failure apart: this is an error without Refused, and
        // the database's own text stays in the message.
        EXPECT_FALSE(failed.Refused);
        EXPECT_TRUE(failed.Message.contains("refused for the test")) << failed.Message.toStdString();
    }
    // Only detail rows were blocked, so no header may remain without its details.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")), QStringList{"0"});
}

TEST_F(ApiDocumentStore, ChunkDocumentsCountsAndTheRemovalOfAGenerate)
{
    ASSERT_TRUE(StoreBatchDocument(*conn, context, run, 1, file, QStringLiteral("IR8A")).IsOk());
    ASSERT_TRUE(StoreBatchDocument(*conn, context, run, 1, file, QStringLiteral("IR8S")).IsOk());
    ASSERT_TRUE(StoreChunkDocument(*conn, context, run, 3, file).IsOk());
    // A chunk document has no employees of its own: its total is 0 and a single detail row with a
    // placeholder code stands under it.
    EXPECT_EQ(rows(QStringLiteral("SELECT A.BATCH || '|' || A.DOCUMENTID || '|' || A.TOTAL || '|' || D.EMPCODE FROM IRASAPI A "
                                  "JOIN IRASAPI_DTL D ON D.RECORDID = A.RECORDID WHERE A.BATCH = '0003'")),
              QStringList{"0003|A8B|0|XXXXXX@"});
    ApiDocumentCounts counts;
    QString error;
    ASSERT_TRUE(CountGeneratedDocuments(*conn, context, run, counts, &error)) << error.toStdString();
    // The counts add up employees, not documents. One IR8A document with two employees gives 2,
    // IR8S gives 1, and the chunk document with total 0 adds nothing to A8B.
    EXPECT_EQ(counts.IR8A, 2);
    EXPECT_EQ(counts.IR8S, 1);
    EXPECT_EQ(counts.A8B, 0);
    EXPECT_EQ(counts.Total(), 3);

    // Another user's document and a submitted one of the same Generate stay.
    exec(QStringLiteral("INSERT INTO IRASAPI (YEAR, SUBMISSIONID, DOCUMENT_IND, DOCUMENTID, SUB_STATUS, USERID, IR8ATYPE, TOTAL) "
                        "VALUES ('2022', '230103140500', 'O', 'IR8A', 'U', 'OTHER', 'C', 1), "
                        "('2022', '230103140500', 'O', 'IR8A', 'Y', 'MASTER', 'C', 1)"));
    // Removal needs the submission id, the user and an unsubmitted status to match together; each
    // added row fails one of these.
    ASSERT_TRUE(RemoveGeneratedDocuments(*conn, context, run.SubmissionId, &error)) << error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID || '/' || SUB_STATUS FROM IRASAPI ORDER BY USERID")),
              QStringList({"MASTER/Y", "OTHER/U"}));
    // The two surviving documents were added without details, so the table must be empty once the
    // removed ones have taken theirs along.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_DTL")), QStringList{"0"});
}

TEST(ApiEnvironmentLabel, TheFourAddressesAndTheProductionDate)
{
    const QDate after(2023, 1, 3);
    // The production address is tried on both sides of its first day: 6 January 2021 enables the
    // steps and 5 January does not. An absent or unknown address changes the label and colour but
    // leaves the steps enabled.
    const struct {
        QString url;
        QDate today;
        const char* text;
        StatusColour colour;
        bool enabled;
    } cases[] = {
        {QString(), after, "(API Url not found)", StatusColour::Red, true},
        {ApiSandboxUrl, after, "(API Sandbox Testing)", StatusColour::Red, true},
        {ApiProductionUrl, after, "(API Production)", StatusColour::Lime, true},
        {ApiProductionUrl, QDate(2021, 1, 6), "(API Production)", StatusColour::Lime, true},
        {ApiProductionUrl, QDate(2021, 1, 5), "(API Production)", StatusColour::Lime, false},
        // The comparison is exact: the production path ends in a lower-case "submit".
        {QStringLiteral("https://apiservices.iras.gov.sg/iras/prod/EmpIncomeRecords/Submit"), after, "(API Url Invalid)",
         StatusColour::Red, true},
        {ApiSandboxUrl + QLatin1Char(' '), after, "(API Url Invalid)", StatusColour::Red, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString() + " " + c.today.toString(Qt::ISODate).toStdString());
        const ApiEnvironment env = CheckApiUrl(c.url, c.today);
        EXPECT_EQ(env.Text, c.text);
        EXPECT_EQ(env.Colour, c.colour);
        EXPECT_EQ(env.StepsEnabled, c.enabled);
        // An error text is present exactly when the steps are disabled.
        EXPECT_EQ(env.Error.isEmpty(), c.enabled);
    }
    EXPECT_EQ(CheckApiUrl(ApiProductionUrl, QDate(2021, 1, 5)).Error,
              "IRAS API & IRAS CorpPass API submission will only be available from 6th Jan 2021.");
    EXPECT_EQ(StatusColourOf(QStringLiteral("Success")), StatusColour::Lime);
    EXPECT_EQ(StatusColourOf(QStringLiteral("Fail")), StatusColour::Red);
    // The status is compared with its case, so a lower-case "success" falls through to black.
    EXPECT_EQ(StatusColourOf(QStringLiteral("success")), StatusColour::Black);
}
