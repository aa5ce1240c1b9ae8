/*
 * Checks the work-row figures first as plain functions on dates, then the run that fills EMPSERV
 * on a demo company. The figure tests need no database and walk tables of cases for the year 2022.
 * The run test stops one refresh after a single employee, has the database refuse the other one
 * and refreshes again, so its second half builds on the row the first half left. What a run did is
 * read from its RunResult, the feedback's events and the row count.
 */
#include "shell/EmpServRows.h"

#include "EmpServRowsFixture.h"
#include "common/RunFeedback.h"

#include <gtest/gtest.h>

namespace {

TEST(EmpServFiguresTest, AgeFromBirthYearAndMonth)
{
    struct Case {
        QDate dob;
        double age;
    };
    // The expected age is the difference of the years plus the birth month over 12, to two
    // decimals: 2022 - 1980 + 3/12 = 42.25. An empty date counts as 30 December 1899, hence 123 +
    // 12/12 = 124.
    const Case cases[] = {
        {QDate(1980, 3, 15), 42.25}, {QDate(1990, 12, 1), 33.00}, {QDate(1990, 1, 31), 32.08},
        {QDate(), 124.00},           {QDate(2022, 6, 1), 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EmpServAge(c.dob, 2022), c.age) << c.dob.toString().toStdString();
}

TEST(EmpServFiguresTest, LengthOfService)
{
    struct Case {
        QDate hired, terminated;
        int days;
        double months, years;
    };
    // Without a termination date the service runs to 1 January of the next year, so a hiring on 1
    // January 2022 gives 365 days; with one it is the plain difference, never below 0. Months are
    // days * 12 / 365 to four decimals, years are months / 12 to two: 638 days give 20.9753 and
    // 1.75.
    const Case cases[] = {
        {QDate(2022, 1, 1), QDate(), 365, 12.0, 1.0},
        {QDate(2022, 5, 9), QDate(2022, 5, 9), 0, 0.0, 0.0},
        {QDate(2022, 5, 9), QDate(2022, 5, 1), 0, 0.0, 0.0},
        {QDate(2023, 1, 1), QDate(), 0, 0.0, 0.0},
        {QDate(2020, 7, 1), QDate(2022, 3, 31), 638, 20.9753, 1.75},
        {QDate(2015, 2, 10), QDate(), 2882, 94.7507, 7.90},
        {QDate(), QDate(), 44927, 1477.0521, 123.09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hired.toString().toStdString());
        const int d = ServiceDays(c.hired, c.terminated, 2022);
        EXPECT_EQ(d, c.days);
        EXPECT_DOUBLE_EQ(ServiceMonths(d), c.months);
        EXPECT_DOUBLE_EQ(ServiceYears(ServiceMonths(d)), c.years);
    }
}

TEST(EmpServFiguresTest, EmployedInYear)
{
    const QDate start(2022, 1, 1), end(2022, 12, 31);
    struct Case {
        QDate lastPayment, hired;
        bool employed;
    };
    // Both bounds are inclusive: the last payment must not lie before the start, nor the hiring
    // after the end. An empty last payment or 30 December 1899 means none was made and rules
    // nobody out.
    const Case cases[] = {
        {QDate(2021, 12, 31), QDate(2010, 1, 1), false}, {QDate(2022, 1, 1), QDate(2010, 1, 1), true},
        {QDate(), QDate(2022, 12, 31), true},            {QDate(1899, 12, 30), QDate(2020, 1, 1), true},
        {QDate(), QDate(2023, 1, 1), false},             {QDate(2023, 3, 1), QDate(2015, 1, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmployedInYear(c.lastPayment, c.hired, start, end), c.employed)
            << c.lastPayment.toString().toStdString() << " " << c.hired.toString().toStdString();
}

class EmpServRowsTest : public logintest::EmpServRowsFixture {
protected:
    testing_support::RecordingUiGuard ui;
};

// The work rows without any window: the run's progress goes to the feedback, a stop there keeps the
// rows done so far, and a failure comes back in the result for the caller to show.
class StoppingFeedback : public SilentRunFeedback {
public:
    explicit StoppingFeedback(int stepsAllowed) : stepsAllowed_(stepsAllowed) {}
    void BeginProgress(int, const QString& text) override { events << "begin " + text; }
    // With one step allowed the first call gives true (0 < 1) and the second false (1 < 1), which
    // asks the run to stop.
    bool StepProgress() override { return steps_++ < stepsAllowed_; }
    void EndProgress() override { events << "end"; }
    QStringList events;

private:
    int stepsAllowed_;
    int steps_ = 0;
};

TEST_F(EmpServRowsTest, WithoutWindowsTheResultAndTheFeedbackCarryTheRun)
{
    employee("E1", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    employee("E2", QDate(1981, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");

    StoppingFeedback stopAtSecond(1);
    const RunResult stopped = RefreshUserEmpServ(*conn, "CLERK", 2022, stopAtSecond);
    EXPECT_TRUE(stopped.IsOk()) << stopped.Message.toStdString();
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stopAtSecond.events, (QStringList{"begin Initialing login....", "end"}));

    // The employee the stopped run did not reach is refused: which one that is rests on the engine's order.
    db::Query kept(*conn);
    kept.setSql("SELECT EMP_NO FROM EMPSERV");
    ASSERT_TRUE(kept.open() && kept.first());
    const QString refused = kept.asString(QStringLiteral("EMP_NO")) == "E1" ? "E2" : "E1";
    kept.close();
    // The trigger is made over the administrator's connection, after the select on conn is closed.
    // The number is put into the text because a trigger cannot hold bound values.
    exec(QStringLiteral("CREATE TRIGGER REFUSED BEFORE INSERT ON EMPSERV WHEN NEW.EMP_NO = '%1' "
                        "BEGIN SELECT RAISE(ABORT, '%1 refused'); END")
             .arg(refused));
    StoppingFeedback all(100);
    // A hundred steps are more than two employees need, so only the trigger can end this run
    // early.
    const RunResult failed = RefreshUserEmpServ(*conn, "CLERK", 2022, all);
    EXPECT_TRUE(failed.IsError());
    EXPECT_TRUE(failed.Message.contains(refused + " refused")) << failed.Message.toStdString();
    EXPECT_EQ(all.events.last(), "end");
    // The failure is the caller's to show: the run itself must not have put up any message.
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
    EXPECT_EQ(rowCount(), 1);
}

} // namespace
