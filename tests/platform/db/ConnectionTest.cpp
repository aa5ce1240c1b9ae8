/*
 * Checks who may connect to a company database, what each connection may then do, and what it
 * reports when something fails. Tests make their own company with newCompany and often open a
 * second connection to the same file, to act as another user or to see what the first one wrote.
 * Dictionary companies check a login and per-table grants; free-table companies take any user but
 * ask a password for each encrypted table. Later tests cover transactions and savepoints, then
 * provoke locks, full files, read-only use and damaged content to compare the error sentences. The
 * closing test formats PostgreSQL errors and needs no database.
 */
#include "DbFixture.h"

#include "platform/db/EngineErrors.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>

#include <csignal>
#include <sys/resource.h>

using namespace dbtest;

namespace {

// Adds no set-up, because the tests start from different kinds of company and different users.
class ConnectionTest : public DbFixture {};

TEST_F(ConnectionTest, PayrollUserCannotChangeTheSchemaThatTheAdministratorCan)
{
    auto admin = newCompany(db::Kind::Dictionary);
    exec(*admin, "CREATE TABLE PAYPARA (CODE CHAR(8), VERSION CURDOUBLE)");
    auto user = connectTo(dictionaryPath(), db::Kind::Dictionary, "PENDRA8");
    // Rights on the rows are granted first, so the statements below are refused for changing the
    // structure and not for want of a grant.
    db::GrantTableRights(*admin, "PAYPARA");

    // The last statement changes no table itself, but it would let ordinary statements edit
    // SQLite's schema table, so it has to be refused as well.
    const QString statements[] = {
        "CREATE TABLE IR8AR (EMPCODE CHAR(12))",
        "CREATE INDEX PAYPARA__CODE ON PAYPARA (CODE)",
        "ALTER TABLE PAYPARA ADD COLUMN IR8A_VERSION CURDOUBLE",
        "DROP TABLE PAYPARA",
        "PRAGMA writable_schema = 1",
    };
    for (const QString& sql : statements) {
        db::Query q(*user);
        q.setSql(sql);
        EXPECT_FALSE(q.exec()) << sql.toStdString();
        // The user's name in the message shows that the rights check refused the statement, not
        // the SQL parser.
        EXPECT_TRUE(q.lastError().contains("PENDRA8")) << q.lastError().toStdString();
    }
    // The outcome is read through the administrator's connection, which sees what is really in the
    // file.
    EXPECT_TRUE(db::tableExists(*admin, "PAYPARA"));
    EXPECT_FALSE(db::hasColumn(*admin, "PAYPARA", "IR8A_VERSION"));

    exec(*admin, "CREATE TABLE IR8AR (EMPCODE CHAR(12))");
    EXPECT_TRUE(db::tableExists(*admin, "ir8ar.adt"));
    QString error;
    // createIndex must meet the same refusal as a plain CREATE INDEX.
    EXPECT_FALSE(db::createIndex(*user, "PAYPARA", "CODE", "CODE", false, &error));
    EXPECT_TRUE(db::indexes(*admin, "PAYPARA").empty());
}

TEST_F(ConnectionTest, PayrollUserGetsTableRightsOnlyFromGrants)
{
    auto admin = newCompany(db::Kind::Dictionary);
    exec(*admin, "CREATE TABLE EMPLOYEE (EMP_NO CHAR(12), EMP_NAME CHAR(40))");
    exec(*admin, "INSERT INTO EMPLOYEE VALUES ('E1', 'Tan')");
    auto user = connectTo(dictionaryPath(), db::Kind::Dictionary, "pendra8");

    // This one query is run three times: without a grant, with a read-only grant and with full
    // rights. Its bound values stay in place, and each grant takes effect on the open connection
    // without a new login.
    db::Query insert(*user);
    insert.setSql("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES (:NO, :NAME)");
    insert.bind("NO", "E2");
    insert.bind("NAME", "Lim");
    EXPECT_FALSE(insert.exec());
    // The login was given in lower case, but the message names the user in upper case.
    EXPECT_EQ(insert.lastError(), "User PENDRA8 has no INSERT right on the table EMPLOYEE.");
    db::Query select(*user);
    select.setSql("SELECT EMP_NAME FROM EMPLOYEE");
    EXPECT_FALSE(select.open());

    // Read-only grant: select works, insert still refused.
    ASSERT_TRUE(db::GrantTableRights(*admin, "employee.adt", {true, false, false, false, true}));
    EXPECT_TRUE(select.open()) << select.lastError().toStdString();
    EXPECT_EQ(select.asString("emp_name"), "Tan");
    EXPECT_FALSE(insert.exec());

    // Leaving out the rights argument grants inserting too, as the next run of the query shows.
    ASSERT_TRUE(db::GrantTableRights(*admin, "EMPLOYEE"));
    EXPECT_TRUE(insert.exec()) << insert.lastError().toStdString();
    // One row from the start plus one from the third run; the two refused runs added nothing.
    EXPECT_EQ(scalar(*admin, "SELECT COUNT(*) FROM EMPLOYEE").toInt(), 2);
    db::Table table(*user, "EMPLOYEE");
    // The index fields are set before opening, and findKey then matches its values against them:
    // "E2" is looked up in EMP_NO.
    table.setIndexFields("EMP_NO");
    ASSERT_TRUE(table.open()) << table.lastError().toStdString();
    EXPECT_TRUE(table.findKey({"E2"}));
    EXPECT_EQ(db::columns(*user, "EMPLOYEE").size(), 2u);

    // The payroll user cannot grant itself rights on another table.
    exec(*admin, "CREATE TABLE PASS (USERID CHAR(8))");
    QString error;
    EXPECT_FALSE(db::GrantTableRights(*user, "PASS", {}, "PENDRA8", &error));
    EXPECT_FALSE(user->hasRight("PASS", "Select"));
}

TEST_F(ConnectionTest, WrongPasswordOrUnknownUserIsRefused)
{
    auto admin = newCompany(db::Kind::Dictionary);
    // User names match in any letter case. A password counts only for its own user, so the payroll
    // password opens neither ADSSYS nor the unknown MASTER.
    struct Case {
        const char* user;
        QString password;
        bool ok;
    } cases[] = {
        {"ADSSYS", AdminPw, true},   {"adssys", AdminPw, true},        {"ADSSYS", UserPw, false},
        {"PENDRA8", UserPw, true},   {"PENDRA8", "payrolluser", false}, {"PENDRA8", "", false},
        {"MASTER", UserPw, false},
    };
    for (const Case& c : cases) {
        // A new connection for each case keeps an earlier good login from affecting the next
        // result.
        db::Connection conn("AdsConnection1");
        conn.setKind(db::Kind::Dictionary);
        conn.setConnectPath(dictionaryPath());
        conn.setUserName(c.user);
        conn.setPassword(c.password);
        EXPECT_EQ(conn.connect(), c.ok) << c.user << " / " << c.password.toStdString();
        EXPECT_EQ(conn.isConnected(), c.ok);
        if (!c.ok) {
            // A wrong password and an unknown user get the same opening words.
            EXPECT_TRUE(conn.lastError().startsWith("Login failed for user")) << conn.lastError().toStdString();
        }
    }
}

TEST_F(ConnectionTest, CredentialSwitchReconnectsWithTheNewUsersRights)
{
    auto conn = newCompany(db::Kind::Dictionary, "PENDRA8");
    db::Query q(*conn);
    q.setSql("CREATE TABLE E_IRAS (EMPNO CHAR(15))");
    EXPECT_FALSE(q.exec());
    ASSERT_TRUE(conn->reconnectAs("ADSSYS", AdminPw)) << conn->lastError().toStdString();
    // The query made under the old user runs again after the switch and is judged by the new
    // user's rights.
    EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
    EXPECT_FALSE(conn->reconnectAs("ADSSYS", "nope"));
    // A failed switch leaves the connection closed; it does not fall back to the user who was
    // logged in before.
    EXPECT_FALSE(conn->isConnected());
    ASSERT_TRUE(conn->reconnectAs("PENDRA8", UserPw));
    EXPECT_EQ(conn->userName(), "PENDRA8");
    // A table made by the administrator brings no rights for the payroll user until they are
    // granted.
    EXPECT_FALSE(conn->hasRight("E_IRAS", "SELECT"));
}

TEST_F(ConnectionTest, AfterConnectHandlerRunsOnEveryGoodConnectOnly)
{
    auto conn = newCompany(db::Kind::Dictionary, "PENDRA8");
    QStringList seen;
    // The handler is set after the first login, so that one is not recorded. It runs once the new
    // user's name is in place, which is what it stores.
    conn->setAfterConnect([&seen](db::Connection& c) { seen << c.userName(); });
    ASSERT_TRUE(conn->reconnectAs("ADSSYS", AdminPw));
    EXPECT_FALSE(conn->reconnectAs("ADSSYS", "nope"));
    ASSERT_TRUE(conn->reconnectAs("PENDRA8", UserPw));
    // Of the three switches the middle one fails, which leaves two names.
    EXPECT_EQ(seen, QStringList({"ADSSYS", "PENDRA8"}));
}

TEST_F(ConnectionTest, KindMismatchNamesBothKinds)
{
    // Each file is made as one kind and opened as the other, at the path the other kind would use.
    const QString folder = freeFolder("MIX");
    ASSERT_TRUE(db::createCompanyDatabase(folder, db::Kind::FreeTables, AdminPw, UserPw));
    db::Connection asDictionary;
    asDictionary.setKind(db::Kind::Dictionary);
    // A dictionary connection takes the path of the file itself, while a free-table connection
    // takes the folder and finds FREETABLES.sqlite in it. Pointing each at the other's place makes
    // it open the wrong kind of file.
    asDictionary.setConnectPath(folder + "/FREETABLES.sqlite");
    asDictionary.setUserName("ADSSYS");
    // The login is the one the file was created with, so the kind is the only thing left to
    // refuse.
    asDictionary.setPassword(AdminPw);
    EXPECT_FALSE(asDictionary.connect());
    EXPECT_TRUE(asDictionary.lastError().startsWith("Database kind mismatch:")) << asDictionary.lastError().toStdString();
    EXPECT_TRUE(asDictionary.lastError().contains("is a FREE database"));
    EXPECT_TRUE(asDictionary.lastError().contains("expects a DICTIONARY database"));

    const QString folder2 = freeFolder("MIX2");
    ASSERT_TRUE(db::createCompanyDatabase(folder2 + "/FREETABLES.sqlite", db::Kind::Dictionary, AdminPw, UserPw));
    db::Connection asFree;
    asFree.setKind(db::Kind::FreeTables);
    // The folder is given here, and the dictionary file inside it carries the name that a
    // free-table connection looks for.
    asFree.setConnectPath(folder2);
    EXPECT_FALSE(asFree.connect());
    EXPECT_TRUE(asFree.lastError().contains("is a DICTIONARY database")) << asFree.lastError().toStdString();
    EXPECT_TRUE(asFree.lastError().contains("expects a FREE database"));
}

TEST_F(ConnectionTest, MissingDatabaseIsAnErrorAndNoFileIsCreated)
{
    db::Connection conn;
    conn.setKind(db::Kind::Dictionary);
    conn.setConnectPath(dictionaryPath("NONE"));
    EXPECT_FALSE(conn.connect());
    EXPECT_TRUE(conn.lastError().contains("does not exist")) << conn.lastError().toStdString();
    // SQLite by default creates a missing file when it opens one, which would turn a mistyped path
    // into an empty company.
    EXPECT_FALSE(QFileInfo::exists(dictionaryPath("NONE")));

    QString error;
    ASSERT_TRUE(db::createCompanyDatabase(dictionaryPath("TWICE"), db::Kind::Dictionary, AdminPw, UserPw));
    // Creating over an existing company must fail and not replace its data.
    EXPECT_FALSE(db::createCompanyDatabase(dictionaryPath("TWICE"), db::Kind::Dictionary, AdminPw, UserPw, &error));
    EXPECT_TRUE(error.contains("already exists"));
}

TEST_F(ConnectionTest, FreeTablesAcceptAnyUserAndNeedNoGrants)
{
    auto conn = newCompany(db::Kind::FreeTables, "PENDRA8");
    // The payroll user creates a table here, which a dictionary company would refuse.
    exec(*conn, "CREATE TABLE PAYPARA1 (YEAR CHAR(4))");
    exec(*conn, "INSERT INTO PAYPARA1 VALUES ('2022')");
    EXPECT_EQ(scalar(*conn, "SELECT YEAR FROM paypara1").toString(), "2022");
    EXPECT_EQ(conn->connectionType(), "Local");
    // The connect path was a folder; the file name was added by the connection.
    EXPECT_TRUE(conn->databaseFile().endsWith("/COMPANY/DEMOFT/FREETABLES.sqlite"));
}

// A free-table company with two encrypted tables, IR8AR and PASS, and one open table, EMPLOYEE,
// each holding one row. IR8AR opens with TablePw and PASS with SecurityPw, so tests can tell a
// missing password from one that belongs to another table.
class TablePasswordGate : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        conn = newCompany(db::Kind::FreeTables);
        exec(*conn, "CREATE TABLE IR8AR (EMPCODE CHAR(12), AMOUNT CURDOUBLE)");
        exec(*conn, "CREATE TABLE PASS (USERID CHAR(8), PASSWORD CHAR(20))");
        exec(*conn, "CREATE TABLE EMPLOYEE (EMP_NO CHAR(12))");
        exec(*conn, "INSERT INTO IR8AR VALUES ('E1', 10.5)");
        exec(*conn, "INSERT INTO PASS VALUES ('MASTER', 'x')");
        exec(*conn, "INSERT INTO EMPLOYEE VALUES ('E1')");
        // Marking comes after the inserts, because from here on statements on these tables need a
        // password. The name may carry the extension or be in lower case.
        ASSERT_TRUE(db::markEncrypted(*conn, "IR8AR.ADT"));
        ASSERT_TRUE(db::markEncrypted(*conn, "pass"));
    }
    std::unique_ptr<db::Connection> conn;
};

