/*
 * Tests the shell's database helpers against a small company created for each test: running
 * statements, reading custom parameters, building filters and queries, opening encrypted tables
 * and writing the audit trail. Table passwords come from the private settings through a rule
 * installed once per test, so the statements never name one. Helpers report failures through a
 * Notices list or an error text, and the tests check that no window appears. The audit tests build
 * on the same set-up and add their own tables.
 */
#include "shell/DbHelpers.h"

#include "common/StoredPasswords.h"
#include "platform/settings/PrivateSettings.h"
#include "platform/db/Admin.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "shell/Connections.h"
#include "shell/FreeTablePassword.h"
#include "support/DemoCompany.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <memory>

namespace {

// The two passwords differ on purpose: a table opened with the other one's password must fail, and
// the tests rely on that.
const QString AdminPw = "Admin1234";
const QString SecurityPw = "Security-77";
const QString DesKey = "K7y-Des";

// Gives each test its own folder, settings file and empty company. The passwords exist twice, in
// the providers for encrypting tables and in the settings for opening them, so changing the
// settings alone makes the two disagree.
class DbHelpersTest : public ::testing::Test {
protected:
    // The settings, the providers and the rule are in place before the company is opened, since it
    // is created with the table password.
    void SetUp() override
    {
        writeSettings(AdminPw, SecurityPw);
        // The installation's table passwords; the statements get theirs from the private settings
        // by the shell's rule, so a wrong setting shows.
        db::setPasswordProviders({[] { return AdminPw; }, [] { return SecurityPw; }});
        shell::InstallFreeTablePasswordRule();
        QString error;
        conn = testing_support::openEmptyCompany(env.path() + "/COMPANY/DEMOFT", "AdsConnection1", AdminPw, &error);
        ASSERT_TRUE(conn) << error.toStdString();
    }
    // The providers and the rule are set through free functions and not held by the fixture, so
    // they are cleared here; otherwise they would reach into the next test.
    void TearDown() override
    {
        db::setPasswordProviders({});
        db::setTablePasswordRule({});
        releaseConnections();
    }

    // An empty argument leaves that password out of the settings altogether, which is a different
    // case from a wrong password. The old file is removed first, so that a password from an
    // earlier call cannot remain. The security password is stored as hex text, encrypted with the
    // DesKey written next to it.
    static void writeSettings(const QString& tablePassword, const QString& securityPassword)
    {
        QFile::remove(PrivateSettings::filePath());
        QMap<QString, QString> values{{PrivateSettings::DesKey, DesKey}};
        if (!tablePassword.isEmpty())
            values[PrivateSettings::AdminPassword] = tablePassword;
        if (!securityPassword.isEmpty())
            values[PrivateSettings::SecurityTablePasswordHex] = *EncryptDesHex(securityPassword, DesKey);
        ASSERT_TRUE(PrivateSettings::write(values));
    }

