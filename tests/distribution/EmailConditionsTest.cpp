// The e-mail window's stored-query conditions over the demo company of each kind: the two
// converters' texts for text, number and date lines, the reserved period code, a quote inside a
// value, refused lines, and the employees both Select All statements then find.
#include "distribution/EmailConditions.h"
#include "platform/db/Dialect.h"
#include "distribution/EmailList.h"
#include "distribution/MailDemoFixture.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <memory>
#include <ostream>

// GoogleTest finds this through argument-dependent lookup, which searches QString's own namespace,
// the global one. It therefore has to stand outside the anonymous namespace; failed comparisons
// then print readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace distribution;
using testing_support::column;
using testing_support::exec;

// One stored condition line in the order of the QUERY columns that store() fills. status holds an
// opening bracket, status2 a closing one, and relation the word joining this line to the next.
// type picks the conversion: A for text, N for number, D for date.
struct Line {
    const char* status;
    const char* field;
    const char* op;
    const char* value;
    const char* status2;
    const char* relation;
    const char* type;
};

// Loads four employees whose departments, ages and hire dates give each condition a different set
// of matches, with one EMPSERV row each under user MAILT.
class EmailConditions : public mail_demo::MailDemo<> {
protected:
    void SetUp() override
    {
        mail_demo::MailDemo<>::SetUp();
        if (HasFatalFailure())
            return;
        // The values sit around the limits used in the tests: T4 is exactly 30, so "AGE > 30" must
        // leave it out, and T2 and T3 are the only ones hired after 1 March 2022.
        const struct {
            const char* no;
            const char* name;
            const char* dept;
            double age;
            const char* hired;
        } staff[] = {{"T1", "TAN AH KOW", "FIN", 35, "2015-06-01"},
                     {"T2", "TAN MEI", "HR", 28, "2022-03-15"},
                     {"T3", "O'Brien", "FIN", 41, "2022-07-01"},
                     {"T4", "LIM", "FIN", 30, "2010-01-04"}};
        for (const auto& s : staff) {
            exec(*conn, QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, DEPARTMENT_CODE, HIRED_DATE) "
                                       "VALUES (:N, :NAME, :D, :H)"),
                 {{"N", s.no}, {"NAME", s.name}, {"D", s.dept}, {"H", s.hired}});
            exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT, AGE) VALUES (:N, 'MAILT', :D, :A)"),
                 {{"N", s.no}, {"D", s.dept}, {"A", s.age}});
        }
        // Another user's work row of the same employee must not double it or leak in.
        exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT, AGE) VALUES ('T2', 'OTHER', 'FIN', 50)"));
    }
    // Writes the lines in list order. The statement stores no line number, only the code that ties
    // the lines together.
    void store(const QString& code, std::initializer_list<Line> lines)
    {
        for (const Line& l : lines)
            exec(*conn, QStringLiteral("INSERT INTO QUERY (CODE, STATUS, FIELD, OP, VALUE, STATUS2, RELATION, TYPE) "
                                       "VALUES (:C, :S, :F, :O, :V, :S2, :R, :T)"),
                 {{"C", code}, {"S", l.status}, {"F", l.field}, {"O", l.op}, {"V", l.value}, {"S2", l.status2},
                  {"R", l.relation}, {"T", l.type}});
    }

    // Converts the stored query with the selection converter and runs it through both Select All
    // statements, which must find the same employees. The sorted numbers are returned, so callers
    // compare against an ascending list.
    QStringList selected(const QString& code)
    {
        const shell::SqlFragment f = SelectionQueryCondition(*conn, code, context);
        EXPECT_TRUE(f.ok()) << f.error.toStdString();
        const EmployeeSelection s = SelectByQuery(*conn, context, f.sql);
        EXPECT_TRUE(s.Error.isEmpty()) << s.Error.toStdString();
        RecordingRunFeedback feedback;
        const EmployeeSelection s2 = SelectByQueryWithProgress(*conn, context, f.sql, feedback);
        EXPECT_TRUE(s2.Error.isEmpty()) << s2.Error.toStdString();
        // The first statement's order is left open, so its result is sorted before comparing. The
        // statement with progress is compared as it comes and so must already deliver ascending
        // numbers.
        QStringList sorted = s.EmpNos;
        sorted.sort();
        EXPECT_EQ(s2.EmpNos, sorted);
        return sorted;
    }

};

