// The current CPF module over the demo company: ordinary employees show no variance, the planted
// ones show their excess or short contribution, incomplete data is named in the message list, and
// the per-user work rows of merged accounts belong to their user alone.
#include "CpfDemoFixture.h"
#include "CpfMaxCounts.h"
#include "CurrencyPrinter.h"
#include "engine/DataModule2.h"
#include "engine/DataModuleCPFMAX.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

using cpf_demo::contextFor;
using cpf_max_test::count;
using cpf_max_test::paidEmployeesOfMaster;
using cpf_max_test::workRows;

namespace {

using testing_support::exec;

Currency dollars(int d) { return Currency::fromWhole(d); }

// Runs each TEST_P once for every kind of demo company named in the instantiation at the end. The
// recorder belongs to the fixture, so nothing recorded by one test reaches another.
class CpfMaxModule : public cpf_demo::DemoCompanyBothKinds {
protected:
    RecordingRunFeedback feedback;
};

} // namespace

TEST_P(CpfMaxModule, OrdinaryDemoEmployeesShowNoVariance)
{
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    const CpfMaxResult opened = module.DataModule2Create(feedback);
    ASSERT_TRUE(opened.IsOk()) << opened.Message.toStdString();
    EXPECT_TRUE(opened.Lines.isEmpty()) << opened.Lines.join('\n').toStdString();
    EXPECT_EQ(opened.Employees, static_cast<int>(module.wwQuery1().size()));
    // A row can lack figures; equal counts mean that nobody was passed over for incomplete data.
    EXPECT_EQ(opened.Computed, opened.Employees);
    EXPECT_GE(feedback.begun, 1);
    // Progress may be begun more than once as one stage follows another, yet it must be ended just
    // once.
    EXPECT_EQ(feedback.ended, feedback.begun > 0 ? 1 : 0) << "the progress window is closed once, at the end";
    // Everybody of the user's selection paid in the year, in employee order.
    EXPECT_EQ(static_cast<int>(module.wwQuery1().size()),
              paidEmployeesOfMaster(*conn));
    ASSERT_TRUE(std::is_sorted(module.wwQuery1().begin(), module.wwQuery1().end(),
                               [](const CpfMaxRow& a, const CpfMaxRow& b) { return a.employee.EMP_NO < b.employee.EMP_NO; }));

    const QStringList planted = payroll::DemoStaff::plantedCpfVarianceEmpNos();
    // Counts the employees really compared; the planted ones are skipped, and the check after the
    // loop keeps it from passing with hardly anybody tested.
    int ordinary = 0;
    for (const CpfMaxRow& row : module.wwQuery1()) {
        SCOPED_TRACE(row.employee.EMP_NO.toStdString());
        ASSERT_TRUE(row.figures.has_value());
        if (planted.contains(row.employee.EMP_NO))
            continue;
        ++ordinary;
        EXPECT_EQ(row.figures->empeeVariance, Currency());
        EXPECT_EQ(row.figures->EmperVariance, Currency());
        EXPECT_EQ(row.figures->OWAW, dollars(102000));
    }
    EXPECT_GT(ordinary, 30);
}