TEST_F(TablePasswordGate, EncryptedTableNeedsItsOwnPassword)
{
    // One statement with at most one password; a null table means that none is given. A password
    // counts only for the table it is given for: TablePw given for EMPLOYEE does not open IR8AR,
    // not even when IR8AR appears only in a subquery. The DELETE matches no row and is still
    // refused, so the check concerns the statement and not the rows it touches.
    struct Case {
        const char* sql;
        const char* table;
        QString password;
        bool ok;
    } cases[] = {
        {"SELECT * FROM IR8AR", nullptr, {}, false},
        {"SELECT * FROM IR8AR", "IR8AR", "wrong", false},
        {"SELECT * FROM IR8AR", "ir8ar.adt", TablePw, true},
        {"UPDATE IR8AR SET AMOUNT = 1", "EMPLOYEE", TablePw, false},
        {"UPDATE IR8AR SET AMOUNT = 1", "IR8AR", TablePw, true},
        {"DELETE FROM IR8AR WHERE EMPCODE = 'X'", "IR8AR", SecurityPw, false},
        {"INSERT INTO IR8AR (EMPCODE) VALUES ('E9')", "IR8AR", TablePw, true},
        {"SELECT * FROM EMPLOYEE WHERE EMP_NO IN (SELECT EMPCODE FROM IR8AR)", "EMPLOYEE", TablePw, false},
        {"SELECT * FROM PASS", "PASS", TablePw, false},
        {"SELECT * FROM PASS", "PASS", SecurityPw, true},
        {"SELECT * FROM EMPLOYEE", nullptr, {}, true},
    };
    for (const Case& c : cases) {
        // A new query each time, so that no password carries over from the case before.
        db::Query q(*conn);
        q.setSql(c.sql);
        if (c.table)
            q.setTablePassword(c.table, c.password);
        EXPECT_EQ(q.exec(), c.ok) << c.sql << " / " << (c.table ? c.table : "-") << " " << q.lastError().toStdString();
        if (!c.ok) {
            EXPECT_TRUE(q.lastError().contains("encrypted")) << q.lastError().toStdString();
        }
    }
    db::Query q(*conn);
    q.setSql("SELECT * FROM IR8AR");
    EXPECT_FALSE(q.open());
    // Missing and wrong passwords have different sentences; this is the one for a missing
    // password.
    EXPECT_EQ(q.lastError(), "The table IR8AR is encrypted and its table password was not given.");
}

