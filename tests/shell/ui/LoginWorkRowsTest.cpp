// The logon's refresh of the user's work rows under the login dialog (RefreshLoginWorkRows): the rows
// it writes, a second refresh, no dialog and a failing write shown in a message box.
#include "../EmpServRowsFixture.h"
#include "shell/ui/FormLogin.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs RefreshLoginWorkRows against a fixture database and reads the EMPSERV rows back. Each test
// seeds employees and progressions, calls the refresh for user CLERK and year 2022, then checks
// rows and messages. The refresh depends on the global FormLogin, which SetUp points at a form
// built on the fixture's connection and TearDown clears again. Message boxes go to the scripted ui
// guard, so a test can read their texts.
class EmpServRowsTest : public logintest::EmpServRowsFixture {
protected:
    void SetUp() override
    {
        EmpServRowsFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the form would be built on a connection that may not exist.
        if (HasFatalFailure())
            return;
        LoginSettings s;
        s.company = conn.get();
        form = std::make_unique<TFormLogin>(s);
        FormLogin = form.get();
    }
    void TearDown() override
    {
        // The global is cleared before its form is destroyed, and the form goes before the
        // fixture's teardown because its settings hold a raw pointer to the connection.
        FormLogin = nullptr;
        form.reset();
        EmpServRowsFixture::TearDown();
    }

    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<TFormLogin> form;
};

TEST_F(EmpServRowsTest, RowsHoldTheComputedColumns)
{
    employee("E1", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    employee("E2", QDate(1990, 12, 1), QDate(2020, 7, 1), QDate(2022, 3, 31), QDate(2022, 3, 31), "DRIVER");
    employee("E3", {}, QDate(2022, 6, 1), {}, {}, "MGR");
    // These three must get no row: one has no hire date, one left in June 2021 and one is hired in
    // 2023.
    employee("NOHIRE", QDate(1970, 1, 1), {}, {}, {}, "X");
    employee("GONE", QDate(1970, 1, 1), QDate(2000, 1, 1), QDate(2021, 6, 30), QDate(2021, 6, 30), "X");
    employee("NEXT", QDate(1970, 1, 1), QDate(2023, 1, 1), {}, {}, "X");
    // E1's second progression falls one day after 2022, so the first one counts. E2 has two on the
    // same date and the higher sequence number wins. E3's lies in 2024 and is ignored.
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
    // Ages fit the year difference plus birth month / 12: 42 + 3/12 = 42.25. Service fits days *
    // 12 / 365: E2's 638 days give 20.9753 months and 1.75 years. A blank or absent progression
    // occupation leaves the employee's own.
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
    // CLERK's row already holds values this refresh has no source for, and OTHER has a row for the
    // same employee, so the user must be part of the match.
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
    // The form object still exists; only the global that the refresh looks at is empty.
    FormLogin = nullptr;
    EXPECT_FALSE(RefreshLoginWorkRows(*conn, "CLERK", 2022));
    EXPECT_EQ(ui->messages(), QStringList{"Application Error: Create Form Login"});
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(EmpServRowsTest, FailingWriteLeavesNoRowsAndSaysWhy)
{
    employee("E1", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    employee("E2", QDate(1980, 3, 15), QDate(2022, 1, 1), {}, {}, "CLERK");
    // Only E2 is refused, so a count of zero shows that E1 is not kept on its own.
    exec("CREATE TRIGGER NO_E2 BEFORE INSERT ON EMPSERV WHEN NEW.EMP_NO = 'E2' BEGIN SELECT RAISE(ABORT, 'E2 refused'); END");
    EXPECT_FALSE(RefreshLoginWorkRows(*conn, "CLERK", 2022));
    EXPECT_TRUE(ui->sawText("E2 refused"));
    EXPECT_EQ(rowCount(), 0);
}

} // namespace
