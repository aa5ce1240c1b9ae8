// RunGeneration from end to end on the demo company: the batch letters on a small cast, the final
// pass of a multi-company run, the run as one transaction (a stop or an error at any point leaves
// the previous rows), two users at once, the IR21 employee of the demo, and the golden file of the
// demo's runs for every batch letter.
#include "CurrencyPrinter.h"
#include "GenerationDump.h"
#include "GenerationFixture.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "payroll/DemoStaff.h"
#include "support/GoldenFile.h"
#include "support/RecordingRunFeedback.h"
#include "support/WriteLockHolder.h"

#include <QDir>
#include <optional>

using generation_test::DescribeResult;
using generation_test::DumpGenerationRows;
using generation_test::DumpTableRows;
using generation_test::GenerationDemo;
using payroll::CastRole;

namespace {

class GenerationRunOrder : public GenerationDemo {
protected:
    GenerationResult run(const GenerationOptions& options, RecordingRunFeedback& feedback)
    {
        GenerationModules modules(*conn, context, feedback);
        EXPECT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
        return RunGeneration(modules, options, feedback);
    }
    static GenerationOptions original()
    {
        GenerationOptions options;
        options.Batch = QStringLiteral("O");
        options.Revision = 1;
        return options;
    }
    GenerationResult run(const char* batch, int revision = 0)
    {
        GenerationOptions options;
        options.Batch = QString::fromLatin1(batch);
        options.Revision = revision;
        RecordingRunFeedback feedback;
        return run(options, feedback);
    }
    // Every table the run writes: the records, the Appendix 8A rows, the merge hire dates, the
    // diagnostic log. (The negative-item log is cleared when the modules are created, before the run.)
    QStringList everythingWritten()
    {
        return DumpGenerationRows(*conn, QStringLiteral("MASTER")) +
               DumpTableRows(*conn, QStringLiteral("EMPMERGE"), QString(), QStringLiteral("EMP_NO1")) +
               DumpTableRows(*conn, QStringLiteral("IRASDIAGNOSTIC"), QString(), QStringLiteral("rowid"));
    }
    // A previous run's rows that a new run would certainly change.
    void plantPreviousRows()
    {
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, TOTAL) VALUES ('MASTER', 'PREVIOUS', 'C', 1)"));
        exec(QStringLiteral("UPDATE IRDX8A SET RESIDENCE_VALUE = 7, FURNITURE_VALUE = 7, OVERWRITE = 0"));
        exec(QStringLiteral("UPDATE EMPMERGE SET HIRED_DATE = NULL"));
        exec(QStringLiteral("INSERT INTO IRASDIAGNOSTIC (CONTENT) VALUES ('previous run')"));
    }
    QString amount(const QString& empNo, const char* column, const QString& type = QStringLiteral("C"))
    {
        return rows(QStringLiteral("SELECT printf('%.2f', %1) FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E AND "
                                   "TYPE = :T")
                        .arg(QLatin1String(column)),
                    {{"E", empNo}, {"T", type}})
            .value(0);
    }
};

