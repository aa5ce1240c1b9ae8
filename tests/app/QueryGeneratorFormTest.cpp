// The query generator window on the demo company: creating, saving, copying, deleting and
// cancelling selections with their messages, line editing and value picks, the closing question that
// makes a selection current, and the printed listing.
#include "shell/ui/FormMsg.h"
#include "platform/paths/Paths.h"
#include "platform/report/Report.h"
#include "shell/LoginTables.h"
#include "shell/ui/LookupDialog.h"
#include "shell/QueryValuePick.h"
#include "shell/SelectedEmployees.h"
#include "shell/ui/WindowSelectionDemo.h"
#include "shell/ui/FormCalendar.h"
#include "app/FormQuery.h"
#include "app/FormQueryOp.h"
#include "app/FormQueryRpt.h"
#include "shell/ui/InputBox.h"
#include "app/SelectionCommands.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

namespace {

using Kind = shell::ValuePick::Kind;

// Drives the query generator window on a demo company and checks it in three ways: the state of
// the form, the QUERYHD and QUERY rows read back by SQL, and the messages and dialogs that ui
// records. SetUp leaves a shown form with no query chosen. Dialogs open inside the call that
// triggers them, so a test queues its handler or answer first and clicks afterwards. Rows written
// by exec after SetUp reach the form's header list once FormShow runs again.
class QueryGeneratorFormTest : public selectiontest::WindowSelectionDemoBothKinds {
protected:
    // The demo has to be open before the form is built, because the form takes its connection and
    // context in the constructor.
    void SetUp() override
    {
        openDemo();
        form = std::make_unique<TFormQuery>(conn(), context);
        form->FormShow();
    }

    void TearDown() override
    {
        // The form goes first, since it was built on the connection and context of the base
        // fixture. A test that has already reset it does no harm here, as resetting an empty
        // pointer does nothing.
        form.reset();
        FreeFormMsg();
        selectiontest::WindowSelectionDemoBothKinds::TearDown();
    }

    // "&New", a code typed and the code box left.
    bool newQuery(const QString& code)
    {
        form->NewClick();
        form->EditCode->setText(code);
        // Leaving the code box is the step that accepts or refuses the code. True means the header
        // row has been stored; after a refusal the form stays in the Insert state.
        return form->CodeExit();
    }

    // Gives one text per stored line, in ID order, with nine fields parted by bars. COALESCE keeps
    // a NULL field from turning the whole text into NULL, so NULL and empty look alike.
    // "|3|DEPARTMENT_CODE|=|MGT||||" is field 3 equal to MGT, with STATUS, STATUS2, RELATION,
    // USERID and OPTION empty.
    QStringList lines(const QString& code)
    {
        return column("SELECT COALESCE(STATUS,'') || '|' || COALESCE(FIELDNO,'') || '|' || COALESCE(FIELD,'') || '|' || "
                      "COALESCE(OP,'') || '|' || COALESCE(VALUE,'') || '|' || COALESCE(STATUS2,'') || '|' || "
                      "COALESCE(RELATION,'') || '|' || COALESCE(USERID,'') || '|' || COALESCE(OPTION,'') "
                      "FROM QUERY WHERE CODE = :C ORDER BY ID",
                      {{"C", code}});
    }

    // An unknown code gives an empty list, while a header whose three fields are blank still gives
    // "||". The tests can therefore use isEmpty() to tell that a header is gone.
    QStringList header(const QString& code)
    {
        return column("SELECT COALESCE(DESCRIPTION,'') || '|' || COALESCE(USERID,'') || '|' || COALESCE(OPTION,'') "
                      "FROM QUERYHD WHERE CODE = :C",
                      {{"C", code}});
    }

    // Employees of the user in a department who are employed in 2022.
    int employedIn(const QString& department)
    {
        // Two periods overlap when each starts before the other ends: hired by 31 December, and
        // either no last payment date or one from 1 January on. A last payment on 2021-06-30 falls
        // out. The count is written out here separately from the form's own filter, so the two can
        // be compared.
        return column("SELECT COUNT(*) FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND "
                      "EMPSERV.USERID = 'ADMIN' AND EMPLOYEE.DEPARTMENT_CODE = :D AND HIRED_DATE <= '2022-12-31' "
                      "AND (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= '2022-01-01')",
                      {{"D", department}})
            .value(0)
            .toInt();
    }