TEST_P(CpfMaxModule, PlantedEmployeesShowTheirExcessOrShortContribution)
{
    // Rates 17 % employer and 20 % employee on the additional wages wrongly paid or left out:
    // the employee's share cut to dollars, the employer's the rounded total less that.
    struct Case {
        const char* empNo;
        int employee;
        int employer;
        const char* awPeriod;
    };
    // A shortfall is negative and an excess positive. For 500 short the total is 37 per cent, 185,
    // of which 100 is the employee's and 85 is left for the employer.
    const Case cases[] = {
        {"E00018", -400, -340, "202212"},  // CPF short on 2000 of the bonus
        {"E00029", 300, 255, "202203"},    // CPF paid on 1500 above the ceiling
        {"E00030", -100, -85, "202212"},   // CPF short on 500 of the annual wage supplement
    };
    // Stops the test if the demo staff changes, because the amounts in the table above fit only
    // these three employees.
    ASSERT_EQ(payroll::DemoStaff::plantedCpfVarianceEmpNos(), QStringList({"E00018", "E00029", "E00030"}));
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    ASSERT_TRUE(module.DataModule2Create(feedback).IsOk());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empNo);
        const CpfMaxRow* row = module.Locate(QString::fromLatin1(c.empNo));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->figures.has_value());
        EXPECT_EQ(row->figures->empeeVariance, dollars(c.employee));
        EXPECT_EQ(row->figures->EmperVariance, dollars(c.employer));
        EXPECT_EQ(module.FindAwPeriod(QString::fromLatin1(c.empNo)), QString::fromLatin1(c.awPeriod));
    }
    EXPECT_EQ(module.Locate(QStringLiteral("E99999")), nullptr);
}

TEST_P(CpfMaxModule, IncompleteEmployeeDataIsNamedAndTheOthersGoOn)
{
    struct Case {
        const char* breakIt;
        const char* expectedLine;
    };
    // The first three faults hit a single employee, whose number the message must carry. The
    // fourth removes the rates of a whole category, so only the general text of the line is looked
    // for.
    const Case cases[] = {
        {"UPDATE EMPLOYEE SET DOB = NULL WHERE EMP_NO = 'E00003'", "Employee# E00003 : no date of birth"},
        {"UPDATE EMPLOYEE SET FUND_LEVY = NULL WHERE EMP_NO = 'E00003'", "Employee# E00003 : no CPF class"},
        {"UPDATE YTDEMPL SET EMPLOYERCPF = NULL WHERE EMPCODE = 'E00003' AND PERIOD = '202205' AND CYCLE = 'E'",
         "Employee# E00003 period 202205 : empty amount in EMPLOYERCPF"},
        {"DELETE FROM CPFNEW2 WHERE YEAR = '2022' AND CPF_CAT = 'PR1'", "no CPF rate row"},
    };
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakIt);
        // Opened inside the loop so that each fault is undone before the next one is planted. The
        // module is declared later and is thus destroyed first, while the transaction is still
        // open.
        db::Transaction undo(*conn);
        exec(*conn, QString::fromLatin1(c.breakIt));
        // Each case has its own recorder, since the recorded lines are compared with those of this
        // run alone.
        RecordingRunFeedback run;
        TDataModuleCPFMAX module(*conn, context);
        const CpfMaxResult opened = module.DataModule2Create(run);
        EXPECT_TRUE(opened.IsOk()) << opened.Message.toStdString();
        const QString lines = opened.Lines.join('\n');
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.expectedLine))) << lines.toStdString();
        EXPECT_EQ(run.lines, opened.Lines) << "the same lines go to the message list";
        // Counts the rows that hold figures, so Computed has to leave out incomplete employees and
        // cannot be a plain row count.
        int computed = 0;
        for (const CpfMaxRow& row : module.wwQuery1())
            computed += row.figures ? 1 : 0;
        EXPECT_EQ(computed, opened.Computed);
        EXPECT_GT(computed, 30) << "the other employees are still computed";
    }
}