// Three employees of the user with pay and nothing else planted: one with an original adjustment,
// one with an amendment of revision 1, one plain.
class BatchLetters : public GenerationRunOrder {
protected:
    void SetUp() override
    {
        GenerationRunOrder::SetUp();
        if (HasFatalFailure())
            return;
        const QStringList planted = payroll::DemoStaff::plantedCpfVarianceEmpNos();
        QStringList plain;
        for (const QString& e : rows(QStringLiteral(
                 "SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN P_HTRX H ON H.EMPCODE = S.EMP_NO AND H.PERIOD LIKE "
                 "'2022%' LEFT JOIN EMPMISC M ON M.EMP_NO = S.EMP_NO WHERE S.USERID = 'MASTER' AND "
                 "COALESCE(M.IR21, 'F') <> 'T' AND NOT EXISTS (SELECT 1 FROM YTDEMPL Y WHERE Y.EMPCODE = S.EMP_NO AND "
                 "(Y.BONUSP <> 0 OR Y.BONUSPER <> 0)) AND NOT EXISTS (SELECT 1 FROM IRDX8A X WHERE X.EMPCODE = "
                 "S.EMP_NO) ORDER BY S.EMP_NO"))) {
            if (!planted.contains(e))
                plain << e;
        }
        ASSERT_GE(plain.size(), 3);
        original = plain[0];
        amended = plain[1];
        computed = plain[2];
        exec(QStringLiteral("DELETE FROM EMPSERV WHERE USERID = 'MASTER' AND EMP_NO NOT IN (:A, :B, :C)"),
             {{"A", original}, {"B", amended}, {"C", computed}});
        exec(QStringLiteral("DELETE FROM IR8A_ADJ"));
        exec(QStringLiteral("DELETE FROM EMPMERGE"));
        exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, GROSSWAGE) VALUES "
                            "(:A, '2022', 'C', 'O', 0, 1111), (:B, '2022', 'C', 'A', 1, 2222)"),
             {{"A", original}, {"B", amended}});
    }
    QString original, amended, computed;
};

} // namespace

TEST_F(BatchLetters, EachLetterTakesItsEmployeesBuildsTheirRecordsAndCountsThem)
{
    // The gross salaries computed from pay, by a run that reads no adjustment.
    const GenerationResult none = run("");
    ASSERT_TRUE(none.IsOk()) << none.Message.toStdString();
    QHash<QString, QString> pay;
    for (const QString& e : {original, amended, computed}) {
        pay[e] = amount(e, "GROSSWAGE");
        ASSERT_FALSE(pay[e].isEmpty()) << e.toStdString();
        ASSERT_NE(pay[e], QStringLiteral("0.00"));
    }
    const QString amendedPlus = QString::number(pay[amended].toDouble() + 2222, 'f', 2);

    const struct {
        const char* batch;
        int revision;
        // GROSSWAGE of the original-adjustment, amended and plain employee ("" = no record) and
        // BATCH_IND of the records.
        QString original, amended, computed;
        const char* batchInd;
        int originalCount, amendmentCount, adjustmentAsOriginal;
    } cases[] = {
        // No letter: everyone from pay, no adjustment read, every record original.
        {"", 0, pay[original], pay[amended], pay[computed], "O", 3, 0, 0},
        // Original: the adjusted employee is taken from the adjustment and counted apart.
        {"O", 0, "1111.00", pay[amended], pay[computed], "O", 2, 0, 1},
        // Amendment of revision 1: only the employee with that amendment, replaced by it and marked
        // "R", the amended record's mark.
        {"A", 1, "", "2222.00", "", "R", 0, 1, 0},
        // Final: everyone from pay, the original adjustment rebuilds its record, the amendment is
        // added, every record counts as original and is marked "R".
        {"Z", 0, "1111.00", amendedPlus, pay[computed], "R", 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("batch ") + c.batch);
        db::Transaction scenario(*conn);
        const GenerationResult r = run(c.batch, c.revision);
        ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
        EXPECT_EQ(amount(original, "GROSSWAGE"), c.original);
        EXPECT_EQ(amount(amended, "GROSSWAGE"), c.amended);
        EXPECT_EQ(amount(computed, "GROSSWAGE"), c.computed);
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT BATCH_IND FROM IR8AR WHERE USERID = 'MASTER'")),
                  QStringList{QString::fromLatin1(c.batchInd)});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND TYPE <> 'C'")),
                  QStringList{"0"});
        EXPECT_EQ(r.OriginalCount, c.originalCount);
        EXPECT_EQ(r.AmendmentCount, c.amendmentCount);
        EXPECT_EQ(r.AdjustmentAsOriginalCount, c.adjustmentAsOriginal);
        EXPECT_EQ(r.IR21Count, 0);
    }
}