TEST_F(TablePasswordGate, TheRuleGivesEachStatementThePasswordsOfTheTablesItNames)
{
    QStringList asked;
    // The rule is asked for a table's password when the caller has set none. This one also records
    // each table it is asked about.
    db::setTablePasswordRule([&asked](const QString& table) {
        asked << table;
        return db::isSecurityTable(table) ? SecurityPw : TablePw;
    });
    db::Query q(*conn);
    // Three tables are named but only two are encrypted, so EMPLOYEE must not be asked about. Each
    // table has one row and both codes are E1, so the join gives one row.
    q.setSql("SELECT I.EMPCODE, I.AMOUNT, P.USERID FROM IR8AR I, PASS P, EMPLOYEE E WHERE E.EMP_NO = I.EMPCODE");
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    EXPECT_EQ(q.recordCount(), 1);
    // Once per encrypted table of the statement, though the statement reads several of its columns.
    asked.sort();
    // Sorted first, so the test does not depend on the order of asking.
    EXPECT_EQ(asked, (QStringList{"IR8AR", "PASS"}));
    asked.clear();
    ASSERT_TRUE(q.open());
    EXPECT_EQ(asked.size(), 2) << "asked again for the next statement";
    // A Table gets its password through the same rule as a Query.
    db::Table pass(*conn, "PASS.ADT");
    EXPECT_TRUE(pass.open()) << pass.lastError().toStdString();

    // Replaces the first rule. PASS now gets no password but a reason, which the error message
    // repeats at its end; any other table gets a wrong password, which is reported as not valid.
    db::setTablePasswordRule([](const QString& table) {
        return table == "PASS" ? db::TablePassword(QString(), "PASS has no password in the settings.")
                               : db::TablePassword("wrong");
    });
    q.setSql("SELECT * FROM IR8AR");
    EXPECT_FALSE(q.open());
    EXPECT_EQ(q.lastError(), "The table password given for the encrypted table IR8AR is not valid.");
    q.setSql("UPDATE PASS SET PASSWORD = 'y'");
    EXPECT_FALSE(q.exec());
    EXPECT_EQ(q.lastError(),
              "The table PASS is encrypted and its table password was not given. PASS has no password in the settings.");
    // A password the caller sets takes the rule's place for its table.
    q.setSql("SELECT * FROM IR8AR");
    q.setTablePassword("IR8AR", TablePw);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
}

