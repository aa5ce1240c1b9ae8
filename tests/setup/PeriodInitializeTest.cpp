// Period Initialize over the demo company: the year's steps, the checking rows, one transaction that
// a failure rolls back whole, and the recalculation flag.
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "common/FeedbackPace.h"
#include "setup/CpfRecalcRun.h"
#include "setup/PeriodInitialize.h"
#include "support/GoldenFile.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"
#include "../payroll/DemoInstall.h"

#include <gtest/gtest.h>

using namespace setup;

namespace {

// Gives each test a demo company of its own, since nearly all of them change parameters, staff or
// stored figures before they run.
class PeriodInitializeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_ = std::make_unique<testing_payroll::DemoInstall>();
        ASSERT_TRUE(install_->ok()) << install_->error().toStdString();
        conn = install_->openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        ctx.IncomeYear = QStringLiteral("2022");
        ctx.UserId = QStringLiteral("MASTER");
        ctx.CoReg = QStringLiteral("199901234K");
    }

    void exec(const QString& sql, const QVariantMap& binds = {}) { testing_support::exec(*conn, sql, binds); }
    QStringList column(const QString& sql) { return testing_support::column(*conn, sql); }

    // Every row of the tables a run writes, sorted.
    QStringList dump()
    {
        QStringList out;
        for (const char* table : {"YTDEMPL", "EMPBONUS", "MEMO", "P_HTRX"}) {
            db::Query q(*conn);
            q.setSql(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(table));
            EXPECT_TRUE(q.open()) << q.lastError().toStdString();
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                QStringList row{QString::fromLatin1(table)};
                // NULL is written out as the word "null", so a column that changes from NULL to an
                // empty text still counts as a difference.
                for (const QString& field : q.fieldNames())
                    row << (q.isNull(field) ? QStringLiteral("null") : q.asString(field));
                out << row.join(QLatin1Char('|'));
            }
        }
        // The queries have no ORDER BY. Sorting the finished lines means that rows deleted and
        // written again in another order still compare as equal.
        out.sort();
        return out;
    }

    PeriodInitializeResult run(RunFeedback& feedback) { return RunPeriodInitialize(*conn, ctx, {}, feedback); }
    // For tests that look only at the result or the tables; the recorded feedback is thrown away.
    PeriodInitializeResult run()
    {
        RecordingRunFeedback feedback;
        return run(feedback);
    }

    // Members are destroyed in reverse order, so the connection declared below closes before the
    // install it belongs to goes away. Keep this order.
    std::unique_ptr<testing_payroll::DemoInstall> install_;
    std::unique_ptr<db::Connection> conn;
    shell::WorkingContext ctx;
};