TEST_F(GenerationRunOrder, AMultiCompanyFinalRunAddsOnlyTheAmendmentsOfItsCompany)
{
    const QString e = payroll::DemoStaff::castMember(CastRole::SharedResidenceFirst);
    const QString company =
        rows(QStringLiteral("SELECT COMPANY FROM P_HTRX WHERE EMPCODE = :E AND PERIOD LIKE '2022%' LIMIT 1"), {{"E", e}})
            .value(0);
    ASSERT_FALSE(company.isEmpty());
    exec(QStringLiteral("UPDATE EMPSERV SET OLD_COMPANY = :C WHERE EMP_NO = :E"), {{"C", company}, {"E", e}});
    exec(QStringLiteral("DELETE FROM IR8A_ADJ WHERE EMPCODE = :E"), {{"E", e}});
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, COMPANY_CODE, COMMISSIONAMT) "
                        "VALUES (:E, '2022', 'C', 'A', 1, :C, 300), (:E, '2022', 'C', 'A', 1, 'ELSEWHERE', 5000)"),
         {{"E", e}, {"C", company}});
    context.MultiCompany = true;
    context.SelectedCompany = company;
    GenerationOptions options;
    options.Employees = EmployeeRange{e, e};
    RecordingRunFeedback feedback;
    double commission = 0;
    {
        db::Transaction original(*conn);
        options.Batch = QStringLiteral("O");
        const GenerationResult o = run(options, feedback);
        ASSERT_TRUE(o.IsOk()) << o.Message.toStdString();
        commission = amount(e, "COMMISSIONAMT").toDouble();
    }
    options.Batch = QStringLiteral("Z");
    const GenerationResult z = run(options, feedback);
    ASSERT_TRUE(z.IsOk()) << z.Message.toStdString();
    EXPECT_DOUBLE_EQ(amount(e, "COMMISSIONAMT").toDouble(), commission + 300);
}

TEST_F(GenerationRunOrder, TheStepsReportTheirProgressInOrderAndTheMessageListShowsOnlyWithLines)
{
    // The modules report their own opening and add to the message list that the run's start began
    // (they never clear it); the run's feedback sees only the run.
    RecordingRunFeedback creation;
    GenerationModules modules(*conn, context, creation);
    ASSERT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
    RecordingRunFeedback feedback;
    const GenerationResult r = RunGeneration(modules, GenerationOptions{}, feedback);
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    const QStringList opening = feedback.progressTexts.mid(0, 10);
    EXPECT_EQ(opening, (QStringList{"Opening file in progress,please wait !",
                                    "Opening file wwQueryHTRX in progress,please wait !",
                                    "Opening file wwQueryOT in progress,please wait !",
                                    "Opening file wwQueryRD in progress,please wait !",
                                    "Opening file wwQueryShift in progress,please wait !",
                                    "Clearing Temp Record,please wait !",
                                    "Opening file wwQueryYTDEMPL in progress,please wait !",
                                    "Opening file wwQueryEmployee in progress,please wait !", "Printing in progress",
                                    feedback.progressTexts.value(9)}));
    EXPECT_TRUE(feedback.progressTexts.value(9).startsWith("Process IR8A Record for Employee : "));
    // Loop 2 begins its bar again; the totals pass is the last.
    EXPECT_EQ(feedback.progressTexts.count("Printing in progress"), 2);
    EXPECT_EQ(feedback.progressTexts.last(), "Calculate Total record Record,please wait !");
    EXPECT_EQ(creation.cleared, 0);
    EXPECT_EQ(feedback.cleared, 0);
    EXPECT_EQ(feedback.ended, 1);
    EXPECT_EQ(feedback.shownTitles, QStringList{"IR8A Process Exception Dialog"});

    // A user without employees: no records, no message list.
    exec(QStringLiteral("DELETE FROM EMPSERV WHERE USERID = 'MASTER'"));
    RecordingRunFeedback empty;
    const GenerationResult nothing = run(GenerationOptions{}, empty);
    ASSERT_TRUE(nothing.IsOk()) << nothing.Message.toStdString();
    EXPECT_TRUE(nothing.Lines.isEmpty());
    EXPECT_TRUE(empty.shownTitles.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'")), QStringList{"0"});
}

TEST_F(GenerationRunOrder, TheCreationsLinesReachTheRunsMessageListWhichTheCallersStartBegan)
{
    // A company year row missing: the creation says so and goes on; the line is the run's to show. The
    // list is begun by the run's start, not by the creation, so that the batches of one run (the API
    // console's Generate) keep every batch's lines in one list.
    exec(QStringLiteral("DELETE FROM PAYPARA1 WHERE YEAR = '2022'"));
    RecordingRunFeedback feedback;
    feedback.AddMessage(QStringLiteral("a line of an earlier batch of the run"));
    const GenerationResult r = run(original(), feedback);
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    EXPECT_EQ(feedback.cleared, 0);
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("Unable to locate Company Year Database!"))) << r.Lines.join('\n').toStdString();
    EXPECT_TRUE(feedback.Messages().contains(QStringLiteral("a line of an earlier batch of the run")));
    EXPECT_TRUE(feedback.Messages().contains(QStringLiteral("Unable to locate Company Year Database!")));
    EXPECT_EQ(feedback.shownTitles, QStringList{"IR8A Process Exception Dialog"});
}

