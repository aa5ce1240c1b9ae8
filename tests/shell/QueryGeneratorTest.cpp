// The stored-selection operations of the query generator on the demo company's selections.
#include "shell/QueryGenerator.h"
#include "shell/SelectedEmployees.h"
#include "shell/SelectionDemo.h"
#include "support/WriteLockHolder.h"

namespace {

// Runs each test on the fixture's demo company once per kind. conn(), column(), exec(), context
// and ui are inherited, and each test gets a fresh fixture object, so notices never carry over
// from one test to the next.
class QueryGeneratorTest : public selectiontest::SelectionDemoBothKinds {
protected:
    void SetUp() override { openDemo(); }
    // The operations tell through their notices; nothing reaches a window.
    void TearDown() override { EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString(); }

    // Gathers texts over all calls in one test. A check on the whole list therefore also proves
    // that the earlier calls said nothing, and a loop that expects one text per round has to clear
    // it first.
    shell::Notices notices;

    // Gives one joined text per line of the selection, in ID order. CODE and ID stay out of the
    // text so that a copy can equal its source. In SQL a NULL operand makes the whole || result
    // NULL, hence the COALESCE around the columns that may be empty.
    QStringList lines(const QString& code)
    {
        return column("SELECT COALESCE(STATUS,'') || '|' || FIELDNO || '|' || COALESCE(FIELD,'') || '|' || OP || '|' || "
                      "COALESCE(VALUE,'') || '|' || COALESCE(RELATION,'') FROM QUERY WHERE CODE = :C ORDER BY ID",
                      {{"C", code}});
    }
};

TEST_P(QueryGeneratorTest, SaveAsCopiesHeaderAndLinesAndRefusesDuplicates)
{
    const QStringList original = lines("MGT");
    ASSERT_FALSE(original.isEmpty());
    // The answer is upper-cased and cut to eight characters, so the nine of "mgtcopy99" become
    // MGTCOPY9. The function returns the code it stored under, not the one typed.
    EXPECT_EQ(shell::SaveQueryAs(conn(), "MGT", "mgtcopy99", notices), "MGTCOPY9");
    EXPECT_EQ(lines("MGTCOPY9"), original);
    EXPECT_EQ(column("SELECT DESCRIPTION FROM QUERYHD WHERE CODE = 'MGTCOPY9'"), QStringList{"Management staff"});
    EXPECT_EQ(lines("MGT"), original);

    // "pr" becomes PR before the duplicate check and so meets the existing selection. An empty
    // return value tells the caller that nothing was saved.
    EXPECT_EQ(shell::SaveQueryAs(conn(), "MGT", "pr", notices), QString());
    EXPECT_EQ(notices.Texts(), QStringList{"Duplicated Query Code!"});
    EXPECT_EQ(column("SELECT COUNT(*) FROM QUERYHD WHERE CODE = 'PR'"), QStringList{"1"});
}

TEST_P(QueryGeneratorTest, SaveAsRefusesCodesANewQueryMayNotTake)
{
    // Pairs a typed answer with the one message it must give. The lower-case answers show that
    // reserved codes are recognised whatever their case.
    struct Case {
        const char* answer;
        const char* message;
    } cases[] = {
        {"all", "Reserved Code!"},
        {"TERM", "Reserved Code!"},
        {"conf", "Reserved Code!"},
        {"HIRE", "Reserved Code!"},
        {"ad-hoc", "AD-HOC is the reserved code, please use other code to create the query."},
        {"", "Invalid blank Query code!"},
    };
    // Headers and lines are both recorded before the refusals, so a refused save that wrote only
    // half of a selection would show up too.
    const QStringList headers = column("SELECT CODE FROM QUERYHD ORDER BY CODE");
    const QStringList allLines = column("SELECT CODE || '|' || ID FROM QUERY ORDER BY ID");
    for (const Case& c : cases) {
        // Without this reset the second case would be compared with two texts instead of its own
        // one.
        notices = {};
        EXPECT_EQ(shell::SaveQueryAs(conn(), "MGT", c.answer, notices), QString()) << c.answer;
        EXPECT_EQ(notices.Texts(), QStringList{c.message}) << c.answer;
    }
    EXPECT_EQ(column("SELECT CODE FROM QUERYHD ORDER BY CODE"), headers);
    EXPECT_EQ(column("SELECT CODE || '|' || ID FROM QUERY ORDER BY ID"), allLines);
}

TEST_P(QueryGeneratorTest, DeleteRemovesHeaderAndLines)
{
    ASSERT_TRUE(shell::DeleteQuery(conn(), "PR", notices));
    EXPECT_TRUE(lines("PR").isEmpty());
    EXPECT_TRUE(column("SELECT CODE FROM QUERYHD WHERE CODE = 'PR'").isEmpty());
    // Another selection must keep its lines, which shows that the delete is limited to the given
    // code.
    EXPECT_FALSE(lines("MGT").isEmpty());
}

TEST_P(QueryGeneratorTest, SaveAndDeleteWaitForAnotherWritersLock)
{
    const QStringList original = lines("MGT");
    // The order matters: the delete round removes the MGTWAIT selection that the save round
    // created.
    for (const char* step : {"save", "delete"}) {
        SCOPED_TRACE(step);
        testing_support::WriteLockHolder other(conn().databaseFile(), std::chrono::milliseconds(1500),
                                               {"INSERT INTO QUERYHD (CODE, DESCRIPTION) VALUES ('OTHER', 'x')"});
        // Without the lock held, the round would succeed without any waiting and prove nothing.
        ASSERT_TRUE(other.held()) << other.error().toStdString();
        if (QLatin1String(step) == QLatin1String("save"))
            EXPECT_EQ(shell::SaveQueryAs(conn(), "MGT", "mgtwait", notices), "MGTWAIT");
        else
            EXPECT_TRUE(shell::DeleteQuery(conn(), "MGTWAIT", notices));
        // The other writer's row is there when ours is: our transaction began after its commit.
        EXPECT_EQ(column("SELECT COUNT(*) FROM QUERYHD WHERE CODE = 'OTHER'"), QStringList{"1"});
        EXPECT_TRUE(other.release().isEmpty());
        EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('|').toStdString();
        // The row must go before the next round inserts OTHER again, since that round expects to
        // count exactly one.
        exec("DELETE FROM QUERYHD WHERE CODE = 'OTHER'");
    }
    EXPECT_TRUE(lines("MGTWAIT").isEmpty());
    EXPECT_EQ(lines("MGT"), original);
}

TEST_P(QueryGeneratorTest, CheckQueryDropsEmptyLinesAndReportsRefusedConditions)
{
    // A line with neither field number, field nor value is dropped by the check, not refused: the
    // result stays true and the line count falls by one.
    exec("INSERT INTO QUERY (CODE, FIELDNO, FIELD) VALUES ('MGT', NULL, NULL)");
    const int before = lines("MGT").size();
    EXPECT_TRUE(shell::CheckQuery(conn(), context, "MGT", notices)) << notices.Texts().join('|').toStdString();
    EXPECT_EQ(lines("MGT").size(), before - 1);

    // The update puts a semicolon into the value of every MGT line, yet a single notice is
    // expected.
    exec("UPDATE QUERY SET VALUE = 'MGT;DROP' WHERE CODE = 'MGT'");
    EXPECT_FALSE(shell::CheckQuery(conn(), context, "MGT", notices));
    EXPECT_EQ(notices.Texts(), QStringList{"Invalid delimiter [;] found!"});
}

TEST_P(QueryGeneratorTest, CleanUpDeletesOnlyLinesWithoutValueFieldNumberAndField)
{
    // kept says whether the inserted line must survive. The second case shows that field number 0
    // and a value of one blank count as empty; the last three show that any one of the three
    // columns is enough to keep a line.
    struct Case {
        QVariant fieldNo;
        QVariant field;
        QVariant value;
        bool kept;
    } cases[] = {
        {QVariant(), QVariant(), QVariant(), false},
        {0, QVariant(), " ", false},
        {QVariant(), "SEX", QVariant(), true},  // a field without value or field number survives
        {5, QVariant(), QVariant(), true},
        {QVariant(), QVariant(), "M", true},
    };
    // Collects the generated IDs of the surviving lines. They are added in insertion order, which
    // matches the ORDER BY ID of the later query.
    QStringList expected;
    for (const Case& c : cases) {
        db::Query q(conn());
        q.setSql("INSERT INTO QUERY (CODE, FIELDNO, FIELD, VALUE) VALUES ('CLEAN', :N, :F, :V)");
        q.bindAll({{"N", c.fieldNo}, {"F", c.field}, {"V", c.value}});
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
        if (c.kept)
            expected << QString::number(q.lastInsertId().toLongLong());
    }
    ASSERT_TRUE(shell::DeleteEmptyQueryLines(conn(), "CLEAN"));
    EXPECT_EQ(column("SELECT ID FROM QUERY WHERE CODE = 'CLEAN' ORDER BY ID"), expected);
    EXPECT_FALSE(lines("MGT").isEmpty());
}

TEST_P(QueryGeneratorTest, UseQuerySetsTheSelectionWithTheCompanyFilter)
{
    // The filter starts with " and " because it is appended as it stands to the end of the
    // selection's own condition.
    context.CompanyFilter = " and EMPSERV.\"COMPANY\" = '" + demo().code() + "'";
    // A marker value: choosing a stored selection must leave this filter alone.
    context.QueryFilter = "kept";
    EXPECT_EQ(shell::UseQuery(conn(), context, "MGT", "Management staff", notices), "Query: MGT");
    EXPECT_EQ(context.QueryName, "MGT");
    EXPECT_EQ(context.QueryDescription, "Management staff");
    EXPECT_TRUE(context.SelectionFilter.startsWith(" and ("));
    EXPECT_TRUE(context.SelectionFilter.endsWith(context.CompanyFilter));
    EXPECT_EQ(context.QueryFilter, "kept");
    int n = 0;
    // Runs the built filter for real and compares it with a count written by hand, so a filter
    // that only looks right as text does not pass.
    ASSERT_TRUE(shell::CountSelectedEmployees(conn(), context, &n));
    EXPECT_EQ(n, column("SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'ADMIN' AND DEPARTMENT = 'MGT'").value(0).toInt());

    // A non-empty access filter adds " (AR)" to the label. The condition 1 = 1 holds for every row
    // and so excludes nobody.
    context.AccessFilter = " and 1 = 1";
    EXPECT_EQ(shell::UseQuery(conn(), context, "PR", "Permanent residents", notices), "Query: PR (AR)");
}

// Tests the refusal rule by itself, without a database. An empty result means that the code may be
// used.
TEST(NewQueryCode, RefusesReservedAndBlankCodes)
{
    EXPECT_EQ(shell::NewQueryCodeRefusal("AD-HOC"),
              "AD-HOC is the reserved code, please use other code to create the query.");
    EXPECT_EQ(shell::NewQueryCodeRefusal(""), "Invalid blank Query code!");
    EXPECT_EQ(shell::NewQueryCodeRefusal("TERM"), "Reserved Code!");
    EXPECT_EQ(shell::NewQueryCodeRefusal("SALES"), QString());
}

} // namespace

// GoogleTest runs TEST_P bodies only through such an instantiation.
INSTANTIATE_TEST_SUITE_P(BothKinds, QueryGeneratorTest, KOVRA_BOTH_DEMO_KINDS);
