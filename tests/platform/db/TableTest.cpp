/*
 * Drives db::Table through the work of a record editor: open, find a row, edit or append, set
 * values, post. Results are checked twice, through the table object and by SQL on the connection,
 * so that what the user sees and what is stored cannot drift apart unnoticed. Several tests change
 * the same rows behind the table's back, by SQL or through a second connection, and check which
 * posts are refused, in which state the table is left and which values it then shows.
 */
#include "DbFixture.h"

#include "platform/db/Table.h"

using namespace dbtest;

namespace {

class TableTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        conn = newCompany(db::Kind::FreeTables);
        exec(*conn, "CREATE TABLE IRASAPI_SETUP (CODE CHAR(20) NOT NULL UNIQUE, PARAMETER CHAR(150))");
        // Only IRASAPI_SETUP gets a named index. The tests on PAYHIST give their key columns with
        // setIndexFields() instead.
        ASSERT_TRUE(db::createIndex(*conn, "IRASAPI_SETUP", "CODE", "CODE"));
        exec(*conn, "INSERT INTO IRASAPI_SETUP VALUES ('API_URL', 'old'), ('PROXY', 'p1')");
        exec(*conn, "CREATE TABLE PAYHIST (EMP_NO CHAR(12), PERIOD CHAR(6), AMOUNT CURDOUBLE)");
        // The rows go in out of key order, so a test that sees them sorted knows the index fields
        // did it. 'Ea' is there for the searches that depend on upper and lower case.
        exec(*conn, "INSERT INTO PAYHIST VALUES ('E2', '202201', 5), ('E1', '202202', 2), ('E1', '202201', 1), "
                    "('E3', '202201', 7), ('Ea', '202203', 9)");
    }
    std::unique_ptr<db::Connection> conn;
};

// The upsert every setup writer does: find the row by its key, edit it or append it, post.
TEST_F(TableTest, FindKeyThenEditOrAppendAndPost)
{
    // The name is given in lower case with a file extension, and the table IRASAPI_SETUP must
    // still be found.
    db::Table t(*conn, "irasapi_setup.ADT");
    t.setIndexName("CODE");
    ASSERT_TRUE(t.open()) << t.lastError().toStdString();
    EXPECT_EQ(t.keyFields(), QStringList{"CODE"});
    for (const char* code : {"API_URL", "API_CLIENTID", "API_CLIENTSECRET"}) {
        // Only API_URL exists, so the first round edits and the other two append. With the two
        // rows of SetUp that makes 4 records.
        if (t.findKey({code}))
            ASSERT_TRUE(t.edit());
        else {
            ASSERT_TRUE(t.append());
            // The key is set for a new row only; a row found by its key already has it.
            ASSERT_TRUE(t.setValue("CODE", code));
        }
        ASSERT_TRUE(t.setValue("parameter", QString("value of ") + code));
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
        EXPECT_EQ(t.state(), db::Table::State::Browse);
        // After post() the cursor must stand on the row just stored, even though a new row takes
        // its place by index order.
        EXPECT_EQ(t.asString("CODE"), code);
    }
    EXPECT_EQ(t.recordCount(), 4);
    EXPECT_EQ(scalar(*conn, "SELECT PARAMETER FROM IRASAPI_SETUP WHERE CODE = 'API_URL'").toString(), "value of API_URL");
    EXPECT_EQ(scalar(*conn, "SELECT PARAMETER FROM IRASAPI_SETUP WHERE CODE = 'PROXY'").toString(), "p1");
    QStringList order;
    for (t.first(); !t.eof(); t.next())
        order << t.asString("CODE");
    EXPECT_EQ(order, (QStringList{"API_CLIENTID", "API_CLIENTSECRET", "API_URL", "PROXY"}));
}