TEST_F(GenerationRunOrder, AStopAnywhereEndsTheRunAndLeavesThePreviousRows)
{
    // The steps of a whole run: five opening, one per employee in each loop, one per record.
    RecordingRunFeedback full;
    int records = 0;
    int originalCount = 0;
    {
        db::Transaction counting(*conn);
        const GenerationResult r = run(original(), full);
        ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
        records = rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'")).value(0).toInt();
        originalCount = r.OriginalCount;
    }
    const int openingSteps = 5;
    const int loopEmployees = (full.steps - openingSteps - records) / 2;
    ASSERT_EQ(openingSteps + 2 * loopEmployees + records, full.steps);
    plantPreviousRows();
    const QStringList previous = everythingWritten();
    const struct {
        const char* where;
        int step;
    } stops[] = {
        {"opening the files", 2},
        {"loop 1, first employee", openingSteps + 1},
        {"loop 1, halfway", openingSteps + loopEmployees / 2},
        {"loop 2, first employee", openingSteps + loopEmployees + 1},
        {"the totals pass, last record", full.steps},
    };
    ASSERT_GT(loopEmployees, 4);
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.where);
        RecordingRunFeedback feedback;
        feedback.stopAtStep = stop.step;
        const GenerationResult r = run(original(), feedback);
        EXPECT_TRUE(r.IsCancelled()) << r.Message.toStdString();
        EXPECT_EQ(feedback.steps, stop.step);
        EXPECT_EQ(everythingWritten(), previous);
        EXPECT_TRUE(feedback.shownTitles.isEmpty());
    }

    // A run stopped after its records were counted counts nothing: the next run on the same
    // modules reports its own counts only.
    RecordingRunFeedback feedback;
    GenerationModules modules(*conn, context, feedback);
    ASSERT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
    RecordingRunFeedback stopped;
    stopped.stopAtStep = full.steps;
    EXPECT_TRUE(RunGeneration(modules, original(), stopped).IsCancelled());
    RecordingRunFeedback again;
    const GenerationResult r = RunGeneration(modules, original(), again);
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    EXPECT_EQ(r.OriginalCount, originalCount);
}