    // Queues the reply to the closing question, so it must be called before the click that closes
    // the form. The cast to a reference throws if some other dialog opens instead.
    void answerQueryOp(bool use)
    {
        ui->onDialog([use](QDialog& d) {
            auto& op = dynamic_cast<TFormQueryOp&>(d);
            // Using the query is the preselected choice, checked before the handler changes it.
            EXPECT_TRUE(op.RadioUseQuery->isChecked());
            (use ? op.RadioUseQuery : op.RadioUnchanged)->setChecked(true);
            // The result is read after CloseClick, so the handler passes on what the dialog itself
            // decided.
            op.CloseClick();
            return op.result();
        });
    }

    std::unique_ptr<TFormQuery> form;
};

// Follows one query from its code to the final save, checking at each stage what is already in the
// tables and what still waits in the form.
TEST_P(QueryGeneratorFormTest, NewQueryIsStoredWithItsLinesAndSaved)
{
    EXPECT_FALSE(form->LineGrid->isEnabled());
    ASSERT_TRUE(newQuery("SALES"));
    // The header is stored as soon as the code is accepted, with a blank description, the user
    // ADMIN and option E.
    EXPECT_EQ(header("SALES"), QStringList{"|ADMIN|E"});
    EXPECT_TRUE(form->LineGrid->isEnabled());
    EXPECT_TRUE(form->ButtonNew->isEnabled());
    // A new query starts with one line ready for editing.
    ASSERT_EQ(form->lines().size(), 1u);

    form->EditDescription->setText("Sales staff");
    form->DescriptionExit();
    // An edited description counts as unsaved work, which blocks "&New" until the query is saved.
    EXPECT_FALSE(form->ButtonNew->isEnabled());
    // The field choice posts the line at once; the operator and value wait for the next post.
    form->setLineFieldNo(0, 3);
    EXPECT_EQ(lines("SALES"), QStringList{"|3|DEPARTMENT_CODE|||||ADMIN|E"});
    form->setLineOp(0, "=");
    form->setLineValue(0, "SAL");
    // Giving the last line a relation appends a line after it and moves the current line there,
    // from 0 to 1.
    form->setLineRelation(0, "OR");
    ASSERT_EQ(form->lines().size(), 2u);
    EXPECT_EQ(form->currentLine(), 1);
    form->setLineFieldNo(1, 3);
    form->setLineOp(1, "Like");
    form->setLineValue(1, "FI%");
    // Sharing blanks the option on save, in the header and in both lines: "E" before, empty in the
    // rows read below.
    form->RadioShared->setChecked(true);
    ASSERT_TRUE(form->SaveClick()) << ui->messages().join('|').toStdString();

    EXPECT_EQ(header("SALES"), QStringList{"Sales staff|ADMIN|"});
    // The operator "Like" is stored as "%". The percent sign in "FI%" belongs to the value and is
    // kept as typed.
    EXPECT_EQ(lines("SALES"), (QStringList{"|3|DEPARTMENT_CODE|=|SAL||OR|ADMIN|", "|3|DEPARTMENT_CODE|%|FI%|||ADMIN|"}));
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_TRUE(form->ButtonNew->isEnabled());
    EXPECT_EQ(form->headerState(), TFormQuery::HeaderState::Browse);
}

// Each refusal is checked for its message and for the state it leaves, and at the end the list of
// header codes must equal the one read at the start.
TEST_P(QueryGeneratorFormTest, RefusedCodesAndEmptyNamesKeepTheTablesAsTheyWere)
{
    const QStringList before = column("SELECT CODE FROM QUERYHD ORDER BY CODE");
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"AD-HOC", "AD-HOC is the reserved code, please use other code to create the query."},
        {"", "Invalid blank Query code!"},
        {"TERM", "Reserved Code!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ui->clear();
        // A refused code leaves the form in Insert, so every further attempt cancels first to
        // start again from a form without a query.
        form->CancelClick();
        EXPECT_FALSE(newQuery(c.code));
        EXPECT_EQ(ui->messages(), QStringList{c.message});
        EXPECT_EQ(form->headerState(), TFormQuery::HeaderState::Insert);
    }
    // A code that exists already: the database refuses the second header.
    ui->clear();
    form->CancelClick();
    EXPECT_FALSE(newQuery("MGT"));
    // The number of messages is checked here, not the wording.
    EXPECT_EQ(ui->messages().size(), 1);

