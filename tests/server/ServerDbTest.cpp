// The database layer on a PostgreSQL server: logins of the two roles, their rights, the identity
// column, the column types, the catalog, the dialect's calls and the write lock.
#include "TestServer.h"

#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/InsertRows.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// createCompanyDatabase() receives AdminPw and UserPw as the passwords of the two logins, while
// SecurityPw and TablePw reach the layer only through the password providers. The values must
// differ from one another: the tests tell by them which password was accepted, such as SecurityPw
// opening PASS where TablePw is refused.
const QString AdminPw = QStringLiteral("Admin1234");
const QString UserPw = QStringLiteral("PayrollUser");
const QString SecurityPw = QStringLiteral("Sec-Pass-01");
const QString TablePw = QStringLiteral("Tbl98765");

// The fixture gives a test a database name of its own but creates nothing until company() is first
// called. Tests then open sessions through company() and use exec() and column() for plain
// statements. The connections belong to the fixture, so references to them hold until TearDown()
// closes them and drops the database.
class ServerDb : public ::testing::Test {
protected:
    // A server that failed to start ends the test here with its own message. The password
    // providers are global to the layer, which is why they are set for the test and cleared again
    // in TearDown().
    void SetUp() override
    {
        ASSERT_TRUE(servertest::testServer().error.isEmpty()) << servertest::testServer().error.toStdString();
        db::setPasswordProviders({[] { return TablePw; }, [] { return SecurityPw; }});
        database = servertest::uniqueDatabaseName(QStringLiteral("layer"));
    }
    void TearDown() override
    {
        // The sessions must end before the drop, because PostgreSQL refuses to drop a database
        // that still has sessions in it. This also ends the references that company() handed out.
        connections.clear();
        db::setPasswordProviders({});
        // The rule is global too. Left in place it would open password-protected tables for the
        // tests that run after this one.
        db::setTablePasswordRule({});
        QString error;
        // The drop is expected to succeed even when company() was never called, as in the test of
        // the unreachable server, where no database was created under this name.
        EXPECT_TRUE(db::dropServerCompanyDatabase(servertest::serverAddress(database), &error)) << error.toStdString();
    }

    // Returns a connection that is set up but not yet connected, so that a test can change it
    // first or expect connect() to fail. The first call also creates the database with the kind it
    // is given. On later calls the kind only says what the connection expects, which is how a
    // mismatch is provoked.
    db::Connection& company(db::Kind kind, const QString& user, const QString& password = {})
    {
        if (!created) {
            QString error;
            // A failure here is only recorded and the connection is still returned, since a
            // function that returns a value cannot use the ASSERT macros. The test then usually
            // stops at its own connect().
            EXPECT_TRUE(db::createCompanyDatabase(servertest::address(database), kind, AdminPw, UserPw, &error))
                << error.toStdString();
            created = true;
        }
        auto c = std::make_unique<db::Connection>(QStringLiteral("AdsConnection1"));
        c->setKind(kind);
        c->setConnectPath(servertest::address(database));
        c->setUserName(user);
        // An empty password stands for the right one of the user, so this helper cannot try a
        // login with an empty password; a wrong one has to be given as text.
        c->setPassword(password.isEmpty() ? (user == QLatin1String(db::AdminUser) ? AdminPw : UserPw) : password);
        connections.push_back(std::move(c));
        // The vector holds pointers, so when a later call makes it grow, the connections
        // themselves stay where they are and references returned earlier remain valid.
        return *connections.back();
    }

    // Runs one statement and gives its success back instead of asserting it, because many tests
    // expect a refusal. The caller chooses the macro.
    static bool exec(db::Connection& conn, const QString& sql, const QVariantMap& binds = {}, QString* error = nullptr)
    {
        db::Query q(conn);
        q.setSql(sql);
        q.bindAll(binds);
        const bool ok = q.exec();
        // The text is overwritten on success as well, so a message has to be checked before the
        // same variable goes into another call.
        if (error)
            *error = q.lastError();
        return ok;
    }

    // Reads the first column of the result as texts, in the order of the query. A NULL comes out
    // as an empty text, so tests that must tell the two apart use isNull() on a query or COALESCE
    // in the SQL. An empty result gives an empty list.
    static QStringList column(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(conn);
        q.setSql(sql);
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.value(0).toString();
        return out;
    }

    QString database;
    // Set after the first attempt to create the database, whether or not it succeeded, so that a
    // second connection joins the existing database instead of trying to create it again.
    bool created = false;
    std::vector<std::unique_ptr<db::Connection>> connections;
};

TEST_F(ServerDb, EachUserLogsOnAsItsRoleAndAWrongPasswordIsRefusedNamingTheServer)
{
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    EXPECT_EQ(admin.connectionType().toStdString(), "Remote");
    EXPECT_EQ(db::engineOf(admin), db::Engine::PostgreSQL);
    EXPECT_FALSE(db::engineVersion(admin).isEmpty());

    db::Connection& payroll = company(db::Kind::Dictionary, QString::fromLatin1(db::PayrollUser));
    ASSERT_TRUE(payroll.connect()) << payroll.lastError().toStdString();

    // The kind and the user are right here, so the password alone can be the cause of the refusal.
    db::Connection& wrong = company(db::Kind::Dictionary, QString::fromLatin1(db::PayrollUser), QStringLiteral("not-it"));
    ASSERT_FALSE(wrong.connect());
    const std::string message = wrong.lastError().toStdString();
    EXPECT_NE(message.find("refused the login of user PENDRA8"), std::string::npos) << message;
    // The message must name the server as well as the user, so the text is compared with the name
    // that the address itself gives and not with a fixed one.
    EXPECT_NE(message.find(servertest::serverAddress(database).serverName().toStdString()), std::string::npos) << message;

    // A connection that expects the other kind of company database is refused as on SQLite.
    db::Connection& freeKind = company(db::Kind::FreeTables, QString::fromLatin1(db::PayrollUser));
    // The first company() call made this database a Dictionary, and the default password is right,
    // so only the expected kind differs.
    ASSERT_FALSE(freeKind.connect());
    EXPECT_NE(freeKind.lastError().indexOf(QLatin1String("Database kind mismatch")), -1) << freeKind.lastError().toStdString();
}

