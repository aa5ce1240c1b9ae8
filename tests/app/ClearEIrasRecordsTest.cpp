// "Clear All E-IRAS Records" from the main window's menu, on the free-table demo company (where
// E_IRAS and the employee tables are encrypted free tables).
#include "app/ClearEIrasRecords.h"

#include "shell/DemoCompanyFixture.h"
#include "support/ScriptedUi.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"

#include <gtest/gtest.h>

namespace {

using shelltest::DemoCompanyFixture;

// Runs the clearing command through the main window and compares the E_IRAS rows that are left
// with the expected ones. SetUp opens a demo company and adds an employee with a quote in the
// number; storeRows puts the table back to seven known rows, and remaining() turns what is left
// into short sorted strings. The cases differ in the company, selection and access filter set on
// the window's Context. The answer to the question has to be queued before the command runs, since
// the command asks it while executing.
const QString Command = QStringLiteral("IR8A Report|E- IRAS (For Email / Web Report)|Clear All E-IRAS Records");
// The tables the test's own statements touch, handed to each rows and exec call of the fixture.
const QStringList Tables = {"E_IRAS", "EMPLOYEE", "EMPSERV"};

// The demo company is a member, and gtest builds a new fixture object for each test, so rows
// deleted in one test cannot affect the other.
class ClearEIrasRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
        conn = demo.connect();
        const auto staff = DemoCompanyFixture::rows(
            *conn, "SELECT EMP_NO FROM EMPSERV WHERE USERID = 'ADMIN' ORDER BY EMP_NO LIMIT 2", Tables);
        // Fatal, because staff[0] and staff[1] are read straight after it.
        ASSERT_EQ(staff.size(), 2u);
        a = staff[0].value("EMP_NO").toString();
        b = staff[1].value("EMP_NO").toString();
        // An employee number that would break the statement if it went into the SQL text.
        DemoCompanyFixture::exec(*conn, "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, HIRED_DATE) "
                                        "VALUES ('O''BRIEN', 'Quote', '2020-01-01')", Tables);
        DemoCompanyFixture::exec(*conn, "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('O''BRIEN', 'ADMIN')", Tables);
        form = std::make_unique<TFormMain>(*conn);
        form->Context.UserId = "ADMIN";
        // Drops whatever was recorded while the window was built, so that a test counts just its
        // own messages.
        ui->clear();
    }

    void TearDown() override
    {
        // The window was built on the connection, so it goes first, before the disconnect.
        form.reset();
        // TearDown also runs when SetUp stopped early, and then the connection may still be null.
        if (conn)
            conn->disconnect();
    }

    // The stored PDFs, one per (employee, year, company): "A 2022 ''" has an empty company, "... -" none.
    void storeRows()
    {
        // Called again for each case, so the rows of the case before must go first.
        DemoCompanyFixture::exec(*conn, "DELETE FROM E_IRAS", Tables);
        const QVariantMap binds{{"A", a}, {"B", b}};
        DemoCompanyFixture::exec(*conn,
                                 "INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, COMPANY_CODE) VALUES "
                                 "(:A, '2022', 'A', 'ADMIN', ''), (:B, '2022', 'A', 'ADMIN', NULL), "
                                 "(:B, '2022', 'S', 'ADMIN', 'DEMOFT'), (:A, '2021', 'A', 'ADMIN', ''), "
                                 "('NOT-MINE', '2022', 'A', 'ADMIN', ''), (:A, '2022', 'A', 'ADMIN', 'OTHER'), "
                                 "('O''BRIEN', '2022', 'A', 'ADMIN', '')",
                                 Tables, binds);
    }

    // What is left, as "<employee>/<year>/<company or ->", with a and b named A and B.
    QStringList remaining()
    {
        QStringList out;
        for (const QVariantMap& r : DemoCompanyFixture::rows(
                 *conn, "SELECT EMPNO, YEAR, COMPANY_CODE FROM E_IRAS ORDER BY EMPNO, YEAR, COMPANY_CODE", Tables)) {
            QString who = r.value("EMPNO").toString();
            // The two real numbers depend on the demo data; the letters let the expected lists be
            // written out. Other numbers, such as NOT-MINE, stay as they are.
            who = who == a ? "A" : who == b ? "B" : who;
            out << who + "/" + r.value("YEAR").toString() + "/" +
                       (r.value("COMPANY_CODE").isNull() ? QStringLiteral("-") : r.value("COMPANY_CODE").toString());
        }
        // The query sorts by the real employee numbers, which the letters have replaced by now, so
        // the order is made again to match the expected lists.
        out.sort();
        return out;
    }

    DemoCompanyFixture demo{db::Kind::FreeTables, false};
    testing_support::ScriptedUiGuard ui;
    // Members are destroyed in reverse order, so keep the window below the connection and the
    // connection below the demo company.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<TFormMain> form;
    QString a, b;
};