TEST_P(CpfMaxModule, MergedAccountWorkRowsBelongToTheirUserAndGoWithTheModule)
{
    db::Transaction undo(*conn);
    // This setting turns on the merge mode, which the older module reports as CpfMergeMode
    // together with the list of employees to merge.
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));
    const shell::WorkingContext admin = contextFor(QStringLiteral("ADMIN"));

    const CpfMergeListResult older = TDataModule2(*conn, master).DataModule2Create(feedback);
    ASSERT_TRUE(older.IsOk()) << older.Message.toStdString();
    ASSERT_TRUE(older.CpfMergeMode);
    // The ceiling reachers and the planted employees, nobody else.
    EXPECT_TRUE(older.MergeEmployeeList.contains(QStringLiteral("E00001")));
    EXPECT_TRUE(older.MergeEmployeeList.contains(QStringLiteral("E00018")));
    EXPECT_TRUE(older.MergeEmployeeList.contains(QStringLiteral("E00030")));
    EXPECT_FALSE(older.MergeEmployeeList.contains(QStringLiteral("E00003")));

    // Held by pointer so that the test can destroy this module at a chosen point, after the second
    // one is gone, and see whose rows disappear.
    auto first = std::make_unique<TDataModuleCPFMAX>(*conn, master);
    const CpfMaxResult opened = first->DataModule2Create(feedback, &older);
    ASSERT_TRUE(opened.IsOk()) << opened.Message.toStdString();
    ASSERT_TRUE(first->CpfMergeMode());
    const int listed = older.MergeEmployeeList.size();
    // Twelve work rows for each listed employee: a list of 10 gives 120.
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 12 * listed);
    EXPECT_EQ(static_cast<int>(first->wwQuery1().size()), listed);
    const CpfMaxRow* shortPaid = first->Locate(QStringLiteral("E00018"));
    ASSERT_TRUE(shortPaid && shortPaid->figures);
    EXPECT_EQ(shortPaid->figures->empeeVariance, dollars(-400));

    // A second user builds and frees its own rows; the first user's rows and figures stay.
    {
        // A copy, because OpenCpfQueries below fills the first module's rows again.
        const std::vector<CpfMaxRow> before = first->wwQuery1();
        TDataModuleCPFMAX second(*conn, admin);
        ASSERT_TRUE(second.DataModule2Create(feedback, &older).IsOk());
        EXPECT_EQ(workRows(*conn, QStringLiteral("ADMIN")), workRows(*conn, QStringLiteral("MASTER")));
        // Reads again while the rows of both users are in the table; a query that did not filter
        // by user would now pick up the ADMIN rows as well.
        ASSERT_TRUE(first->OpenCpfQueries(feedback).IsOk());
        // Has to stop on a difference, since the loop uses one index for both lists.
        ASSERT_EQ(first->wwQuery1().size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(first->wwQuery1()[i].figures->empeeVariance, before[i].figures->empeeVariance);
    }
    // The second module ended with the block and took only the ADMIN rows with it.
    EXPECT_EQ(workRows(*conn, QStringLiteral("ADMIN")), 0);
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 12 * listed);
    first.reset();
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 0);
}

TEST_P(CpfMaxModule, SharedAccountMonthsCarryBothRecords)
{
    db::Transaction undo(*conn);
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    // E00029 is re-hired staff whose earlier record E00003 shares the account.
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET FUND_AC_NO = (SELECT FUND_AC_NO FROM EMPLOYEE WHERE EMP_NO = 'E00029') "
                               "WHERE EMP_NO = 'E00003'"));
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));
    const CpfMergeListResult older = TDataModule2(*conn, master).DataModule2Create(feedback);
    TDataModuleCPFMAX module(*conn, master);
    ASSERT_TRUE(module.DataModule2Create(feedback, &older).IsOk());
    // The expected sum is taken from the payroll table over both records and rounded to whole
    // dollars. The work rows filed under E00029 alone must add up to the same, which shows that
    // the wages of E00003 were merged into them.
    const int own = count(*conn, QStringLiteral("SELECT ROUND(SUM(CPFOWWAGE)) FROM YTDEMPL WHERE EMPCODE IN ('E00029', 'E00003')"));
    EXPECT_EQ(count(*conn, QStringLiteral("SELECT ROUND(SUM(CPFOWWAGE)) FROM WK_YTDEMPL WHERE USERID = 'MASTER' AND EMPCODE = 'E00029'")),
              own);
}

