/*
 * Checks how stored selections become SQL, by comparing the employees the database returns with
 * those a C++ predicate picks from the same staff. A test stores lines or names a code, builds the
 * fragment, puts it into the context and runs selected() against expected(). Further tests combine
 * a selection with an access filter, a hide-wage filter or a bound employee list. Since two empty
 * lists also compare equal, several checks require that somebody was selected or left out.
 */
#include "shell/SelectionQuery.h"

#include "SelectionQueryFixture.h"
#include "shell/EmployeeList.h"
#include "shell/HideWageClause.h"
#include "shell/LoginTables.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using shelltest::DemoCompanyFixture;

namespace {

class SelectionQueryTest : public selectiontest::SelectionQueryFixture {
protected:
    testing_support::RecordingUiGuard ui;
};

using selectiontest::Emp;
using selectiontest::Line;
using selectiontest::Pred;

// Both ends belong to the range, and an employee without the date is in no range.
bool within(const QDate& d, const QDate& from, const QDate& to) { return d.isValid() && d >= from && d <= to; }

TEST_F(SelectionQueryTest, StoredConditionsSelectTheEmployeesTheyDescribe)
{
    struct Case {
        const char* name;
        std::vector<Line> lines;
        Pred pred;
    };
    // Dates are written day first. MONTH= and YEAR= compare just that part, so MONTH=03 finds a
    // birth date of 1970-03-15. An invalid QDate sorts before valid ones, hence isValid() in the
    // "date before" predicate. In the bracket case a man in FIN must stay out; without the
    // brackets AND would bind first and let him in. A line without a field adds no condition, so
    // everybody is selected.
    const std::vector<Case> cases = {
        {"text equals", {{"", "DEPARTMENT_CODE", "A", "=", "MGT", "", ""}}, [](const Emp& e) { return e.department == "MGT"; }},
        {"numeric age on the work rows", {{"", "AGE", "I", ">", "40", "", ""}}, [](const Emp& e) { return e.age > 40; }},
        {"salary on the work rows", {{"", "NEW_SALARY", "N", ">=", "5000", "", ""}},
         [](const Emp& e) { return e.newSalary >= 5000; }},
        {"date before", {{"", "HIRED_DATE", "D", "<", "01/01/2015", "", ""}},
         [](const Emp& e) { return e.hired.isValid() && e.hired < QDate(2015, 1, 1); }},
        {"empty date", {{"", "TERMINATION_DATE", "D", "=", "", "", ""}}, [](const Emp& e) { return !e.terminated.isValid(); }},
        {"date not empty", {{"", "TERMINATION_DATE", "D", "<>", "", "", ""}}, [](const Emp& e) { return e.terminated.isValid(); }},
        {"month of a date", {{"", "DOB", "D", "=", "MONTH=03", "", ""}}, [](const Emp& e) { return e.dob.month() == 3; }},
        {"year of a date", {{"", "HIRED_DATE", "D", ">=", "YEAR=2020", "", ""}}, [](const Emp& e) { return e.hired.year() >= 2020; }},
        {"like", {{"", "EMP_NAME", "A", "%", "a%", "", ""}}, [](const Emp& e) { return e.name.startsWith('A', Qt::CaseInsensitive); }},
        {"empty text", {{"", "TERMINATION_STATUS", "A", "=", "", "", ""}}, [](const Emp& e) { return e.terminationStatus.isEmpty(); }},
        {"text not empty", {{"", "TERMINATION_STATUS", "A", "<>", "", "", ""}},
         [](const Emp& e) { return !e.terminationStatus.isEmpty(); }},
        {"company code on the work rows", {{"", "COMPANY_CODE", "A", "=", "DEMO", "", ""}},
         [](const Emp& e) { return e.company == "DEMO"; }},
        {"brackets and relations",
         {{"(", "DEPARTMENT_CODE", "A", "=", "FIN", "", "OR"}, {"", "DEPARTMENT_CODE", "A", "=", "MGT", ")", "AND"},
          {"", "SEX", "A", "=", "F", "", ""}},
         [](const Emp& e) { return (e.department == "FIN" || e.department == "MGT") && e.sex == "F"; }},
        {"a quote in a value is only text", {{"", "EMP_NAME", "A", "=", "Anne O'Neil", "", ""}},
         [](const Emp& e) { return e.name == "Anne O'Neil"; }},
        {"lines without a field", {{"", "", "A", "=", "X", "", ""}}, [](const Emp&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeLines("T1", c.lines);
        const shell::SqlFragment f = build("T1");
        // A fragment that fails to build ends the test here, while a wrong selection below is
        // reported and the remaining cases still run.
        ASSERT_TRUE(f.ok()) << f.error.toStdString();
        context.SelectionFilter = f.sql;
        EXPECT_EQ(selected(), expected(c.pred)) << f.sql.toStdString();
    }
    // The demo's own stored selections.
    context.SelectionFilter = build("MGT").sql;
    EXPECT_EQ(selected(), expected([](const Emp& e) { return e.department == "MGT"; }));
    context.SelectionFilter = build("HIRE22").sql;
    EXPECT_EQ(selected(), expected([](const Emp& e) { return e.hired.year() == 2022; }));
    // Shows that HIRE22 finds somebody, so the match above is not between two empty lists.
    EXPECT_FALSE(selected().isEmpty());
}

TEST_F(SelectionQueryTest, ReservedCodesSelectByThePayGroupsPeriod)
{
    context.SelectionFilter = build("ALL").sql;
    // ALL is expressed as no condition at all, which leaves just the user's own work rows to
    // decide.
    EXPECT_TRUE(context.SelectionFilter.isEmpty());
    EXPECT_EQ(selected(), expected([](const Emp&) { return true; }));

    // Counts, per code, the months in which the predicate finds somebody.
    QMap<QString, int> monthsWithSomebody;
    for (int month = 1; month <= 12; ++month) {
        // The month is padded to two digits: month 2 gives 202202, with start on 1 February and
        // end on 28 February.
        const QString period = QString("2022%1").arg(month, 2, 10, QChar('0'));
        const QDate start(2022, month, 1);
        const QDate end(2022, month, start.daysInMonth());
        // The predicates refer to this pass's start and end, so they must not outlive it. For
        // 202203, somebody hired on 31 March is active, and so is somebody last paid on 1 March,
        // but not somebody last paid on 28 February.
        const std::pair<const char*, Pred> codes[] = {
            {"ACTIVE", [&](const Emp& e) { return e.hired.isValid() && e.hired <= end && (!e.lastPayment.isValid() || e.lastPayment >= start); }},
            {"TERM", [&](const Emp& e) { return within(e.terminated, start, end); }},
            {"HIRE", [&](const Emp& e) { return within(e.hired, start, end); }},
            {"CONF", [&](const Emp& e) { return within(e.confirmDue, start, end); }},
        };
        for (const auto& [code, pred] : codes) {
            SCOPED_TRACE(std::string(code) + " " + period.toStdString());
            const shell::SqlFragment f = shell::PeriodCondition(*conn, code, period);
            ASSERT_TRUE(f.ok()) << f.error.toStdString();
            context.SelectionFilter = f.sql;
            const QStringList want = expected(pred);
            EXPECT_EQ(selected(), want);
            monthsWithSomebody[code] += want.isEmpty() ? 0 : 1;
        }
    }
    // A code may match nobody in some months, but one that matched nobody all year would have been
    // compared only with empty lists.
    for (const char* code : {"ACTIVE", "TERM", "HIRE", "CONF"})
        EXPECT_GT(monthsWithSomebody.value(code), 0) << code;

    // The stored code takes the income year's December; a year without pay-group dates compares with
    // 30/12/1899, so nobody hired by then is active.
    context.SelectionFilter = build("ACTIVE").sql;
    EXPECT_EQ(context.SelectionFilter, shell::PeriodCondition(*conn, "ACTIVE", "202212").sql);
    // build() takes the year from the context, so this must follow the comparison with 202212.
    context.IncomeYear = "2030";
    context.SelectionFilter = build("ACTIVE").sql;
    EXPECT_TRUE(context.SelectionFilter.contains("1899-12-30"));
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(SelectionQueryTest, StoredValuesCannotChangeTheStatementOrEscapeTheAccessFilter)
{
    // The filter belongs to HRUSER while selected() still runs on ADMIN's work rows, so the filter
    // alone accounts for the missing employees.
    const shell::SqlFragment access = shell::AccessQueryFilter(*conn, "HRUSER");
    ASSERT_TRUE(access.ok()) << access.error.toStdString();
    // With an empty access filter the checks below could not show that a selection stays within
    // it.
    ASSERT_FALSE(access.sql.isEmpty());
    context.AccessFilter = access.sql;
    const QStringList visible = expected([](const Emp& e) { return e.department != "MGT"; });
    EXPECT_EQ(selected(), visible);

    // An OR inside the selection stays inside it.
    storeLines("T2", {{"", "DEPARTMENT_CODE", "A", "=", "MGT", "", "OR"}, {"", "SEX", "A", "=", "M", "", ""}});
    context.SelectionFilter = build("T2").sql;
    // Unless the selection is bracketed as a whole, AND binds before OR and the condition reads
    // (access AND MGT) OR male, which would bring back the men of MGT.
    EXPECT_EQ(selected(), expected([](const Emp& e) { return e.department != "MGT" && e.sex == "M"; }));

    // A quoted attempt is only a value that nobody has.
    storeLines("T3", {{"", "DEPARTMENT_CODE", "A", "=", "X' OR '1'='1", "", ""}});
    context.SelectionFilter = build("T3").sql;
    // If the stored quote ended the literal, the rest would read OR '1'='1' and match everybody.
    EXPECT_TRUE(selected().isEmpty());

    struct Refused {
        const char* name;
        std::vector<Line> lines;
        // A part of the expected error text, so the wording around it may change.
        const char* message;
    };
    // Brackets are checked in order, not just counted: ")" followed by "(" has equal numbers but
    // closes one that was never opened, while "((" with one ")" ends with one still open. Fields,
    // operators and relations must be known ones. A quote inside a text value is accepted, as T3
    // shows, but a semicolon is refused even there.
    const std::vector<Refused> refused = {
        {"field with SQL", {{"", "EMP_NO) OR (1=1", "A", "=", "E1", "", ""}}, "unknown field \"EMP_NO) OR (1=1\""},
        {"unknown column", {{"", "SALARY_X", "A", "=", "1", "", ""}}, "unknown field \"SALARY_X\""},
        {"operator with SQL", {{"", "SEX", "A", "= 'M' OR 1=1 --", "M", "", ""}}, "unknown operator \"= 'M' OR 1=1 --\""},
        {"bracket with SQL", {{"( 1=1 OR (", "SEX", "A", "=", "M", "", ""}}, "not plain brackets"},
        {"closing the access filter's bracket",
         {{"", "SEX", "A", "=", "M", ")", "OR"}, {"(", "SEX", "A", "=", "F", "", ""}}, "closes a bracket"},
        {"unbalanced", {{"((", "SEX", "A", "=", "M", ")", ""}}, "open"},
        {"number with SQL", {{"", "AGE", "I", ">", "0 OR 1=1", "", ""}}, "is not a number"},
        {"relation with SQL", {{"", "SEX", "A", "=", "M", "", "OR 1=1 OR"}, {"", "SEX", "A", "=", "F", "", ""}},
         "unknown relation"},
        {"missing relation", {{"", "SEX", "A", "=", "M", "", ""}, {"", "SEX", "A", "=", "F", "", ""}}, "no relation"},
        {"dangling relation", {{"", "SEX", "A", "=", "M", "", "AND"}}, "ends with a relation"},
        {"second statement", {{"", "SEX", "A", "=", "M; DELETE FROM EMPLOYEE", "", ""}}, "Invalid delimiter [;] found!"},
        {"year with SQL", {{"", "HIRED_DATE", "D", "=", "YEAR=1 OR", "", ""}}, "is not a number"},
        {"invalid date", {{"", "HIRED_DATE", "D", "=", "31/02/2022", "", ""}}, "is not a valid date"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        storeLines("T4", r.lines);
        const shell::SqlFragment f = build("T4");
        EXPECT_FALSE(f.ok());
        // A refused selection gives no SQL, and neither does ALL, which selects everybody. A
        // caller must therefore look at ok() before using the fragment.
        EXPECT_TRUE(f.sql.isEmpty());
        EXPECT_TRUE(f.error.contains(r.message)) << f.error.toStdString();
    }
    // No employee was deleted by the stored DELETE text. The count also confirms that each
    // employee has a work row for ADMIN, as staff holds only those who do.
    EXPECT_EQ(DemoCompanyFixture::rows(*conn, "SELECT COUNT(*) AS N FROM EMPLOYEE")[0].value("N").toInt(),
              static_cast<int>(staff.size()));
}

TEST_F(SelectionQueryTest, HideWageQueryHidesTheQueriedEmployeesAndNoLinesHideNobody)
{
    const shell::SqlFragment clerk = shell::HideWageQueryFilter(*conn, "Q", "CLERK");
    ASSERT_TRUE(clerk.ok()) << clerk.error.toStdString();
    // The stored query names the employees to hide, so the fragment keeps the others: CLERK's
    // query covers FIN, and everybody outside FIN remains.
    EXPECT_EQ(selected(clerk.sql), expected([](const Emp& e) { return e.department != "FIN"; }));

    // An empty flag never hides: employees whose flag is NULL stay.
    const shell::SqlFragment flagged = shell::HideWageQueryFilter(*conn, "T", "HRUSER");
    EXPECT_EQ(flagged.sql, shell::HideWageClause("T"));
    // In SQL, NULL <> 'T' is not true and would drop the row, whereas here a NULL flag reads as an
    // empty string and differs from T. The clause has to let NULL through to match.
    EXPECT_EQ(selected(flagged.sql), expected([](const Emp& e) { return e.hideWage != "T"; }));
    // At least one employee is flagged, so the clause does hide somebody.
    EXPECT_LT(selected(flagged.sql).size(), staff.size());

    const shell::SqlFragment none = shell::HideWageQueryFilter(*conn, "Q", "ADMIN");
    ASSERT_TRUE(none.ok());
    // Having no lines must not be taken as a query for everybody, since its negation would hide
    // the whole staff.
    EXPECT_TRUE(none.sql.isEmpty());
    // CLERK does have a query, as shown above, but it takes effect only with the right Q.
    for (const char* right : {"N", ""})
        EXPECT_TRUE(shell::HideWageQueryFilter(*conn, right, "CLERK").sql.isEmpty()) << right;
}

TEST_F(SelectionQueryTest, EmployeeInListBindsTheSelectedEmployees)
{
    db::Query query(*conn);
    QString condition;
    QVariantMap binds;
    shell::Notices notices;
    // Captures by reference, so each call uses the condition and binds of the latest build. WHERE
    // 1 = 1 lets the condition start with AND or be empty.
    auto listed = [&]() {
        QStringList out;
        for (const QVariantMap& r : DemoCompanyFixture::rows(*conn, "SELECT EMP_NO FROM EMPLOYEE WHERE 1 = 1 " + condition, {}, binds))
            out << r.value("EMP_NO").toString();
        out.sort();
        return out;
    };

    context.SelectionFilter = build("ALL").sql;
    ASSERT_TRUE(shell::BuildEmployeeInList(query, false, condition, binds, context, notices));
    EXPECT_TRUE(condition.startsWith("AND EMPLOYEE.EMP_NO IN("));
    // The number O'NEIL must travel as a bound value; its text in the condition would mean that it
    // was written into the SQL.
    EXPECT_FALSE(condition.contains("NEIL"));
    EXPECT_EQ(listed(), expected([](const Emp&) { return true; }));

    // Excluding IR21 cases also drops employees without an EMPMISC row.
    binds.clear();
    // binds was emptied first, so listed() receives no parameters left from the longer list
    // before.
    ASSERT_TRUE(shell::BuildEmployeeInList(query, true, condition, binds, context, notices));
    // O'NEIL has to be excluded by number, because the missing EMPMISC row reads as ir21 = false.
    const QStringList withoutIr21 = expected([](const Emp& e) { return !e.ir21 && e.empNo != "O'NEIL"; });
    EXPECT_EQ(listed(), withoutIr21);
    // O'NEIL accounts for one missing employee, so a larger gap proves that the flag removed
    // somebody too. With 40 employees, at most 38 may remain.
    EXPECT_LT(withoutIr21.size(), static_cast<qsizetype>(staff.size()) - 1);

    binds.clear();
    context.SelectionFilter = build("MGT").sql;
    ASSERT_TRUE(shell::BuildEmployeeInList(query, false, condition, binds, context, notices));
    // The list follows the context's selection, not the whole staff.
    EXPECT_EQ(listed(), expected([](const Emp& e) { return e.department == "MGT"; }));

    storeLines("T5", {{"", "EMP_NO", "A", "=", "NOBODY", "", ""}});
    context.SelectionFilter = build("T5").sql;
    ASSERT_TRUE(shell::BuildEmployeeInList(query, false, condition, binds, context, notices));
    // A selection that matches nobody still succeeds, but gives no condition. Added to a
    // statement, that would restrict nothing, so listed() is not called here.
    EXPECT_TRUE(condition.isEmpty());
    EXPECT_TRUE(notices.empty());
    // Nothing is reported either, neither in the notices nor through the ui service, over all the
    // calls of this test.
    EXPECT_TRUE(ui->messages().isEmpty());
}

} // namespace
