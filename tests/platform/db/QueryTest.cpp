/*
 * Runs SQL through db::Query against small company databases and compares results, bound values
 * and error texts with known data. A test sets the text, binds values, then calls exec() for a
 * change or open(), openEach() or readEach() for rows; bad input is expected to be refused with
 * nothing run. QueryTest works on a free-table company with three employees, and ReadEachTest
 * repeats its cases on both database kinds, using open() as the yardstick for readEach(). Row
 * counts in the tests follow from the rows their SetUp inserts, so changing those rows means
 * recalculating them.
 */
#include "DbFixture.h"

#include "platform/db/CompanyList.h"
#include "platform/db/InsertRows.h"
#include "platform/db/PreparedQueries.h"

#include <QDate>

using namespace dbtest;

namespace {

// Each test gets a company of its own, so a test may change or delete rows without affecting the
// others.
class QueryTest : public DbFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because newCompany() belongs to it.
        DbFixture::SetUp();
        conn = newCompany(db::Kind::FreeTables);
        exec(*conn, "CREATE TABLE EMPLOYEE (EMP_NO CHAR(12), EMP_NAME CHAR(40), DEPARTMENT_CODE CHAR(8), "
                    "HIRED_DATE DATE, SALARY CURDOUBLE)");
        // D1 has two employees, E1 and E3, and D2 has one, E2, whose hired date is NULL. The tests
        // below count on this split: a filter on D1 gives 2 rows, the whole table 3.
        exec(*conn, "INSERT INTO EMPLOYEE VALUES ('E1', 'Tan', 'D1', '2020-01-15', 1000.25), "
                    "('E2', 'Lim', 'D2', NULL, 2000), ('E3', 'Ong', 'D1', '2021-07-01', 1500)");
    }
    std::unique_ptr<db::Connection> conn;
};

TEST_F(QueryTest, EmptyTextAndNullDatesBindAsNull)
{
    db::Query q(*conn);
    q.setSql("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, DEPARTMENT_CODE, HIRED_DATE) VALUES (:NO, :NAME, :DEP, :HIRED)");
    q.bind("NO", "E4");
    // The name is given here with its colon and in lower case, and still has to reach :NAME. Both
    // spellings of a name are accepted by bind().
    q.bind(":name", QString(""));
    q.bind("DEP", QString());
    q.bind("HIRED", QDate());
    ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
    EXPECT_EQ(q.rowsAffected(), 1);
    // The test looks for NULL in the table itself, since a stored empty text would read back much
    // the same through asString().
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM EMPLOYEE WHERE EMP_NO = 'E4' AND EMP_NAME IS NULL "
                            "AND DEPARTMENT_CODE IS NULL AND HIRED_DATE IS NULL").toInt(), 1);

    // DEP is not bound again. The run succeeds because values stay bound after exec(), so a caller
    // that reuses a query must rebind whatever should change.
    q.bind("NO", "E5");
    q.bind("NAME", "Koh");
    q.bind("HIRED", QDate(2022, 12, 31));
    ASSERT_TRUE(q.exec());
    db::Query r(*conn);
    r.setSql("SELECT HIRED_DATE, EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :NO");
    r.bind("no", "E5");
    ASSERT_TRUE(r.open());
    // The same column is read as text and as a date: the date is stored in year-month-day form,
    // and field names are found in either case.
    EXPECT_EQ(r.asString("hired_date"), "2022-12-31");
    EXPECT_EQ(r.asDate("HIRED_DATE"), QDate(2022, 12, 31));
}