TEST_F(ServerDb, AServerThatCannotBeReachedIsNamedWithTheCause)
{
    db::Connection conn;
    db::ServerAddress nowhere = servertest::serverAddress(QStringLiteral("kovra_demo"));
    // The PostgreSQL client library takes a host that begins with a slash as the folder of a local
    // socket. A folder that does not exist therefore fails without a name lookup or a network
    // wait.
    nowhere.host = QStringLiteral("/nonexistent-kovra-socket-folder");
    conn.setConnectPath(nowhere.text());
    conn.setPassword(UserPw);
    ASSERT_FALSE(conn.connect());
    const std::string message = conn.lastError().toStdString();
    EXPECT_NE(message.find("The database server /nonexistent-kovra-socket-folder:"), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be reached"), std::string::npos) << message;
}

TEST_F(ServerDb, ThePayrollUserOfADictionaryHasTheGrantedRightsAndNoSchemaChanges)
{
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    QString error;
    // The table is created with the file extension in its name and used below as GRANTED and
    // granted, so the extension must be dropped and the case ignored for the statements that
    // follow to find it.
    ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE \"GRANTED.ADT\" (CODE CHAR(4))"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE HIDDEN (CODE CHAR(4))"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(exec(admin, QStringLiteral("INSERT INTO GRANTED (CODE) VALUES ('A')"), {}, &error)) << error.toStdString();
    // The three writing rights are switched off and the rest keeps its default, which leaves
    // reading. HIDDEN gets no grant at all and serves as the table that must stay closed.
    db::TableRights readOnly;
    readOnly.update = readOnly.insert = readOnly.remove = false;
    ASSERT_TRUE(db::GrantTableRights(admin, QStringLiteral("granted"), readOnly, QString::fromLatin1(db::PayrollUser), &error))
        << error.toStdString();

    db::Connection& payroll = company(db::Kind::Dictionary, QString::fromLatin1(db::PayrollUser));
    ASSERT_TRUE(payroll.connect()) << payroll.lastError().toStdString();
    EXPECT_EQ(column(payroll, QStringLiteral("SELECT CODE FROM granted")), QStringList{QStringLiteral("A")});
    // hasRight() is what the program asks before it offers an action; the statements below show
    // that the server itself refuses in the same way, whatever the program asked.
    EXPECT_TRUE(payroll.hasRight(QStringLiteral("GRANTED"), QStringLiteral("Select")));
    EXPECT_FALSE(payroll.hasRight(QStringLiteral("GRANTED"), QStringLiteral("Insert")));
    struct Refused {
        const char* sql;
    };
    // The list goes from a write to a readable table, through a read of a table without a grant,
    // to creating, altering and dropping tables. Owning nothing, the payroll user must fail at the
    // last three even on the table it may read.
    for (const Refused& r : {Refused{"INSERT INTO GRANTED (CODE) VALUES ('B')"}, Refused{"SELECT * FROM HIDDEN"},
                             Refused{"CREATE TABLE MINE (A CHAR(1))"}, Refused{"ALTER TABLE GRANTED ADD COLUMN X CHAR(1)"},
                             Refused{"DROP TABLE GRANTED"}}) {
        EXPECT_FALSE(exec(payroll, QString::fromLatin1(r.sql), {}, &error)) << r.sql;
        // The server's insufficient_privilege, whichever words it gives.
        EXPECT_NE(error.indexOf(QLatin1String("(42501)")), -1) << error.toStdString();
    }
    // The administrator looks again after the refusals: the one row is still there, so neither the
    // insert nor the drop left a trace.
    EXPECT_EQ(column(admin, QStringLiteral("SELECT CODE FROM GRANTED")), QStringList{QStringLiteral("A")});
}

TEST_F(ServerDb, FreeTablesAreGatedByTheirTablePasswordsAsOnSqlite)
{
    // Being the first call, this one creates the database as free tables, so the payroll user
    // needs no grants below.
    db::Connection& payroll = company(db::Kind::FreeTables, QString::fromLatin1(db::PayrollUser));
    ASSERT_TRUE(payroll.connect()) << payroll.lastError().toStdString();
    QString error;
    // Free tables have no users: the payroll user creates and changes tables itself.
    ASSERT_TRUE(exec(payroll, QStringLiteral("CREATE TABLE PASS (ID CHAR(8), PASSWORD CHAR(20))"), {}, &error))
        << error.toStdString();
    ASSERT_TRUE(exec(payroll, QStringLiteral("CREATE TABLE CODE (CODE CHAR(8))"), {}, &error)) << error.toStdString();
    // From here on PASS needs a password although no rule supplies one yet, so the statements that
    // follow are expected to fail. CODE is left unmarked for comparison.
    ASSERT_TRUE(db::markEncrypted(payroll, QStringLiteral("PASS.ADT"), std::nullopt, &error)) << error.toStdString();

    // The quoted name must be recognised as the table just like the bare one, or quoting would get
    // round the password.
    EXPECT_FALSE(exec(payroll, QStringLiteral("SELECT * FROM \"PASS\""), {}, &error));
    EXPECT_NE(error.indexOf(QLatin1String("The table PASS is encrypted")), -1) << error.toStdString();
    // The table stands in a join here, in lower case and with an alias. One protected table is
    // enough to refuse the whole statement.
    EXPECT_FALSE(exec(payroll, QStringLiteral("SELECT c.CODE FROM CODE c JOIN pass p ON p.ID = c.CODE"), {}, &error));
    // A text that only mentions the name is no use of the table.
    EXPECT_TRUE(exec(payroll, QStringLiteral("SELECT CODE FROM CODE WHERE CODE = 'PASS'"), {}, &error)) << error.toStdString();

    // A password set on the query itself is checked too. TablePw is a valid password of this setup
    // but not that of PASS, so the answer is that it is not valid, not that the table is
    // encrypted.
    db::Query wrong(payroll);
    wrong.setSql(QStringLiteral("SELECT * FROM PASS"));
    wrong.setTablePassword(QStringLiteral("PASS"), TablePw);
    EXPECT_FALSE(wrong.open());
    EXPECT_NE(wrong.lastError().indexOf(QLatin1String("is not valid")), -1) << wrong.lastError().toStdString();

    // The rule is asked by table name and gives the matching password for PASS and none for other
    // tables. With it in place the same kind of statement that failed above goes through without a
    // password on the query.
    db::setTablePasswordRule([](const QString& table) {
        return table == QLatin1String("PASS") ? db::TablePassword(SecurityPw) : db::TablePassword();
    });
    EXPECT_TRUE(exec(payroll, QStringLiteral("INSERT INTO PASS (ID, PASSWORD) VALUES ('MASTER', 'x')"), {}, &error))
        << error.toStdString();
    EXPECT_EQ(column(payroll, QStringLiteral("SELECT ID FROM PASS")), QStringList{QStringLiteral("MASTER")});
}

TEST_F(ServerDb, ColumnsKeepWhatWasWrittenAndNoResultShowsTheIdentityColumn)
{
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    QString error;
    // AV/RENT holds a slash and must be quoted in SQL. It is never written, so it also stands for
    // a column that the inserts leave out.
    ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE T (CODE CHAR(2), AMOUNT CURDOUBLE, PAID DATE, FLAG LOGICAL, "
                                           "\"AV/RENT\" CURDOUBLE)"),
                     {}, &error))
        << error.toStdString();
    struct Row {
        QVariant code;
        QVariant amount;
        QVariant paid;
    };
    // The rows carry the cases where the two databases could part: PostgreSQL would by itself
    // reject six characters in CHAR(2) and pad a shorter text with blanks, while this layer must
    // store both as they came.
    const Row rows[] = {
        {QStringLiteral("ABCDEF"), 1234.5678, QDate(2022, 12, 31)},  // longer than CHAR(2): kept whole
        {QStringLiteral("A "), -0.0001, QVariant()},                  // a trailing blank kept, none added
        {QString(), 0.0, QDate(2022, 2, 1)},                          // empty text is NULL
    };
    for (const Row& r : rows)
        ASSERT_TRUE(exec(admin, QStringLiteral("INSERT INTO T (CODE, AMOUNT, PAID, FLAG) VALUES (:C, :A, :P, :F)"),
                         {{QStringLiteral("C"), r.code}, {QStringLiteral("A"), r.amount}, {QStringLiteral("P"), r.paid},
                          {QStringLiteral("F"), true}},
                         &error))
            << error.toStdString();
    db::Query q(admin);
    // The checks below go through the rows by position, so they need the order of the inserts;
    // without an ORDER BY PostgreSQL promises none.
    q.setSql(QStringLiteral("SELECT * FROM T ORDER BY ") + db::insertionOrder(admin));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    // SELECT * must give just the five declared columns. The identity column that orders the rows
    // exists in the table but has to be left out, or code that counts or walks the fields would
    // meet one too many.
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("CODE"), QStringLiteral("AMOUNT"), QStringLiteral("PAID"),
                                           QStringLiteral("FLAG"), QStringLiteral("AV/RENT")}));
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.asString(QStringLiteral("CODE")).toStdString(), "ABCDEF");
    EXPECT_EQ(q.value(QStringLiteral("AMOUNT")).toDouble(), 1234.5678);
    EXPECT_EQ(q.asString(QStringLiteral("PAID")).toStdString(), "2022-12-31");
    EXPECT_EQ(q.asDate(QStringLiteral("PAID")), QDate(2022, 12, 31));
    EXPECT_TRUE(q.asBool(QStringLiteral("FLAG")));
    q.next();
    EXPECT_EQ(q.asString(QStringLiteral("CODE")).toStdString(), "A ");
    EXPECT_TRUE(q.isNull(QStringLiteral("PAID")));
    q.next();
    EXPECT_TRUE(q.isNull(QStringLiteral("CODE")));

    // readEach hands over the same columns.
    db::Query each(admin);
    // This reads by a second path, row by row through a callback, so the hiding of the identity
    // column is checked there separately: five values in the row and five names afterwards.
    each.setSql(QStringLiteral("SELECT * FROM T WHERE CODE = 'ABCDEF'"));
    int seen = 0;
    ASSERT_TRUE(each.readEach([&](const db::Row& row) {
        EXPECT_EQ(row.count(), 5);
        EXPECT_EQ(row.toString(0).toStdString(), "ABCDEF");
        ++seen;
        return true;
    })) << each.lastError().toStdString();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(each.fieldNames().size(), 5);

    // The identity is the row's: an update by it reaches that row alone.
    const QString id = column(admin, QStringLiteral("SELECT %1 AS RID FROM T WHERE CODE = 'A '").arg(db::rowId(admin))).value(0);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(exec(admin, QStringLiteral("UPDATE T SET CODE = 'Z' WHERE %1 = :ID").arg(db::rowId(admin)),
                     {{QStringLiteral("ID"), id.toLongLong()}}, &error))
        << error.toStdString();
    // ABCDEF is unchanged and the second row now reads Z, so the update touched one row. The third
    // row has a NULL code and is left out by the filter.
    EXPECT_EQ(column(admin, QStringLiteral("SELECT CODE FROM T WHERE CODE IS NOT NULL ORDER BY CODE")),
              (QStringList{QStringLiteral("ABCDEF"), QStringLiteral("Z")}));
}