TEST_F(GenerationRunOrder, AFailingStatementHalfwayLeavesNoPartialRowsAndSaysWhy)
{
    plantPreviousRows();
    const QStringList previous = everythingWritten();
    const QString residence = payroll::DemoStaff::castMember(CastRole::PartlyFurnished);
    // The last employee with a record of its own (a merged-away number writes none).
    const QString last = rows(QStringLiteral("SELECT MAX(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER' AND EMP_NO NOT IN "
                                             "(SELECT EMP_NO1 FROM EMPMERGE)"))
                             .value(0);
    const struct {
        const char* where;
        QString trigger;
    } failures[] = {
        // The residence value written back in the next-year loop.
        {"an Appendix 8A write",
         QStringLiteral("CREATE TRIGGER FAIL_HALFWAY BEFORE UPDATE ON IRDX8A WHEN NEW.EMPCODE = '%1' BEGIN SELECT "
                        "RAISE(ABORT, 'injected failure'); END")
             .arg(residence)},
        // The records' write, after the rows of the employees before the last.
        {"the records' write",
         QStringLiteral("CREATE TRIGGER FAIL_HALFWAY BEFORE INSERT ON IR8AR WHEN NEW.EMPCODE = '%1' BEGIN SELECT "
                        "RAISE(ABORT, 'injected failure'); END")
             .arg(last)},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.where);
        exec(failure.trigger);
        RecordingRunFeedback feedback;
        const GenerationResult r = run(original(), feedback);
        exec(QStringLiteral("DROP TRIGGER FAIL_HALFWAY"));
        EXPECT_TRUE(r.IsError()) << DescribeResult(r).toStdString();
        EXPECT_TRUE(r.Message.contains("injected failure")) << r.Message.toStdString();
        EXPECT_EQ(everythingWritten(), previous);
    }
}

TEST_F(GenerationRunOrder, EveryRunLeavesEachLinkWithTheEarlierHireDateOfItsTwoRecords)
{
    // The leaver rehired in September 2022 keeps the first hire date; the contract of March to June
    // 2022 that was hired after the part-time record (hired 1 March 2021) keeps the part-timer's.
    const QString leaver = payroll::DemoStaff::castMember(CastRole::LeaverRehired);
    const QString ceased = payroll::DemoStaff::castMember(CastRole::SharedTaxNumberCeased);
    const QString leaverHired =
        rows(QStringLiteral("SELECT HIRED_DATE FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", leaver}}).value(0);
    ASSERT_FALSE(leaverHired.isEmpty());
    ASSERT_LT(leaverHired, QStringLiteral("2022-09-01"));
    ASSERT_EQ(rows(QStringLiteral("SELECT HIRED_DATE FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", ceased}}),
              QStringList{"2022-03-01"});
    const QStringList expected{leaver + "|" + leaverHired, ceased + "|2021-03-01"};
    const auto links = [this] {
        return rows(QStringLiteral("SELECT EMP_NO1 || '|' || COALESCE(HIRED_DATE, '') FROM EMPMERGE ORDER BY "
                                   "EMP_NO1 = :L DESC"),
                    {{"L", payroll::DemoStaff::castMember(CastRole::LeaverRehired)}});
    };
    const struct {
        const char* batch;
        int revision;
        // An amendment run passes over employees without an amendment before this step: the links
        // keep what they held.
        bool stores;
    } cases[] = {{"O", 0, true}, {"", 0, true}, {"Z", 0, true}, {"A", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        db::Transaction scenario(*conn);
        exec(QStringLiteral("UPDATE EMPMERGE SET HIRED_DATE = '2022-12-31'"));
        for (int pass = 1; pass <= 2; ++pass) {
            const GenerationResult r = run(c.batch, c.revision);
            ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
            EXPECT_EQ(links(), c.stores ? expected
                                        : QStringList({leaver + "|2022-12-31", ceased + "|2022-12-31"}))
                << "run " << pass;
        }
    }
}

