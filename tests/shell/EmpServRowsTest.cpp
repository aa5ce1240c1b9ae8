#include "shell/EmpServRows.h"

#include "LoginFixture.h"
#include "common/RunFeedback.h"
#include "shell/ui/FormLogin.h"

#include <gtest/gtest.h>

namespace {

TEST(EmpServFiguresTest, AgeFromBirthYearAndMonth)
{
    struct Case {
        QDate dob;
        double age;
    };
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
    const Case cases[] = {
        {QDate(2021, 12, 31), QDate(2010, 1, 1), false}, {QDate(2022, 1, 1), QDate(2010, 1, 1), true},
        {QDate(), QDate(2022, 12, 31), true},            {QDate(1899, 12, 30), QDate(2020, 1, 1), true},
        {QDate(), QDate(2023, 1, 1), false},             {QDate(2023, 3, 1), QDate(2015, 1, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmployedInYear(c.lastPayment, c.hired, start, end), c.employed)
            << c.lastPayment.toString().toStdString() << " " << c.hired.toString().toStdString();
}

class EmpServRowsTest : public logintest::LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The rows are counted over the whole table: of the test's own employees alone.
        empty({"EMPLOYEE", "EMPSERV", "EMP_PROS"});
        LoginSettings s;
        s.company = conn.get();
        form = std::make_unique<TFormLogin>(s);
        FormLogin = form.get();
    }
    void TearDown() override
    {
        FormLogin = nullptr;
        form.reset();
        LoginFixture::TearDown();
    }

    void employee(const QString& no, const QVariant& dob, const QVariant& hired, const QVariant& terminated,
                  const QVariant& lastPay, const QString& occupation)
    {
        exec("INSERT INTO EMPLOYEE (EMP_NO, DOB, HIRED_DATE, TERMINATION_DATE, LAST_PAYMENT_DATE, OCCUPATION_CODE) "
             "VALUES (:NO, :DOB, :H, :T, :L, :O)",
             {{"NO", no}, {"DOB", dob}, {"H", hired}, {"T", terminated}, {"L", lastPay}, {"O", occupation}});
    }
    void progression(const QString& no, const QDate& effective, int id, const QString& occupation, double newSalary,
                     const QString& company)
    {
        exec("INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, ID, PROGRESSION_DATE, OCCUPATION, OLD_SALARY, "
             "INCREMENT_AMT, NEW_SALARY, COST_CENTRE, DEPARTMENT, CATEGORY, SECTION, COMPANY) "
             "VALUES (:NO, :E, :ID, :P, :O, :OLD, :INC, :NEW, 'CC1', 'FIN', 'STAFF', 'S1', :C)",
             {{"NO", no}, {"E", effective}, {"ID", id}, {"P", effective.addDays(-10)}, {"O", occupation},
              {"OLD", newSalary - 100}, {"INC", 100.0}, {"NEW", newSalary}, {"C", company}});
    }

    QVariantMap row(const QString& no, const QString& user = QStringLiteral("CLERK"))
    {
        db::Query q(*conn);
        q.setSql("SELECT * FROM EMPSERV WHERE EMP_NO = :NO AND USERID = :U");
        q.bind("NO", no);
        q.bind("U", user);
        EXPECT_TRUE(q.open());
        QVariantMap out;
        if (q.eof())
            return out;
        for (const QString& f : q.fieldNames())
            out[f.toUpper()] = q.value(f);
        return out;
    }

    int rowCount()
    {
        db::Query q(*conn);
        q.setSql("SELECT COUNT(*) FROM EMPSERV");
        EXPECT_TRUE(q.open());
        return q.value(0).toInt();
    }

    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<TFormLogin> form;
};

TEST_F(EmpServRowsTest, RowsHoldTheComputedColumns)
{
    employee("E1", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    employee("E2", QDate(1990, 12, 1), QDate(2020, 7, 1), QDate(2022, 3, 31), QDate(2022, 3, 31), "DRIVER");
    employee("E3", {}, QDate(2022, 6, 1), {}, {}, "MGR");
    employee("NOHIRE", QDate(1970, 1, 1), {}, {}, {}, "X");
    employee("GONE", QDate(1970, 1, 1), QDate(2000, 1, 1), QDate(2021, 6, 30), QDate(2021, 6, 30), "X");
    employee("NEXT", QDate(1970, 1, 1), QDate(2023, 1, 1), {}, {}, "X");
    progression("E1", QDate(2022, 12, 31), 1, "SENIOR", 4000.0, "C1");
    progression("E1", QDate(2023, 1, 1), 2, "LEAD", 5000.0, "C2");
    progression("E2", QDate(2021, 7, 1), 1, "", 3000.0, "C1");
    progression("E2", QDate(2021, 7, 1), 2, "", 3100.0, "C3");
    progression("E3", QDate(2024, 1, 1), 1, "BOSS", 9000.0, "C9");

    ASSERT_TRUE(RefreshLoginWorkRows(*conn, "CLERK", 2022)) << ui->texts().join('|').toStdString();
    EXPECT_EQ(rowCount(), 3);

    struct Expect {
        const char* no;
        const char* occupation;
        double age, months, years;
        QVariant newSalary;
        QVariant company;
        QVariant effective, payment;
    };
    const Expect expected[] = {
        {"E1", "SENIOR", 42.25, 12.0, 1.0, 4000.0, "C1", QDate(2022, 12, 21), QDate(2022, 12, 31)},
        {"E2", "DRIVER", 33.0, 20.9753, 1.75, 3100.0, "C3", QDate(2021, 6, 21), QDate(2021, 7, 1)},
        {"E3", "MGR", 124.0, 7.0356, 0.59, {}, {}, {}, {}},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.no);
        const QVariantMap r = row(e.no);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r["OCCUPATION"].toString(), e.occupation);
        EXPECT_DOUBLE_EQ(r["AGE"].toDouble(), e.age);
        EXPECT_DOUBLE_EQ(r["LEN_OF_SVS_MTH"].toDouble(), e.months);
        EXPECT_DOUBLE_EQ(r["LEN_OF_SVS_YRS"].toDouble(), e.years);
        EXPECT_EQ(r["NEW_SALARY"].isNull(), e.newSalary.isNull());
        if (!e.newSalary.isNull()) {
            EXPECT_DOUBLE_EQ(r["NEW_SALARY"].toDouble(), e.newSalary.toDouble());
            EXPECT_DOUBLE_EQ(r["OLD_SALARY"].toDouble(), e.newSalary.toDouble() - 100);
            EXPECT_DOUBLE_EQ(r["INCREMENT_SALARY"].toDouble(), 100.0);
            EXPECT_EQ(r["COMPANY"].toString(), e.company.toString());
            EXPECT_EQ(r["OLD_COMPANY"].toString(), e.company.toString());
            EXPECT_EQ(r["EFFECTIVE_DATE"].toString(), e.effective.toDate().toString(Qt::ISODate));
            EXPECT_EQ(r["PAYMENT_DATE"].toString(), e.payment.toDate().toString(Qt::ISODate));
            EXPECT_EQ(r["DEPARTMENT"].toString(), "FIN");
            EXPECT_EQ(r["COST_CENTRE"].toString(), "CC1");
            EXPECT_EQ(r["CATEGORY"].toString(), "STAFF");
            EXPECT_EQ(r["SECTION"].toString(), "S1");
        }
    }
}