TEST_P(CpfMaxModule, WithoutAnOlderResultTheModuleBuildsTheMergeListItself)
{
    db::Transaction undo(*conn);
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));
    const CpfMergeListResult older = TDataModule2(*conn, master).DataModule2Create(feedback);
    ASSERT_TRUE(older.IsOk());
    TDataModuleCPFMAX module(*conn, master);
    // No older result is passed, so with the setting on the module has to find the employees to
    // merge itself; the separate run above only supplies the expected number.
    ASSERT_TRUE(module.DataModule2Create(feedback).IsOk());
    EXPECT_EQ(static_cast<int>(module.wwQuery1().size()), older.MergeEmployeeList.size());
}

TEST_P(CpfMaxModule, AFailedOrStoppedOlderModuleStopsTheCurrentOneWithItsResult)
{
    db::Transaction undo(*conn);
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));

    // Only the older module reads the voluntary rates of every listed employee.
    {
        // A transaction for this block alone, so that EMPVOL has its name back before the older
        // module runs again in the second half.
        db::Transaction broken(*conn);
        exec(*conn, QStringLiteral("ALTER TABLE EMPVOL RENAME TO EMPVOL_GONE"));
        const CpfMergeListResult older = TDataModule2(*conn, master).DataModule2Create(feedback);
        ASSERT_TRUE(older.IsError());
        EXPECT_TRUE(older.Message.contains(QStringLiteral("EMPVOL"))) << older.Message.toStdString();
        EXPECT_TRUE(older.MergeEmployeeList.isEmpty());
        // Given a failed result, the current module must hand on that result's message and open
        // nothing of its own.
        TDataModuleCPFMAX module(*conn, master);
        const CpfMaxResult opened = module.DataModule2Create(feedback, &older);
        EXPECT_TRUE(opened.IsError());
        EXPECT_EQ(opened.Message, older.Message);
        EXPECT_TRUE(module.wwQuery1().empty());
    }

    // Esc answered Yes at the third employee: the older run says it was stopped.
    RecordingRunFeedback stopping;
    // Makes the recorder ask for a stop at the third step; the step count below shows that no
    // further employee was begun.
    stopping.stopAtStep = 3;
    const CpfMergeListResult stopped = TDataModule2(*conn, master).DataModule2Create(stopping);
    EXPECT_TRUE(stopped.IsCancelled());
    EXPECT_EQ(stopping.steps, 3);
    EXPECT_EQ(stopping.ended, stopping.begun > 0 ? 1 : 0);
    TDataModuleCPFMAX module(*conn, master);
    // A cancelled result is passed on as cancelled, not as an error, and no work rows are written.
    EXPECT_TRUE(module.DataModule2Create(stopping, &stopped).IsCancelled());
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 0);
}

TEST_P(CpfMaxModule, StoppingWhileTheWorkRowsAreWrittenLeavesNoneBehind)
{
    db::Transaction undo(*conn);
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));
    const CpfMergeListResult older = TDataModule2(*conn, master).DataModule2Create(feedback);
    ASSERT_TRUE(older.IsOk());
    // With at least three employees, a stop at the second step falls in the middle of the writing
    // and not at its end.
    ASSERT_GT(older.MergeEmployeeList.size(), 2);

    // Separate from feedback, so that the steps of the older run above do not count towards the
    // stop.
    RecordingRunFeedback stopping;
    stopping.stopAtStep = 2;
    TDataModuleCPFMAX module(*conn, master);
    EXPECT_TRUE(module.DataModule2Create(stopping, &older).IsCancelled());
    // Shows that the stop came while the work rows were being prepared. value(0) gives an empty
    // string if nothing was recorded, so the check would fail instead of crashing.
    EXPECT_EQ(stopping.progressTexts.value(0), QStringLiteral("Prepare data in progress!"));
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 0);
    EXPECT_TRUE(module.wwQuery1().empty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CpfMaxModule, KOVRA_BOTH_DEMO_KINDS);