TEST_F(ServerDb, TheCatalogAnswersWithTheDeclaredTypesAndTheUpgradeCallsChangeTables)
{
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    QString error;
    // CURDOUBLE, MEMO TEXT and AUTOINCREMENT are not PostgreSQL's own words, so the layer has to
    // translate the statement and still remember the declared types, which the catalog checks
    // below read back.
    ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE \"IR8A_ADJ\" (EMPCODE CHAR(12) NOT NULL, GROSSWAGE CURDOUBLE, "
                                           "REMARK MEMO TEXT, ID INTEGER PRIMARY KEY AUTOINCREMENT)"),
                     {}, &error))
        << error.toStdString();
    ASSERT_TRUE(exec(admin, QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, GROSSWAGE) VALUES ('E1', 100.25)"), {}, &error))
        << error.toStdString();

    // The lookup ignores case and extension but must match the whole name: IR8A is only the
    // beginning of IR8A_ADJ and counts as missing.
    EXPECT_TRUE(db::tableExists(admin, QStringLiteral("ir8a_adj.ADT")));
    EXPECT_FALSE(db::tableExists(admin, QStringLiteral("IR8A")));
    EXPECT_EQ(db::tables(admin), QStringList{QStringLiteral("IR8A_ADJ")});

    struct Expected {
        const char* name;
        const char* declared;
        db::FieldType type;
        int size;
    };
    // The declared type comes back as written, without the constraints behind it. ID therefore
    // reads INTEGER, yet its field type is AutoInc, so the type cannot be worked out from the
    // declared text alone. A memo has no fixed length and reports 0.
    const Expected expected[] = {{"EMPCODE", "CHAR(12)", db::FieldType::String, 12},
                                 {"GROSSWAGE", "CURDOUBLE", db::FieldType::Currency, 8},
                                 {"REMARK", "MEMO TEXT", db::FieldType::Memo, 0},
                                 {"ID", "INTEGER", db::FieldType::AutoInc, 4}};
    const std::vector<db::ColumnInfo> cols = db::columns(admin, QStringLiteral("IR8A_ADJ"));
    // A different count must stop the test here, since the loop uses one index for both lists.
    ASSERT_EQ(cols.size(), std::size(expected));
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name.toStdString(), expected[i].name);
        EXPECT_EQ(cols[i].declaredType.toStdString(), expected[i].declared) << expected[i].name;
        EXPECT_EQ(cols[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(cols[i].dataSize, expected[i].size) << expected[i].name;
    }
    EXPECT_TRUE(cols[0].notNull);
    EXPECT_EQ(db::columnNames(admin, QStringLiteral("IR8A_ADJ")),
              (QStringList{QStringLiteral("EMPCODE"), QStringLiteral("GROSSWAGE"), QStringLiteral("REMARK"), QStringLiteral("ID")}));

    ASSERT_TRUE(db::addColumn(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("REVISION"), QStringLiteral("I"), 0, &error))
        << error.toStdString();
    ASSERT_TRUE(db::changeColumnType(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("EMPCODE"), QStringLiteral("C"), 15, &error))
        << error.toStdString();
    ASSERT_TRUE(db::changeColumnType(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("REVISION"), QStringLiteral("$"), 0, &error))
        << error.toStdString();
    EXPECT_EQ(db::column(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("EMPCODE"))->dataSize, 15);
    EXPECT_EQ(db::column(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("REVISION"))->type, db::FieldType::Currency);
    // The row was inserted before the type changes, so this shows that they kept its data. The
    // amount must also turn into text as 100.25, without zeros added for a fixed number of
    // decimals.
    EXPECT_EQ(column(admin, QStringLiteral("SELECT EMPCODE || '/' || GROSSWAGE FROM IR8A_ADJ")),
              QStringList{QStringLiteral("E1/100.25")});

    // The columns of an index are given in one text, parted by semicolons, and expression() must
    // return them in the same form and order.
    ASSERT_TRUE(db::createIndex(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("EMP"), QStringLiteral("EMPCODE;REVISION"),
                                false, &error))
        << error.toStdString();
    bool found = false;
    // The table may have other indexes, such as that of its primary key, so the loop picks out EMP
    // by name, and the flag makes sure that it was met at all.
    for (const db::IndexInfo& i : db::indexes(admin, QStringLiteral("IR8A_ADJ"))) {
        if (i.name != QLatin1String("EMP"))
            continue;
        found = true;
        EXPECT_EQ(i.expression().toStdString(), "EMPCODE;REVISION");
        // SQLite's catalog marks an index made by CREATE INDEX with the letter c, as against one
        // that comes from a constraint; the server's answer has to use the same letter.
        EXPECT_EQ(i.origin.toStdString(), "c");
        EXPECT_FALSE(i.unique);
    }
    EXPECT_TRUE(found);
    ASSERT_TRUE(db::dropIndex(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("EMP"), &error)) << error.toStdString();

    ASSERT_TRUE(db::modifyTableProperty(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("Table_Auto_Create"),
                                        QStringLiteral("True"), {}, {}, &error))
        << error.toStdString();
    // The property is set a second time to show that the later value replaces the earlier one
    // instead of standing beside it.
    ASSERT_TRUE(db::modifyTableProperty(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("Table_Auto_Create"),
                                        QStringLiteral("False"), {}, {}, &error))
        << error.toStdString();
    EXPECT_EQ(db::tableProperty(admin, QStringLiteral("IR8A_ADJ"), QStringLiteral("Table_Auto_Create")).toStdString(), "False");
}