TEST_F(PeriodInitializeTest, RunsEveryCycleOfTheYearAndLeavesTheVoluntaryWarning)
{
    // The permanent resident with a standing employer rate and no rates of the periods.
    const QString standing = payroll::DemoStaff::castMember(payroll::CastRole::StandingEmployerRate);
    // Checks the starting point in one text: class "PR" followed by the rate 1.0. A NULL in either
    // column would make the joined text NULL and fail here, not later in the warning.
    ASSERT_EQ(column("SELECT FUND_LEVY || ER_VOLNTRY_FUND FROM EMPLOYEE WHERE EMP_NO = '" + standing + "'"),
              QStringList{"PR1.0"});
    RecordingRunFeedback feedback;
    const PeriodInitializeResult result = run(feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // Each month takes nine steps, the four named runs and then the cycles :1 to :5, so the year
    // has 12 x 9 = 108. Index 6 is therefore cycle :3 of January, and the last title is cycle :5
    // of December.
    EXPECT_EQ(result.Steps, 108);
    EXPECT_EQ(feedback.cleared, 108);
    ASSERT_EQ(feedback.shownTitles.size(), 108);
    EXPECT_EQ(feedback.shownTitles.at(0), "Process Mid Month Payroll Period : 202201");
    EXPECT_EQ(feedback.shownTitles.at(1), "Process End Month Payroll Period : 202201");
    EXPECT_EQ(feedback.shownTitles.at(2), "Process Bonus Run Payroll Period : 202201");
    EXPECT_EQ(feedback.shownTitles.at(3), "Process Special Run Payroll Period : 202201");
    EXPECT_EQ(feedback.shownTitles.at(6), "Process payroll cycle :3 Period : 202201");
    EXPECT_EQ(feedback.shownTitles.back(), "Process payroll cycle :5 Period : 202212");

    // The end-month list of January: each paid employee once, then the end line.
    const QStringList january = feedback.shownLines.at(1);
    const QString voluntary = payroll::DemoStaff::castMember(payroll::CastRole::VoluntaryCpf);
    EXPECT_TRUE(january.contains(QStringLiteral("Employee Code [%1 ]  ok!").arg(voluntary))) << january.join('\n').toStdString();
    EXPECT_EQ(january.back(), " - END OF PROCESS - ");
    EXPECT_EQ(QString::number(result.Employees), column("SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'MASTER'").value(0));
    // No employee is listed in January's cycle :3, yet the step still shows its end line.
    EXPECT_EQ(feedback.shownLines.at(6), QStringList{" - END OF PROCESS - "});

    // The warning must be the only one. The line after this compares it with the MEMO table, so
    // the returned report and the stored one cannot drift apart.
    EXPECT_EQ(result.Memo, QStringList{QStringLiteral("Warning !,Employee : %1 Voluntary not defined !").arg(standing)});
    EXPECT_EQ(column("SELECT MEMO FROM MEMO"), result.Memo);
}

// The run has to replace its own rows and not add to them. Repeated bonus or checking rows, or
// amounts summed twice, would make the second dump differ from the first.
TEST_F(PeriodInitializeTest, ASecondRunChangesNothing)
{
    ASSERT_TRUE(run().IsOk());
    const QStringList once = dump();
    ASSERT_TRUE(run().IsOk());
    EXPECT_EQ(dump(), once);
}

TEST_F(PeriodInitializeTest, NextYearMonthsRunWhenTheBonusIsPaidThenAndTheYearIsDefined)
{
    // The demo's 2022 parameters say the bonus is paid in the next year; the next year's payroll
    // parameters decide.
    ASSERT_EQ(column("SELECT BONUS_PAID_1999 FROM IR8APARA WHERE YEAR = '2022'"), QStringList{"T"});
    // A row holding nothing but the year is enough to make 2023 count as defined.
    exec("INSERT INTO PAYPARA1 (YEAR) VALUES ('2023')");
    RecordingRunFeedback feedback;
    const PeriodInitializeResult result = run(feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // The next year adds its first six months with the four named runs only: 108 + 6 x 4 = 132.
    // Index 108 is thus January 2023, and the last title is the Special Run of June.
    EXPECT_EQ(result.Steps, 132);
    ASSERT_EQ(feedback.shownTitles.size(), 132);
    EXPECT_EQ(feedback.shownTitles.at(108), "Process Mid Month Payroll Period : 202301");
    EXPECT_EQ(feedback.shownTitles.back(), "Process Special Run Payroll Period : 202306");
    EXPECT_EQ(ctx.IncomeYear, "2022");

    // The 2023 row stays in place, so the drop back to 108 steps is due to the flag alone.
    exec("UPDATE IR8APARA SET BONUS_PAID_1999 = 'F' WHERE YEAR = '2022'");
    const PeriodInitializeResult without = run();
    ASSERT_TRUE(without.IsOk()) << without.Message.toStdString();
    EXPECT_EQ(without.Steps, 108);
}

TEST_F(PeriodInitializeTest, AFailingWriteRollsBackTheWholeRun)
{
    // Stored figures the run will correct, an old checking row, and a write of June refused.
    exec("UPDATE YTDEMPL SET OWCPFEMPEE = 1, AWCPFEMPEE = 1");
    exec("INSERT INTO MEMO (EMPCODE, MEMO) VALUES ('OLD', 'an earlier run')");
    // RAISE(ABORT) undoes just the refused statement and leaves the transaction open, so taking
    // back everything else is up to the run. The text given here must reach the caller in the
    // result's message.
    exec("CREATE TRIGGER refuse_june BEFORE UPDATE ON YTDEMPL WHEN NEW.PERIOD = '202206' "
         "BEGIN SELECT RAISE(ABORT, 'June is locked'); END");
    // Taken after the figures were spoiled, so the dump holds the wrong values, and a month left
    // corrected would show as a difference.
    const QStringList before = dump();
    const PeriodInitializeResult result = run();
    ASSERT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains(QStringLiteral("June is locked"))) << result.Message.toStdString();
    EXPECT_EQ(dump(), before);
}

// "Terminate processing ?" answered Yes in the progress window: the run ends at the next pass of
// its bar, writes nothing and says it was stopped, so the caller marks no recalculation.
TEST_F(PeriodInitializeTest, AStopFromTheProgressWindowWritesNothing)
{
    // The figures are made wrong on purpose. A run over figures that are already right changes
    // nothing, so a stopped run could not be told from a finished one.
    exec("UPDATE YTDEMPL SET OWCPFEMPEE = 1, AWCPFEMPEE = 1");
    exec("INSERT INTO MEMO (EMPCODE, MEMO) VALUES ('OLD', 'an earlier run')");
    const QStringList before = dump();
    // Every batch of steps a pass, whatever the clock, so that the stop is seen at the first one.
    const qint64 interval = FeedbackPace::IntervalMs;
    // The interval is a static shared by the whole test program. With 0, whether the stop is
    // noticed no longer depends on how fast the machine is.
    FeedbackPace::IntervalMs = 0;
    RecordingRunFeedback feedback;
    feedback.stopAtStep = 1;
    const PeriodInitializeResult result = run(feedback);
    // Put back straight after the run and ahead of the checks, so later tests get the normal pace
    // even if something below fails.
    FeedbackPace::IntervalMs = interval;
    // A stop is reported as cancelled, which callers can tell from both success and error.
    EXPECT_TRUE(result.IsCancelled()) << result.Message.toStdString();
    // The stop is asked for at step 1, but steps are reported in batches, so exactly one full
    // batch has been counted when the run sees it.
    EXPECT_EQ(feedback.steps, CpfRecalcStepsPerFeedback);
    EXPECT_EQ(dump(), before);

    // The same run left alone corrects the stored figures.
    ASSERT_TRUE(run().IsOk());
    // Shows that the equality above meant something: left alone, the run does change these tables.
    EXPECT_NE(dump(), before);
}

TEST_F(PeriodInitializeTest, AYearWithoutPayrollParametersChangesNothing)
{
    // An old checking row is the first thing a careless run would lose, so it has to survive a
    // refusal too.
    exec("INSERT INTO MEMO (EMPCODE, MEMO) VALUES ('OLD', 'an earlier run')");
    exec("DELETE FROM PAYPARA1 WHERE YEAR = '2022'");
    const QStringList before = dump();
    RecordingRunFeedback feedback;
    const PeriodInitializeResult result = run(feedback);
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.Message, "2022 Database Year not defined !\r\n\r\nYou never define parameter on year: 2022\r\n"
                              "Close this window and go to Parameter menu first!");
    // No step's list was cleared, so the refusal came before the first step began.
    EXPECT_EQ(feedback.cleared, 0);
    EXPECT_EQ(dump(), before);
}