TEST_F(GenerationRunOrder, TheDemosAmendmentAndFinalRecordsAgreeWithTheFiguresWorkedByHand)
{
    // The three adjusted members of the demo and their 2022 payroll:
    // - E00025 left on 30/11/2021, no 2022 pay; an original adjustment: ex-gratia (GRATUITY4) 5,000.
    // - E00026: basic 12 x 2,500 = 30,000; commission 12 x 1,500 = 18,000; CDAC 12 x 1.50 = 18;
    //   employee CPF 12 x 800 = 9,600. Amendments: revision 1 commission 800, revision 2 bonus 500.
    // - E00028: basic 12 x 3,825 = 45,900; entertainment 12 x 250 = 3,000; CDAC 18; employee CPF
    //   12 x 815 = 9,780; CSOP gain 4,000 shares x (2.00 - 1.10) = 3,600. Amendment: benefits 1,200.
    // An amendment run (revision 1) replaces each amended record by the revision's sums, TOTAL the
    // sum of its parts (the Appendix 8A amendment row adds nothing), marked "R" for the form's "(A)".
    // The final run adds every amendment to the record computed from pay and rebuilds E00025 from
    // the adjustment rows alone: TOTAL 18,000 + 800 = 18,800; 3,000 + 3,600 + 1,200 = 7,800; 5,000.
    const QStringList columns{"BATCH_IND", "REVISION",    "GROSSWAGE", "BONUS",      "ENTERAMT",
                              "COMMISSIONAMT", "VALUEINKIND", "PROFIT", "GRATUITY4", "GRATUITYAMT",
                              "FUNDAMT",   "CPFEE",       "TOTAL"};
    const auto record = [&](const QString& empNo) {
        QStringList parts;
        for (const QString& c : columns)
            parts << (c == QLatin1String("BATCH_IND") || c == QLatin1String("REVISION") ? QStringLiteral("COALESCE(%1, '')").arg(c)
                                                                                      : QStringLiteral("printf('%.2f', %1)").arg(c));
        return rows(QStringLiteral("SELECT %1 FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E AND TYPE = 'C'")
                        .arg(parts.join(QStringLiteral(" || '|' || "))),
                    {{"E", empNo}})
            .value(0);
    };
    const struct {
        const char* batch;
        const char* e00025;
        const char* e00026;
        const char* e00028;
    } cases[] = {
        {"A", "",
         "R|1|0.00|0.00|0.00|800.00|0.00|0.00|0.00|0.00|0.00|0.00|800.00",
         "R|1|0.00|0.00|0.00|0.00|1200.00|0.00|0.00|0.00|0.00|0.00|1200.00"},
        {"Z", "R|0|0.00|0.00|0.00|0.00|0.00|0.00|5000.00|5000.00|0.00|0.00|5000.00",
         "R|0|30000.00|500.00|0.00|18800.00|0.00|0.00|0.00|0.00|18.00|9600.00|18800.00",
         "R|0|45900.00|0.00|3000.00|0.00|1200.00|3600.00|0.00|0.00|18.00|9780.00|7800.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        db::Transaction scenario(*conn);
        const GenerationResult r = run(c.batch, 1);
        ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
        EXPECT_EQ(record(QStringLiteral("E00025")), QString::fromLatin1(c.e00025));
        EXPECT_EQ(record(QStringLiteral("E00026")), QString::fromLatin1(c.e00026));
        EXPECT_EQ(record(QStringLiteral("E00028")), QString::fromLatin1(c.e00028));
    }
}

TEST_F(GenerationRunOrder, TheDemosIr21EmployeeIsCountedAndListed)
{
    const QStringList ir21 = rows(QStringLiteral("SELECT EMP_NO FROM EMPMISC WHERE IR21 = 'T'"));
    ASSERT_EQ(ir21.size(), 1);
    RecordingRunFeedback feedback;
    const GenerationResult r = run(GenerationOptions{}, feedback);
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    EXPECT_EQ(r.IR21Count, 1);
    EXPECT_TRUE(r.Lines.contains("Employee : " + ir21[0] + " Processed skipped with IR21 indicator."))
        << r.Lines.join('|').toStdString();
    EXPECT_TRUE(rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E"),
                     {{"E", ir21[0]}})
                    .isEmpty());
}