TEST_F(ServerDb, TheDialectsCallsGiveWhatTheyGiveOnSqlite)
{
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    QString error;
    // CODE is unique and is also named below as the key of the replace, so a second write of the
    // same code meets the existing row.
    ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE K (CODE CHAR(4) NOT NULL UNIQUE, NAME CHAR(20), D DATE)"), {}, &error))
        << error.toStdString();
    // The statement is built once and run for four writes. Its placeholders carry the names of the
    // columns, which is why the binds below use CODE, NAME and D.
    const QString insert = db::replaceOrInsert(admin, QStringLiteral("K"), {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("D")},
                                               {QStringLiteral("CODE")});
    struct Write {
        const char* code;
        const char* name;
        QVariant date;
    };
    // Four writes leave three rows, since the second A replaces the first. The dates go in as
    // text, and one that is no real day, such as 2022-02-30, must not make the insert fail.
    for (const Write& w : {Write{"B", "café", QStringLiteral("2022-02-28")}, Write{"A", "old", QStringLiteral("2022-02-30")},
                           Write{"C", "x", QVariant()}, Write{"A", "new", QStringLiteral("not a date")}})
        ASSERT_TRUE(exec(admin, insert,
                         {{QStringLiteral("CODE"), QString::fromUtf8(w.code)}, {QStringLiteral("NAME"), QString::fromUtf8(w.name)},
                          {QStringLiteral("D"), w.date}},
                         &error))
            << error.toStdString();
    // The replaced row is a new row: it comes last in insertion order.
    EXPECT_EQ(column(admin, QStringLiteral("SELECT CODE FROM K ORDER BY ") + db::insertionOrder(admin)),
              (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(column(admin, QStringLiteral("SELECT NAME FROM K WHERE CODE = 'A'")), QStringList{QStringLiteral("new")});
    // The accented letter must be raised too; a function that knows only ASCII would give CAFé.
    EXPECT_EQ(column(admin, QStringLiteral("SELECT %1 FROM K WHERE CODE = 'B'").arg(db::upperText(admin, QStringLiteral("NAME")))),
              QStringList{QStringLiteral("CAFÉ")});
    // Month and day come as plain numbers, so B gives 2022-2-28 without leading zeros. Joining a
    // NULL part makes the whole text NULL, which COALESCE turns into none: for A because its text
    // is not a date, for C because it has no date.
    EXPECT_EQ(column(admin, QStringLiteral("SELECT COALESCE(%1 || '-' || %2 || '-' || %3, 'none') FROM K ORDER BY CODE")
                                .arg(db::datePart(admin, db::DatePart::Year, QStringLiteral("D")),
                                     db::datePart(admin, db::DatePart::Month, QStringLiteral("D")),
                                     db::datePart(admin, db::DatePart::Day, QStringLiteral("D")))),
              (QStringList{QStringLiteral("none"), QStringLiteral("2022-2-28"), QStringLiteral("none")}));
    // Text compares byte by byte: upper case before lower case.
    EXPECT_EQ(column(admin, QStringLiteral("SELECT NAME FROM K ORDER BY NAME")),
              (QStringList{QStringLiteral("café"), QStringLiteral("new"), QStringLiteral("x")}));
    // Zed separates the two ways of sorting: byte by byte Z (90) comes before a (97), so the row
    // is found below, while the order of a dictionary would put it after a.
    ASSERT_TRUE(exec(admin, QStringLiteral("INSERT INTO K (CODE, NAME) VALUES ('D', 'Zed')"), {}, &error)) << error.toStdString();
    EXPECT_EQ(column(admin, QStringLiteral("SELECT NAME FROM K WHERE NAME < 'a' ORDER BY NAME")),
              QStringList{QStringLiteral("Zed")});
    // A list of texts finds the listed rows alone, quotes being data.
    QVariantMap binds;
    // inList() returns the text for the brackets and puts the values into binds, so both must go
    // to the same query. B' must be looked up as it stands: it matches nothing, and the row B must
    // not turn up in its place.
    const QString listed = db::inList(admin, QStringLiteral("L"), {QStringLiteral("C"), QStringLiteral("B'"), QStringLiteral("D")}, binds);
    EXPECT_EQ(column(admin, QStringLiteral("SELECT CODE FROM K WHERE CODE IN(%1) ORDER BY CODE").arg(listed), binds),
              (QStringList{QStringLiteral("C"), QStringLiteral("D")}));
}

TEST_F(ServerDb, AWriterWaitsForTheCompanysWriteLockAndIsToldWhenItIsHeld)
{
    db::Connection& first = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(first.connect()) << first.lastError().toStdString();
    QString error;
    ASSERT_TRUE(exec(first, QStringLiteral("CREATE TABLE W (N INTEGER)"), {}, &error)) << error.toStdString();
    db::Connection& second = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    // The short timeout keeps the expected wait of the second connection brief. It is set before
    // connecting, so it holds from the start of the session.
    second.setBusyTimeout(200);
    ASSERT_TRUE(second.connect()) << second.lastError().toStdString();

    {
        db::Transaction writing(first);
        ASSERT_TRUE(writing.isOpen()) << first.lastError().toStdString();
        ASSERT_TRUE(exec(first, QStringLiteral("INSERT INTO W (N) VALUES (1)"), {}, &error)) << error.toStdString();
        // The first connection holds the lock from the opening of its transaction, so the second
        // already fails at its own opening and not at its first write.
        db::Transaction waiting(second);
        EXPECT_FALSE(waiting.isOpen());
        EXPECT_NE(second.lastError().indexOf(QLatin1String("is locked: another user is writing to this company")), -1)
            << second.lastError().toStdString();
        // The failed opening must leave no transaction behind, or the read below and the later
        // transaction would run inside a broken one.
        EXPECT_FALSE(second.inTransaction());
        // A reader is not held up by the writer and does not see its rows before the commit.
        EXPECT_TRUE(column(second, QStringLiteral("SELECT N FROM W")).isEmpty());
        // The commit gives up the write lock, which lets the same connection that was refused open
        // a transaction right afterwards.
        ASSERT_TRUE(writing.commit()) << first.lastError().toStdString();
    }
    db::Transaction after(second);
    ASSERT_TRUE(after.isOpen()) << second.lastError().toStdString();
    ASSERT_TRUE(exec(second, QStringLiteral("INSERT INTO W (N) VALUES (2)"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(after.commit());
    // The first connection sees its own row and that of the second, so the writes followed one
    // another and neither was lost.
    EXPECT_EQ(column(first, QStringLiteral("SELECT N FROM W ORDER BY N")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// Rows added together go to the server in multi-row statements: the table ends as with one insert a
// row, in values (quotes, backslashes, empty text as NULL, doubles to the last digit), order and
// identity column, across whole batches and the rest after them.
TEST_F(ServerDb, RowsAddedTogetherLandAsRowByRowInsertsInValuesOrderAndIdentity)
{
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    QString error;
    for (const QString& table : {QStringLiteral("BATCHED"), QStringLiteral("SINGLE")})
        ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE %1 (NO INTEGER PRIMARY KEY AUTOINCREMENT, CODE CHAR(10), "
                                               "NAME CHAR(20), AMOUNT CURDOUBLE, PAID DATE)")
                                    .arg(table),
                         {}, &error))
            << error.toStdString();
    // The names and amounts are both taken by i % 5, so a name always meets the same amount; for
    // example the empty text, which must become NULL, comes with 1e-7.
    const QVariant names[] = {QStringLiteral("O'Brien \"Jr\""), QStringLiteral("back\\slash"), QString(),
                              QStringLiteral("Zoë 李"), QStringLiteral(" padded ")};
    const QVariant amounts[] = {0.1, -1234.5678, 1e-7, 98765432.12, QVariant()};
    // Two full statements and 37 rows more, so that both a whole batch and a partial one are sent.
    // The expected last row below names 237, so it holds only while RowsPerServerStatement is 100.
    const int count = 2 * db::InsertRows::RowsPerServerStatement + 37;
    const QStringList columns{QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("AMOUNT"), QStringLiteral("PAID")};
    std::vector<QVariantList> rows;
    // The codes run downwards from E0237 to E0001, against the order of insertion, so rows sorted
    // by code by mistake would show. A third of the dates is NULL, and days stop at 28 so that
    // they exist in every month.
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("E%1").arg(count - i, 4, 10, QLatin1Char('0')), names[i % 5], amounts[i % 5],
                        i % 3 ? QVariant(QDate(2022, 1 + i % 12, 1 + i % 28)) : QVariant()});

    // Both ways of inserting run inside one transaction and are committed together, so the
    // comparison afterwards reads stored rows.
    db::Transaction tx(admin);
    ASSERT_TRUE(tx.isOpen()) << admin.lastError().toStdString();
    db::InsertRows batched(admin, QStringLiteral("BATCHED"), columns);
    for (const QVariantList& row : rows)
        ASSERT_TRUE(batched.add(row)) << batched.lastError().toStdString();
    // finish() ends the run of add() calls and covers the 37 rows that do not fill a statement. It
    // has to come before the commit, and its result needs the same check as add().
    ASSERT_TRUE(batched.finish()) << batched.lastError().toStdString();
    db::Query single(admin);
    single.setSql(QStringLiteral("INSERT INTO SINGLE (CODE, NAME, AMOUNT, PAID) VALUES (:C, :N, :A, :P)"));
    for (const QVariantList& row : rows) {
        single.bindAll({{QStringLiteral("C"), row[0]}, {QStringLiteral("N"), row[1]}, {QStringLiteral("A"), row[2]},
                        {QStringLiteral("P"), row[3]}});
        ASSERT_TRUE(single.exec()) << single.lastError().toStdString();
    }
    ASSERT_TRUE(tx.commit()) << admin.lastError().toStdString();

    // Each row as one line of its values, doubles to the last digit, so a difference shows readably.
    const auto table = [&](const QString& name) {
        db::Query q(admin);
        // The identity is asked for by name and put in front, as T.* leaves it out. The line of a
        // row therefore begins with two numbers, the identity and NO, which should agree because
        // both count the inserts.
        q.setSql(QStringLiteral("SELECT %1 AS RID, T.* FROM %2 T ORDER BY %3")
                     .arg(db::rowId(admin, QStringLiteral("T")), name, db::insertionOrder(admin, QStringLiteral("T"))));
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (int c = 0; c < q.fieldNames().size(); ++c) {
                const QVariant v = q.value(c);
                // NULL is written out because toString() would make it look like an empty text.
                // Seventeen digits are enough to tell two doubles apart, which is why 0.1 shows as
                // 0.10000000000000001.
                values << (v.isNull()                                ? QStringLiteral("NULL")
                           : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                     : v.toString());
            }
            out.push_back(values.join(QLatin1Char('|')).toStdString());
        }
        return out;
    };
    const std::vector<std::string> got = table(QStringLiteral("BATCHED"));
    ASSERT_EQ(got.size(), rows.size());
    // The comparison with the table filled row by row would also pass if both were wrong in the
    // same way, so a few lines are spelled out below as well.
    EXPECT_EQ(got, table(QStringLiteral("SINGLE")));
    // For i = 0 the code is 237 - 0, and the date is NULL because 0 is divisible by 3.
    EXPECT_EQ(got[0], "1|1|E0237|O'Brien \"Jr\"|0.10000000000000001|NULL");
    EXPECT_EQ(got[1], "2|2|E0236|back\\slash|-1234.5678|2022-02-02");
    EXPECT_EQ(got[2], "3|3|E0235|NULL|9.9999999999999995e-08|2022-03-03");
    // For i = 236 the code is E0001, 236 % 5 = 1 picks the second name and amount, and the date
    // has month 1 + 236 % 12 = 9 and day 1 + 236 % 28 = 13.
    EXPECT_EQ(got[count - 1], "237|237|E0001|back\\slash|-1234.5678|2022-09-13");
}

// A reading run's snapshot: another logon's commit is not seen until it ends, by the run's connection
// or by a connection that shares it. The run's own writes take the company's write lock only while
// each write transaction is open, so the other logon writes between them; they are committed, and
// seen by the others, when the snapshot ends.
TEST_F(ServerDb, AReadSnapshotSeesTheCompanyAsItWasAndItsWritesHoldTheWriteLockOnlyWhileOpen)
{
    db::Connection& run = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(run.connect()) << run.lastError().toStdString();
    QString error;
    ASSERT_TRUE(exec(run, QStringLiteral("CREATE TABLE S (N INTEGER)"), {}, &error)) << error.toStdString();
    db::Connection& other = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    // The other logon is made to meet a held lock below, so its wait is kept short.
    other.setBusyTimeout(200);
    ASSERT_TRUE(other.connect()) << other.lastError().toStdString();
    db::Connection& worker = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(worker.connect()) << worker.lastError().toStdString();
    const auto count = [](db::Connection& c) { return column(c, QStringLiteral("SELECT COUNT(*) FROM S")).value(0).toInt(); };
    // Returns success without asserting it, since the insert of a run that may only read is
    // expected to fail.
    const auto insert = [&](db::Connection& c, int n) {
        return exec(c, QStringLiteral("INSERT INTO S (N) VALUES (:N)"), {{QStringLiteral("N"), n}}, &error);
    };

    for (const auto writes : {db::ReadSnapshot::Writes::None, db::ReadSnapshot::Writes::OwnRows}) {
        const bool own = writes == db::ReadSnapshot::Writes::OwnRows;
        SCOPED_TRACE(own ? "own rows" : "read only");
        // The table keeps its rows from the first pass, so the checks count from here: 0 in the
        // first pass and 2 in the second.
        const int before = count(run);
        {
            db::ReadSnapshot snapshot(run, writes);
            ASSERT_TRUE(snapshot.begin()) << run.lastError().toStdString();
            EXPECT_EQ(count(run), before);
            const QString shared = snapshot.shared();
            ASSERT_FALSE(shared.isEmpty()) << run.lastError().toStdString();
            // PostgreSQL lets another session take up an exported snapshot only while the
            // transaction that exported it is still open, so the worker has to join before
            // snapshot.end().
            ASSERT_TRUE(worker.beginExportedSnapshot(shared)) << worker.lastError().toStdString();

            ASSERT_TRUE(insert(other, 1)) << error.toStdString();
            EXPECT_EQ(count(run), before);
            EXPECT_EQ(count(worker), before);

            // A change of the run outside its write transactions takes the lock for itself.
            if (own) {
                EXPECT_TRUE(insert(run, 2)) << error.toStdString();
            }
            {
                db::Transaction mine(run);
                ASSERT_TRUE(mine.isOpen()) << run.lastError().toStdString();
                // The other logon gets its transaction only if the run does not hold the write
                // lock. A read-only run opens a transaction too, but that must not shut out
                // writers.
                db::Transaction waiting(other);
                EXPECT_EQ(waiting.isOpen(), !own) << other.lastError().toStdString();
                if (own) {
                    EXPECT_NE(other.lastError().indexOf(QLatin1String("is locked: another user is writing")), -1)
                        << other.lastError().toStdString();
                }
                // With Writes::None the server side must refuse the insert, and the transaction
                // then goes out of scope without a commit; with OwnRows the row is stored.
                EXPECT_EQ(insert(run, 3), own) << error.toStdString();
                if (own) {
                    ASSERT_TRUE(mine.commit()) << run.lastError().toStdString();
                }
            }
            // Between the run's write transactions the other logon writes.
            ASSERT_TRUE(insert(other, 4)) << error.toStdString();
            // The run sees its own rows 2 and 3 but still not the rows 1 and 4 of the other logon,
            // which in turn sees only its own two. Neither side sees the other's before the
            // snapshot ends.
            EXPECT_EQ(count(run), before + (own ? 2 : 0));
            EXPECT_EQ(count(other), before + 2);
            EXPECT_TRUE(snapshot.end()) << run.lastError().toStdString();
            // The worker is in a transaction of its own on the shared snapshot; it is ended here
            // so that the connection can join a new snapshot in the next pass.
            EXPECT_TRUE(worker.rollback());
        }
        EXPECT_FALSE(run.inTransaction());
        // Now the run's two rows are visible as well, giving 4 new rows for OwnRows. After the
        // read-only pass there are just the two of the other logon.
        EXPECT_EQ(count(other), before + (own ? 4 : 2));
        // Opening a transaction here shows that the end of the snapshot left no write lock behind.
        db::Transaction after(other);
        EXPECT_TRUE(after.isOpen()) << other.lastError().toStdString();
    }
}

// On SQLite a run keeps its own transactions and waits: the snapshot begins nothing.
TEST(SqliteSnapshot, BeginsNothing)
{
    // Declared before the connection and so destroyed after it: the database file is closed before
    // its folder is removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("C.ADD"));
    ASSERT_TRUE(db::createCompanyDatabase(file, db::Kind::Dictionary, AdminPw, UserPw));
    db::Connection conn;
    conn.setKind(db::Kind::Dictionary);
    conn.setConnectPath(file);
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(AdminPw);
    ASSERT_TRUE(conn.connect()) << conn.lastError().toStdString();
    // OwnRows is the mode that would take part in writing on the server, yet here too no
    // transaction may be open afterwards. An empty shared() tells the caller that there is no
    // snapshot to hand to another connection.
    db::ReadSnapshot snapshot(conn, db::ReadSnapshot::Writes::OwnRows);
    EXPECT_TRUE(snapshot.begin());
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_TRUE(snapshot.shared().isEmpty());
    EXPECT_TRUE(snapshot.end());
}

TEST_F(ServerDb, AnEditOfARowAnotherLogonChangedIsRefusedAndTheRowReloaded)
{
    db::Connection& payroll = company(db::Kind::Dictionary, QString::fromLatin1(db::PayrollUser));
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE BENEFIT (EMPCODE CHAR(12), ANNUAL CURDOUBLE, SHARERS INTEGER, "
                                           "RESIDENCE CURDOUBLE, OCCP_FROM DATE, REMARK CHAR(20), NOTE CHAR(20))")));
    QString error;
    // The default rights include changing rows, which the payroll user needs for the edits below.
    ASSERT_TRUE(db::GrantTableRights(admin, QStringLiteral("BENEFIT"), {}, QString::fromLatin1(db::PayrollUser), &error))
        << error.toStdString();
    // The values are given by position without a column list, so the hidden identity column must
    // not take one of the places. The row mixes amounts, a date, an empty text and a NULL, the
    // values that could wrongly look changed when compared again.
    ASSERT_TRUE(exec(admin, QStringLiteral("INSERT INTO BENEFIT VALUES ('E1', 10000.1, 1, 10000.1, '2022-01-01', '', NULL)")));
    ASSERT_TRUE(payroll.connect()) << payroll.lastError().toStdString();
    db::Table mine(payroll, QStringLiteral("BENEFIT"));
    db::Table theirs(admin, QStringLiteral("BENEFIT"));
    ASSERT_TRUE(mine.open() && theirs.open());

    // An edit of a row nobody else touched is stored: amounts, dates, empty text and NULL compare
    // as they were read.
    ASSERT_TRUE(mine.edit());
    ASSERT_TRUE(mine.setValue(QStringLiteral("NOTE"), QStringLiteral("checked")));
    ASSERT_TRUE(mine.post()) << mine.lastError().toStdString();

    // The administrator's table was opened before the note was stored. Without this refresh its
    // own edit would start from an outdated row and be refused.
    ASSERT_TRUE(theirs.refresh());
    ASSERT_TRUE(theirs.edit());
    ASSERT_TRUE(theirs.setValue(QStringLiteral("ANNUAL"), 30000.0));
    ASSERT_TRUE(theirs.post()) << theirs.lastError().toStdString();

    ASSERT_TRUE(mine.edit());
    // This edit touches SHARERS while the other logon changed ANNUAL. It must still be refused, so
    // the check covers the whole row and not only the edited field.
    ASSERT_TRUE(mine.setValue(QStringLiteral("SHARERS"), 2));
    EXPECT_FALSE(mine.post());
    EXPECT_EQ(mine.lastError(), db::Table::kChangedByAnotherUser);
    EXPECT_EQ(mine.state(), db::Table::State::Browse);
    EXPECT_EQ(mine.asDouble(QStringLiteral("ANNUAL")), 30000.0) << "the row is reloaded";
    // The stored row keeps SHARERS at 1, so the refused edit wrote nothing, and the note from the
    // first edit is still there.
    EXPECT_EQ(column(payroll, QStringLiteral("SELECT SHARERS || '|' || NOTE FROM BENEFIT")), QStringList{QStringLiteral("1|checked")});

    // On the reloaded row the edit goes through.
    ASSERT_TRUE(mine.edit());
    ASSERT_TRUE(mine.setValue(QStringLiteral("SHARERS"), 2));
    ASSERT_TRUE(mine.post()) << mine.lastError().toStdString();
    EXPECT_EQ(column(admin, QStringLiteral("SELECT SHARERS FROM BENEFIT")), QStringList{QStringLiteral("2")});
}

TEST_F(ServerDb, ASessionTheServerEndsGivesTheProgramsSentenceAtEveryStepAndTheNextStatementANewSession)
{
    db::Connection& conn = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    // The connection was never connected explicitly: the first statement opens the session. The
    // new session after a loss, checked at the end of the loop, comes about in the same way.
    ASSERT_TRUE(exec(conn, QStringLiteral("CREATE TABLE LOSTROWS (N INTEGER)")));
    const db::ServerAddress server = servertest::serverAddress(database);
    const QString lost = QStringLiteral("The connection to the database server %1:%2 (database %3) was lost")
                             .arg(server.host)
                             .arg(server.port)
                             .arg(database);
    const auto insert = [&] { return exec(conn, QStringLiteral("INSERT INTO LOSTROWS (N) VALUES (1)")); };
    // Ends the session from outside, as a restart of the server would. The process number has to
    // be read while the session is still alive, and the check for a positive number keeps
    // endSession() from being called without one.
    const auto end = [&] {
        const int process = servertest::sessionProcess(conn);
        QString error;
        EXPECT_TRUE(process > 0 && servertest::endSession(process, &error)) << error.toStdString();
    };
    // The steps differ in where the program first notices the loss. Most insert a row beforehand,
    // so that there is something in the transaction that must be gone afterwards.
    const struct {
        const char* step;
        bool inTransaction;
        std::function<QString()> run;  // ends the session at the step and gives the step's error
    } steps[] = {
        {"a query", false,
         [&] {
             end();
             db::Query q(conn);
             q.setSql(QStringLiteral("SELECT COUNT(*) FROM LOSTROWS"));
             EXPECT_FALSE(q.open());
             return q.lastError();
         }},
        {"a savepoint", true,
         [&] {
             db::Transaction outer(conn);
             EXPECT_TRUE(insert());
             end();
             // A transaction opened inside another is a savepoint, so the loss shows at its
             // opening and the error lies on the connection.
             db::Transaction inner(conn);
             EXPECT_FALSE(inner.isOpen());
             return conn.lastError();
         }},
        {"a savepoint of prepared statements", true,
         [&] {
             db::Transaction outer(conn);
             EXPECT_TRUE(insert());
             // The prepared statements are tied to the connection before the session ends, so this
             // savepoint is opened through an object that outlived its session.
             db::PreparedQueries statements(conn);
             end();
             db::Transaction inner(statements);
             EXPECT_FALSE(inner.isOpen());
             return conn.lastError();
         }},
        {"the release of a savepoint", true,
         [&] {
             db::Transaction outer(conn);
             db::Transaction inner(conn);
             EXPECT_TRUE(insert());
             end();
             // Committing the inner transaction only releases its savepoint, but this too needs
             // the server and must report the loss instead of success.
             EXPECT_FALSE(inner.commit());
             return conn.lastError();
         }},
        {"the rollback to a savepoint", true,
         [&] {
             db::Transaction outer(conn);
             db::Transaction inner(conn);
             EXPECT_TRUE(insert());
             end();
             EXPECT_FALSE(inner.rollback());
             return conn.lastError();
         }},
        {"a query after a failed statement of the transaction", true,
         [&] {
             db::Transaction outer(conn);
             EXPECT_TRUE(insert());
             end();
             EXPECT_FALSE(insert());
             // The insert before it has already met the loss. The query must fail with the same
             // sentence and not quietly start a new session, because the outer transaction is
             // still open and its first row is gone.
             db::Query q(conn);
             q.setSql(QStringLiteral("SELECT COUNT(*) FROM LOSTROWS"));
             EXPECT_FALSE(q.open());
             return q.lastError();
         }},
        {"the commit", true,
         [&] {
             db::Transaction outer(conn);
             EXPECT_TRUE(insert());
             end();
             EXPECT_FALSE(outer.commit());
             return conn.lastError();
         }},
    };
    // Counts only the inserts made after the steps. The row a step wrote in its lost transaction
    // must not raise the total, so the table holds 1 row after the first step and 7 after the
    // last.
    int saved = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const QString message = s.run();
        // Inside a transaction the user is also told that nothing more was saved; a single query
        // has nothing to lose, so its sentence simply ends there.
        const QString sentence = lost + (s.inTransaction ? QStringLiteral("; nothing more was saved.") : QStringLiteral("."))
                                 + QStringLiteral(" Try again when the server can be reached.");
        // The server's own words in brackets after the sentence.
        EXPECT_TRUE(message.startsWith(sentence + QStringLiteral(" (")) && message.endsWith(QLatin1Char(')')))
            << message.toStdString();
        // A socket folder as host may be percent-encoded in the connection text, where a slash
        // becomes %2F; the message must show the folder in readable form.
        EXPECT_FALSE(message.contains(QLatin1String("%2F"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("()"))) << "no empty brackets: " << message.toStdString();
        // The next statement works on a new session, and nothing of the lost transaction was kept.
        EXPECT_TRUE(insert()) << conn.lastError().toStdString();
        ++saved;
        EXPECT_EQ(column(conn, QStringLiteral("SELECT COUNT(*) FROM LOSTROWS")), QStringList{QString::number(saved)});
    }
}

TEST_F(ServerDb, AnExistingCompanyDatabaseIsNeverCreatedOver)
{
    db::Connection& admin = company(db::Kind::Dictionary, QString::fromLatin1(db::AdminUser));
    ASSERT_TRUE(admin.connect()) << admin.lastError().toStdString();
    QString error;
    ASSERT_TRUE(exec(admin, QStringLiteral("CREATE TABLE KEEP (N INTEGER)"), {}, &error)) << error.toStdString();
    // The second attempt uses the same address, kind and passwords, so only the existing database
    // can be the reason for the refusal.
    EXPECT_FALSE(db::createCompanyDatabase(servertest::address(database), db::Kind::Dictionary, AdminPw, UserPw, &error));
    EXPECT_NE(error.indexOf(QLatin1String("already exists")), -1) << error.toStdString();
    // The message alone would not prove that nothing was touched; the table made beforehand must
    // still be found.
    EXPECT_TRUE(db::tableExists(admin, QStringLiteral("KEEP")));
}

} // namespace