TEST_F(PeriodInitializeTest, MissingIrasParametersEndTheRunWithTheEngineText)
{
    exec("INSERT INTO MEMO (EMPCODE, MEMO) VALUES ('OLD', 'an earlier run')");
    exec("UPDATE YTDEMPL SET OWCPFEMPEE = 1");
    // PAYPARA1 still defines the year here, unlike in the test above, so it is the missing
    // IR8APARA row that ends the run. The figures spoiled before this would show any write made up
    // to that point.
    exec("DELETE FROM IR8APARA WHERE YEAR = '2022'");
    const QStringList before = dump();
    const PeriodInitializeResult result = run();
    ASSERT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains(QStringLiteral("2022"))) << result.Message.toStdString();
    EXPECT_EQ(dump(), before);
}

TEST_F(PeriodInitializeTest, UnrecomputableEmployeesKeepTheirRowsAndAreNamedOnce)
{
    // The first run brings all rows to their final state, so that afterwards only what this test
    // spoils can differ.
    ASSERT_TRUE(run().IsOk());
    // One employee without a date of birth, and the second-year residents without their 2022 rates.
    const QString voluntary = payroll::DemoStaff::castMember(payroll::CastRole::VoluntaryCpf);
    exec("UPDATE EMPLOYEE SET DOB = NULL WHERE EMP_NO = :E", {{"E", voluntary}});
    // Approved in mid-December 2020, this employee spends nearly all of 2022 in the second year of
    // residence and so depends on the PR2 rates removed below.
    const QString secondYear = column("SELECT EMP_NO FROM EMPLOYEE WHERE PR_APPROVE_DATE = '2020-12-15'").value(0);
    // value(0) gives an empty text when no row matches, and the checks further down would then
    // pass without testing anyone.
    ASSERT_FALSE(secondYear.isEmpty());
    ASSERT_NE(column("SELECT COUNT(*) FROM CPFNEW2 WHERE YEAR = '2022' AND CPF_CAT = 'PR2'"), QStringList{"0"});
    exec("DELETE FROM CPFNEW2 WHERE YEAR = '2022' AND CPF_CAT = 'PR2'");
    const QString rowsOf = QStringLiteral("SELECT PERIOD || CYCLE || ' ' || OWCPFEMPEE || ' ' || AWCPFEMPER FROM YTDEMPL "
                                          "WHERE EMPCODE = '%1' ORDER BY 1");
    // The value 1 serves as a marker: a recalculation would overwrite it, so finding it again
    // proves that the rows were left alone.
    for (const QString& e : {voluntary, secondYear})
        exec("UPDATE YTDEMPL SET OWCPFEMPEE = 1, AWCPFEMPER = 1 WHERE EMPCODE = :E", {{"E", e}});
    const QStringList keptVoluntary = column(rowsOf.arg(voluntary));
    const QStringList keptSecondYear = column(rowsOf.arg(secondYear));

    const PeriodInitializeResult result = run();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(column(rowsOf.arg(voluntary)), keptVoluntary);
    EXPECT_EQ(column(rowsOf.arg(secondYear)), keptSecondYear);
    for (const QString& e : {voluntary, secondYear}) {
        // The run meets an employee in many of its 108 steps, but the notice must appear once and
        // not once a step.
        int naming = 0;
        for (const QString& line : result.Notices)
            naming += line.contains(e) ? 1 : 0;
        EXPECT_EQ(naming, 1) << e.toStdString() << "\n" << result.Notices.join('\n').toStdString();
    }
}

