/*
 * Exercises the row sources a report reads from: rows held in memory, rows copied from an executed
 * SQL query and rows read through a query model. The memory test walks the cursor by hand. The SQL
 * tests share a fixture that fills a small table in an in-memory SQLite database before a test and
 * removes the connection afterwards. One of them carries the queried rows on through a layout to
 * the rendered text.
 */
#include "platform/report/Report.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <gtest/gtest.h>

using namespace report;

namespace {

TEST(ReportDataSource, MemorySourceMovesAndFindsRowsByCaseInsensitiveFieldNames)
{
    MemoryDataSource s({"EMP_NO", "emp_name"});
    s.addRow(QVariantList{"E1", "Alice"});
    // EMP_NAME fills the existing emp_name column because keys match regardless of case, while the
    // unknown DEPT is appended as a third field.
    s.addRow(QVariantMap{{"EMP_NO", "E2"}, {"EMP_NAME", "Bob"}, {"DEPT", "D9"}});
    EXPECT_EQ(s.fieldNames(), QStringList({"EMP_NO", "emp_name", "DEPT"}));
    EXPECT_EQ(s.rowCount(), 2);
    EXPECT_TRUE(s.first());
    EXPECT_EQ(s.text("Emp_Name"), "Alice");
    // The first row was added before DEPT existed, so an invalid value and a null one are both
    // accepted here.
    EXPECT_FALSE(s.value("DEPT").isValid() && !s.value("DEPT").isNull());
    EXPECT_TRUE(s.next());
    EXPECT_EQ(s.text("dept"), "D9");
    EXPECT_FALSE(s.next());
    EXPECT_TRUE(s.eof());
    // Past the end there is no current row, so even a known field gives an invalid value.
    EXPECT_FALSE(s.value("EMP_NO").isValid());
    EXPECT_TRUE(s.locate("emp_no", "E1"));
    EXPECT_EQ(s.currentRow(), 0);
    // A failed search leaves the source at the end, not on row 0 where the previous search had put
    // it.
    EXPECT_FALSE(s.locate("EMP_NO", "E7"));
    EXPECT_TRUE(s.eof());
    EXPECT_FALSE(s.value("UNKNOWN").isValid());
}

class SqlSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "report_source_test");
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE ERRORLOG (USERID TEXT, MSG TEXT, AMOUNT REAL)"));
        ASSERT_TRUE(q.prepare("INSERT INTO ERRORLOG VALUES (:USERID, :MSG, :AMOUNT)"));
        const struct {
            const char* user;
            const char* msg;
            double amount;
        } rows[] = {{"ADMIN", "Missing NRIC", 1.5}, {"OTHER", "Not mine", 2}, {"ADMIN", "Bad date", 3.25}};
        for (const auto& r : rows) {
            q.bindValue(":USERID", r.user);
            q.bindValue(":MSG", r.msg);
            q.bindValue(":AMOUNT", r.amount);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    void TearDown() override
    {
        db.close();
        // Qt wants no handle to a connection left when it is removed, so the member is replaced by
        // an empty one first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("report_source_test");
    }
    QSqlDatabase db;
};

TEST_F(SqlSource, QueryRowsFeedALayout)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare("SELECT MSG, AMOUNT FROM ERRORLOG WHERE USERID=:USERID ORDER BY rowid"));
    q.bindValue(":USERID", "ADMIN");
    ASSERT_TRUE(q.exec());
    MemoryDataSource rows;
    QString error;
    ASSERT_TRUE(rows.loadFromQuery(q, &error)) << error.toStdString();
    EXPECT_EQ(rows.rowCount(), 2);

    Layout l;
    l.setMainSource(&rows);
    l.detail().setHeight(4000).addDataText("txtMsg", "msg").setGeometry(0, 0, 50000);
    // The sum covers the two ADMIN rows only: 1.5 + 3.25 = 4.75.
    l.summary().setHeight(4000).addSum("calcSum", "AMOUNT").setGeometry(0, 0, 20000).setFormat("0.00");
    const RenderedReport r = l.render();
    EXPECT_EQ(r.textsOf("txtMsg"), QStringList({"Missing NRIC", "Bad date"}));
    EXPECT_EQ(r.textsOf("calcSum"), QStringList({"4.75"}));
}

TEST_F(SqlSource, FailedQueryIsReportedNotLoaded)
{
    QSqlQuery q(db);
    EXPECT_FALSE(q.exec("SELECT NOPE FROM ERRORLOG"));
    // A row is put in first, so that a failed load which cleared the source would show.
    MemoryDataSource rows({"KEEP"});
    rows.addRow(QVariantList{"kept"});
    QString error;
    EXPECT_FALSE(rows.loadFromQuery(q, &error));
    EXPECT_TRUE(error.contains("NOPE")) << error.toStdString();
    EXPECT_EQ(rows.rowCount(), 1) << "the previous rows stay";
}

TEST_F(SqlSource, ModelSourceReadsAQueryModel)
{
    QSqlQueryModel model;
    model.setQuery("SELECT USERID, MSG FROM ERRORLOG ORDER BY rowid", db);
    ModelDataSource rows(&model);
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.fieldNames(), QStringList({"USERID", "MSG"}));
    EXPECT_TRUE(rows.locate("userid", "OTHER"));
    EXPECT_EQ(rows.text("msg"), "Not mine");
}

} // namespace