TEST_F(QueryTest, NamedParametersRepeatedAndInsideLiteralsAreHandled)
{
    db::Query q(*conn);
    // The colon words in the quoted literal and in the comment must not become parameters. The
    // comment also needs addLine() to end the line, or it would swallow the WHERE clause added
    // next.
    q.addLine("SELECT EMP_NO, ':NOTAPARAM' AS LIT FROM EMPLOYEE -- :COMMENT");
    q.addLine("WHERE DEPARTMENT_CODE = :DEP OR (EMP_NO = :NO AND :dep <> '')");
    q.addLine("ORDER BY EMP_NO");
    // Names come back in upper case, once each and in order of first appearance, so :DEP and :dep
    // count as one parameter.
    EXPECT_EQ(q.parameterNames(), (QStringList{"DEP", "NO"}));
    q.bind("DEP", "D1");
    // NO has no value yet. The query is refused with the name of the parameter rather than run
    // with NULL in its place.
    EXPECT_FALSE(q.open());
    EXPECT_EQ(q.lastError(), "The parameter NO was given no value.");
    q.bind("NO", "E2");
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    // E1 and E3 match by department. E2 matches by number, but only because the second use of the
    // parameter also received 'D1' and so differs from the empty text.
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.asString("LIT"), ":NOTAPARAM");
    EXPECT_EQ(q.asString("emp_no"), "E1");
}

TEST_F(QueryTest, InListGetsOnePlaceholderPerValue)
{
    QVariantMap binds;
    // The prefix is put in upper case and numbered from 1, one placeholder a value, and the values
    // themselves go into binds under those names. The SQL text therefore never contains a value.
    const QString list = db::inListPlaceholders("code", {"D1", "X' OR 1=1 --"}, binds);
    EXPECT_EQ(list, ":CODE1, :CODE2");
    db::Query q(*conn);
    q.setSql("SELECT COUNT(*) AS N FROM EMPLOYEE WHERE DEPARTMENT_CODE IN (" + list + ")");
    q.bindAll(binds);
    ASSERT_TRUE(q.open());
    // Only E1 and E3 are counted. The second value, quote and comment signs included, is compared
    // as one plain text and equals no department.
    EXPECT_EQ(q.asInt("N"), 2);
}

TEST_F(QueryTest, CursorWalksRowsLikeADataset)
{
    db::Query q(*conn);
    q.setSql("SELECT EMP_NO, SALARY FROM EMPLOYEE ORDER BY EMP_NO");
    ASSERT_TRUE(q.open());
    EXPECT_TRUE(q.isActive());
    EXPECT_TRUE(q.bof());
    QStringList seen;
    // eof() turns true when next() is called on the last row, not on reaching it, so this loop
    // visits E3 before it ends.
    while (!q.eof()) {
        seen << q.asString("EMP_NO");
        q.next();
    }
    EXPECT_EQ(seen, (QStringList{"E1", "E2", "E3"}));
    // Running off the end leaves the cursor on the last row, so its fields stay readable although
    // eof() is true.
    EXPECT_EQ(q.asString("EMP_NO"), "E3");
    // last() also sets eof() without a further next(). From there prior() goes to E2, the row
    // before the last, and not back to E3.
    EXPECT_TRUE(q.last());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.prior());
    EXPECT_EQ(q.asString("EMP_NO"), "E2");
    EXPECT_DOUBLE_EQ(q.asDouble("SALARY"), 2000);
    EXPECT_FALSE(q.hasField("NOPE"));
    // An unknown field gives an invalid QVariant and no failure, so a misspelt name has to be
    // caught with hasField().
    EXPECT_FALSE(q.value("NOPE").isValid());

    q.setSql("SELECT EMP_NO FROM EMPLOYEE WHERE EMP_NO = 'none'");
    // A new text drops the old result at once. Without this, rows of the previous statement could
    // be read as if they belonged to the new one.
    EXPECT_FALSE(q.isActive());
    ASSERT_TRUE(q.open());
    // An empty result is a success: open() returns true, eof() is true from the start and there is
    // no current row to read.
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_FALSE(q.value("EMP_NO").isValid());
}