TEST_F(PeriodInitializeTest, TheFlagIsReadAndStoredOnTheYearsFirstRow)
{
    // Cleared in all rows first, so the true read at the end can come only from the store call.
    exec("UPDATE IR8APARA SET RECALCULATE_CPF = 0");
    QString error;
    EXPECT_EQ(RecalculateCpfFlag(*conn, ctx.IncomeYear, ctx.CoReg, &error), std::optional<bool>(false));
    // A year without a row gives no value at all, which callers must keep apart from a stored
    // false.
    EXPECT_EQ(RecalculateCpfFlag(*conn, QStringLiteral("2021"), ctx.CoReg, &error), std::nullopt);
    ASSERT_TRUE(StoreRecalculateCpfFlag(*conn, ctx.IncomeYear, ctx.CoReg).IsOk());
    EXPECT_EQ(RecalculateCpfFlag(*conn, ctx.IncomeYear, ctx.CoReg, &error), std::optional<bool>(true));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST_F(PeriodInitializeTest, ClearingBonusRecordsEmptiesEveryYear)
{
    // The row belongs to December 2021, outside the working year, so it would remain if the
    // clearing went by year.
    exec("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('E00001', '202112', 'B', 100)");
    ASSERT_TRUE(ClearAllBonusRecords(*conn).IsOk());
    EXPECT_EQ(column("SELECT COUNT(*) FROM EMPBONUS"), QStringList{"0"});
}

} // namespace

