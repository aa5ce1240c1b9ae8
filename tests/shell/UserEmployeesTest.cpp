// "The user's employees" as every statement appends them, the login's access and hide-wage filters
// that they carry, and the selection tools' conditions on empty values and control characters.
#include "shell/UserEmployees.h"

#include "SelectionDemo.h"
#include "UserEmployeeNumbers.h"
#include "payroll/PayrollSchema.h"
#include "shell/AdhocSelection.h"
#include "shell/CompanySelection.h"
#include "shell/EmpServRows.h"
#include "shell/QueryGenerator.h"
#include "shell/QueryStore.h"
#include "shell/QueryValuePick.h"
#include "shell/SelectionQuery.h"

#include <gtest/gtest.h>

using shelltest::userEmployees;

namespace {

// Compares the lines of the statement as text, so the connection is never opened and the filters
// need not name real columns.
TEST(AppendUserEmployees, AppendsWorkRowsThenAccessSelectionAndHideWageWithTheUserBound)
{
    shell::WorkingContext context;
    // The quote would end an SQL literal early. The id has to travel as the parameter :USERID,
    // which is why no part of the name may appear in the statement.
    context.UserId = QStringLiteral("O'NEIL");
    context.AccessFilter = QStringLiteral(" and (A = 1)");
    context.SelectionFilter = QStringLiteral(" and (S = 2)");
    // The filters differ in their outer blanks on purpose: each is expected as a line of its own,
    // exactly as it stands in the context.
    context.HideWageFilter = QStringLiteral("and (H = 3) ");
    db::Connection conn(QStringLiteral("append-user-employees"));
    struct Case {
        shell::UserEmployeeFilters filters;
        QString joins;
        QStringList tail;
    };
    // The first flag keeps the selection filter, the second the hide-wage filter, and both are on
    // by default. {true, false} drops only hide-wage and {false, false} drops both; the access
    // filter has no flag and stays in each case.
    const Case cases[] = {
        {{}, {}, {" and (A = 1)", " and (S = 2)", "and (H = 3) "}},
        {{true, false}, {}, {" and (A = 1)", " and (S = 2)"}},
        {{false, false}, QStringLiteral("INNER JOIN EMPMISC ON EMPMISC.EMP_NO = EMPLOYEE.EMP_NO"), {" and (A = 1)"}},
    };
    for (const Case& c : cases) {
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
        shell::AppendUserEmployees(q, context, c.filters, c.joins);
        // Extra joins follow on the same FROM line after one blank, so they come before the WHERE
        // line that the filters extend.
        QString from = QStringLiteral("FROM EMPLOYEE INNER JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO");
        if (!c.joins.isEmpty())
            from += QLatin1Char(' ') + c.joins;
        EXPECT_EQ(q.lines(), QStringList({"SELECT EMPLOYEE.EMP_NO", from, "WHERE EMPSERV.USERID = :USERID"}) + c.tail);
        EXPECT_FALSE(q.sql().contains(QStringLiteral("NEIL")));
    }
    // Blank filters add no line.
    context = {};
    // This query has no SELECT line, so the two lines expected are FROM and WHERE. The access
    // filter of one blank counts as empty.
    db::Query q(conn);
    context.AccessFilter = QStringLiteral(" ");
    shell::AppendUserEmployees(q, context);
    EXPECT_EQ(q.lines().size(), 2);
}

// The selection tools on the demo company for the user ADMIN, with one employee whose fields are
// written empty as NULL and as ''.
class EmptyValuesTest : public selectiontest::SelectionDemo {
protected:
    void SetUp() override
    {
        openDemo();
        // The probe must have a work row of ADMIN, because the statement joins EMPSERV for that
        // user; an employee without one would never be selected, whatever the condition.
        const QStringList staff = column("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'ADMIN' ORDER BY EMP_NO");
        ASSERT_FALSE(staff.isEmpty());
        probe = staff.first();
    }

    // Sets the probe's columns to NULL, or to '' when `asText`.
    void empty(bool asText)
    {
        // The value is put into the statement as an SQL literal and only the employee number is
        // bound. Date and number columns receive '' as well, so a condition has to treat that as
        // no value there too.
        const QString value = asText ? QStringLiteral("''") : QStringLiteral("NULL");
        exec("UPDATE EMPLOYEE SET TERMINATION_STATUS = " + value + ", HIRED_DATE = " + value
                 + ", LAST_PAYMENT_DATE = " + value + ", TERMINATION_DATE = " + value + " WHERE EMP_NO = :E",
             {{"E", probe}});
        // EMPSERV holds rows per user, so the update names ADMIN as well as the employee.
        exec("UPDATE EMPSERV SET DEPARTMENT = " + value + ", NEW_SALARY = " + value + ", AGE = " + value
                 + " WHERE USERID = 'ADMIN' AND EMP_NO = :E",
             {{"E", probe}});
    }