TEST_F(TablePasswordGate, NoConfiguredPasswordMeansNoAccess)
{
    // Without providers there is nothing to compare a given password with, so even the right one
    // is refused and the table stays shut.
    db::setPasswordProviders({});
    db::Query q(*conn);
    q.setSql("SELECT * FROM IR8AR");
    q.setTablePassword("IR8AR", TablePw);
    EXPECT_FALSE(q.open());
    EXPECT_TRUE(q.lastError().contains("not valid"));
}

TEST_F(TablePasswordGate, DictionaryConnectionHasNoTablePasswords)
{
    auto dict = newCompany(db::Kind::Dictionary);
    exec(*dict, "CREATE TABLE IR8AR (EMPCODE CHAR(12))");
    ASSERT_TRUE(db::markEncrypted(*dict, "IR8AR"));
    // The marking call succeeds on a dictionary, but the connection does not treat the table as
    // encrypted, and the query below opens without a password.
    EXPECT_FALSE(dict->isEncrypted("IR8AR"));
    db::Query q(*dict);
    q.setSql("SELECT * FROM IR8AR");
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
}

TEST_F(TablePasswordGate, MarkingSeenByAnotherConnectionOfTheSameFile)
{
    db::Connection other;
    other.setKind(db::Kind::FreeTables);
    // The same folder as the fixture's connection, hence the same file.
    other.setConnectPath(freeFolder());
    ASSERT_TRUE(other.connect());
    db::Query q(other);
    q.setSql("SELECT * FROM EMPLOYEE");
    EXPECT_TRUE(q.open());
    ASSERT_TRUE(db::markEncrypted(*conn, "EMPLOYEE"));
    // The query opened a moment ago on this connection, so the mark made through the other one has
    // to be noticed at the next opening. Removing the mark must be noticed in the same way.
    EXPECT_FALSE(q.open());
    ASSERT_TRUE(db::unmarkEncrypted(*conn, "EMPLOYEE"));
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
}

