/*
 * Exercises the db functions that change a company database's structure: columns, indexes, table
 * properties and stored passwords. SetUp gives each test a new dictionary company with one table
 * of three rows, reached through the shared connection conn. A test calls the function under test,
 * then reads the schema and the rows back through the same connection, so a call that reports
 * success without doing its work still fails. Tests about a lesser user open a second connection
 * to the same file with connectTo.
 */
#include "DbFixture.h"

#include <sqlite3.h>

using namespace dbtest;

namespace {

class AdminTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        conn = newCompany(db::Kind::Dictionary);
        // The table holds what a rebuild could lose: an autoincrement key, a NOT NULL column, a
        // default and a UNIQUE constraint over two columns.
        exec(*conn, "CREATE TABLE IRASAPI_DTL (AUTO_INC INTEGER PRIMARY KEY AUTOINCREMENT, RECORDID INTEGER, "
                    "EMPCODE CHAR(12) NOT NULL, ID CHAR(20), BONUS DOUBLE DEFAULT 0, UNIQUE (RECORDID, EMPCODE))");
        // The rows get the keys 1, 2 and 3. RECORDID 1 occurs twice, which the constraint allows
        // because EMPCODE differs. BONUS is given as a number, as the text '7' and as NULL, so a
        // type change meets all three.
        exec(*conn, "INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, ID, BONUS) VALUES (1, 'E1', 'S1234567D', 10.125), "
                    "(1, 'E2', NULL, '7'), (2, 'E1', 'T0000001A', NULL)");
    }
    std::unique_ptr<db::Connection> conn;
};

TEST_F(AdminTest, AddedColumnsGetTheDeclaredTypesAndSizesOfTheirCodes)
{
    // One added column: what is passed to addColumn, then what db::column must report. The size
    // matters for code C only, where 8 becomes CHAR(8) with a data size of 8; the other codes pass
    // 0.
    struct Case {
        const char* column;
        const char* code;
        int size;
        const char* declared;
        db::FieldType type;
        int dataSize;
    } cases[] = {
        {"ACTIVE", "C", 1, "CHAR(1)", db::FieldType::String, 1},
        {"USERID_IR8AR", "C", 8, "CHAR(8)", db::FieldType::String, 8},
        {"GROSSWAGE", "$", 0, "CURDOUBLE", db::FieldType::Currency, 8},
        {"RATE", "Z", 0, "DOUBLE", db::FieldType::Double, 8},
        {"REVISION", "I", 0, "INTEGER", db::FieldType::Integer, 4},
        {"PAIDCPF", "L", 0, "LOGICAL", db::FieldType::Logical, 1},
        {"SEND_DATE", "D", 0, "DATE", db::FieldType::Date, 4},
        {"SEND_TIME", "T", 0, "TIME", db::FieldType::Time, 4},
        {"SUB_DATE", "TS", 0, "TIMESTAMP", db::FieldType::TimeStamp, 8},
        {"REPORT", "B", 0, "BLOB", db::FieldType::Blob, 0},
        {"NOTE", "MEMO", 0, "MEMO TEXT", db::FieldType::Memo, 0},
    };
    for (const Case& c : cases) {
        QString error;
        // The table is named with its .ADT extension here and in lower case on the next call; both
        // must reach the same table.
        ASSERT_TRUE(db::addColumn(*conn, "IRASAPI_DTL.ADT", c.column, c.code, c.size, &error)) << error.toStdString();
        const auto info = db::column(*conn, "irasapi_dtl", c.column);
        ASSERT_TRUE(info.has_value()) << c.column;
        EXPECT_EQ(info->declaredType, c.declared) << c.column;
        EXPECT_EQ(info->type, c.type) << c.column;
        EXPECT_EQ(info->dataSize, c.dataSize) << c.column;
    }
    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "AUTO_INC")->type, db::FieldType::AutoInc);
    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "RECORDID")->type, db::FieldType::Integer);
    // Rows that were there before the column was added hold NULL in it, hence all three are
    // counted.
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM IRASAPI_DTL WHERE ACTIVE IS NULL").toInt(), 3);

    QString error;
    // Four refusals: a column that exists, an unknown type code, a missing table, and a column
    // name that is more than a plain name.
    EXPECT_FALSE(db::addColumn(*conn, "IRASAPI_DTL", "ACTIVE", "C", 1, &error));
    EXPECT_TRUE(error.contains("already has a column ACTIVE"));
    EXPECT_FALSE(db::addColumn(*conn, "IRASAPI_DTL", "X", "Q", 1, &error));
    EXPECT_FALSE(db::addColumn(*conn, "NO_TABLE", "X", "C", 1, &error));
    EXPECT_FALSE(db::addColumn(*conn, "IRASAPI_DTL", "X; DROP TABLE Y", "C", 1, &error));
}