TEST_F(TableTest, FailedPostKeepsTheRowInEditAndWritesNothing)
{
    db::Table t(*conn, "IRASAPI_SETUP");
    ASSERT_TRUE(t.open());
    // No edit() or append() has been called, so the table is in Browse state and a value cannot be
    // set.
    EXPECT_FALSE(t.setValue("CODE", "X"));
    ASSERT_TRUE(t.append());
    ASSERT_TRUE(t.setValue("CODE", "PROXY"));
    EXPECT_FALSE(t.post());
    EXPECT_TRUE(t.lastError().contains("UNIQUE")) << t.lastError().toStdString();
    // The row stays in Insert state after the failed post, so the user can correct the key or give
    // up with cancel().
    EXPECT_EQ(t.state(), db::Table::State::Insert);
    EXPECT_FALSE(t.setValue("NO_SUCH", 1));
    t.cancel();
    EXPECT_EQ(t.state(), db::Table::State::Browse);
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM IRASAPI_SETUP").toInt(), 2);
}

TEST_F(TableTest, EditOfARowDeletedMeanwhileIsRefusedAndKeepsTheTypedValue)
{
    db::Table t(*conn, "IRASAPI_SETUP");
    t.setIndexName("CODE");
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.findKey({"PROXY"}));
    ASSERT_TRUE(t.edit());
    ASSERT_TRUE(t.setValue("PARAMETER", "typed"));
    // The row disappears on the same connection while the table holds it in edit.
    exec(*conn, "DELETE FROM IRASAPI_SETUP WHERE CODE = 'PROXY'");
    EXPECT_FALSE(t.post());
    EXPECT_EQ(t.lastError(), "The record was deleted by another user.");
    EXPECT_EQ(t.lastRefusal(), db::Table::Refusal::DeletedByAnotherUser);
    // Unlike a row that was changed, a deleted one leaves the table in Edit state with the typed
    // text, because there is no stored row to reload.
    EXPECT_EQ(t.state(), db::Table::State::Edit);
    EXPECT_EQ(t.asString("PARAMETER"), "typed");
    // The refused post must not bring the row back: only API_URL remains.
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM IRASAPI_SETUP").toInt(), 1);
}

// Two users on one record: the second save must not join values computed from the old row to the
// first user's new ones.
TEST_F(TableTest, AnEditOfARowAnotherUserChangedIsRefusedAndTheRowReloaded)
{
    exec(*conn, "CREATE TABLE BENEFIT (EMPCODE CHAR(12), ANNUAL CURDOUBLE, SHARERS INTEGER, RESIDENCE CURDOUBLE, "
                "OCCP_FROM DATE, REMARK CHAR(20), NOTE CHAR(20))");
    // 10000.1 has no exact binary form, and REMARK is empty while NOTE is NULL. Each would make an
    // untouched row look changed if the comparison were careless.
    exec(*conn, "INSERT INTO BENEFIT VALUES ('E1', 10000.1, 1, 10000.1, '2022-01-01', '', NULL)");
    // The second user needs a connection of its own to the same folder, with its own copy of the
    // row.
    auto other = connectTo(freeFolder(), db::Kind::FreeTables, QString::fromLatin1(db::AdminUser));
    db::Table master(*conn, "BENEFIT");
    db::Table admin(*other, "BENEFIT");
    ASSERT_TRUE(master.open() && admin.open());

    // An edit of a row nobody else touched is stored: amounts, dates, empty text and NULL compare
    // as they were read.
    ASSERT_TRUE(master.edit());
    ASSERT_TRUE(master.setValue("NOTE", "checked"));
    ASSERT_TRUE(master.post()) << master.lastError().toStdString();

    // admin read the row before NOTE was stored, so it has to read again or its own edit would
    // start from an outdated row.
    ASSERT_TRUE(admin.refresh());
    ASSERT_TRUE(admin.edit());
    ASSERT_TRUE(admin.setValue("ANNUAL", 30000.0));
    ASSERT_TRUE(admin.post()) << admin.lastError().toStdString();

    // master still holds the row with the annual value 10000.1; edit() does not fetch the newer
    // one.
    ASSERT_TRUE(master.edit());
    ASSERT_TRUE(master.setValue("SHARERS", 2));
    ASSERT_TRUE(master.setValue("RESIDENCE", 5000.05));  // computed from the annual value read
    // The two users changed different columns, yet the post is refused: what counts is whether the
    // row is still the one that was read, not whether the edits overlap.
    EXPECT_FALSE(master.post());
    EXPECT_EQ(master.lastError(), db::Table::kChangedByAnotherUser);
    EXPECT_EQ(master.lastRefusal(), db::Table::Refusal::ChangedByAnotherUser);
    EXPECT_EQ(master.state(), db::Table::State::Browse);
    EXPECT_EQ(master.asDouble("ANNUAL"), 30000.0) << "the row is reloaded";
    EXPECT_EQ(master.asInt("SHARERS"), 1);
    // Neither SHARERS nor RESIDENCE was written, so a refused post stores nothing in part.
    EXPECT_EQ(scalar(*conn, "SELECT ANNUAL || '|' || SHARERS || '|' || RESIDENCE || '|' || NOTE FROM BENEFIT").toString(),
              "30000.0|1|10000.1|checked");

    // On the reloaded row the edit goes through.
    ASSERT_TRUE(master.edit());
    ASSERT_TRUE(master.setValue("SHARERS", 2));
    ASSERT_TRUE(master.post()) << master.lastError().toStdString();
    EXPECT_EQ(scalar(*conn, "SELECT SHARERS FROM BENEFIT").toInt(), 2);
}