TEST_F(ClearEIrasRecordsTest, DeletesTheYearsRowsOfTheCompanyChoiceAndTheSelectedEmployees)
{
    struct Case {
        const char* name;
        QString selectedCompany;
        QString selection;  // the user's selection
        QString access;     // the user's access filter
        QStringList left;
        QString message;
    };
    // Both filters begin with " and" because they are conditions that continue an existing WHERE
    // clause.
    const QString onlyA = " and EMPLOYEE.EMP_NO = '" + a + "'";
    const QString notA = " and EMPLOYEE.EMP_NO <> '" + a + "'";
    const QStringList all = {"A/2021/", "A/2022/", "A/2022/OTHER", "B/2022/-", "B/2022/DEMOFT", "NOT-MINE/2022/", "O'BRIEN/2022/"};
    // With no company chosen, the 2022 rows with an empty or null company go: A, B and O'BRIEN, so
    // four of seven stay. With DEMOFT chosen, just B's DEMOFT row goes. NOT-MINE stays in each
    // case, as it is not among the user's employees.
    const std::vector<Case> cases = {
        {"no company chosen", "", "", "", {"A/2021/", "A/2022/OTHER", "B/2022/DEMOFT", "NOT-MINE/2022/"}, "Success"},
        {"a company chosen", "DEMOFT", "", "", {"A/2021/", "A/2022/", "A/2022/OTHER", "B/2022/-", "NOT-MINE/2022/", "O'BRIEN/2022/"}, "Success"},
        {"one employee selected", "", onlyA, "", {"A/2021/", "A/2022/OTHER", "B/2022/-", "B/2022/DEMOFT", "NOT-MINE/2022/", "O'BRIEN/2022/"}, "Success"},
        {"the access filter limits", "", "", notA, {"A/2021/", "A/2022/", "A/2022/OTHER", "B/2022/DEMOFT", "NOT-MINE/2022/"}, "Success"},
        // Nobody selected deletes nothing and says so.
        {"nobody selected", "", " and EMPLOYEE.EMP_NO = 'NOBODY'", "", all, ClearEIrasNobodyText},
        {"selected but not accessible", "", onlyA, notA, all, ClearEIrasNobodyText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeRows();
        // Proves the starting rows, so that a difference after the command is the command's doing.
        ASSERT_EQ(remaining(), all);
        ui->clear();
        form->Context.SelectedCompany = c.selectedCompany;
        form->Context.SelectionFilter = c.selection;
        form->Context.AccessFilter = c.access;
        ui->answer(ui::Answer::Ok, ClearEIrasQuestion);
        ASSERT_TRUE(form->commands().execute(Command));
        EXPECT_EQ(remaining(), c.left);
        // Two texts are expected: the question and then the result. messages() below holds the
        // result alone.
        ASSERT_EQ(ui->shown().size(), 2u) << ui->texts().join('|').toStdString();
        EXPECT_EQ(ui->shown()[0].caption, ClearEIrasCaption);
        EXPECT_EQ(ui->messages(), QStringList{c.message});
    }
    // A left-over answer would mean that some case never asked its question.
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_F(ClearEIrasRecordsTest, CancelOrARefusedSelectionDeletesNothing)
{
    storeRows();
    const QStringList all = remaining();
    ui->answer(ui::Answer::Cancel, ClearEIrasQuestion);
    // The command counts as executed even when the user cancels, so the rows have to be compared
    // to see that nothing was deleted.
    ASSERT_TRUE(form->commands().execute(Command));
    EXPECT_EQ(remaining(), all);
    EXPECT_TRUE(ui->messages().isEmpty());

    // A selection the database rejects must not read as "nobody selected", which deletes the year.
    form->Context.SelectionFilter = " and NO_SUCH_COLUMN = 1";
    ui->answer(ui::Answer::Ok, ClearEIrasQuestion);
    ASSERT_TRUE(form->commands().execute(Command));
    EXPECT_EQ(remaining(), all);
    ASSERT_EQ(ui->messages().size(), 1);
    // The column name in the message shows that the user is told of the failed selection and does
    // not get the "nobody selected" text.
    EXPECT_TRUE(ui->messages().first().contains("NO_SUCH_COLUMN")) << ui->messages().first().toStdString();
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

} // namespace