TEST_F(AdminTest, TypeChangeRebuildKeepsDataConstraintsAndIndexes)
{
    // Both indexes are made before the type changes, so the rebuild has to bring them back. The
    // unique one over ID accepts the row without an ID, as SQLite treats NULLs as distinct.
    ASSERT_TRUE(db::createIndex(*conn, "IRASAPI_DTL", "EMPCODE", "EMPCODE"));
    ASSERT_TRUE(db::createIndex(*conn, "IRASAPI_DTL", "NRIC", "ID", true));
    QString error;
    ASSERT_TRUE(db::changeColumnType(*conn, "IRASAPI_DTL", "BONUS", "$", 0, &error)) << error.toStdString();
    // This second rebuild starts from the result of the first, and its column is part of the
    // UNIQUE constraint.
    ASSERT_TRUE(db::changeColumnType(*conn, "IRASAPI_DTL", "RECORDID", "C", 4, &error)) << error.toStdString();

    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "BONUS")->declaredType, "CURDOUBLE");
    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "RECORDID")->declaredType, "CHAR(4)");
    EXPECT_TRUE(db::column(*conn, "IRASAPI_DTL", "EMPCODE")->notNull);
    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "AUTO_INC")->type, db::FieldType::AutoInc);

    db::Query q(*conn);
    // TYPEOF gives the storage class of each value, so it shows that the stored data was converted
    // and not just the declaration.
    q.setSql("SELECT AUTO_INC, RECORDID, TYPEOF(RECORDID) AS RT, BONUS, TYPEOF(BONUS) AS BT, ID FROM IRASAPI_DTL "
             "ORDER BY AUTO_INC");
    ASSERT_TRUE(q.open());
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.asInt("AUTO_INC"), 1);
    EXPECT_EQ(q.asString("RECORDID"), "1");
    EXPECT_EQ(q.asString("RT"), "text");
    EXPECT_DOUBLE_EQ(q.asDouble("BONUS"), 10.125);
    q.next();
    // The second row's '7' reads back as a real number.
    EXPECT_EQ(q.asString("BT"), "real");
    EXPECT_TRUE(q.isNull("ID"));
    q.next();
    EXPECT_TRUE(q.isNull("BONUS"));

    QStringList names;
    // Origin "c" marks indexes made by CREATE INDEX, which leaves out the one SQLite keeps for the
    // UNIQUE constraint. A trailing "!" stands for unique, as in NRIC=ID!.
    for (const db::IndexInfo& i : db::indexes(*conn, "IRASAPI_DTL"))
        if (i.origin == "c")
            names << i.name + "=" + i.expression() + (i.unique ? "!" : "");
    EXPECT_EQ(names, (QStringList{"EMPCODE=EMPCODE", "NRIC=ID!"}));
    // The table's own UNIQUE constraint survived the rebuild.
    db::Query dup(*conn);
    dup.setSql("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE) VALUES ('1', 'E1')");
    EXPECT_FALSE(dup.exec());
    // And the autoincrement goes on after the highest key.
    exec(*conn, "INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE) VALUES ('9', 'E9')");
    // The rows kept the keys 1 to 3 and the refused insert used none, so the new row gets 4.
    EXPECT_EQ(scalar(*conn, "SELECT MAX(AUTO_INC) FROM IRASAPI_DTL").toInt(), 4);
}

TEST_F(AdminTest, RefusedRebuildChangesNothing)
{
    auto user = connectTo(dictionaryPath(), db::Kind::Dictionary, "PENDRA8");
    // With full rights on the rows granted, the refusal below can only concern the structure.
    ASSERT_TRUE(db::GrantTableRights(*conn, "IRASAPI_DTL"));
    QString error;
    EXPECT_FALSE(db::changeColumnType(*user, "IRASAPI_DTL", "BONUS", "$", 0, &error));
    EXPECT_TRUE(error.contains("PENDRA8")) << error.toStdString();
    // A refused change must not leave a transaction open on the user's connection, nor a
    // half-built table in the file.
    EXPECT_FALSE(user->inTransaction());
    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "BONUS")->declaredType, "DOUBLE");
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM IRASAPI_DTL").toInt(), 3);
    EXPECT_FALSE(db::tableExists(*conn, "IRASAPI_DTL__KOVRA_REBUILD"));

    EXPECT_FALSE(db::changeColumnType(*conn, "IRASAPI_DTL", "NO_COLUMN", "I", 0, &error));
    EXPECT_TRUE(error.contains("no column NO_COLUMN"));
}