TEST_F(QueryTest, RowsHandedOverOneAtATimeStandInTheCursorAndAreNotKept)
{
    db::Query q(*conn);
    q.setSql("SELECT EMP_NO, SALARY, HIRED_DATE FROM EMPLOYEE WHERE DEPARTMENT_CODE = :DEP OR EMP_NO = 'E2' ORDER BY EMP_NO");
    q.bind("DEP", "D1");
    QStringList seen;
    // The callback takes no row argument. It reads the current row through q itself, so the field
    // functions work there as they do after open().
    ASSERT_TRUE(q.openEach([&] {
        // The three columns are read by name, by index and as a date. E2 covers the NULL date,
        // which isNull() must tell apart before it is formatted.
        seen << q.asString("EMP_NO") + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                    (q.isNull("HIRED_DATE") ? QStringLiteral("null") : q.asDate("HIRED_DATE").toString(Qt::ISODate));
        return true;
    })) << q.lastError().toStdString();
    EXPECT_EQ(seen, (QStringList{"E1|1000.25|2020-01-15", "E2|2000|null", "E3|1500|2021-07-01"}));
    // Once the read is over, the query stands as if it had not been opened: no rows are held, none
    // are counted and no last row is left behind.
    EXPECT_FALSE(q.isActive());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_FALSE(q.value("EMP_NO").isValid());

    // A false answer ends the read; the query then opens as usual again.
    seen.clear();
    // DEP is still bound from the first read. The second row makes the list 2 long, so the
    // callback answers false there: E2 is seen, E3 is not, and stopping early still counts as
    // success.
    ASSERT_TRUE(q.openEach([&] {
        seen << q.asString("EMP_NO");
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (QStringList{"E1", "E2"}));
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.recordCount(), 3);

    // A column that does not exist fails before the first row, so the callback must not be called
    // at all and the reason is left in lastError().
    q.setSql("SELECT NOPE FROM EMPLOYEE");
    int calls = 0;
    EXPECT_FALSE(q.openEach([&] { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(q.lastError().isEmpty());
}

TEST_F(QueryTest, RepeatedColumnNamesStayReadable)
{
    exec(*conn, "CREATE TABLE EMPSERV (EMP_NO CHAR(12), USERID CHAR(8))");
    exec(*conn, "INSERT INTO EMPSERV VALUES ('E1', 'U1')");
    db::Query q(*conn);
    q.setSql("SELECT EMPLOYEE.EMP_NO, EMPSERV.EMP_NO FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
    ASSERT_TRUE(q.open());
    // The second column of the same name gets the suffix _1. Without it a lookup by name could
    // only reach the first of the two.
    EXPECT_EQ(q.fieldNames(), (QStringList{"EMP_NO", "EMP_NO_1"}));
    EXPECT_EQ(q.asString("EMP_NO_1"), "E1");
}

TEST_F(QueryTest, OneStatementRunsAndASecondOneIsRefusedBeforeAnythingRuns)
{
    db::Query q(*conn);
    // A closing semicolon followed by nothing but spaces, a comment or a line end is still one
    // statement and has to run.
    q.setSql("UPDATE EMPLOYEE SET SALARY = 1 WHERE EMP_NO = :NO;  -- the raise\n");
    q.bind("NO", "E1");
    ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
    EXPECT_EQ(scalar(*conn, "SELECT SALARY FROM EMPLOYEE WHERE EMP_NO = 'E1'").toDouble(), 1.0);

    // The second statement changes data, follows without a space, or only reads. All three are
    // refused, as the rule is about the number of statements and not what they do.
    const char* const twoStatements[] = {
        "UPDATE EMPLOYEE SET SALARY = 2 WHERE EMP_NO = :NO; DELETE FROM EMPLOYEE WHERE EMP_NO = 'E3'",
        "UPDATE EMPLOYEE SET SALARY = 2 WHERE EMP_NO = :NO;DELETE FROM EMPLOYEE",
        "UPDATE EMPLOYEE SET SALARY = 2 WHERE EMP_NO = :NO; SELECT 1;",
    };
    for (const char* sql : twoStatements) {
        q.setSql(sql);
        EXPECT_FALSE(q.exec()) << sql;
        EXPECT_EQ(q.lastError(), "The SQL text holds more than one statement; only one statement is run at a time.");
    }
    // open() keeps the same rule as exec(): the leading SELECT alone would be harmless, yet no
    // result may be opened.
    q.setSql("SELECT EMP_NO FROM EMPLOYEE; DELETE FROM EMPLOYEE");
    EXPECT_FALSE(q.open());
    EXPECT_FALSE(q.isActive());
    // The first statements must not have run either. Salary 1 from the accepted update would have
    // become 2 if the text had been carried out up to its first semicolon.
    EXPECT_EQ(scalar(*conn, "SELECT SALARY FROM EMPLOYEE WHERE EMP_NO = 'E1'").toDouble(), 1.0);
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM EMPLOYEE").toInt(), 3);

    // A ";" inside quoted text or a comment separates nothing.
    q.setSql("UPDATE EMPLOYEE SET EMP_NAME = 'Tan; Ah Kow' /* ; */ WHERE EMP_NO = 'E1'");
    ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
    EXPECT_EQ(scalar(*conn, "SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = 'E1'").toString(), "Tan; Ah Kow");

    q.setSql("SELECT * FROM NO_SUCH_TABLE");
    EXPECT_FALSE(q.open());
    // The message of SQLite reaches the caller unchanged.
    EXPECT_EQ(q.lastError(), "no such table: NO_SUCH_TABLE");
    EXPECT_FALSE(q.isActive());
}

TEST_F(QueryTest, DatesAreReadFromTheirStoredTextOrNotAtAll)
{
    const struct {
        const char* stored;
        QDate expected;
    } cases[] = {
        {"2022-02-28", QDate(2022, 2, 28)},   {"2022-02-28 13:45:00", QDate(2022, 2, 28)},
        {"2022-02-30", QDate()},              {"28/02/2022", QDate()},
        {"2022-2-28", QDate()},               {"", QDate()},
    };
    db::Query q(*conn);
    for (const auto& c : cases) {
        // Selecting the bound text back as a column lets asDate() meet any stored text without a
        // table for it.
        q.setSql("SELECT :D AS D");
        q.bind("D", QString::fromLatin1(c.stored));
        ASSERT_TRUE(q.open()) << q.lastError().toStdString();
        // A time after the date is dropped, while 30 February, day-first order and a month of one
        // digit give an invalid date. asDate() neither guesses nor rolls over to a nearby day.
        EXPECT_EQ(q.asDate("D"), c.expected) << c.stored;
    }
}

TEST_F(QueryTest, AKeptStatementRunsAgainWithEachRunsValuesAndFollowsANewText)
{
    exec(*conn, "CREATE TABLE CODES (CODE CHAR(4) PRIMARY KEY, AMOUNT CURDOUBLE)");
    db::Query insert(*conn);
    // With setKeepPrepared(true) the prepared statement is meant to outlive a run, so the loop
    // below checks that no value or result of an earlier run lingers in it.
    insert.setKeepPrepared(true);
    insert.setSql("INSERT INTO CODES (CODE, AMOUNT) VALUES (:CODE, :AMOUNT)");
    db::Query count(*conn);
    count.setKeepPrepared(true);
    count.setSql("SELECT COUNT(*), SUM(AMOUNT) FROM CODES");
    for (int i = 1; i <= 3; ++i) {
        insert.bind("CODE", QStringLiteral("C%1").arg(i));
        insert.bind("AMOUNT", i * 1.5);
        ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
        // This statement has no parameters and is opened again without being closed. It must count
        // the row just added, not repeat its earlier answer.
        ASSERT_TRUE(count.open()) << count.lastError().toStdString();
        EXPECT_EQ(count.value(0).toInt(), i);
    }
    // The amounts are 1.5, 3 and 4.5, which add up to 9.
    EXPECT_DOUBLE_EQ(count.value(1).toDouble(), 9.0);

    // A failing run reports its error; the next run with good values goes in.
    insert.bind("CODE", "C1");
    EXPECT_FALSE(insert.exec());
    EXPECT_FALSE(insert.lastError().isEmpty());
    // Only CODE is bound again, and AMOUNT keeps the 4.5 of the last round. The failed run must
    // have left the statement fit to run once more.
    insert.bind("CODE", "C4");
    ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();

    // A copy prepares its own statement; a new text is the one that runs.
    db::Query copy = insert;
    // The copy is given CODE alone, so it must have taken the SQL text and the bound AMOUNT from
    // the original; an unbound parameter would be refused.
    copy.bind("CODE", "C5");
    ASSERT_TRUE(copy.exec()) << copy.lastError().toStdString();
    insert.setSql("DELETE FROM CODES WHERE CODE = :CODE");
    insert.bind("CODE", "C1");
    ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
    // The inner SELECT sorts the codes before they are joined. C1 is gone through the new text, C4
    // came after the failed run and C5 from the copy.
    EXPECT_EQ(scalar(*conn, "SELECT GROUP_CONCAT(CODE, ',') FROM (SELECT CODE FROM CODES ORDER BY CODE)").toString(),
              "C2,C3,C4,C5");
}

// Values given in order fill the placeholders as they stand in the text, a repeated name once per
// place; a count that differs is refused before anything runs, and a value bound by name afterwards
// goes back to binding by name.
TEST_F(QueryTest, ValuesBoundInOrderFillThePlaceholdersAsTheyStand)
{
    db::Query q(*conn);
    q.setSql("SELECT :B AS FIRST, :A AS SECOND, :B AS THIRD");
    // B stands in two places and gets 1 in the first and 3 in the last. Binding by name could not
    // do this, since one name holds one value.
    q.bindInOrder({1, QString("two"), 3});
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), "two");
    EXPECT_EQ(q.value(2).toInt(), 3);

    db::Query insert(*conn);
    insert.setSql("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES (:NO, :NAME)");
    // One value for two placeholders. The mismatch is reported by exec() and not by bindInOrder(),
    // which only takes the list.
    insert.bindInOrder({QString("E9")});
    EXPECT_FALSE(insert.exec());
    EXPECT_EQ(insert.lastError(), "The statement has 2 parameters and was given 1 values.");
    // Binding by name discards the list given in order. The next error therefore names NAME as
    // missing instead of complaining about the count.
    insert.bind("NO", "E9");
    EXPECT_FALSE(insert.exec());
    EXPECT_EQ(insert.lastError(), "The parameter NAME was given no value.");
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM EMPLOYEE WHERE EMP_NO = 'E9'").toInt(), 0);
    // A complete list replaces the value bound by name, and the null QString is stored as NULL.
    insert.bindInOrder({QString("E9"), QString()});
    ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM EMPLOYEE WHERE EMP_NO = 'E9' AND EMP_NAME IS NULL").toInt(), 1);
}

// On a company file each row added is in the table at once, as one insert a row; a row with the
// wrong number of values is refused and leaves the others.
TEST_F(QueryTest, RowsAddedTogetherLandInTheirOrderOnAFile)
{
    db::InsertRows rows(*conn, "EMPLOYEE", {"EMP_NO", "EMP_NAME", "SALARY"});
    ASSERT_TRUE(rows.add({QString("E7"), QString("Goh"), 10.5})) << rows.lastError().toStdString();
    // The row can be counted before finish() is called, so on this kind add() writes it straight
    // away.
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM EMPLOYEE WHERE EMP_NO = 'E7'").toInt(), 1);
    ASSERT_TRUE(rows.add({QString("E4"), QString(), QVariant()})) << rows.lastError().toStdString();
    // The refused row does not spoil the batch: finish() below still succeeds, and E5 is absent
    // from the table.
    EXPECT_FALSE(rows.add({QString("E5")}));
    EXPECT_EQ(rows.lastError(), "A row for EMPLOYEE has 1 values for 3 columns.");
    ASSERT_TRUE(rows.finish()) << rows.lastError().toStdString();
    // Sorting by ROWID shows the order of insertion, so E7 has to come before E4. COALESCE turns
    // the two NULL values of E4 into dashes, as joining NULL would otherwise make the whole row's
    // text NULL.
    EXPECT_EQ(scalar(*conn, "SELECT GROUP_CONCAT(EMP_NO || '/' || COALESCE(EMP_NAME, '-') || '/' || "
                            "COALESCE(SALARY, '-'), ',') FROM (SELECT * FROM EMPLOYEE ORDER BY ROWID)")
                  .toString(),
              "E1/Tan/1000.25,E2/Lim/2000.0,E3/Ong/1500.0,E7/Goh/10.5,E4/-/-");
}

TEST_F(QueryTest, CompanyListOpensReadOnly)
{
    const QString dataFolder = env.path() + "/data";
    ASSERT_TRUE(db::createCompanyList(dataFolder));
    {
        // The list is filled through an ordinary connection in a block of its own, so that this
        // connection is gone before the read-only one opens.
        db::Connection writer;
        writer.setKind(db::Kind::FreeTables);
        writer.setConnectPath(dataFolder);
        writer.setFileName(db::CompanyListFile);
        ASSERT_TRUE(writer.connect()) << writer.lastError().toStdString();
        exec(writer, "INSERT INTO MCOMPANY (COMPANY_CODE, COMPANY_NAME, TOTAL_STAFF) VALUES ('DEMO', 'Demo Pte Ltd', 12)");
    }
    db::Connection list("AdsConnection2");
    ASSERT_TRUE(db::openCompanyList(list, dataFolder)) << list.lastError().toStdString();
    EXPECT_EQ(scalar(list, "SELECT TOTAL_STAFF FROM MCOMPANY WHERE COMPANY_CODE = 'DEMO'").toInt(), 12);
    db::Query q(list);
    q.setSql("DELETE FROM MCOMPANY");
    // Reading worked above, so the refusal here comes from the way openCompanyList() opened the
    // file and not from a failed connection.
    EXPECT_FALSE(q.exec());
    EXPECT_TRUE(q.lastError().contains("readonly")) << q.lastError().toStdString();
}

} // namespace

namespace {

// readEach reads the dictionary kind through SQLite's own interface and the free-table kind through
// Qt Sql: the same values as open() on both.
class ReadEachTest : public DbFixture, public ::testing::WithParamInterface<db::Kind> {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The kind comes from the test parameter, and the table and rows below are the same for
        // both, so one set of expectations serves each.
        conn = newCompany(GetParam());
        exec(*conn, "CREATE TABLE T (CODE CHAR(8), N INTEGER, AMOUNT CURDOUBLE, WHEN_ DATE, DATA BLOB, NOTE MEMO TEXT)");
        // The values are picked to show differences between the two ways of reading: a blob with a
        // zero byte, an accented letter, a row of NULLs, texts in the date column that are no
        // dates, and 9007199254740993, which is 2^53 + 1 and would lose its last digit if it
        // passed through a double.
        exec(*conn, "INSERT INTO T VALUES ('A', 7, 1234.5678, '2022-03-31', x'00ff', 'caf\u00e9'), "
                    "(NULL, NULL, NULL, NULL, NULL, NULL), ('B', -3, 0.1, 'not a date', NULL, '12.5'), "
                    "('C', 9007199254740993, 1e15, '2022-13-01', NULL, ''), ('D', 2, 3, '2021-01-02', NULL, 'x')");
    }
    std::unique_ptr<db::Connection> conn;
};

TEST_P(ReadEachTest, RowsGiveTheValuesOpenGives)
{
    // HALF is computed and so has no declared column type, and CODE is selected twice to check the
    // naming of repeated columns.
    const QString sql = "SELECT CODE, N, AMOUNT, WHEN_, DATA, NOTE, N * 0.5 AS HALF, CODE FROM T ORDER BY rowid";
    db::Query opened(*conn);
    opened.setSql(sql);
    ASSERT_TRUE(opened.open()) << opened.lastError().toStdString();
    db::Query read(*conn);
    read.setSql(sql);
    int rows = 0;
    // The two queries walk in step. The callback compares its row with the current row of opened
    // and then moves opened on, so both need the same ORDER BY.
    ASSERT_TRUE(read.readEach([&](const db::Row& row) {
        EXPECT_EQ(row.count(), 8);
        for (int c = 0; c < row.count(); ++c) {
            const QVariant expected = opened.value(c);
            const QVariant got = row.value(c);
            const std::string where = QStringLiteral("row %1 column %2").arg(rows).arg(c).toStdString();
            EXPECT_EQ(got.isNull(), expected.isNull()) << where;
            // The type must agree as well as the value, since QVariant can compare values of
            // different types as equal.
            EXPECT_EQ(got.metaType(), expected.metaType()) << where;
            EXPECT_EQ(got, expected) << where;
            EXPECT_EQ(row.isNull(c), expected.isNull()) << where;
            EXPECT_EQ(row.toString(c), expected.toString()) << where;
            EXPECT_EQ(QString::fromUtf8(row.toUtf8(c)), expected.toString()) << where;
            EXPECT_EQ(row.toInt64(c), expected.toLongLong()) << where;
            // The doubles are compared exactly, without tolerance, because both sides should
            // deliver the same stored number.
            EXPECT_EQ(row.toDouble(c), expected.toDouble()) << where;
        }
        EXPECT_EQ(row.toDate(3), opened.asDate("WHEN_")) << rows;
        ++rows;
        opened.next();
        return true;
    })) << read.lastError().toStdString();
    // The comparisons sit inside the callback, so without this count a read that gave no rows
    // would pass.
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(read.fieldNames(), (QStringList{"CODE", "N", "AMOUNT", "WHEN_", "DATA", "NOTE", "HALF", "CODE_1"}));

    // The types the rows report, row by row: text, integer, real, null, blob.
    QStringList types;
    ASSERT_TRUE(read.readEach([&](const db::Row& row) {
        QString t;
        for (int c = 0; c < 5; ++c)
            t += QString::number(static_cast<int>(row.type(c)));
        types << t;
        return types.size() < 2;
    }));
    // Each digit is the type of one column. Row A gives text 3, integer 1, real 2, the date as
    // text 3 and blob 4; the second row is NULL throughout and gives five zeros. The read ends
    // there, as two rows have been noted.
    EXPECT_EQ(types, (QStringList{"31234", "00000"}));
}

TEST_P(ReadEachTest, ParametersBindAsForOpenAndAFalseAnswerEndsTheRead)
{
    db::Query q(*conn);
    // Each row is found through one of the parameters only.
    q.setSql("SELECT CODE FROM T WHERE :FLAG = 1 AND (WHEN_ = :FROM OR N = :N OR AMOUNT = :AMOUNT OR "
             "(:EMPTY IS NULL AND CODE = 'D')) ORDER BY CODE");
    // The date finds A, N finds B, AMOUNT finds C and the empty text, bound as NULL, finds D. FLAG
    // has to bind as 1 for any row to appear, so a missing code in the result points at the type
    // that was bound wrongly.
    q.bind("from", QDate(2022, 3, 31));
    q.bind("N", -3);
    q.bind("AMOUNT", 1e15);
    q.bind("EMPTY", QString(""));
    q.bind("FLAG", true);
    QStringList codes;
    ASSERT_TRUE(q.readEach([&](const db::Row& row) {
        codes << row.toString(0);
        return true;
    })) << q.lastError().toStdString();
    EXPECT_EQ(codes, (QStringList{"A", "B", "C", "D"}));

    codes.clear();
    // The answer is false on the very first row. A is still delivered, B is not, and the read
    // reports success.
    ASSERT_TRUE(q.readEach([&](const db::Row& row) {
        codes << row.toString(0);
        return false;
    }));
    EXPECT_EQ(codes, (QStringList{"A"}));
}

TEST_P(ReadEachTest, AFailedStatementReadsNothingAndSaysWhy)
{
    struct Case {
        const char* sql;
        const char* error;  // part of the message
    } cases[] = {
        {"SELECT NOPE FROM T", "NOPE"},
        {"SELECT CODE FROM T WHERE N = :N", "The parameter N was given no value."},
        {"SELECT CODE FROM T; DELETE FROM T", "more than one statement"},
        {"   ", "no SQL text"},
    };
    for (const Case& c : cases) {
        // A new query for each case keeps the error of one from being mistaken for that of the
        // next.
        db::Query q(*conn);
        q.setSql(c.sql);
        int calls = 0;
        EXPECT_FALSE(q.readEach([&](const db::Row&) { return ++calls > 0; })) << c.sql;
        EXPECT_EQ(calls, 0) << c.sql;
        EXPECT_TRUE(q.lastError().contains(c.error)) << c.sql << ": " << q.lastError().toStdString();
    }
    // The third case had a DELETE after its SELECT, and all five rows are still there.
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM T").toInt(), 5);
}

// A run's statements kept between rows: each read sees its own values, none holds the table once
// it ended (even when stopped early), and a value of the last row never stands in for a missing one.
TEST_P(ReadEachTest, AKeptStatementReadsEachRunsValuesAndHoldsNothingAfterTheRead)
{
    db::PreparedQueries queries(*conn);
    const QString sql = "SELECT CODE, N FROM T WHERE N > :N ORDER BY N";
    // No value has been bound yet, so the kept statement must refuse to run.
    db::Query& unbound = queries.query(sql);
    EXPECT_FALSE(unbound.readEach([](const db::Row&) { return true; }));
    EXPECT_EQ(unbound.lastError(), "The parameter N was given no value.");
    const struct {
        qint64 above;
        // N is 2 for D, 7 for A, -3 for B and 2^53 + 1 for C; the NULL row never satisfies the
        // comparison. From above 0 the order is D, A, C, while -5 meets B first and stops. The
        // limit 9007199254740993 gives no row only if it is bound as a whole number: rounded to a
        // double it would be one less and let C through.
        QStringList codes;  // read until "B" or the end
    } cases[] = {{0, {"D", "A", "C"}}, {-5, {"B"}}, {7, {"C"}}, {9007199254740993, {}}, {2, {"A", "C"}}, {-5, {"B"}}};
    for (const auto& c : cases) {
        db::Query& q = queries.query(sql);
        q.bind("N", c.above);
        QStringList codes;
        ASSERT_TRUE(q.readEach([&](const db::Row& row) {
            codes << row.toString(0);
            return row.toString(0) != QLatin1String("B");
        })) << q.lastError().toStdString();
        EXPECT_EQ(codes, c.codes) << c.above;
        EXPECT_EQ(q.fieldNames(), (QStringList{"CODE", "N"}));
        // Asking again with the same text must return the same Query object, or nothing would be
        // kept between runs.
        EXPECT_EQ(&queries.query(sql), &q);
    }

    // The last read stopped early: a kept statement still standing on its row would lock the table.
    db::Query drop(*conn);
    // The PreparedQueries object is still alive here, so the drop works only if the read itself
    // released the statement when it ended.
    drop.setSql("DROP TABLE T");
    EXPECT_TRUE(drop.exec()) << drop.lastError().toStdString();
}

// Both kinds are listed by hand, so the ReadEachTest cases cover just the kinds named here.
INSTANTIATE_TEST_SUITE_P(BothKinds, ReadEachTest, ::testing::Values(db::Kind::Dictionary, db::Kind::FreeTables));

TEST_F(QueryTest, ReadEachKeepsTheGatesOfItsConnection)
{
    auto admin = newCompany(db::Kind::Dictionary);
    exec(*admin, "CREATE TABLE EMPLOYEE (EMP_NO CHAR(12))");
    exec(*admin, "INSERT INTO EMPLOYEE VALUES ('E1')");
    auto user = connectTo(dictionaryPath(), db::Kind::Dictionary, "pendra8");
    db::Query q(*user);
    q.setSql("SELECT EMP_NO FROM EMPLOYEE");
    int calls = 0;
    // The refusal must come before any row is handed over. The counter runs on through the whole
    // test, which lets the last check cover every read.
    EXPECT_FALSE(q.readEach([&](const db::Row&) { return ++calls > 0; }));
    EXPECT_EQ(q.lastError(), "User PENDRA8 has no SELECT right on the table EMPLOYEE.");
    ASSERT_TRUE(db::GrantTableRights(*admin, "EMPLOYEE", {true, false, false, false, true}));
    // The same query object succeeds once the administrator has granted the right, so the right is
    // checked at each run and not remembered from the first.
    EXPECT_TRUE(q.readEach([&](const db::Row&) { return ++calls > 0; })) << q.lastError().toStdString();
    EXPECT_EQ(calls, 1);

    // The second half uses the free-table company of the fixture, where EMPLOYEE has three rows.
    ASSERT_TRUE(db::markEncrypted(*conn, "EMPLOYEE"));
    db::Query free(*conn);
    free.setSql("SELECT EMP_NO FROM EMPLOYEE");
    EXPECT_FALSE(free.readEach([&](const db::Row&) { return ++calls > 0; }));
    EXPECT_EQ(free.lastError(), "The table EMPLOYEE is encrypted and its table password was not given.");
    free.setTablePassword("EMPLOYEE", TablePw);
    EXPECT_TRUE(free.readEach([&](const db::Row&) { return ++calls > 0; })) << free.lastError().toStdString();
    // One row from the dictionary company and three from the free table make 4; the two refused
    // reads added none.
    EXPECT_EQ(calls, 4);
}

} // namespace