// Checks the exact text of both converters, including their differing blanks and brackets, and
// then the employees the text selects.
TEST_P(EmailConditions, TextLinesGiveBothConvertersTextsAndSelectTheirRows)
{
    // The bracket opens on the first line and closes on the second, so the pair only balances over
    // the whole query. DEPARTMENT is looked up in EMPSERV and EMP_NAME in EMPLOYEE, and the
    // operator % becomes Like.
    store("FINTAN", {{"(", "DEPARTMENT", "=", "FIN", "", "AND", "A"}, {"", "EMP_NAME", "%", "TAN%", ")", "", "A"}});
    const shell::SqlFragment email = EmailQueryCondition(*conn, QStringLiteral("FINTAN"), context);
    ASSERT_TRUE(email.ok()) << email.error.toStdString();
    // A pattern compares in upper case, on any engine.
    const QString pattern = db::upperText(*conn, QStringLiteral("EMPLOYEE.EMP_NAME")) + QStringLiteral(" Like ")
                            + db::upperText(*conn, QStringLiteral("'TAN%'"));
    EXPECT_EQ(email.sql, "  and   ( ( EMPSERV.DEPARTMENT = 'FIN'  AND  " + pattern + " )   ) ");
    const shell::SqlFragment selection = SelectionQueryCondition(*conn, QStringLiteral("FINTAN"), context);
    ASSERT_TRUE(selection.ok()) << selection.error.toStdString();
    EXPECT_EQ(selection.sql, " AND (( EMPSERV.DEPARTMENT = 'FIN'  AND  " + pattern + " )  )");
    // T2 also matches TAN% but belongs to HR. Its FIN row under user OTHER would bring it in if
    // the statement did not keep to the current user's rows.
    EXPECT_EQ(selected(QStringLiteral("FINTAN")), QStringList{"T1"});

    // The quote inside the value must come out doubled, or it would end the literal early and
    // break the statement.
    store("OBRIEN", {{"", "EMP_NAME", "=", "O'Brien", "", "", "A"}});
    EXPECT_EQ(EmailQueryCondition(*conn, QStringLiteral("OBRIEN"), context).sql,
              "  and   (  EMPLOYEE.EMP_NAME = 'O''Brien'    ) ");
    EXPECT_EQ(selected(QStringLiteral("OBRIEN")), QStringList{"T3"});

    // A code without lines narrows nothing.
    EXPECT_EQ(EmailQueryCondition(*conn, QStringLiteral("NOLINES"), context).sql, " ");
    EXPECT_EQ(SelectionQueryCondition(*conn, QStringLiteral("NOLINES"), context).sql, " ");
    EXPECT_EQ(selected(QStringLiteral("NOLINES")), (QStringList{"T1", "T2", "T3", "T4"}));
}

// The same stored line gives 30 as a bare number in the list's text and as a quoted literal in the
// selection's text; both spellings are fixed here.
TEST_P(EmailConditions, AgeGoesToTheServiceRowsUnquotedForTheListAndQuotedForSelectAll)
{
    store("AGE30", {{"", "AGE", ">", "30", "", "", "N"}});
    EXPECT_EQ(EmailQueryCondition(*conn, QStringLiteral("AGE30"), context).sql, "  and   (  EMPSERV.AGE > 30    ) ");
    EXPECT_EQ(SelectionQueryCondition(*conn, QStringLiteral("AGE30"), context).sql, " AND ( EMPSERV.AGE > '30' )");
    // T1 is 35 and T3 is 41. T4 at exactly 30 fails the strict comparison, and T2 is 28; user
    // OTHER's row with age 50 must not lift it over the limit.
    EXPECT_EQ(selected(QStringLiteral("AGE30")), (QStringList{"T1", "T3"}));
}

TEST_P(EmailConditions, DatesAreComparedAsIsoLiteralsAndByTheirParts)
{
    // The stored value is day first: 01/03/2022 is 1 March and becomes '2022-03-01'. Read month
    // first it would be 3 January.
    store("HIRED", {{"", "HIRED_DATE", ">=", "01/03/2022", "", "", "D"}});
    EXPECT_EQ(EmailQueryCondition(*conn, QStringLiteral("HIRED"), context).sql,
              "  and   (   EMPLOYEE.HIRED_DATE >= '2022-03-01'    ) ");
    EXPECT_EQ(selected(QStringLiteral("HIRED")), (QStringList{"T2", "T3"}));

    // A value of the form MONTH=07 compares one part of the date. Only T3 was hired in a July,
    // whatever the year.
    store("HIREMON", {{"", "HIRED_DATE", "=", "MONTH=07", "", "", "D"}});
    EXPECT_EQ(SelectionQueryCondition(*conn, QStringLiteral("HIREMON"), context).sql,
              " AND ( MONTH(EMPLOYEE.HIRED_DATE)  = 07   )");
    EXPECT_EQ(selected(QStringLiteral("HIREMON")), QStringList{"T3"});

    // The two date converters are called directly here, without a stored query. Lower-case field
    // names and relations come out in upper case, and the error text stays untouched as long as
    // the lines convert.
    QString error;
    EXPECT_EQ(EmailDateCondition(*conn, {"(", "effective_date", "<", "YEAR=2021", ")", "or", "D"}, &error),
              "( YEAR(  EMPSERV.EFFECTIVE_DATE)  < 2021 ) OR ");
    EXPECT_EQ(SelectionDateCondition(*conn, {"", "EFFECTIVE_DATE", "<", "15/01/2022", "", "", "D"}, &error),
              " EMPSERV.EFFECTIVE_DATE < '2022-01-15'   ");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // A part that is not a number is refused: the text comes back empty and the error holds field,
    // operator and value joined by blanks.
    EXPECT_TRUE(SelectionDateCondition(*conn, {"", "HIRED_DATE", "<", "DAY=x1", "", "", "D"}, &error).isEmpty());
    EXPECT_EQ(error, "HIRED_DATE < DAY=x1");

    // For the list an empty date value asks for rows without a date. NULLIF turns an empty string
    // into NULL, so both ways of storing "no date" match.
    store("NOHIRE", {{"", "TERMINATION_DATE", "=", "", "", "", "D"}});
    EXPECT_EQ(EmailQueryCondition(*conn, QStringLiteral("NOHIRE"), context).sql,
              "  and   (  NULLIF(EMPLOYEE.TERMINATION_DATE, '') IS NULL   ) ");
    // The selection's date converter has no empty-date form: the line is refused.
    EXPECT_FALSE(SelectionQueryCondition(*conn, QStringLiteral("NOHIRE"), context).ok());
}