TEST_F(ConnectionTest, LockedDatabaseFailsWithASentenceAfterTheBusyTimeout)
{
    auto writer = newCompany(db::Kind::FreeTables);
    exec(*writer, "CREATE TABLE ERRORLOG (USERID CHAR(8), MSG CHAR(200))");
    db::Connection second;
    second.setKind(db::Kind::FreeTables);
    second.setConnectPath(freeFolder());
    // In milliseconds, kept short because the blocked insert below waits this long before it
    // fails.
    second.setBusyTimeout(100);
    ASSERT_TRUE(second.connect());

    // Takes the write lock at once, and SQLite allows one writer at a time, so the second
    // connection cannot write until the commit.
    ASSERT_TRUE(writer->beginImmediate());
    exec(*writer, "INSERT INTO ERRORLOG VALUES ('U1', 'held')");
    db::Query q(second);
    q.setSql("INSERT INTO ERRORLOG VALUES (:U, :M)");
    q.bind("U", "U2");
    q.bind("M", "blocked");
    EXPECT_FALSE(q.exec());
    // The whole sentence is compared: the file in the platform's path style, the likely cause,
    // what to do, and SQLite's own words in brackets.
    const QString locked = "The company database " + QDir::toNativeSeparators(second.databaseFile()) +
                           " is locked: another user is writing to this company, for example a Period Initialize "
                           "or a generation; try again when it has finished. (database is locked)";
    EXPECT_EQ(q.lastError(), locked);
    // The connection must report the same sentence as the query that failed.
    EXPECT_EQ(second.lastError(), locked);
    ASSERT_TRUE(writer->commit());
    // The same query with its bound values succeeds once the lock is gone, so the failure left
    // nothing to clean up.
    EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
    EXPECT_EQ(scalar(*writer, "SELECT COUNT(*) FROM ERRORLOG").toInt(), 2);
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommittedAndNestsAsSavepoint)
{
    auto conn = newCompany(db::Kind::FreeTables);
    exec(*conn, "CREATE TABLE P_HIST1 (N INTEGER)");
    {
        // The block ends without a commit, so the destructor rolls the insert back.
        db::Transaction tx(*conn);
        ASSERT_TRUE(tx.isOpen());
        exec(*conn, "INSERT INTO P_HIST1 VALUES (1)");
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(*conn, "SELECT COUNT(*) FROM P_HIST1").toInt(), 0);
    {
        db::Transaction outer(*conn);
        exec(*conn, "INSERT INTO P_HIST1 VALUES (1)");
        {
            // With a transaction already open, this one becomes a savepoint. Its rollback undoes
            // the row 2 only and leaves the outer transaction open.
            db::Transaction inner(*conn);
            ASSERT_TRUE(inner.isOpen());
            exec(*conn, "INSERT INTO P_HIST1 VALUES (2)");
            inner.rollback();
        }
        EXPECT_TRUE(conn->inTransaction());
        EXPECT_TRUE(outer.commit());
    }
    // The sum would be 3 if the inner row had survived, and NULL if the inner rollback had taken
    // the outer row too.
    EXPECT_EQ(scalar(*conn, "SELECT SUM(N) FROM P_HIST1").toInt(), 1);
}