// Two users begin the same new record: the first store stands, the second is refused with the rows
// reloaded, whatever else the other user did to the table meanwhile.
TEST_F(TableTest, ANewRecordOfAKeyAnotherUserMadeMeanwhileIsRefusedAndTheRowsReloaded)
{
    struct Case {
        const char* name;
        const char* meanwhile;  // the other user's change between append() and post(); empty: none
        bool stored;
        const char* rows;  // EMPCODE|TEL of the employee's rows afterwards
    };
    const Case cases[] = {
        {"nothing meanwhile", "", true, "E1|222"},
        {"the same record made", "INSERT INTO BENEFIT VALUES ('E1', 'O', 111)", false, "E1|111"},
        {"another employee's record made", "INSERT INTO BENEFIT VALUES ('E2', 'O', 111)", true, "E1|222"},
        {"the employee's amendment made", "INSERT INTO BENEFIT VALUES ('E1', 'A', 111)", true, "E1|222"},
    };
    auto other = connectTo(freeFolder(), db::Kind::FreeTables, QString::fromLatin1(db::AdminUser));
    exec(*conn, "CREATE TABLE BENEFIT (EMPCODE CHAR(12), DOCUMENT CHAR(1), TEL CURDOUBLE)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(*conn, "DELETE FROM BENEFIT");
        // A row of another document is there before: a row of the key that is no one else's new one.
        exec(*conn, "INSERT INTO BENEFIT VALUES ('E9', 'O', 5)");
        db::Table mine(*conn, "BENEFIT");
        const QVariantMap key{{"E", "E1"}, {"D", "O"}};
        mine.setFilter("EMPCODE = :E AND DOCUMENT = :D", key);
        // The record key is wider than the filter: it also takes in the E9 row. One row of the key
        // is thus present at append(), and post() must look for additional rows rather than for
        // any row at all.
        mine.setRecordKey("(EMPCODE = :E AND DOCUMENT = :D) OR EMPCODE = 'E9'", key);
        ASSERT_TRUE(mine.open()) << mine.lastError().toStdString();
        ASSERT_TRUE(mine.append());
        ASSERT_TRUE(mine.setValue("EMPCODE", "E1"));
        ASSERT_TRUE(mine.setValue("DOCUMENT", "O"));
        ASSERT_TRUE(mine.setValue("TEL", 222));
        // The other user's change falls between append() and post(), the gap in which a second
        // record of the same key can arise.
        if (*c.meanwhile)
            exec(*other, c.meanwhile);
        // Only the second case adds a row that fits the key. E2 is another employee, and the
        // amendment of E1 has document A instead of O.
        EXPECT_EQ(mine.post(), c.stored) << mine.lastError().toStdString();
        EXPECT_EQ(mine.lastRefusal(), c.stored ? db::Table::Refusal::None : db::Table::Refusal::MadeByAnotherUser);
        EXPECT_EQ(mine.lastError(), c.stored ? QString() : db::Table::kMadeByAnotherUser);
        EXPECT_EQ(mine.state(), db::Table::State::Browse);
        // The filter leaves out E9 and the other user's unrelated rows, so one row shows in each
        // case: my own if it was stored, the other user's if mine was refused.
        ASSERT_EQ(mine.recordCount(), 1) << "the rows are read again";
        EXPECT_EQ(mine.asString("EMPCODE") + '|' + QString::number(mine.asDouble("TEL")), c.rows);
        // The part after the bar is the expected TEL. Had both records been stored, the text would
        // hold two numbers.
        EXPECT_EQ(scalar(*conn, "SELECT GROUP_CONCAT(CAST(TEL AS INTEGER), ' ') FROM BENEFIT WHERE EMPCODE = 'E1' AND DOCUMENT = 'O'").toString(),
                  QString(c.rows).section('|', 1));
        // Neither a stored nor a refused post may leave a transaction open, which could block the
        // other connection.
        EXPECT_FALSE(conn->inTransaction());
    }
}