    // Replaces only the selection filter and leaves the rest of the context alone. The numbers
    // come back sorted, so two results can be compared as lists.
    QStringList selectedWith(const QString& condition)
    {
        context.SelectionFilter = condition;
        return userEmployees(conn(), context);
    }

    QString probe;
};

// Each condition is run twice, with the probe's fields NULL and then ''. In plain SQL, NULL <>
// 'MGT' is unknown and drops the row while '' <> 'MGT' is true and keeps it, so a condition that
// does not even this out gives two different lists.
TEST_F(EmptyValuesTest, EveryConditionSelectsTheSameOnNullAndOnEmptyText)
{
    struct Line {
        const char* field;
        const char* type;
        const char* op;
        const char* value;
    };
    const Line lines[] = {
        {"TERMINATION_STATUS", "A", "=", ""},     {"TERMINATION_STATUS", "A", "<>", "X"},
        {"DEPARTMENT", "A", "<>", "MGT"},         {"DEPARTMENT", "A", "%", "%"},
        {"NEW_SALARY", "N", ">", "1000"},         {"NEW_SALARY", "N", "<", "1000000"},
        {"AGE", "I", "<>", "30"},                 {"HIRED_DATE", "D", "<", "01/01/2030"},
        {"HIRED_DATE", "D", ">", "01/01/1900"},   {"TERMINATION_DATE", "D", "=", ""},
        {"TERMINATION_DATE", "D", "<>", ""},      {"HIRED_DATE", "D", "<", "YEAR=2030"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(std::string(l.field) + " " + l.op + " " + l.value);
        // The code is used again for every line; without the delete the earlier lines would stay
        // part of the stored query.
        exec("DELETE FROM QUERY WHERE CODE = 'EMPTY'");
        exec("INSERT INTO QUERY (CODE, FIELD, TYPE, OP, VALUE) VALUES ('EMPTY', :F, :T, :O, :V)",
             {{"F", l.field}, {"T", l.type}, {"O", l.op}, {"V", l.value}});
        // The condition is built once, before the probe is changed, so the two runs differ in
        // their data alone.
        const shell::SqlFragment f = shell::StoredQueryToSql(conn(), "QUERY", "EMPTY", context);
        ASSERT_TRUE(f.ok()) << f.error.toStdString();
        empty(false);
        const QStringList onNull = selectedWith(f.sql);
        empty(true);
        EXPECT_EQ(selectedWith(f.sql), onNull) << f.sql.toStdString();
    }
    // The period selection and the ad-hoc inclusion and exclusion.
    const QStringList adhoc[] = {{"DEP", "MGT"}, {"DEP", "FIN"}};
    for (const QStringList& a : adhoc)
        for (bool exclude : {false, true}) {
            SCOPED_TRACE(a.join(' ').toStdString() + (exclude ? " excluded" : ""));
            const QString condition = shell::AdhocCondition(a[0], {a[1]}, exclude);
            empty(false);
            const QStringList onNull = selectedWith(condition);
            // An employee without a department is in neither MGT nor FIN. Including a department
            // leaves the probe out (false equals false) and excluding it keeps the probe in (true
            // equals true).
            EXPECT_EQ(onNull.contains(probe), exclude);
            empty(true);
            EXPECT_EQ(selectedWith(condition), onNull);
        }
    // ACTIVE is not inserted here, so the demo company has to bring it.
    const shell::SqlFragment active = shell::StoredQueryToSql(conn(), "QUERY", "ACTIVE", context);
    ASSERT_TRUE(active.ok());
    empty(false);
    const QStringList onNull = selectedWith(active.sql);
    empty(true);
    EXPECT_EQ(selectedWith(active.sql), onNull);
}

TEST_F(EmptyValuesTest, ControlCharactersAreRefusedAndTheSelectionStays)
{
    // DEL, 0x7f, lies above the printable ASCII characters, so a check for codes below 0x20 alone
    // would let it through.
    const QString controls[] = {QString(QChar(0)), QStringLiteral("\x01"), QStringLiteral("\t"), QStringLiteral("\n"),
                                QStringLiteral("\x1b"), QString(QChar(0x7f))};
    for (const QString& ch : controls) {
        // The characters cannot be read in a trace, so their hex is shown: escape appears as 1b.
        SCOPED_TRACE(ch.toUtf8().toHex().toStdString());
        // The character sits inside the value, where trimming the ends would not remove it.
        const QString value = QStringLiteral("FIN") + ch + QStringLiteral("X");
        ui->clear();
        // Ad-hoc: the highlighted value is refused, the selection and the stored condition stay.
        context.SelectionFilter = QStringLiteral(" and (EMPLOYEE.EMP_NO = 'X')");
        context.QueryName = QStringLiteral("ALL");
        // MGT alone would be acceptable; one bad value among the highlighted ones refuses the
        // whole selection.
        const shell::AdhocOutcome adhoc = shell::ApplyAdhocSelection(conn(), context, "DEP", {"MGT", value}, true);
        EXPECT_EQ(adhoc.notices.Texts(),
                  QStringList{"A highlighted value holds a control character and cannot be selected."});
        EXPECT_FALSE(adhoc.applied);
        EXPECT_EQ(context.SelectionFilter, " and (EMPLOYEE.EMP_NO = 'X')");
        EXPECT_EQ(context.QueryName, "ALL");
        // A refusal must come before anything is stored, so no ad-hoc row may exist afterwards.
        EXPECT_TRUE(column("SELECT MEMO FROM ADHOC").isEmpty());
        EXPECT_TRUE(ui->messages().isEmpty());

        // Query generator: a typed value or code is refused before it is stored.
        shell::QueryLine line;
        line.field = QStringLiteral("DEPARTMENT_CODE");
        line.op = QStringLiteral("=");
        const std::vector<shell::QueryField> fields = {{3, QStringLiteral("Department"), line.field, QStringLiteral("A")}};
        line.value = QStringLiteral("FIN");
        // The same line with a plain FIN is accepted, which shows that the refusal below comes
        // from the control character and not from the field or operator.
        EXPECT_TRUE(shell::QueryLineRefusal(QStringLiteral("MINE"), line, fields).isEmpty());
        line.value = value;
        EXPECT_FALSE(shell::QueryLineRefusal(QStringLiteral("MINE"), line, fields).isEmpty());
        // Here the character comes last, so a code trimmed before the check would lose its tab or
        // newline and pass.
        EXPECT_FALSE(shell::NewQueryCodeRefusal(QStringLiteral("AB") + ch).isEmpty());

        // A stored line holding one is refused with a message naming it.
        exec("DELETE FROM QUERY WHERE CODE = 'CTRL'");
        // The row is written straight into the table, past the generator's check, so the reading
        // side has to refuse it by itself.
        exec("INSERT INTO QUERY (CODE, FIELD, TYPE, OP, VALUE) VALUES ('CTRL', 'DEPARTMENT_CODE', 'A', '=', :V)",
             {{"V", value}});
        const shell::SqlFragment f = shell::StoredQueryToSql(conn(), "QUERY", "CTRL", context);
        EXPECT_FALSE(f.ok());
        // No partial condition may come back with the error, or a caller could still append it.
        EXPECT_TRUE(f.sql.isEmpty());
        EXPECT_TRUE(f.error.contains("control character")) << f.error.toStdString();
    }
}

// The field offered for selection must exist as a column of the payroll's EMPLOYEE table; the
// lookups return null for a name they do not know.
TEST(EducationCode, TheFieldIsThePayrollsEducationCodeWithItsPickList)
{
    const payroll::TableDef* employee = payroll::findPayrollTable(QStringLiteral("EMPLOYEE"));
    ASSERT_NE(employee, nullptr);
    EXPECT_NE(employee->column(QStringLiteral("EDUCATION_CODE")), nullptr);
    const shell::ValuePick pick = shell::ValuePickFor(QStringLiteral("EDUCATION_CODE"), QStringLiteral("A"));
    EXPECT_EQ(pick.kind, shell::ValuePick::Kind::Code);
    EXPECT_EQ(pick.key, "EDU");
}

// Uses the demo with several companies and turns on MultiCompany, so that the check compares
// registration numbers across them.
class RegistrationCheckTest : public selectiontest::SelectionDemo {
protected:
    void SetUp() override
    {
        openDemo("MULTI");
        context.MultiCompany = true;
    }
};

TEST_F(RegistrationCheckTest, EmployeeHiredOnTheYearsLastDayCounts)
{
    const QStringList kvb = column("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'ADMIN' AND COMPANY = 'KVB' ORDER BY EMP_NO");
    ASSERT_FALSE(kvb.isEmpty());
    // The hire date is put on the edge of the income year, and the last payment date is cleared so
    // that it cannot decide the outcome.
    exec("UPDATE EMPLOYEE SET HIRED_DATE = '2022-12-31', LAST_PAYMENT_DATE = NULL WHERE EMP_NO = :E", {{"E", kvb.first()}});
    // Narrows the selection to this one employee; any other KVB employee who counts for the year
    // would bring the same message and hide what the hire date does.
    context.SelectionFilter = " and EMPLOYEE.EMP_NO = '" + kvb.first() + "'";
    context.CoReg = QStringLiteral("201912345K");
    shell::Notices notices;
    EXPECT_FALSE(shell::CheckSameCoReg(conn(), context, notices));
    EXPECT_EQ(notices.Texts().join('|'),
              "Company : KVB with different company registration number\nPlease check your Query Selected!");
    // A day later is the next year.
    notices = {};
    exec("UPDATE EMPLOYEE SET HIRED_DATE = '2023-01-01' WHERE EMP_NO = :E", {{"E", kvb.first()}});
    // The only selected employee now starts after the year's end, so no KVB employee counts and
    // the differing registration number no longer matters.
    EXPECT_TRUE(shell::CheckSameCoReg(conn(), context, notices));
    EXPECT_TRUE(notices.empty());
}

} // namespace