TEST_F(EmpServRowsTest, SecondRefreshUpdatesAndKeepsOtherColumns)
{
    employee("E1", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    exec("INSERT INTO EMPSERV (EMP_NO, USERID, DIVISION, NEW_SALARY, AGE) VALUES ('E1', 'CLERK', 'D9', 777, 1)");
    exec("INSERT INTO EMPSERV (EMP_NO, USERID, AGE) VALUES ('E1', 'OTHER', 1)");
    ASSERT_TRUE(RefreshLoginWorkRows(*conn, "CLERK", 2022));
    ASSERT_TRUE(RefreshLoginWorkRows(*conn, "CLERK", 2022));
    EXPECT_EQ(rowCount(), 2);
    const QVariantMap r = row("E1");
    EXPECT_DOUBLE_EQ(r["AGE"].toDouble(), 42.25);
    EXPECT_EQ(r["DIVISION"].toString(), "D9");
    EXPECT_DOUBLE_EQ(r["NEW_SALARY"].toDouble(), 777.0);
    EXPECT_DOUBLE_EQ(row("E1", "OTHER")["AGE"].toDouble(), 1.0);
}

TEST_F(EmpServRowsTest, WithoutLoginDialogNothingIsWritten)
{
    employee("E1", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    FormLogin = nullptr;
    EXPECT_FALSE(RefreshLoginWorkRows(*conn, "CLERK", 2022));
    EXPECT_EQ(ui->messages(), QStringList{"Application Error: Create Form Login"});
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(EmpServRowsTest, FailingWriteLeavesNoRowsAndSaysWhy)
{
    employee("E1", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    employee("E2", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    exec("CREATE TRIGGER NO_E2 BEFORE INSERT ON EMPSERV WHEN NEW.EMP_NO = 'E2' BEGIN SELECT RAISE(ABORT, 'E2 refused'); END");
    EXPECT_FALSE(RefreshLoginWorkRows(*conn, "CLERK", 2022));
    EXPECT_TRUE(ui->sawText("E2 refused"));
    EXPECT_EQ(rowCount(), 0);
}

// The work rows without any window: the run's progress goes to the feedback, a stop there keeps the
// rows done so far, and a failure comes back in the result for the caller to show.
class StoppingFeedback : public SilentRunFeedback {
public:
    explicit StoppingFeedback(int stepsAllowed) : stepsAllowed_(stepsAllowed) {}
    void BeginProgress(int, const QString& text) override { events << "begin " + text; }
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
    FormLogin = nullptr;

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
    exec(QStringLiteral("CREATE TRIGGER REFUSED BEFORE INSERT ON EMPSERV WHEN NEW.EMP_NO = '%1' "
                        "BEGIN SELECT RAISE(ABORT, '%1 refused'); END")
             .arg(refused));
    StoppingFeedback all(100);
    const RunResult failed = RefreshUserEmpServ(*conn, "CLERK", 2022, all);
    EXPECT_TRUE(failed.IsError());
    EXPECT_TRUE(failed.Message.contains(refused + " refused")) << failed.Message.toStdString();
    EXPECT_EQ(all.events.last(), "end");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
    EXPECT_EQ(rowCount(), 1);
}

} // namespace