// A run's savepoints keep their statements prepared under one name: nested and successive ones each
// commit or roll back their own rows only.
TEST_F(ConnectionTest, PreparedSavepointsNestAndFollowOneAnother)
{
    auto conn = newCompany(db::Kind::FreeTables);
    exec(*conn, "CREATE TABLE P_HIST1 (N INTEGER)");
    // Declared before the transactions that use it, so it outlives them.
    db::PreparedQueries queries(*conn);
    {
        db::Transaction whole(*conn);
        ASSERT_TRUE(whole.isOpen());
        // Each entry inserts n in an outer savepoint and 10 * n in an inner one. Entry 1 keeps 1
        // and 10. Entry 2 commits 20 but loses it again when its outer savepoint rolls back. Entry
        // 3 keeps 3 and drops 30. Entry 4 keeps 4 and 40.
        const struct {
            bool keepRow;
            bool keepInner;
        } rows[] = {{true, true}, {false, true}, {true, false}, {true, true}};
        int n = 0;
        for (const auto& r : rows) {
            ++n;
            // Built from the prepared queries and not from the connection, so its savepoint
            // statements are reused on every pass.
            db::Transaction row(queries);
            ASSERT_TRUE(row.isOpen()) << conn->lastError().toStdString();
            exec(*conn, QStringLiteral("INSERT INTO P_HIST1 VALUES (%1)").arg(n));
            {
                db::Transaction inner(queries);
                ASSERT_TRUE(inner.isOpen());
                exec(*conn, QStringLiteral("INSERT INTO P_HIST1 VALUES (%1)").arg(10 * n));
                // Without the commit the destructor rolls back at the end of the block, before the
                // outer savepoint is settled.
                if (r.keepInner) {
                    EXPECT_TRUE(inner.commit());
                }
            }
            if (r.keepRow) {
                EXPECT_TRUE(row.commit());
            }
        }
        EXPECT_TRUE(whole.commit());
    }
    EXPECT_FALSE(conn->inTransaction());
    // Sorted in the subquery as numbers, so 10 comes after 4.
    EXPECT_EQ(scalar(*conn, "SELECT GROUP_CONCAT(N) FROM (SELECT N FROM P_HIST1 ORDER BY N)").toString(), "1,3,4,10,40");
}