    // For statements that must succeed. A failure prints the driver's text with the SQL, but ends
    // just this helper and not the calling test.
    void exec(const QString& sql)
    {
        db::Query q(*conn);
        q.setSql(sql);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

    // Members are destroyed in reverse order, so the connection closes before env, which holds its
    // folder, goes away. Keep conn declared last.
    testing_support::TestEnvironment env;
    testing_support::RecordingUiGuard ui;
    std::unique_ptr<db::Connection> conn;
};

// Covers the three modes: execute, open, and another number that runs nothing.
TEST_F(DbHelpersTest, RunSqlReportsTheDriversTextAndTheStatement)
{
    exec("CREATE TABLE ERRORLOG (USERID CHAR(8), MSG CHAR(200))");
    db::Query q(*conn);
    shell::Notices notices;
    EXPECT_TRUE(shell::RunSql(q, "INSERT INTO ERRORLOG VALUES ('U1', 'one')", shell::SqlExecute, notices));
    EXPECT_TRUE(shell::RunSql(q, "SELECT MSG FROM ERRORLOG", shell::SqlOpen, notices));
    // Opening leaves the query on its first row, ready to be read without a call to next().
    EXPECT_EQ(q.asString("MSG"), "one");
    EXPECT_TRUE(notices.empty());

    EXPECT_FALSE(shell::RunSql(q, "SELECT NOPE FROM ERRORLOG", shell::SqlOpen, notices));
    // The notice joins the driver's text and the statement with " SQL : ". The whole list is
    // compared, so a second notice for the same failure would fail too.
    EXPECT_EQ(notices.items(), std::vector<shell::Notice>({{shell::Notice::Kind::Error,
                                                             "no such column: NOPE SQL : SELECT NOPE FROM ERRORLOG"}}));
    EXPECT_FALSE(q.isActive());
    EXPECT_TRUE(ui->texts().isEmpty());

    // Another mode only sets the text.
    EXPECT_TRUE(shell::RunSql(q, "DELETE FROM ERRORLOG", 2, notices));
    EXPECT_EQ(q.sql(), "DELETE FROM ERRORLOG");
    // Counted through a second query, so q keeps the text just checked. The row is still there,
    // which shows that the DELETE was set but not run.
    db::Query count(*conn);
    count.setSql("SELECT COUNT(*) AS N FROM ERRORLOG");
    ASSERT_TRUE(count.open());
    EXPECT_EQ(count.asInt("N"), 1);
}

// Runs good statements first and failing ones after, because the work folder must not appear until
// a statement has failed.
TEST_F(DbHelpersTest, ExecSqlWithParamsBindsAndSavesTheFailingStatementPrivatelyInTheWorkFolder)
{
    exec("CREATE TABLE ERRORLOG (USERID CHAR(8), MSG CHAR(200))");
    db::Query q(*conn);
    const QString work = "C:\\KOVRATMP";
    const QString insert = "INSERT INTO ERRORLOG (USERID, MSG) VALUES (:USERID, :MSG)";
    shell::Notices notices;
    // Both values contain an apostrophe. Bound as parameters they need no doubling, and the row is
    // found again by the same unchanged text.
    EXPECT_TRUE(shell::ExecSqlWithParams(q, insert, shell::SqlExecute, {{"USERID", "O'NEIL"}, {"MSG", "it's fine"}}, work,
                                         notices));
    EXPECT_TRUE(shell::ExecSqlWithParams(q, "SELECT MSG FROM ERRORLOG WHERE USERID = :USERID", shell::SqlOpen,
                                         {{"USERID", "O'NEIL"}}, work, notices));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(q.asString("MSG"), "it's fine");

    const QString file = shell::sqlFailureFile(work);
    EXPECT_EQ(file, paths::mapWindowsPath("C:\\KOVRATMP\\SQL.txt"));
    // Two statements have succeeded by now and the folder does not exist: success leaves nothing
    // on the disk.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).path()));
    // Under this mask a plainly created file would get 0644 and a folder 0755. The 0600 and 0700
    // found below must therefore have been set on purpose.
    const mode_t previous = ::umask(022);
    // Two failures in a row show that the file is replaced and not added to: after the second it
    // holds the second statement alone.
    for (const QString& bad : {QString("UPDATE ERRORLOG SET NOPE = 1"), QString("DELETE FROM NOTABLE")}) {
        notices = {};
        EXPECT_FALSE(shell::ExecSqlWithParams(q, bad, shell::SqlExecute, {}, work, notices));
        ASSERT_EQ(notices.items().size(), 1u);
        EXPECT_EQ(notices.items().front().kind, shell::Notice::Kind::Error);
        // Unlike the notice of RunSql, this one does not repeat the statement, which is in the
        // file instead.
        EXPECT_FALSE(notices.items().front().text.contains(" SQL : "));
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(saved.readAll()), bad);
        EXPECT_EQ(paths::modeText(file), "0600");
        EXPECT_EQ(paths::modeText(QFileInfo(file).path()), "0700");
    }
    ::umask(previous);
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(DbHelpersTest, AFailingStatementThatCannotBeSavedIsReportedWithThePath)
{
    db::Query q(*conn);
    // A file where the work folder should be.
    const QString folder = paths::mapWindowsPath("C:\\TEMP");
    // The parent folder is made first, so that a plain file can take the name of the work folder.
    // No folder can then be created there and saving has to fail.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shell::Notices notices;
    EXPECT_FALSE(shell::ExecSqlWithParams(q, "DELETE FROM NOTABLE", shell::SqlExecute, {}, "C:\\TEMP", notices));
    const QStringList texts = notices.Texts();
    // Two notices in a fixed order: the reason the statement failed comes first, and the failed
    // saving, with the path, comes second. The second must not hide the first.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.front().contains("no such table")) << texts.front().toStdString();
    EXPECT_TRUE(texts.back().contains(folder)) << texts.back().toStdString();
    EXPECT_TRUE(ui->texts().isEmpty());
}

// The same parameter name stands under two modules with different values, so a look-up that
// ignored the module would show.
TEST_F(DbHelpersTest, CustomParameterIsTheMatchingRowsValueOrEmpty)
{
    exec("CREATE TABLE CUSTOM (MODULE CHAR(20), PARAMETER CHAR(40), PARAMETER_VALUE CHAR(100))");
    exec("INSERT INTO CUSTOM VALUES ('IRAS', 'ROUNDDOWN', 'Y'), ('PAY', 'ROUNDDOWN', 'N')");
    db::Query q(*conn);
    EXPECT_EQ(shell::GetCustomParameter(q, "IRAS", "ROUNDDOWN"), "Y");
    EXPECT_EQ(shell::GetCustomParameter(q, "PAY", "ROUNDDOWN"), "N");
    EXPECT_EQ(shell::GetCustomParameter(q, "IRAS", "MISSING"), "");
    // The module text is compared as one value and matches no row. Put into the statement as it
    // is, its quotes would change the condition and ROUNDDOWN would be found.
    EXPECT_EQ(shell::GetCustomParameter(q, "IRAS' OR '1'='1", "ROUNDDOWN"), "");
}

// The caller passes no password; the installed rule has to supply the one for CUSTOM, or the read
// would fail.
TEST_F(DbHelpersTest, CustomParameterOfAnEncryptedFreeTableIsRead)
{
    exec("CREATE TABLE CUSTOM (MODULE CHAR(20), PARAMETER CHAR(40), PARAMETER_VALUE CHAR(100))");
    exec("INSERT INTO CUSTOM VALUES ('CUSTOMID1', 'VELMORA', 'VELMORA')");
    ASSERT_TRUE(db::markEncrypted(*conn, "CUSTOM"));
    db::Query q(*conn);
    EXPECT_EQ(shell::GetCustomParameter(q, "CUSTOMID1", "VELMORA"), "VELMORA");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
}

// Adds two filters to one query and opens it, then checks what a filter does when it has nothing
// to add.
TEST_F(DbHelpersTest, SelectedCodesBecomeOneBoundPlaceholderEach)
{
    exec("CREATE TABLE EMPLOYEE (EMP_NO CHAR(12), EMP_NAME CHAR(40), DEPARTMENT_CODE CHAR(8), COST_CENTRE_CODE CHAR(8))");
    exec("INSERT INTO EMPLOYEE VALUES ('E1', 'A', 'D1', 'C1'), ('E2', 'B', 'D2', 'C1'), ('E3', 'C', 'D3', 'C2'), "
         "('E4', 'D', 'D1', 'C2')");
    db::Query q(*conn);
    q.addLine("SELECT EMP_NO FROM EMPLOYEE WHERE 1 = 1");
    ASSERT_TRUE(shell::AddSelectedCodesFilter({"D1", "D2"}, q, "DEP", "AND"));
    // The first line, the SELECT, is skipped. The codes appear as numbered placeholders, one per
    // code, and their values stay out of the text.
    EXPECT_EQ(q.lines().mid(1), (QStringList{"AND DEPARTMENT_CODE in (", ":CODES0_1, ", ":CODES0_2) "}));
    // The second code contains quotes and a bracket, yet stays a plain value that no row has. The
    // two filters leave E1 (D1, C1) and E2 (D2, C1); E4 has D1 but cost centre C2, and E3 matches
    // neither.
    ASSERT_TRUE(shell::AddSelectedCodesFilter({"C1", "x') OR ('1'='1"}, q, "CST", "AND"));
    q.addLine("ORDER BY EMP_NO");
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    QStringList found;
    for (; !q.eof(); q.next())
        found << q.asString("EMP_NO");
    EXPECT_EQ(found, (QStringList{"E1", "E2"}));

    // An unknown kind and an empty list return false and add no line, so the statement stays
    // usable. A half-written condition would break it.
    const int before = static_cast<int>(q.lines().size());
    EXPECT_FALSE(shell::AddSelectedCodesFilter({"X"}, q, "XYZ", "AND"));
    EXPECT_FALSE(shell::AddSelectedCodesFilter({}, q, "DEP", "AND"));
    EXPECT_EQ(q.lines().size(), before);

    // The kinds map to fixed column names, some of them with their table, which the statement
    // using the filter must then contain.
    const std::pair<const char*, const char*> kinds[] = {
        {"PRO", "EMP_PROS.CODE"},    {"MED", "MEDICAL.MEDICAL_CODE"}, {"DEP", "DEPARTMENT_CODE"},
        {"CST", "COST_CENTRE_CODE"}, {"SEC", "SECTION_CDE"},          {"COM", "COMPANY_CODE"},
        {"LEA", "LEAVE_CODE"},       {"LV1", "CODE"},                 {"EMP_NO", "EMPLOYEE.EMP_NO"},
        {"EMP_NAME", "EMPLOYEE.EMP_NAME"},
    };
    for (const auto& [kind, column] : kinds)
        EXPECT_EQ(shell::SelectedCodesColumn(kind), column) << kind;
}

// Opens the prepared query on two encrypted tables that share column names. An unqualified shared
// name would make the statement fail as ambiguous.
TEST_F(DbHelpersTest, EmployeeQuerySelectsTheUsersRowsAndQualifiesSharedColumns)
{
    // The table is built from this list, so a column that the query selects from EMPLOYEE must be
    // listed here before the query can open.
    QStringList employeeColumns = {
        "EMP_NAME", "EMP_NO", "LEAVE_SCHEME", "BENEFIT_SCHEME", "IS_SEMI_MTH", "IS_CHG_FUND", "CHANGE_DATE",
        "TERMINATION_DATE", "HIDE_WAGE", "PAY_TYPE", "PR_APPROVE_DATE", "PAY_GROUP", "HIRED_DATE", "FUND_LEVY",
        "TERMINATION_STATUS", "FWL_TO_PR_DATE", "DAY_WORK_PERWEEK", "HRS_WORK_PERYEAR", "FUND_INITIAL", "DOB",
        "RACE_CODE", "RFUND_CODE1", "RFUND_CODE2", "DAYRATE_FMLR_CODE", "NPLRATE_FMLR_CODE", "REASON_TERMINATE_CODE",
        "IS_CP22A_OLD", "MID_MTH_PERCENT", "MID_MTH_AMT", "CONFIRM_ON_DATE", "BONUS_FACTOR", "SOCSO_CLASS",
        "CLASSIFICATION_CODE", "SERVICE_POINT", "POINT_AMT", "FUND_CLASS", "EMP_PASS_ISSUE_DATE", "EMP_PASS_EXPIRY",
        "SVS_PERIOD", "EE_VOLNTRY_FUND", "ER_VOLNTRY_FUND", "TOTAL_SERVAMT", "CATEGORY", "LAST_PAYMENT_DATE",
        "SERVICE_CODE", "SVS_PERCENT", "DEPARTMENT_CODE", "CATEGORY_CODE", "JOB_GRADE_CODE", "WIFE_WORK_STATUS",
        "DEPENDENT_CHILD", "SEX", "MARITAL_STATUS", "NK_NO", "STOP_IND", "RENEWAL", "EMP_PASS_CANCEL",
    };
    exec("CREATE TABLE EMPLOYEE (" + employeeColumns.join(" CHAR(20), ") + " CHAR(20))");
    // EMPSERV shares EMP_NO, DEPARTMENT_CODE and SVS_PERIOD with EMPLOYEE.
    exec("CREATE TABLE EMPSERV (EMP_NO CHAR(12), USERID CHAR(8), EMP_STATUS CHAR(1), OLD_SALARY CURDOUBLE, "
         "INCREMENT_SALARY CURDOUBLE, NEW_SALARY CURDOUBLE, LEN_OF_SVS_MTH INTEGER, LEN_OF_SVS_YRS INTEGER, "
         "DEPARTMENT_CODE CHAR(8), SVS_PERIOD CHAR(20))");
    // SVS_PERIOD holds EMP in this table and SRV in the other, so the value read back tells which
    // table the column came from.
    exec("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, SVS_PERIOD) VALUES ('E1', 'Tan', 'EMP'), ('E2', 'Lim', 'EMP')");
    exec("INSERT INTO EMPSERV (EMP_NO, USERID, LEN_OF_SVS_MTH, SVS_PERIOD) VALUES ('E1', 'O''NEIL', 7, 'SRV'), "
         "('E2', 'OTHER', 3, 'SRV')");
    ASSERT_TRUE(db::markEncrypted(*conn, "EMPLOYEE"));
    ASSERT_TRUE(db::markEncrypted(*conn, "EMPSERV"));

    db::Query q(*conn);
    shell::WorkingContext context;
    context.UserId = "O'NEIL";
    shell::PrepareEmployeeQuery(q, context, {true, false});
    // The prepared statement is left open at its end, so the caller can add its own order.
    q.addLine("ORDER BY EMPLOYEE.EMP_NO");
    EXPECT_TRUE(q.lines()[0].startsWith("SELECT EMPLOYEE.EMP_NAME,EMPLOYEE.EMP_NO,LEAVE_SCHEME,"));
    // The user id is passed as a parameter, so its apostrophe cannot disturb the statement; in the
    // text it must not appear at all.
    EXPECT_FALSE(q.sql().contains("NEIL"));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    // EMPSERV has one row for O'NEIL and one for OTHER. A query without the user's condition would
    // return both employees.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString("EMP_NO"), "E1");
    EXPECT_EQ(q.asString("SVS_PERIOD"), "EMP");
    // The months of service from EMPSERV come back under a name with the suffix _1, which is the
    // name callers have to read.
    EXPECT_EQ(q.asInt("LEN_OF_SVS_MTH_1"), 7);
}

// A result of false has two meanings: with an empty error the field does not exist, with a text
// the table could not be read.
TEST_F(DbHelpersTest, TableHasFieldReadsAnEncryptedSecurityTable)
{
    exec("CREATE TABLE PASS (USERID CHAR(8), IRAS_API CHAR(1))");
    ASSERT_TRUE(db::markEncrypted(*conn, "PASS"));
    QString error;
    // The field is found although it is asked for in small letters.
    EXPECT_TRUE(shell::TableHasField(*conn, "PASS", "iras_api", true, &error)) << error.toStdString();
    // The name may carry the extension .ADT. The table is readable and the field is missing, so
    // error must stay empty.
    EXPECT_FALSE(shell::TableHasField(*conn, "PASS.ADT", "IRAS_EXPORT_FOLDER", true, &error));
    EXPECT_TRUE(error.isEmpty());
    // Rewrites the settings without the security password while the table stays encrypted.
    // IRAS_API does exist, so false here comes from the failed read, as the message says.
    writeSettings(AdminPw, QString());
    EXPECT_FALSE(shell::TableHasField(*conn, "PASS", "IRAS_API", false, &error));
    EXPECT_EQ(error, "The table PASS is encrypted and its table password was not given. The security table "
                     "password (Des/SecurityTablePassword) is not configured in kovra-private.ini.");
    // The text of the previous failure is cleared, so that the next check sees a message of its
    // own.
    error.clear();
    EXPECT_FALSE(shell::TableHasField(*conn, "NO_TABLE", "X", true, &error));
    EXPECT_TRUE(error.contains("no such table"));
}

// IR8AR opens with the table password and PASSTBL with the security password. The test first shows
// that both work together, then spoils one setting at a time.
TEST_F(DbHelpersTest, EveryStatementGetsThePasswordsOfTheSettingsWithoutNamingTables)
{
    shell::Notices notices;
    EXPECT_EQ(shell::GetTablePassword(notices), AdminPw);
    EXPECT_EQ(shell::GetAdsTablePassword(notices), AdminPw);
    EXPECT_TRUE(notices.empty());
    exec("CREATE TABLE IR8AR (EMPCODE CHAR(12))");
    exec("CREATE TABLE PASSTBL (USERID CHAR(8))");
    exec("INSERT INTO IR8AR VALUES ('E1')");
    exec("INSERT INTO PASSTBL VALUES ('E1')");
    ASSERT_TRUE(db::markEncrypted(*conn, "IR8AR"));
    ASSERT_TRUE(db::markEncrypted(*conn, "PASSTBL"));
    // Which password applies depends on the table's name, without regard to case or the extension:
    // "passtbl.adt" gets the same one as PASSTBL.
    EXPECT_EQ(shell::FreeTablePassword("IR8AR").password, AdminPw);
    EXPECT_EQ(shell::FreeTablePassword("passtbl.adt").password, SecurityPw);

    // Returns an empty text on success and the driver's error otherwise. A new query is made for
    // each run, so nothing is carried over from the run before.
    const auto run = [this](const QString& sql) {
        db::Query q(*conn);
        q.setSql(sql);
        return q.exec() ? QString() : q.lastError();
    };
    // Joining the two tables makes one statement need both passwords, so it fails as soon as
    // either is missing or wrong.
    const QString both = "SELECT * FROM IR8AR, PASSTBL WHERE IR8AR.EMPCODE = PASSTBL.USERID";
    EXPECT_EQ(run(both), "");
    EXPECT_EQ(run("UPDATE PASSTBL SET USERID = 'E2'"), "");
    db::Table t(*conn, "IR8AR");
    EXPECT_TRUE(t.open()) << t.lastError().toStdString();

    // The cases keep a missing password apart from a wrong one. An empty setting gives "was not
    // given" and names the entry to configure; a filled but wrong one, such as the table password
    // in the place of the security password, gives "is not valid".
    struct Case {
        QString tablePassword, securityPassword, error;
    } cases[] = {
        {"", SecurityPw,
         "The table IR8AR is encrypted and its table password was not given. The table password "
         "(Database/AdminPassword) is not configured in kovra-private.ini."},
        {"Admin9999", SecurityPw, "The table password given for the encrypted table IR8AR is not valid."},
        {AdminPw, "",
         "The table PASSTBL is encrypted and its table password was not given. The security table password "
         "(Des/SecurityTablePassword) is not configured in kovra-private.ini."},
        {AdminPw, AdminPw, "The table password given for the encrypted table PASSTBL is not valid."},
    };
    for (const Case& c : cases) {
        // The settings change while the connection stays open, and the error changes with them:
        // the password must be read afresh for each statement.
        writeSettings(c.tablePassword, c.securityPassword);
        EXPECT_EQ(run(both), c.error) << c.tablePassword.toStdString() << " / " << c.securityPassword.toStdString();
    }
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
}

// Works on the shared connection that IsLocalServer asks, not on the fixture's conn. The answer
// needs both conditions, so each is tested without the other.
TEST_F(DbHelpersTest, IsLocalServerOnlyForAConnectedFreeTableCompany)
{
    db::Connection& c = AdsConnection1();
    EXPECT_EQ(c.name(), "AdsConnection1");
    EXPECT_EQ(AdsConnection2().name(), "AdsConnection2");
    c.setKind(db::Kind::FreeTables);
    c.setConnectPath(env.path() + "/COMPANY/DEMOFT");
    // The kind is right but the connection is not open yet, so the answer is no.
    EXPECT_FALSE(shell::IsLocalServer());
    ASSERT_TRUE(c.connect());
    EXPECT_TRUE(shell::IsLocalServer());

    const QString dict = env.path() + "/COMPANY/DEMO/DEMO.ADD";
    ASSERT_TRUE(db::createCompanyDatabase(dict, db::Kind::Dictionary, AdminPw, "PayrollUser"));
    // Disconnected before its kind and path are changed, so that the next connect opens the
    // dictionary company.
    c.disconnect();
    c.setKind(db::Kind::Dictionary);
    c.setConnectPath(dict);
    c.setUserName("PENDRA8");
    c.setPassword("PayrollUser");
    ASSERT_TRUE(c.connect()) << c.lastError().toStdString();
    // Connected this time, but to a dictionary company, so the answer is no again.
    EXPECT_FALSE(shell::IsLocalServer());
}

// Adds the audit table and a single employee, E7, to the company of the base class.
class AuditTest : public DbHelpersTest {
protected:
    void SetUp() override
    {
        // Must come first, because exec needs the connection that it opens.
        DbHelpersTest::SetUp();
        exec("CREATE TABLE USERAUDIT (operation CHAR(10), USERID CHAR(8), TABLE_NAME CHAR(20), FIELD_NAME CHAR(30), "
             "old_value CHAR(100), new_value CHAR(100), CREATION_DATE DATE, CREATION_TIMES TIMESTAMP, HIDEWAGE CHAR(1), "
             "EMP_NAME CHAR(40), emp_no CHAR(12), SALARY_FIELD CHAR(1))");
        exec("CREATE TABLE EMPLOYEE (EMP_NO CHAR(12), EMP_NAME CHAR(40))");
        exec("INSERT INTO EMPLOYEE VALUES ('E7', 'Goh')");
    }
};

// Each case writes at most one row, and the table is not emptied in between, so the expected count
// grows with the cases that are written.
TEST_F(AuditTest, WritesOneRowPerRealChangeWithItsSalaryKind)
{
    // An edit from "a " to "a" or from null to null is no change and writes nothing, while NEW
    // from null to empty text and RENAME from "x" to "x" are written. salaryField follows the
    // table, as L for LEAVESET, but the NEW_SALARY case leaves it null and sets HIDEWAGE to T.
    // LEAVESET is logged with NONE for the employee although one is passed.
    struct Case {
        const char* operation;
        const char* table;
        const char* field;
        QVariant oldValue;
        QVariant newValue;
        bool withEmployee;
        bool written;
        const char* salaryField;  // nullptr: NULL
        const char* hideWage;
        const char* empNo;
    } cases[] = {
        {"EDIT", "ALLOWNCE", "DESC", "a ", "a", false, false, nullptr, nullptr, nullptr},
        {"EDIT", "ALLOWNCE", "DESC", QVariant(), QVariant(), false, false, nullptr, nullptr, nullptr},
        {"NEW", "ALLOWNCE", "CODE", QVariant(), "", false, true, "A", nullptr, nullptr},
        {"EDIT", "EMPLOYEE", "NEW_SALARY", 100, 200, true, true, nullptr, "T", "E7"},
        {"EDIT", "LEAVESET", "DAYS", 1, 2, true, true, "L", nullptr, "NONE"},
        {"EDIT", "EMPCLD", "NAME", "x", "y", false, true, "D", nullptr, nullptr},
        {"RENAME", "EMPLEAVE", "CODE", "x", "x", false, true, "R", nullptr, nullptr},
        {"EDIT", "PAY", "RATE", 1, 2, false, true, "Y", nullptr, nullptr},
        {"EDIT", "PAYPARA1", "MASTER", 1, 2, false, true, "P", nullptr, nullptr},
    };
    db::Query employee(*conn);
    employee.setSql("SELECT EMP_NO, EMP_NAME FROM EMPLOYEE");
    // Opening puts the query on its only row, E7, which is where the audit entry takes the
    // employee from.
    ASSERT_TRUE(employee.open());
    db::Table audit(*conn, "USERAUDIT.ADT");
    int expected = 0;
    for (const Case& c : cases) {
        // Read the clock on both sides of the write, so a run across midnight still knows the day.
        const QDateTime before = QDateTime::currentDateTime();
        shell::Notices notices;
        ASSERT_TRUE(shell::LogAuditChange("U1", c.operation, c.table, c.withEmployee ? &employee : nullptr, audit,
                                          c.newValue, c.oldValue, c.field, notices));
        EXPECT_TRUE(notices.empty());
        const QDateTime after = QDateTime::currentDateTime();
        db::Query q(*conn);
        // The highest rowid is the row written last, that is, the one of the current case if it
        // wrote any.
        q.setSql("SELECT * FROM USERAUDIT ORDER BY rowid DESC LIMIT 1");
        ASSERT_TRUE(q.open());
        expected += c.written ? 1 : 0;
        EXPECT_EQ(audit.recordCount(), expected) << c.operation << " " << c.table;
        // If nothing was written, the last row belongs to an earlier case or does not exist, so
        // its fields say nothing about this one.
        if (!c.written)
            continue;
        EXPECT_EQ(q.asString("TABLE_NAME"), c.table);
        EXPECT_EQ(q.asString("USERID"), "U1");
        // Null is tested for explicitly here, as an empty text would compare equal to a null read
        // as text. The two columns below are compared just as text.
        if (c.salaryField) {
            EXPECT_EQ(q.asString("SALARY_FIELD"), c.salaryField) << c.table;
        } else {
            EXPECT_TRUE(q.isNull("SALARY_FIELD")) << c.table;
        }
        EXPECT_EQ(q.asString("HIDEWAGE"), c.hideWage ? c.hideWage : "") << c.table;
        EXPECT_EQ(q.asString("emp_no"), c.empNo ? c.empNo : "") << c.table;
        EXPECT_EQ(q.asString("old_value"), c.oldValue.toString());
        const QDate day = q.asDate("CREATION_DATE");
        // Matching either day is enough, since midnight may fall between the two readings of the
        // clock. The time stamp must then agree with whichever day was stored.
        EXPECT_TRUE(day == before.date() || day == after.date()) << day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(q.asDateTime("CREATION_TIMES").date(), day);
    }
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(AuditTest, AFailedWriteIsReportedWithTheFieldName)
{
    // This table cannot take the entry: it lacks the other audit columns, and its check allows
    // fewer than three characters while "EDIT" has four.
    exec("CREATE TABLE NARROWAUDIT (operation CHAR(10) NOT NULL CHECK (length(operation) < 3))");
    db::Table audit(*conn, "NARROWAUDIT");
    shell::Notices notices;
    EXPECT_FALSE(shell::LogAuditChange("U1", "EDIT", "PAY", nullptr, audit, 2, 1, "RATE", notices));
    ASSERT_EQ(notices.items().size(), 1u);
    // The notice ends with the name of the field, so the user can tell which change was not
    // recorded.
    EXPECT_TRUE(notices.items().front().text.endsWith(" Field : RATE")) << notices.items().front().text.toStdString();
    EXPECT_TRUE(ui->texts().isEmpty());
    // The failed write leaves no partial row behind.
    EXPECT_EQ(audit.recordCount(), 0);
}


} // namespace