    ui->clear();
    form->CancelClick();
    // After the cancel no query is on screen, so the save has no name to work with and is refused.
    EXPECT_FALSE(form->SaveClick());
    EXPECT_EQ(ui->messages(), QStringList{"Empty Query Name not allowed !"});
    EXPECT_EQ(column("SELECT CODE FROM QUERYHD ORDER BY CODE"), before);
}

// Covers a copy that succeeds, a code already in use and a cancelled input box. The form must stay
// on the source query after copying.
TEST_P(QueryGeneratorFormTest, SaveAsCopiesTheQueryOnScreenUnderTheAnsweredCode)
{
    form->chooseCode("MGT");
    ASSERT_EQ(form->header().code, "MGT");
    const QStringList original = lines("MGT");
    // Queues a reply to the input box. The text and the flag are captured by value because the
    // handler runs later, after this lambda has returned.
    auto answer = [this](const QString& text, bool ok) {
        ui->onDialog([text, ok](QDialog& d) {
            auto& box = dynamic_cast<InputBox&>(d);
            EXPECT_EQ(box.windowTitle(), "Input Box");
            EXPECT_EQ(box.Prompt->text(), "Query Code");
            box.Edit->setText(text);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
    };
    // The answer is put in capitals and cut to eight characters, so the nine of "mgtcopy99" become
    // MGTCOPY9.
    answer("mgtcopy99", true);
    form->SaveAsClick();
    EXPECT_EQ(lines("MGTCOPY9").size(), original.size());
    EXPECT_EQ(header("MGTCOPY9"), header("MGT"));
    EXPECT_EQ(form->header().code, "MGT");
    EXPECT_EQ(form->EditCode->text(), "MGT");
    // The copy must show up in the form's header list without another FormShow.
    bool listed = false;
    for (const shell::QueryHeader& h : form->headers())
        listed = listed || h.code == "MGTCOPY9";
    EXPECT_TRUE(listed);

    // "pr" becomes PR, a code the demo already has. As the whole message list is compared, this
    // also proves that the first copy raised no message.
    answer("pr", true);
    form->SaveAsClick();
    EXPECT_EQ(ui->messages(), QStringList{"Duplicated Query Code!"});
    // With the box cancelled, the typed text must be ignored and no header stored.
    answer("OTHER", false);
    form->SaveAsClick();
    EXPECT_TRUE(header("OTHER").isEmpty());
}

TEST_P(QueryGeneratorFormTest, DeleteRemovesTheQueryAndCancelDropsPendingEdits)
{
    form->chooseCode("MGT");
    form->setLineValue(0, "FIN");
    // A changed value stays in the form until the line is posted. That is why the table still
    // holds MGT after the cancel, not FIN.
    EXPECT_TRUE(form->linePending());
    form->CancelClick();
    EXPECT_EQ(lines("MGT"), QStringList{"|3|DEPARTMENT_CODE|=|MGT||||"});
    EXPECT_TRUE(form->EditCode->text().isEmpty());
    EXPECT_FALSE(form->LineGrid->isEnabled());
    EXPECT_TRUE(form->ButtonNew->isEnabled());

    // Choosing a stored query is enough to disable "&New", even before anything is edited.
    form->chooseCode("PR");
    EXPECT_FALSE(form->ButtonNew->isEnabled());
    form->DeleteClick();
    // The header and its lines have to go together, as lines left behind would belong to no query.
    // MGT is checked further down to show that the delete kept to one code.
    EXPECT_TRUE(header("PR").isEmpty());
    EXPECT_TRUE(lines("PR").isEmpty());
    EXPECT_TRUE(form->EditCode->text().isEmpty());
    EXPECT_TRUE(form->EditDescription->text().isEmpty());
    EXPECT_TRUE(form->ButtonNew->isEnabled());
    EXPECT_FALSE(header("MGT").isEmpty());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

TEST_P(QueryGeneratorFormTest, LineKeysDeleteWithTheQuestionAndSaveDropsEmptyLines)
{
    form->chooseCode("MGT");
    form->setLineRelation(0, "AND");
    ASSERT_EQ(lines("MGT").size(), 2);  // the appended empty line is stored at once
    form->setLineFieldNo(1, 99);        // no such field: nothing changes
    EXPECT_EQ(form->lines().at(1).fieldNo, 0);

    // Save drops the empty line, so the relation is left dangling and the engine refuses it.
    EXPECT_FALSE(form->SaveClick());
    // The empty line is removed from the table even though the save as a whole fails.
    EXPECT_EQ(lines("MGT").size(), 1);
    EXPECT_EQ(ui->messages().size(), 1);

    ui->clear();
    form->setCurrentLine(0);
    // The same key is pressed twice: No keeps the stored line, Yes removes it.
    ui->answer(ui::Answer::No, "Are you sure to delete this Line ?");
    form->DeleteLineKey();
    EXPECT_EQ(lines("MGT").size(), 1);
    ui->answer(ui::Answer::Yes, "Are you sure to delete this Line ?");
    form->DeleteLineKey();
    EXPECT_TRUE(lines("MGT").isEmpty());
    // Both queued answers were used, so the question was asked each time.
    EXPECT_EQ(ui->pendingAnswers(), 0);

    // A line stored under a reserved code is refused.
    form->setLineFieldNo(0, 3);
    EXPECT_TRUE(lines("MGT").size() == 1);
    shell::QueryLine line;
    // The refusal comes back as text, and here the reserved code alone is enough to cause it, as
    // the line holds only defaults.
    EXPECT_EQ(shell::QueryLineRefusal("ALL", line, {}), "Reserved Code!");
    line.op = "LIKE'";
    EXPECT_FALSE(shell::QueryLineRefusal("X", line, {}).isEmpty());
    // The line is reset so that the bad operator cannot be what refuses the next case, which is
    // about the status.
    line = {};
    line.status = "(or";
    EXPECT_FALSE(shell::QueryLineRefusal("X", line, {}).isEmpty());
}

// Goes through a code list, a calendar and an employee list. The kind of dialog follows from the
// field number of the current line.
TEST_P(QueryGeneratorFormTest, ValuePicksSetTheLineValue)
{
    ASSERT_TRUE(newQuery("PICK"));
    form->setLineFieldNo(0, 3);  // Department: the DEP codes
    ui->onDialog([](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        EXPECT_EQ(lookup.rowCount(), 5);
        // Accepting takes the CODE of the selected row, so the row has to be selected before the
        // handler returns.
        EXPECT_TRUE(lookup.selectWhere("CODE", "FIN"));
        return int(QDialog::Accepted);
    });
    form->PickValue();
    EXPECT_EQ(form->lines().at(0).value, "FIN");
    form->setLineOp(0, "=");

    // A cancelled pick changes nothing; a date comes from the calendar as DD/MM/YYYY.
    form->setLineRelation(0, "AND");
    form->setLineFieldNo(1, 4);
    ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
    form->PickValue();
    EXPECT_TRUE(form->lines().at(1).value.isEmpty());
    ui->onDialog([](QDialog& d) {
        auto& calendar = dynamic_cast<TFormCalendar&>(d);
        EXPECT_EQ(calendar.windowTitle(), "Calendar");
        // The double-click ends the calendar with a result of its own. 4 March 2022 arrives as
        // 04/03/2022, day first.
        calendar.CalendarDblClick(QDate(2022, 3, 4));
        return calendar.result();
    });
    form->PickValue();
    EXPECT_EQ(form->lines().at(1).value, "04/03/2022");
    form->setLineOp(1, ">=");
    ASSERT_TRUE(form->SaveClick()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(lines("PICK").value(1), "|4|HIRED_DATE|>=|04/03/2022|||ADMIN|E");

    // The employee list leaves out whoever left before the year.
    const QString gone = column("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO").value(0);
    // The employee with the lowest number is given a last payment date before 2022 and so must be
    // missing from the list.
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2021-06-30' WHERE EMP_NO = :E", {{"E", gone}});
    form->setLineRelation(1, "AND");
    form->setLineFieldNo(2, 1);
    // Captured by reference, which works because the handler runs inside PickValue while this list
    // is still alive.
    QStringList listed;
    ui->onDialog([&listed](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        // Reading a row means selecting it, so the loop ends with the last row selected. Accepting
        // then picks that one, as the final check expects.
        for (int r = 0; r < lookup.rowCount(); ++r) {
            lookup.selectRow(r);
            listed << lookup.text("EMP_NO");
        }
        return int(QDialog::Accepted);
    });
    form->PickValue();
    EXPECT_FALSE(listed.contains(gone));
    // One less than the user's employees, for the one whose last payment date was moved back.
    EXPECT_EQ(listed.size(), column("SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'ADMIN'").value(0).toInt() - 1);
    EXPECT_EQ(form->lines().at(2).value, listed.value(listed.size() - 1));
}

// The lookup is read three times, as opened, by number and by heading, and then field 3 is chosen
// for the line.
TEST_P(QueryGeneratorFormTest, FieldLookupSortsByNumberOrHeadingAndSetsTheLineField)
{
    ASSERT_TRUE(newQuery("FIELDS"));
    const QStringList numbers = column("SELECT NO2 FROM RTABLE WHERE database1 IN ('EMPLOYEE', 'EMPSERV') AND NO2 > 0");
    ASSERT_GE(numbers.size(), 3);
    QList<int> byNumber;
    for (const QString& n : numbers)
        byNumber << n.toInt();
    // Sorted as numbers, not as text, so that 10 comes after 9.
    std::sort(byNumber.begin(), byNumber.end());

    QList<QList<int>> orders;
    QStringList headingOrder;
    ui->onDialog([&](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        // Collects the field numbers in the order shown. It moves the selection as it goes, so the
        // row to accept is selected after the last reading.
        auto listed = [&lookup] {
            QList<int> nos;
            for (int r = 0; r < lookup.rowCount(); ++r) {
                lookup.selectRow(r);
                nos << lookup.value("NO2").toInt();
            }
            return nos;
        };
        QPushButton* sortNo = nullptr;
        QPushButton* sortDesc = nullptr;
        // The two buttons are found by their captions, whose capitals differ: "by No" but "By
        // Desc".
        for (QPushButton* b : lookup.findChildren<QPushButton*>()) {
            if (b->text() == "Sort by No")
                sortNo = b;
            if (b->text() == "Sort By Desc")
                sortDesc = b;
        }
        EXPECT_TRUE(sortNo && sortDesc);
        // EXPECT records a failure and carries on, so this return is what keeps the clicks below
        // from using a null pointer. ASSERT is no option in a lambda that returns a value.
        if (!sortNo || !sortDesc)
            return int(QDialog::Rejected);
        orders << listed();  // opened from a title that is not "NO": heading order
        sortNo->click();
        orders << listed();
        sortDesc->click();
        for (int r = 0; r < lookup.rowCount(); ++r) {
            lookup.selectRow(r);
            headingOrder << lookup.text("HEADING");
        }
        EXPECT_TRUE(lookup.selectWhere("NO2", "3"));
        return int(QDialog::Accepted);
    });
    form->FieldLookup(false);
    // Holds only if the handler got past the button check, and protects the at() calls that
    // follow.
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders.at(1), byNumber);
    QStringList sortedHeadings = headingOrder;
    std::sort(sortedHeadings.begin(), sortedHeadings.end());
    EXPECT_EQ(headingOrder, sortedHeadings);
    EXPECT_EQ(orders.at(0).size(), byNumber.size());
    // The opening order must differ from the number order; otherwise the click on "Sort by No"
    // would prove nothing.
    EXPECT_NE(orders.at(0), byNumber);
    EXPECT_EQ(form->lines().at(0).field, "DEPARTMENT_CODE");
    EXPECT_EQ(lines("FIELDS"), QStringList{"|3|DEPARTMENT_CODE|||||ADMIN|E"});
}

// Needs no form or database, as ValuePickFor maps a field name and type straight to a kind of
// pick. Close names can part ways: RFUND_CODE2 gets the list FUND, while FUND_LEVY gets the fund
// classes. DEPARTMENT, EDUCATION_CODE and COMPANY_CODE share one kind and differ in the key.
TEST(QueryValuePick, FieldsOfferTheirLists)
{
    struct Case {
        const char* field;
        const char* type;
        Kind kind;
        const char* key;
        // The column of the picked row that supplies the value. It is empty for the calendar and
        // for fields without a pick, which have no such row.
        const char* result;
    };
    const Case cases[] = {
        {"HIRED_DATE", "D", Kind::Calendar, "", ""},
        {"SOCSO_CLASS", "A", Kind::List, "CASUAL", "VALUE"},
        {"NPLRATE_FMLR_CODE", "A", Kind::List, "REP", "VALUE"},
        {"PAY_GROUP", "A", Kind::PayGroup, "", "PAY_GROUP"},
        {"SUPERVISOR_CODE", "A", Kind::EmployeesByNo, "", "EMP_NO"},
        {"EMP_NAME", "A", Kind::EmployeesByName, "", "EMP_NAME"},
        {"SEX_TITLE", "A", Kind::List, "TITLE", "VALUE"},
        {"RFUND_CODE2", "A", Kind::List, "FUND", "VALUE"},
        {"FUND_LEVY", "A", Kind::FundClass, "", "CLASS"},
        {"BANK_ID", "A", Kind::Bank, "", "BANK_ID"},
        {"DEPARTMENT", "A", Kind::Code, "DEP", "CODE"},
        {"EDUCATION_CODE", "A", Kind::Code, "EDU", "CODE"},
        {"COMPANY_CODE", "A", Kind::Code, "COM", "CODE"},
        {"AGE", "N", Kind::None, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const shell::ValuePick pick = shell::ValuePickFor(c.field, c.type);
        EXPECT_EQ(pick.kind, c.kind);
        EXPECT_EQ(pick.key, c.key);
        EXPECT_EQ(pick.resultField, c.result);
    }
}

TEST_P(QueryGeneratorFormTest, ClosingWithUseQueryMakesTheSelectionCurrent)
{
    // Set by hand so that the test can tell the company condition apart; it must end up at the
    // tail of the new selection filter.
    context.CompanyFilter = " and EMPSERV.\"COMPANY\" = '" + demo().code() + "'";
    form->chooseCode("MGT");
    answerQueryOp(true);
    form->CloseClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->StatusText, "Query: MGT");
    EXPECT_EQ(context.QueryName, "MGT");
    EXPECT_EQ(context.QueryDescription, "Management staff");
    EXPECT_TRUE(context.SelectionFilter.endsWith(context.CompanyFilter));
    // Starts at -1, a number no count can give, so a count that was never written would not pass.
    int n = -1;
    ASSERT_TRUE(shell::CountSelectedEmployees(conn(), context, &n));
    EXPECT_EQ(n, employedIn("MGT"));
    // Equal counts would also hold with nobody in MGT, so the number must be above zero as well.
    EXPECT_GT(n, 0);
}

TEST_P(QueryGeneratorFormTest, ClosingKeepsTheSelectionWhenAskedAndQuestionsPendingLines)
{
    // An earlier selection is planted, to be found unchanged after the window closes.
    context.SelectionFilter = " and (EMPLOYEE.EMP_NO = 'X')";
    context.QueryName = "PREV";
    form->chooseCode("MGT");
    form->setLineValue(0, "FIN");
    // The close box asks about the pending line; No drops it.
    ui->answer(ui::Answer::No, "Do you want Save Query ?");
    answerQueryOp(false);
    // This is the path of the close box, not of the Close button, and it ends with Rejected even
    // though the questions were answered.
    form->reject();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(lines("MGT"), QStringList{"|3|DEPARTMENT_CODE|=|MGT||||"});
    EXPECT_TRUE(form->StatusText.isEmpty());
    EXPECT_EQ(context.QueryName, "PREV");
    EXPECT_EQ(context.SelectionFilter, " and (EMPLOYEE.EMP_NO = 'X')");
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

// Plants a query with option E for the user BOB, while the form works for ADMIN. It must not be
// offered, and typing its code must not give access to its lines.
TEST_P(QueryGeneratorFormTest, AnotherUsersExclusiveQueryIsNotListedAndClosingOnItsCodeLeavesItsLines)
{
    exec("INSERT INTO QUERYHD (CODE, DESCRIPTION, USERID, OPTION) VALUES ('BOBQ', 'Bob only', 'BOB', 'E')");
    exec("INSERT INTO QUERY (CODE, FIELDNO, FIELD, OP, VALUE, USERID, OPTION) "
         "VALUES ('BOBQ', 3, 'DEPARTMENT_CODE', '=', 'FIN', 'BOB', 'E')");
    // A line without a field is the sort that Save drops. It is here so that any such cleanup on
    // closing would show up as a missing row.
    exec("INSERT INTO QUERY (CODE, USERID, OPTION) VALUES ('BOBQ', 'BOB', 'E')");
    const QStringList bobLines = lines("BOBQ");
    ASSERT_EQ(bobLines.size(), 2);
    // The form was shown before these rows existed, so the header list is read again.
    form->FormShow();
    for (const shell::QueryHeader& h : form->headers())
        EXPECT_NE(h.code, "BOBQ");

    form->EditCode->setText("BOBQ");
    form->CodeExit();
    EXPECT_FALSE(form->LineGrid->isEnabled());
    answerQueryOp(false);
    form->CloseClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(lines("BOBQ"), bobLines);
}

TEST_P(QueryGeneratorFormTest, QueryExpertCommandRecountsAfterTheWindow)
{
    // The command opens a window of its own, so the one from SetUp is dropped first.
    form.reset();
    ui->onDialog([this](QDialog& d) {
        auto& f = dynamic_cast<TFormQuery&>(d);
        EXPECT_EQ(f.windowTitle(), "Query Generator");
        f.EditCode->setText("MGT");
        f.CodeExit();
        // Queued from inside the first handler, just before the click that opens the closing
        // question.
        answerQueryOp(true);
        f.CloseClick();
        return f.result();
    });
    const SelectionCommandResult r = RunQueryGenerator(conn(), context);
    EXPECT_TRUE(r.selectionChanged);
    EXPECT_EQ(r.statusQuery, "Query: MGT");
    EXPECT_EQ(r.employeeCount, employedIn("MGT"));
    EXPECT_EQ(r.statusEmpSize, "Emp Size : " + QString::number(employedIn("MGT")));

    // A cancelled window still recounts.
    context.SelectionFilter.clear();
    ui->onDialog([](QDialog& d) {
        auto& f = dynamic_cast<TFormQuery&>(d);
        // No query is chosen this time, and no reply to the closing question is queued.
        f.CloseClick();
        return f.result();
    });
    const SelectionCommandResult again = RunQueryGenerator(conn(), context);
    EXPECT_FALSE(again.selectionChanged);
    // With the filter cleared, the recount takes in more than the MGT department counted before.
    EXPECT_GT(again.employeeCount, r.employeeCount);
}

TEST_P(QueryGeneratorFormTest, PreviewListsTheMatchedEmployeesWithTheirTotal)
{
    // Moves the three lowest employee numbers into MGT, so the listing has several rows whatever
    // the demo held there.
    exec("UPDATE EMPLOYEE SET DEPARTMENT_CODE = 'MGT' WHERE EMP_NO IN (SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO "
         "LIMIT 3)");
    const QStringList mgt = column("SELECT EMP_NO FROM EMPLOYEE WHERE DEPARTMENT_CODE = 'MGT' ORDER BY EMP_NO");
    ASSERT_GE(mgt.size(), 3);
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2021-06-30' WHERE EMP_NO = :E", {{"E", mgt.at(0)}});
    const int expected = employedIn("MGT");
    // The first of them now ended in 2021 and drops out; the others must count as employed in 2022
    // for the later checks to hold.
    ASSERT_EQ(expected, mgt.size() - 1);

    // Must exist before PreviewClick, as it records the preview that is examined below.
    report::OutputGuard output;
    form->chooseCode("MGT");
    form->PreviewClick();
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const auto* request = output->last(report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(request->caption, "Query Report");
    EXPECT_EQ(request->zoom, 85);
    const report::RenderedReport& pages = request->rendered;
    EXPECT_EQ(pages.page.paper(), report::Paper::Letter);
    EXPECT_EQ(pages.textsOf("lblTitle").value(0), "Query Listing : Management staff");
    EXPECT_EQ(pages.textsOf("lblCompany").value(0), context.CompanyName);
    EXPECT_EQ(pages.textsOf("lblTotal"), QStringList{"Total Employee"});
    EXPECT_EQ(pages.textsOf("calcTotal"), QStringList{QString::number(expected)});
    // mid(1) skips the employee who left and keeps the rest in number order.
    EXPECT_EQ(pages.textsOf("txtEMP_NO"), mgt.mid(1));
    for (const char* heading : {"Employee#", "Name", "Department", "Category", "Hired Date", "Termination Date"})
        EXPECT_TRUE(pages.pages.at(0).texts().contains(QString::fromLatin1(heading))) << heading;
    EXPECT_TRUE(form->ButtonPreview->isEnabled());

    // The same listing written to a PDF.
    TFormQueryRpt rpt("Management staff", "Demo");
    db::Query q(conn());
    // The order matters: the statement is set first, then its rows are loaded into the report's
    // data source, and the report is written from there.
    ASSERT_TRUE(SetQueryListingStatement(q, context, "MGT", "employee.emp_name"));
    ASSERT_TRUE(LoadQueryListing(q, context, rpt.DataSource1));
    EXPECT_EQ(rpt.DataSource1.rowCount(), expected);
    const QString pdf = env.path() + "/listing.pdf";
    ASSERT_TRUE(report::writePdf(rpt.ppReport1, pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with these four characters.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

// Runs the same listing three times: as an ordinary user, under the support account's name without
// a verified logon, and with one. The file may appear only after the third.
TEST_P(QueryGeneratorFormTest, SupportAccountGetsTheStatementInCTemp)
{
    report::OutputGuard output;
    // The logon's fallback work folder does not move the statement out of C:\TEMP.
    context.WorkFolder = "C:\\KOVRATMP";
    const QString path = paths::mapWindowsPath("C:\\TEMP\\QUERY.SQL");
    ASSERT_TRUE(RunQueryListing(conn(), context, "MGT", "Management staff", "employee.EMP_NO"));
    EXPECT_FALSE(QFile::exists(path));

    // A payroll user named like the support account is not the support account.
    context.UserId = login::supportAccountName();
    // The name alone must not be enough, so the verified flag is switched off explicitly.
    login::setSupportLoginVerified(false);
    ASSERT_TRUE(RunQueryListing(conn(), context, "MGT", "Management staff", "employee.EMP_NO"));
    EXPECT_FALSE(QFile::exists(path));

    login::setSupportLoginVerified(true);
    // The outcome is kept and checked only after the flag is back to false. The flag outlives the
    // test, and a failing ASSERT returns at once, which would leave it set for later tests.
    const bool listed = RunQueryListing(conn(), context, "MGT", "Management staff", "employee.emp_name");
    login::setSupportLoginVerified(false);
    ASSERT_TRUE(listed);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.startsWith("select employee.pay_group,employee.emp_no,employee.emp_name,"));
    // The user stays a parameter in the written text, and the lines end with CR LF.
    EXPECT_TRUE(text.contains("WHERE EMPSERV.USERID = :USERID\r\n and ("));
    // Namesakes are listed by number, so the name order is a total one.
    EXPECT_TRUE(text.endsWith("ORDER BY employee.emp_name, employee.EMP_NO\r\n"));
    EXPECT_FALSE(QFile::exists(paths::mapWindowsPath("C:\\KOVRATMP\\QUERY.SQL")));
    // Each of the three runs produced its preview, with or without the file.
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 3);
}

} // namespace

// Runs the TEST_P cases once for each database kind. The plain TEST on value picks is not part of
// this and runs once.
INSTANTIATE_TEST_SUITE_P(BothKinds, QueryGeneratorFormTest, KOVRA_BOTH_DEMO_KINDS);