TEST_F(AdminTest, AutoIncColumnAddedByRebuildNumbersTheRows)
{
    exec(*conn, "CREATE TABLE IRASAPI_LOG (STATUS CHAR(15), MSG MEMO TEXT)");
    exec(*conn, "INSERT INTO IRASAPI_LOG VALUES ('A', 'x'), ('B', 'y')");
    QString error;
    // SQLite allows AUTOINCREMENT only on an INTEGER PRIMARY KEY, which ALTER TABLE cannot add, so
    // this column needs a rebuild of the table.
    ASSERT_TRUE(db::addColumn(*conn, "IRASAPI_LOG", "ID", "+", 0, &error)) << error.toStdString();
    EXPECT_EQ(db::column(*conn, "IRASAPI_LOG", "ID")->type, db::FieldType::AutoInc);
    EXPECT_EQ(scalar(*conn, "SELECT GROUP_CONCAT(ID || STATUS, ',') FROM (SELECT ID, STATUS FROM IRASAPI_LOG ORDER BY STATUS)")
                  .toString(),
              "1A,2B");
}

TEST_F(AdminTest, IndexesAreCreatedListedReplacedAndDroppedByName)
{
    ASSERT_TRUE(db::createIndex(*conn, "IRASAPI_DTL", "RECORDID", "RECORDID"));
    ASSERT_TRUE(db::createIndex(*conn, "irasapi_dtl.adt", "EMPCODE", "EMPCODE"));
    // Creating an index under a name already used replaces it: EMPCODE now covers two columns,
    // separated by a semicolon.
    ASSERT_TRUE(db::createIndex(*conn, "IRASAPI_DTL", "EMPCODE", "EMPCODE;ID"));
    // The physical name puts the table before the index name, as in IRASAPI_DTL__EMPCODE. Index
    // names are unique across a whole SQLite database, so the prefix lets two tables each have an
    // index EMPCODE.
    auto created = [&] {
        QStringList out;
        for (const db::IndexInfo& i : db::indexes(*conn, "IRASAPI_DTL"))
            if (i.origin == "c")
                out << i.physicalName + ":" + i.name + "=" + i.expression();
        return out;
    };
    EXPECT_EQ(created(), (QStringList{"IRASAPI_DTL__EMPCODE:EMPCODE=EMPCODE;ID", "IRASAPI_DTL__RECORDID:RECORDID=RECORDID"}));

    QString error;
    ASSERT_TRUE(db::dropIndex(*conn, "IRASAPI_DTL", "empcode", &error)) << error.toStdString();
    EXPECT_EQ(created(), QStringList{"IRASAPI_DTL__RECORDID:RECORDID=RECORDID"});
    EXPECT_FALSE(db::dropIndex(*conn, "IRASAPI_DTL", "EMPCODE", &error));
    EXPECT_EQ(error, "The index EMPCODE of the table IRASAPI_DTL does not exist.");
    EXPECT_FALSE(db::createIndex(*conn, "IRASAPI_DTL", "BAD", "EMPCODE;NOPE", false, &error));
    EXPECT_TRUE(error.contains("no column NOPE"));
    EXPECT_EQ(created().size(), 1);
    // The table's UNIQUE constraint is listed but is not ours to drop.
    EXPECT_FALSE(db::dropIndex(*conn, "IRASAPI_DTL", "sqlite_autoindex_IRASAPI_DTL_1", &error));
}

TEST_F(AdminTest, SystemProcedureEquivalents)
{
    // Holds only while the connection runs on the same SQLite version as the library this test
    // links.
    EXPECT_EQ(db::engineVersion(*conn), QString::fromLatin1(sqlite3_libversion()));
    EXPECT_TRUE(db::setStatementLimit(*conn, 0));
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM IRASAPI_DTL").toInt(), 3);
    ASSERT_TRUE(db::modifyTableProperty(*conn, "E_IRAS", "Table_Auto_Create", "True", "APPEND_FAIL", "E_IRASfail"));
    // Differs from the call above in extension and letter case, yet must update the same row, so
    // one row is counted below.
    ASSERT_TRUE(db::modifyTableProperty(*conn, "E_IRAS.ADT", "TABLE_AUTO_CREATE", "False"));
    EXPECT_EQ(db::tableProperty(*conn, "e_iras", "table_auto_create"), "False");
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM _ads_table_props").toInt(), 1);
    // The property table read just above is in the same file but is not listed as a table of the
    // company.
    EXPECT_EQ(db::tables(*conn), QStringList{"IRASAPI_DTL"});
}

TEST_F(AdminTest, StoredPasswordCanBeChangedByTheAdministratorOnly)
{
    auto user = connectTo(dictionaryPath(), db::Kind::Dictionary, "PENDRA8");
    QString error;
    // Even a user's own password is out of reach without the administrator.
    EXPECT_FALSE(db::setUserPassword(*user, "PENDRA8", "mine", &error));
    ASSERT_TRUE(db::setUserPassword(*conn, "pendra8", "NewPass", &error)) << error.toStdString();
    // Passwords are checked at login, so the change shows on reconnecting: the old one fails, the
    // new one works.
    EXPECT_FALSE(user->reconnectAs("PENDRA8", UserPw));
    EXPECT_TRUE(user->reconnectAs("PENDRA8", "NewPass"));
    EXPECT_FALSE(db::setUserPassword(*conn, "NOBODY", "x", &error));
}

} // namespace