// A large payroll through the run's feedback: a window hears of the 216,000 employee-steps a bounded
// number of times, and each employee's "ok!" line once; the notices and the checking report are the
// reviewed ones.
TEST(PeriodInitializeLargePayroll, FeedbackIsBoundedAndTheNoticesAndCheckingRowsStay)
{
    payroll::DemoOptions options;
    options.employees = 2000;
    testing_payroll::DemoInstall install(options);
    ASSERT_TRUE(install.ok()) << install.error().toStdString();
    const std::unique_ptr<db::Connection> conn = install.openAsAdmin(QStringLiteral("DEMO"));
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    shell::WorkingContext ctx;
    ctx.IncomeYear = QStringLiteral("2022");
    ctx.UserId = QStringLiteral("MASTER");
    ctx.CoReg = QStringLiteral("199901234K");

    // Twenty employees without a date of birth: a notice each, in the order the run meets them.
    testing_support::exec(*conn, "UPDATE EMPLOYEE SET DOB = NULL WHERE EMP_NO LIKE '%13'");

    RecordingRunFeedback feedback;
    const PeriodInitializeResult result = RunPeriodInitialize(*conn, ctx, {}, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // The limits below are worked out from this number, so the test stops if the install has
    // another size.
    ASSERT_EQ(result.Employees, 2000);
    const int employeeSteps = result.Employees * result.Steps;
    // A hundredth of 2000 x 108 = 216,000 is 2,160, so passes and appended lines may average at
    // most 20 a step, however many employees there are.
    EXPECT_LE(feedback.passes, employeeSteps / 100);
    EXPECT_LE(feedback.appends, employeeSteps / 100);
    EXPECT_LE(feedback.steps, employeeSteps);

    // Every list the run showed, in order: each employee's line at most once in the whole run.
    QStringList okLines;
    int ends = 0;
    for (const QStringList& shown : feedback.shownLines) {
        // back() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.back(), " - END OF PROCESS - ");
        ++ends;
        okLines << shown.mid(0, shown.size() - 1);
    }
    EXPECT_EQ(ends, result.Steps);
    // With the end lines taken off, the lists shown step by step must add up to the result's own
    // lines, in the same order. Nothing may be lost between batches or shown twice.
    EXPECT_EQ(okLines, result.Lines);
    // A set drops duplicates, so equal sizes mean that no line repeats.
    EXPECT_EQ(QSet<QString>(okLines.begin(), okLines.end()).size(), okLines.size());
    // The expected number comes from the pay history and not from the run: whoever has a 2022 row
    // in P_HTRX gets one line.
    const QStringList paid =
        testing_support::column(*conn, "SELECT DISTINCT EMPCODE FROM P_HTRX WHERE PERIOD LIKE '2022%' ORDER BY EMPCODE");
    EXPECT_EQ(okLines.size(), paid.size());

    // Both lists go into one file under headings, so a line that moves from one to the other also
    // shows up as a change.
    QByteArray recorded = "[notices]\n";
    for (const QString& line : result.Notices)
        recorded += line.toUtf8() + '\n';
    recorded += "[checking report]\n";
    for (const QString& line : result.Memo)
        recorded += line.toUtf8() + '\n';
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("setup/period-initialize-2000-notices.txt"), recorded));
}

TEST(PeriodInitializeNotices, ABoxAboveTenLinesShowsTheCountAndTheFirstTenAndTheReportTakesThemAll)
{
    const auto notices = [](int n) {
        QStringList lines;
        // The number is padded to five digits, so 1 becomes E00001 and 2000 becomes E02000.
        for (int i = 1; i <= n; ++i)
            lines << QStringLiteral("Employee#E%1 Warning , Pay Group STD not defined !").arg(i, 5, 10, QLatin1Char('0'));
        return lines;
    };
    // The limit lies between 10 and 11: ten notices are still shown whole, while the eleventh
    // brings in the count line and the cut.
    const struct {
        int notices;
        bool cut;
    } cases[] = {{0, false}, {1, false}, {10, false}, {11, true}, {2000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notices);
        PeriodInitializeResult result;
        result.Memo = QStringList{QStringLiteral("Warning !,Employee : E00001 Voluntary not defined !")};
        result.Notices = notices(c.notices);
        // Skipping empty parts ignores blank lines used for spacing, and it turns the text for no
        // notices into an empty list that equals the empty input.
        const QStringList box = NoticeBoxText(result.Notices).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (c.cut) {
            // Eleven lines are the count line and the first ten notices. ASSERT is used because
            // front() below needs at least one line.
            ASSERT_EQ(box.size(), 11);
            EXPECT_TRUE(box.front().startsWith(QString::number(c.notices) + QStringLiteral(" warnings")))
                << box.front().toStdString();
            EXPECT_EQ(box.mid(1), result.Notices.mid(0, 10));
            // Once the box is cut, the report carries all the notices after the checking rows, so
            // those beyond the tenth can still be read somewhere.
            EXPECT_EQ(CheckingReportLines(result), result.Memo + result.Notices);
        } else {
            EXPECT_EQ(box, result.Notices);
            // When the box shows them all, the report keeps to the checking rows and does not
            // repeat the notices.
            EXPECT_EQ(CheckingReportLines(result), result.Memo);
        }
    }
}
