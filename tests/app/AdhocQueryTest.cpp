// "Adhoc Query" and the quick search on the demo company: the window's lists, the condition it makes
// current, the stored ADHOC row and the employee count that follows.
#include "shell/AdhocSelection.h"
#include "shell/ui/LookupDialog.h"
#include "shell/SelectedEmployees.h"
#include "shell/ui/WindowSelectionDemo.h"
#include "shell/SelectionQuery.h"
#include "app/FormACQuery.h"
#include "app/SelectionCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

namespace {

// Opens a demo company for each test. The base class supplies conn(), context, ui and column(),
// and the parameter repeats every TEST_P for both demo kinds.
class AdhocQueryTest : public selectiontest::WindowSelectionDemoBothKinds {
protected:
    void SetUp() override { openDemo(); }

    int count()
    {
        // Starts at -1, so that a failed count cannot pass for a real one: EXPECT_TRUE records the
        // failure but lets the function return.
        int n = -1;
        QString error;
        EXPECT_TRUE(shell::CountSelectedEmployees(conn(), context, &n, &error)) << error.toStdString();
        return n;
    }

    static void chooseField(TFormACQuery& form, const QString& value)
    {
        // findData gives -1 for an unknown value, which clears the combo box, and the assertion
        // then catches it. An ASSERT in a helper leaves only the helper, so the calling test goes
        // on.
        form.ComboField->setCurrentIndex(form.ComboField->findData(value));
        ASSERT_EQ(form.fieldValue(), value);
    }