// TERM is used without any stored line: the converters build its range from the pay group periods
// instead of from QUERY.
TEST_P(EmailConditions, TermGivesThePayGroupsRangeOfTheYearsLastPeriod)
{
    const QString start = column(*conn, QStringLiteral("SELECT MIN(START_DATE) FROM PGRP_TRX WHERE PERIOD = '202212'")).value(0);
    const QString end = column(*conn, QStringLiteral("SELECT MAX(END_DATE) FROM PGRP_TRX WHERE PERIOD = '202212'")).value(0);
    // Without a period 202212 in the demo data the expected text would hold empty dates, so the
    // test stops here.
    ASSERT_FALSE(start.isEmpty());
    // Only the first ten characters, the date itself, go into the condition; a time part an engine
    // may return is cut off.
    const QString expected = QStringLiteral(" and ( (EMPLOYEE.TERMINATION_DATE >= '%1') and "
                                            "(EMPLOYEE.TERMINATION_DATE <= '%2' ))").arg(start.left(10), end.left(10));
    EXPECT_EQ(EmailQueryCondition(*conn, QStringLiteral("TERM"), context).sql, expected);
    EXPECT_EQ(SelectionQueryCondition(*conn, QStringLiteral("TERM"), context).sql, expected);
    // HIRE is a period code only for the list.
    EXPECT_TRUE(EmailQueryCondition(*conn, QStringLiteral("HIRE"), context).sql.contains("EMPLOYEE.HIRED_DATE >= '"));
    // With no line stored under HIRE, the selection treats it like any other code without lines
    // and narrows nothing.
    EXPECT_EQ(SelectionQueryCondition(*conn, QStringLiteral("HIRE"), context).sql, " ");
}

// Each case spoils one part of an otherwise valid line: field, operator, bracket, relation, number
// or date. A refusal can therefore be traced to that part.
TEST_P(EmailConditions, BadLinesAreRefusedByBothConverters)
{
    const struct {
        const char* code;
        Line line;
    } bad[] = {{"FIELDSQL", {"", "EMP_NO; DROP", "=", "X", "", "", "A"}},
               {"OPBAD", {"", "EMP_NAME", "!!", "X", "", "", "A"}},
               {"NOFIELD", {"", "NO_SUCH", "=", "X", "", "", "A"}},
               {"BRACKET", {"x(", "EMP_NAME", "=", "X", "", "", "A"}},
               {"CLOSE", {"", "EMP_NAME", "=", "X", ");", "", "A"}},
               {"RELATION", {"", "EMP_NAME", "=", "X", "", "XOR", "A"}},
               {"NUMBER", {"", "AGE", ">", "1 OR 1=1", "", "", "N"}},
               {"DATE", {"", "HIRED_DATE", "=", "31/02/2022", "", "", "D"}}};
    for (const auto& b : bad) {
        store(b.code, {b.line});
        // A refused line must leave no SQL at all, since a partial condition would select the
        // wrong employees.
        for (const shell::SqlFragment& f : {EmailQueryCondition(*conn, QString::fromLatin1(b.code), context),
                                            SelectionQueryCondition(*conn, QString::fromLatin1(b.code), context)}) {
            EXPECT_FALSE(f.ok()) << b.code;
            EXPECT_TRUE(f.sql.isEmpty()) << b.code;
            // Six characters are enough to recognise the field: "EMP_NO; DROP" is looked up as
            // EMP_NO, without depending on how the rest is quoted in the error.
            EXPECT_TRUE(f.error.contains(QString::fromLatin1(b.line.field).trimmed().left(6), Qt::CaseInsensitive))
                << b.code << ": " << f.error.toStdString();
        }
    }
    EXPECT_EQ(QueryFormulaMessage(QStringLiteral("EMP_NAME !! X")),
              "Please correct Query expert formula. Error found in query selection : \nEMP_NAME !! X");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, EmailConditions, KOVRA_BOTH_DEMO_KINDS);

} // namespace