// A new row put back after its store failed is the one the user began: another user's row of the key
// made since the first append() refuses it, where a row begun now counts that row as there before.
TEST_F(TableTest, ANewRowPutBackAfterAFailedStoreCountsTheKeysRowsOfItsFirstBeginning)
{
    struct Case {
        const char* name;
        db::Table::Begun begun;
        bool stored;
        const char* rows;  // TEL of the key's rows afterwards
    };
    const Case cases[] = {
        {"put back", db::Table::Begun::Earlier, false, "111"},
        {"begun anew", db::Table::Begun::Now, true, "111 222"},
    };
    auto other = connectTo(freeFolder(), db::Kind::FreeTables, QString::fromLatin1(db::AdminUser));
    exec(*conn, "CREATE TABLE BENEFIT (EMPCODE CHAR(12), DOCUMENT CHAR(1), TEL CURDOUBLE)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(*conn, "DELETE FROM BENEFIT");
        db::Table mine(*conn, "BENEFIT");
        mine.setRecordKey("EMPCODE = 'E1'", {});
        ASSERT_TRUE(mine.open()) << mine.lastError().toStdString();
        // This first append() is the moment that matters: no row of the key exists yet.
        ASSERT_TRUE(mine.append());
        // The store failed and was rolled back; meanwhile the other user made the record.
        exec(*other, "INSERT INTO BENEFIT VALUES ('E1', 'O', 111)");
        ASSERT_TRUE(mine.refresh());
        // With Begun::Earlier the count of 0 from the first append() still holds, so the one row
        // found at post() is new and refuses the store. With Begun::Now the row is counted as
        // already there, and 222 is stored beside 111.
        ASSERT_TRUE(mine.append(c.begun));
        ASSERT_TRUE(mine.setValue("EMPCODE", "E1"));
        ASSERT_TRUE(mine.setValue("TEL", 222));
        EXPECT_EQ(mine.post(), c.stored) << mine.lastError().toStdString();
        EXPECT_EQ(mine.lastRefusal(), c.stored ? db::Table::Refusal::None : db::Table::Refusal::MadeByAnotherUser);
        EXPECT_EQ(scalar(*conn, "SELECT GROUP_CONCAT(T, ' ') FROM (SELECT CAST(TEL AS INTEGER) AS T FROM BENEFIT ORDER BY T)").toString(), QString(c.rows));
    }
}

TEST_F(TableTest, LocateWithCaseAndPartialOptions)
{
    db::Table t(*conn, "PAYHIST");
    // The order decides which of several matches locate() and findKey() stop at: E1 202201, E1
    // 202202, E2, E3, Ea.
    t.setIndexFields("EMP_NO;PERIOD");
    ASSERT_TRUE(t.open());
    struct Case {
        QString fields;
        QVariantList values;
        db::LocateOptions options;
        bool found;
        QString period;
    } cases[] = {
        {"EMP_NO;PERIOD", {"E1", "202202"}, {}, true, "202202"},
        {"emp_no", {"ea"}, {}, false, {}},
        {"EMP_NO", {"ea"}, {true, false}, true, "202203"},
        {"PERIOD", {"2022"}, {false, true}, true, "202201"},
        {"AMOUNT", {7}, {}, true, "202201"},
        {"PERIOD", {"2022"}, {}, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.locate(c.fields, c.values, c.options), c.found) << c.fields.toStdString();
        if (c.found) {
            EXPECT_EQ(t.asString("PERIOD"), c.period) << c.fields.toStdString();
        }
    }
    // An unknown column also answers false, so lastError() is what tells it from a value that was
    // not found.
    EXPECT_FALSE(t.locate("NOPE", {1}));
    EXPECT_TRUE(t.lastError().contains("no column NOPE"));
    // One value for a key of two fields is enough and leads to the first row of E1.
    ASSERT_TRUE(t.findKey({"E1"}));
    EXPECT_EQ(t.asString("PERIOD"), "202201");
    // E1 exists and so does 202203, but in different rows; all the values given must match in one
    // row.
    EXPECT_FALSE(t.findKey({"E1", "202203"}));
}