    static int rowOf(TFormACQuery& form, const QString& code1)
    {
        for (int row = 0; row < form.Grid->rowCount(); ++row)
            if (form.Grid->item(row, 0)->text() == code1)
                return row;
        return -1;
    }
};

// Follows one exclusion from the window through the context and the ADHOC table to the employee
// count. The excluded employees are read by a separate query, so the expected count does not come
// from the code under test.
TEST_P(AdhocQueryTest, ExcludingTwoDepartmentsLowersTheCountAndStoresTheCondition)
{
    // Must be taken before the form changes the filter in context.
    const int before = count();
    const QStringList excluded = column(
        "SELECT EMPSERV.EMP_NO FROM EMPSERV WHERE USERID = 'ADMIN' AND DEPARTMENT IN ('FIN', 'MGT')");
    // With nobody in the two departments, the count would stay the same and the last checks would
    // prove nothing.
    ASSERT_GT(excluded.size(), 0);
    EXPECT_EQ(ui->texts().join('|'), QString());

    TFormACQuery form(conn(), context);
    EXPECT_EQ(form.fieldValue(), "EMP_NO");
    chooseField(form, "DEP");
    EXPECT_EQ(form.Grid->rowCount(), 5);
    EXPECT_EQ(form.Grid->horizontalHeaderItem(1)->text(), "DESC");
    // MGT is highlighted before FIN, and the expected list has them in that same order.
    form.highlightRow(rowOf(form, "MGT"));
    form.highlightRow(rowOf(form, "FIN"));
    form.CheckExclusion->setChecked(true);
    form.UseQueryClick();

    // COALESCE matters for the exclusion: for an employee without a department, NULL in a "not in"
    // gives NULL and the row would drop out, whereas '' is simply not in the list and the employee
    // stays.
    const QString expected = "and not  COALESCE(EMPSERV.DEPARTMENT, '') in ('MGT','FIN')";
    // 99 marks a query that was put to use; the tag stays 0 when nothing was.
    EXPECT_EQ(form.Tag, 99);
    EXPECT_EQ(form.StatusText, "Query : AD-HOC");
    EXPECT_EQ(context.QueryName, "AD-HOC");
    EXPECT_EQ(context.SelectionFilter, expected);
    EXPECT_EQ(column("SELECT MEMO FROM ADHOC WHERE USERID = 'ADMIN'"), QStringList{expected});
    EXPECT_EQ(count(), before - excluded.size());
    EXPECT_EQ(shell::EmpSizeText(count()), "Emp Size : " + QString::number(before - excluded.size()));
}

// Uses the window twice, so that the second condition has both a stored row and a current filter
// to replace.
TEST_P(AdhocQueryTest, NameListSelectsByEmployeeNumberAndRewritesTheOneAdhocRow)
{
    const QStringList numbers = column("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NAME");
    ASSERT_GE(numbers.size(), 2);
    context.SelectionFilter = " and EMPSERV.\"COMPANY\" = 'DEMO'";
    {
        // The inner scope destroys the first form before the second opens, leaving only its ADHOC
        // row and the changed context behind.
        TFormACQuery first(conn(), context);
        first.highlightRow(0);
        first.UseQueryClick();
        ASSERT_EQ(first.Tag, 99);
    }
    TFormACQuery form(conn(), context);
    chooseField(form, "EMP_NAME");
    // In the list by name, the employee number stands in the second column. The query above sorts
    // by name too, so row 0 is numbers.at(0).
    EXPECT_EQ(form.Grid->item(0, 1)->text(), numbers.at(0));
    // Row 1 goes first to show that the condition keeps the order of highlighting and not that of
    // the grid: numbers.at(1) precedes numbers.at(0).
    form.highlightRow(1);
    form.highlightRow(0);
    form.UseQueryClick();
    const QString expected = QString("and  COALESCE(EMPLOYEE.emp_no, '') in ('%1','%2')").arg(numbers.at(1), numbers.at(0));
    EXPECT_EQ(context.SelectionFilter, expected);  // the company restriction is replaced
    EXPECT_EQ(column("SELECT MEMO FROM ADHOC WHERE USERID = 'ADMIN'"), QStringList{expected});
    EXPECT_EQ(count(), 2);
}

// Covers two ways of leaving without a query: using it with nothing highlighted, and closing with
// a row highlighted.
TEST_P(AdhocQueryTest, UseQueryWithoutHighlightedRowsAndCloseChangeNothing)
{
    context.SelectionFilter = " and (EMPLOYEE.EMP_NO = 'X')";
    TFormACQuery form(conn(), context);
    form.UseQueryClick();
    EXPECT_EQ(form.Tag, 0);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.highlightRow(0);
    form.CloseClick();
    EXPECT_EQ(context.SelectionFilter, " and (EMPLOYEE.EMP_NO = 'X')");
    EXPECT_EQ(context.QueryName, "ALL");
    // Asks without a USERID, so a row stored under any user would fail the test.
    EXPECT_TRUE(column("SELECT MEMO FROM ADHOC").isEmpty());
}

// The two dates lie on either side of the limit: 2021-12-31 drops the first employee, and
// 2022-01-01 keeps the second. The others are untouched and must all be listed.
TEST_P(AdhocQueryTest, EmployeeListsLeaveOutThoseLastPaidBeforeTheYear)
{
    const QStringList all = column("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO");
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2021-12-31' WHERE EMP_NO = :E", {{"E", all.at(0)}});
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2022-01-01' WHERE EMP_NO = :E", {{"E", all.at(1)}});
    TFormACQuery form(conn(), context);
    QStringList listed;
    for (int row = 0; row < form.Grid->rowCount(); ++row)
        listed << form.Grid->item(row, 0)->text();
    EXPECT_EQ(listed, all.mid(1));
}

// Each longer text moves on to a closer match: "E" stops at ENG, "EX" at EXEC. The jump moves the
// current row only, so searching alone never adds a value to the condition.
TEST_P(AdhocQueryTest, SearchBoxJumpsToTheFirstRowBeginningWithTheText)
{
    TFormACQuery form(conn(), context);
    chooseField(form, "OCU");
    form.SearchChange("E");
    EXPECT_EQ(form.Grid->item(form.Grid->currentRow(), 0)->text(), "ENG");
    form.SearchChange("EX");
    EXPECT_EQ(form.Grid->item(form.Grid->currentRow(), 0)->text(), "EXEC");
    EXPECT_TRUE(form.highlightedValues().isEmpty());
}

TEST(AdhocCondition, QuotesValuesAndRefusesUnknownFields)
{
    // The quote inside the value is doubled, so KV'A stays a single SQL text, 'KV''A'.
    EXPECT_EQ(shell::AdhocCondition("COM", {"KV'A"}, false), "and  COALESCE(EMPSERV.COMPANY, '') in ('KV''A')");
    EXPECT_EQ(shell::AdhocCondition("PAY_GROUP", {"M1", "M2"}, true), "and not  COALESCE(EMPLOYEE.PAY_GROUP, '') in ('M1','M2')");
    // The field is no quoted value in the condition, so a name that is not known gives an empty
    // condition and not SQL built from it.
    EXPECT_EQ(shell::AdhocCondition("EMPLOYEE.X) OR (1=1", {"A"}, false), QString());
    // An empty list would make "in ()", so no condition is made at all.
    EXPECT_EQ(shell::AdhocCondition("DEP", {}, false), QString());
}

class QuickSearchTest : public selectiontest::WindowSelectionDemoBothKinds {
protected:
    void SetUp() override { openDemo(); }
};

// Checks that the user's access filter and the current selection both apply: HRUSER sees staff
// outside MGT, sorted by NEW_IC.
TEST_P(QuickSearchTest, ListsTheUsersSelectedEmployeesByNric)
{
    context.UserId = "HRUSER";
    const shell::SqlFragment access = shell::AccessQueryFilter(conn(), "HRUSER");
    ASSERT_TRUE(access.ok()) << access.error.toStdString();
    context.AccessFilter = access.sql;
    context.SelectionFilter = " and EMPSERV.CATEGORY = 'STAFF'";
    const QStringList expected = column(
        "SELECT NEW_IC FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = 'HRUSER' "
        "AND COALESCE(DEPARTMENT, '') <> 'MGT' AND EMPSERV.CATEGORY = 'STAFF' ORDER BY NEW_IC");
    ASSERT_FALSE(expected.isEmpty());
    // Together with the check before it, this makes sure that the filters leave some employees and
    // remove others; otherwise an unfiltered list could pass.
    ASSERT_LT(expected.size(), column("SELECT NEW_IC FROM EMPLOYEE").size());

    QStringList listed;
    QStringList fields;
    // Set before the search starts, because the handler runs while the dialog is open. The cast to
    // a reference throws if some other dialog appears.
    ui->onDialog([&](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        for (int row = 0; row < lookup.rowCount(); ++row) {
            // text() takes no row number, so each row is selected before its value is read.
            lookup.selectRow(row);
            listed << lookup.text("NEW_IC");
        }
        for (int c = 0; c < lookup.Grid->columnCount(); ++c)
            fields << lookup.Grid->horizontalHeaderItem(c)->text();
        return int(QDialog::Accepted);
    });
    RunQuickSearchByNric(conn(), context);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(fields.join(','), "NEW_IC,EMP_NO,EMP_NAME,PAY_GROUP,HIRED_DATE,TERMINATION_DATE,LAST_PAYMENT_DATE");
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

} // namespace

// A TEST_P runs only through such an instantiation. AdhocCondition is a plain TEST without a
// company and needs none.
INSTANTIATE_TEST_SUITE_P(BothKinds, AdhocQueryTest, KOVRA_BOTH_DEMO_KINDS);

INSTANTIATE_TEST_SUITE_P(BothKinds, QuickSearchTest, KOVRA_BOTH_DEMO_KINDS);