TEST_F(ConnectionTest, AfterConnectRegistersTheDialectsFunctions)
{
    auto conn = newCompany(db::Kind::FreeTables);
    db::Query q(*conn);
    // Names such as UCASE, YEAR and CURDATE are not built into SQLite, so this statement would not
    // even prepare if connecting had not registered them.
    q.setSql("SELECT UCASE('abc') AS U, LCASE('AbC') AS L, UCASE(NULL) AS N, YEAR('2022-03-31') AS Y, "
             "MONTH('2022-03-31') AS M, DAYOFMONTH('2022-03-31 10:00:00') AS D, YEAR('') AS BAD, "
             "LENGTH(CURDATE()) AS CD, LENGTH(NOW()) AS NW");
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    EXPECT_EQ(q.asString("U"), "ABC");
    EXPECT_EQ(q.asString("L"), "abc");
    EXPECT_TRUE(q.isNull("N"));
    EXPECT_EQ(q.asInt("Y"), 2022);
    EXPECT_EQ(q.asInt("M"), 3);
    EXPECT_EQ(q.asInt("D"), 31);
    EXPECT_TRUE(q.isNull("BAD"));
    // Ten characters are a date such as 2022-03-31; nineteen are a date, a space and a time to the
    // second.
    EXPECT_EQ(q.asInt("CD"), 10);
    EXPECT_EQ(q.asInt("NW"), 19);
    // In this mode readers can go on while another connection writes.
    EXPECT_EQ(scalar(*conn, "PRAGMA journal_mode").toString(), "wal");
}

} // namespace