TEST_F(TableTest, RangeAndFilterLimitTheRows)
{
    db::Table t(*conn, "PAYHIST");
    t.setIndexFields("EMP_NO;PERIOD");
    // Both ends belong to the range and may name just the leading field: two rows of E1 and one of
    // E2.
    t.setRange({"E1"}, {"E2"});
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.recordCount(), 3);
    // The ends are compared as whole keys, not field by field. From E1 202202 to E3 202201 lie E1
    // 202202, E2 202201 and E3 202201, although the end period is smaller than the start period.
    // On an open table the new range shows after refresh().
    t.setRange({"E1", "202202"}, {"E3", "202201"});
    ASSERT_TRUE(t.refresh());
    EXPECT_EQ(t.recordCount(), 3);
    // The range has to go first, or it would go on limiting the rows that the filter lets through.
    // The amounts 5, 7 and 9 are above 4.
    t.cancelRange();
    t.setFilter("AMOUNT > :MIN", {{"MIN", 4}});
    ASSERT_TRUE(t.refresh());
    EXPECT_EQ(t.recordCount(), 3);
    ASSERT_TRUE(t.first());
    // The filter keeps the index order, so E2 comes first now that both rows of E1 are out.
    EXPECT_EQ(t.asString("EMP_NO"), "E2");
}

TEST_F(TableTest, RemoveMovesToTheNextRow)
{
    db::Table t(*conn, "PAYHIST");
    t.setIndexFields("EMP_NO;PERIOD");
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.findKey({"E1", "202202"}));
    ASSERT_TRUE(t.remove());
    EXPECT_EQ(t.recordCount(), 4);
    // The removed row was the second in key order, and the cursor takes the one that followed it
    // instead of returning to the start.
    EXPECT_EQ(t.asString("EMP_NO"), "E2");
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM PAYHIST WHERE EMP_NO = 'E1'").toInt(), 1);
}

TEST_F(TableTest, EncryptedTableOpensOnlyWithItsPassword)
{
    ASSERT_TRUE(db::markEncrypted(*conn, "PAYHIST"));
    db::Table t(*conn, "PAYHIST");
    EXPECT_FALSE(t.open());
    EXPECT_TRUE(t.lastError().contains("encrypted"));
    // The same object may try again once it has the password, and the edit below shows that it
    // serves for writing as well as reading.
    t.setPassword(TablePw);
    ASSERT_TRUE(t.open()) << t.lastError().toStdString();
    ASSERT_TRUE(t.first());
    ASSERT_TRUE(t.edit());
    ASSERT_TRUE(t.setValue("AMOUNT", 99));
    ASSERT_TRUE(t.post()) << t.lastError().toStdString();
}

TEST_F(TableTest, MissingTableOrIndexIsAClearError)
{
    db::Table t(*conn, "NOPE");
    EXPECT_FALSE(t.open());
    EXPECT_EQ(t.lastError(), "The table NOPE does not exist.");
    db::Table u(*conn, "PAYHIST");
    // A wrong index name is only reported by open(), which then leaves the table closed rather
    // than opening it unsorted.
    u.setIndexName("NOINDEX");
    EXPECT_FALSE(u.open());
    EXPECT_EQ(u.lastError(), "The index NOINDEX of the table PAYHIST does not exist.");
    EXPECT_FALSE(u.isOpen());
}

} // namespace