namespace {

// Runs that commit on the suite's own demo, outside the per-test transaction, to meet another
// connection's write lock.
class GenerationConcurrency : public GenerationRunOrder {
protected:
    void SetUp() override
    {
        GenerationRunOrder::SetUp();
        undo.reset();
    }
    enum class Lock { BeforeCreation, BeforeRun };
    // Another user holds the write lock for `hold`, taken before the modules are created or after,
    // before the run. Creation's result when it fails, else the run's.
    RunResult runAgainstLock(Lock when, int busyTimeout, std::chrono::milliseconds hold,
                             const QStringList& otherWrites = {})
    {
        conn->disconnect();
        conn->setBusyTimeout(busyTimeout);
        EXPECT_TRUE(conn->connect()) << conn->lastError().toStdString();
        std::optional<testing_support::WriteLockHolder> other;
        if (when == Lock::BeforeCreation)
            other.emplace(conn->databaseFile(), hold, otherWrites);
        RecordingRunFeedback feedback;
        GenerationModules modules(*conn, context, feedback);
        RunResult result = modules.Created();
        if (when == Lock::BeforeRun)
            other.emplace(conn->databaseFile(), hold, otherWrites);
        EXPECT_TRUE(other->held()) << other->error().toStdString();
        if (result.IsOk())
            result = RunGeneration(modules, original(), feedback);
        EXPECT_TRUE(other->release().isEmpty());
        return result;
    }
    QStringList negativeItemLog()
    {
        return rows(
            QStringLiteral("SELECT EMPCODE || ' ' || ALW_CODE FROM P_HIST1 WHERE USERID = 'MASTER' ORDER BY 1"));
    }
};

} // namespace

TEST_F(GenerationConcurrency, ASecondUserWaitsForTheFirstOrEndsBusyWithItsRowsIntact)
{
    const QString previousLog = QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ALW_CODE, DESC01, JAN) VALUES "
                                               "('MASTER', 'PREVIOUS', 'ALLW', '6', -1)");
    // A negative item that a previous run logged, cleared when the modules are created.
    exec(previousLog);
    ASSERT_EQ(negativeItemLog(), QStringList{"PREVIOUS ALLW"});

    // The other user's run holds the write lock for a moment while the modules are created: the
    // creation's writes and the run wait for it and complete.
    const RunResult waited = runAgainstLock(
        Lock::BeforeCreation, 10000, std::chrono::milliseconds(1000),
        {"INSERT INTO IR8AR (USERID, EMPCODE, TYPE, TOTAL) VALUES ('HRUSER', 'OTHER-1', 'C', 5)"});
    EXPECT_TRUE(waited.IsOk()) << waited.Message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'HRUSER'")), QStringList{"OTHER-1"});
    EXPECT_GT(rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'")).value(0).toInt(), 10);
    EXPECT_FALSE(negativeItemLog().contains("PREVIOUS ALLW"));
    const QStringList mine = DumpGenerationRows(*conn, QStringLiteral("MASTER"));

    // Held past this user's busy timeout, at creation or at the run: a clear error, and the rows of
    // the first run and the log stay.
    exec(previousLog);
    const QStringList log = negativeItemLog();
    for (const Lock when : {Lock::BeforeCreation, Lock::BeforeRun}) {
        SCOPED_TRACE(when == Lock::BeforeCreation ? "creation" : "run");
        const RunResult busy = runAgainstLock(when, 200, std::chrono::milliseconds(2000));
        EXPECT_TRUE(busy.IsError());
        // One sentence naming the file, not the layer's lock sentence wrapped in the run's own.
        EXPECT_EQ(busy.Message,
                  QStringLiteral("The company database %1 is locked: another user is writing to this company, for "
                                 "example a Period Initialize or a generation; your previous records are unchanged, "
                                 "so run the generation again when that has finished.")
                      .arg(QDir::toNativeSeparators(conn->databaseFile())));
        EXPECT_EQ(DumpGenerationRows(*conn, QStringLiteral("MASTER")), mine);
        if (when == Lock::BeforeCreation) {
            EXPECT_EQ(negativeItemLog(), log);
        }
    }
}

TEST_F(GenerationRunOrder, TheDemoCompanysRunsOfEveryBatchLetterMatchTheirGoldenFile)
{
    // To regenerate after a reviewed change of the demo or the engine: run this test, read the
    // differences it prints, check the actual file it names (<build>/bin/golden-actual/generation/
    // demo-runs.txt) against the design and copy it over tests/data/generation/demo-runs.txt.
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("generation/demo-runs.txt"),
                                                   generation_test::DescribeDemoRuns(*conn, context)));
}