namespace {

// A write that fills the file: rows of 4000 characters until the statement fails.
QString fillUntilRefused(db::Connection& c)
{
    // The same insert is repeated up to 5000 times, about 20 million characters, which is far
    // beyond the limits the callers set. If nothing is refused, the result is an empty string and
    // the callers' checks on the message fail. SQLite does not enforce the length in CHAR(200), so
    // the long text is accepted.
    db::Query q(c);
    q.setSql("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('U', :M)");
    q.bind("M", QString(4000, QLatin1Char('x')));
    for (int i = 0; i < 5000; ++i)
        if (!q.exec())
            return q.lastError();
    return {};
}

// The process's file-size limit for the guard's lifetime; SIGXFSZ ignored so a write past it fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit is read first, so that the destructor can restore it.
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default this signal ends the process. It is ignored before the limit drops, so that
        // an oversized write returns an error instead.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary
        // process raise the soft one again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal's handling returns, so at no moment is the low
        // limit in force with the old handling.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

TEST_F(ConnectionTest, TheDatabasesOwnFailuresSayWhatHappenedToWhichFile)
{
    const QString noSpace = "No space left on the device of ";
    {
        SCOPED_TRACE("the database may grow no further");
        auto c = newCompany(db::Kind::FreeTables);
        exec(*c, "CREATE TABLE ERRORLOG (USERID CHAR(8), MSG CHAR(200))");
        // Setting the largest allowed page count to the present one stops the file from growing by
        // even one page, so the inserts soon fail as if the disk were full.
        exec(*c, "PRAGMA max_page_count = " + scalar(*c, "PRAGMA page_count").toString());
        const QString error = fillUntilRefused(*c);
        EXPECT_TRUE(error.startsWith(noSpace + QDir::toNativeSeparators(c->databaseFile()))) << error.toStdString();
    }
    {
        SCOPED_TRACE("a file-size limit");
        // Needs its own company name, since the block above has already created the default one
        // and a company cannot be created twice.
        auto c = newCompany(db::Kind::FreeTables, QString::fromLatin1(db::AdminUser), "FSIZE");
        exec(*c, "CREATE TABLE ERRORLOG (USERID CHAR(8), MSG CHAR(200))");
        QString error;
        {
            // The limit applies to every file the process writes, so the guard covers the filling
            // alone and is gone before the checks. 200123 is odd and so falls on no page boundary,
            // which lets it cut a write short partway through a page.
            FileSizeLimit limit(200000 + 123);
            error = fillUntilRefused(*c);
        }
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c->databaseFile()))) << error.toStdString();
        // Either sentence will do, because a write cut short and a write refused outright can
        // reach SQLite as different errors.
        EXPECT_TRUE(error.startsWith(noSpace) || error.contains("the device may be full")) << error.toStdString();
    }
    {
        SCOPED_TRACE("a company opened read-only");
        auto writer = newCompany(db::Kind::FreeTables, QString::fromLatin1(db::AdminUser), "READONLY");
        exec(*writer, "CREATE TABLE ERRORLOG (USERID CHAR(8), MSG CHAR(200))");
        // The writer is closed first, so the read-only connection is the only one open on this
        // company.
        writer->disconnect();
        db::Connection c;
        c.setKind(db::Kind::FreeTables);
        c.setConnectPath(freeFolder("READONLY"));
        c.setReadOnly(true);
        ASSERT_TRUE(c.connect()) << c.lastError().toStdString();
        db::Query q(c);
        // Connecting read-only succeeds; the refusal comes with the first write.
        q.setSql("INSERT INTO ERRORLOG VALUES ('U', 'M')");
        EXPECT_FALSE(q.exec());
        EXPECT_TRUE(q.lastError().startsWith("The company database " + QDir::toNativeSeparators(c.databaseFile()) +
                                             " is read-only"))
            << q.lastError().toStdString();
    }
    {
        SCOPED_TRACE("a file of random bytes");
        const QString folder = freeFolder("NOISE");
        // No company is created here, so the folder has to be made by hand.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile noise(folder + "/FREETABLES.sqlite");
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        // The bytes are random, so the file will not begin with the header that SQLite expects.
        QByteArray bytes(8192, '\0');
        for (char& b : bytes)
            b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        noise.write(bytes);
        noise.close();
        db::Connection c;
        c.setKind(db::Kind::FreeTables);
        c.setConnectPath(folder);
        // The damage must show when connecting and not at the first query.
        EXPECT_FALSE(c.connect());
        EXPECT_TRUE(c.lastError().startsWith("The file " + QDir::toNativeSeparators(noise.fileName()) +
                                             " is not a company database"))
            << c.lastError().toStdString();
    }
}

// What Qt's PostgreSQL driver hands over: the server's message as libpq words it, then the error's
// state in brackets, empty when the session went before the server could name one.
TEST(ServerErrorWords, TheServersWordsWithoutIndentationOrEmptyBrackets)
{
    // Each case pairs an error as the driver builds it with the words to show. Tabs after a line
    // break and an empty "()" are dropped, while a state such as (57P01) stays on its own line.
    // The driver's text is used only where the server sent none.
    const struct {
        const char* name;
        QSqlError error;
        const char* words;
    } cases[] = {
        {"a session lost without a state",
         QSqlError("QPSQL: Unable to create query",
                   "server closed the connection unexpectedly\n\tThis probably means the server terminated "
                   "abnormally\n\tbefore or while processing the request.\n()",
                   QSqlError::StatementError),
         "server closed the connection unexpectedly\nThis probably means the server terminated abnormally\n"
         "before or while processing the request."},
        {"a session the server ended",
         QSqlError("QPSQL: Unable to create query",
                   "FATAL:  terminating connection due to administrator command\n(57P01)",
                   QSqlError::StatementError, "57P01"),
         "FATAL:  terminating connection due to administrator command\n(57P01)"},
        {"a statement the server refused",
         QSqlError("QPSQL: Unable to create query", "ERROR:  division by zero\n(22012)", QSqlError::StatementError,
                   "22012"),
         "ERROR:  division by zero\n(22012)"},
        {"the driver's words alone", QSqlError("QPSQL: Unable to prepare statement", "", QSqlError::StatementError),
         "QPSQL: Unable to prepare statement"},
    };
    // The words are compared in full, line breaks included, and a failure prints the name of its
    // case.
    for (const auto& c : cases)
        EXPECT_EQ(db::serverErrorWords(c.error).toStdString(), c.words) << c.name;
}
