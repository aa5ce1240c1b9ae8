// The demo installation: program-folder files, the company list, the companies and their kinds,
// parameters, users and rights, identity numbers, the before-upgrade mode, scaling and bad input.
#include "DemoInstall.h"
#include "platform/settings/PrivateSettings.h"
#include "common/StoredPasswords.h"
#include "payroll/DemoSecrets.h"
#include "payroll/PayrollSchema.h"
#include "platform/db/Admin.h"
#include "platform/db/CompanyList.h"
#include "platform/db/Query.h"
#include "support/GoldenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace payroll;
using testing_payroll::DemoInstall;
using testing_payroll::DemoPasswordGate;
using testing_payroll::ProgramFolderScope;

namespace {

// A file that can't be opened gives a marker text instead of an empty array, so a comparison tells
// a missing file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opens a select; on a free-table connection every table named gets its demo password.
db::Query select(db::Connection& conn, const QString& sql, const QStringList& tables = {},
                 const QVariantMap& binds = {})
{
    // The statement, its binds and the table passwords are all set before the query is opened.
    // Security tables get their own password and other tables the administrator's. Callers on a
    // dictionary connection leave the table list empty.
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    for (const QString& t : tables)
        q.setTablePassword(t, db::isSecurityTable(t) ? demoPasswords().securityTable : demoPasswords().admin);
    // A failed open is reported but doesn't end the test, since a function that returns a value
    // can't use ASSERT. The caller still gets the query and goes on with it.
    EXPECT_TRUE(q.open()) << sql.toStdString() << ": " << q.lastError().toStdString();
    return q;
}

// Returns the first column of every row as text. Comparing the whole list with an expected one
// therefore checks the number of rows and their order as well as the values.
QStringList values(db::Connection& conn, const QString& sql, const QStringList& tables = {},
                   const QVariantMap& binds = {})
{
    db::Query q = select(conn, sql, tables, binds);
    QStringList out;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out << q.value(0).toString();
    return out;
}

int scalar(db::Connection& conn, const QString& sql, const QStringList& tables = {})
{
    // Relies on an opened query standing on its first row already, so no call to first() is needed
    // before the value is read.
    db::Query q = select(conn, sql, tables);
    return q.value(0).toInt();
}

// The check letter by the published rule, written apart from the builder.
bool hasValidCheckLetter(const QString& number)
{
    // Nine characters are needed: a prefix, seven digits and the letter. This check comes first
    // because the code below indexes all nine positions.
    if (number.size() != 9)
        return false;
    const QChar prefix = number[0];
    int sum = 0;
    // The digits 1 to 7 after an S give 2 + 14 + 18 + 20 + 20 + 18 + 14 = 106. The remainder by 11
    // is 7, so v is 4 and the expected letter is the fourth of the S list, D.
    const int weights[7] = {2, 7, 6, 5, 4, 3, 2};
    for (int i = 0; i < 7; ++i) {
        if (!number[i + 1].isDigit())
            return false;
        sum += weights[i] * number[i + 1].digitValue();
    }
    // The prefix shifts the sum before the remainder is taken, so the same digits end in different
    // letters under S and T, or under F and G.
    if (prefix == 'T' || prefix == 'G')
        sum += 4;
    if (prefix == 'M')
        sum += 3;
    // The remainder runs from 0 to 10, so v runs from 11 down to 1 and v - 1 stays within the
    // eleven letters of either list.
    const int v = 11 - sum % 11;
    QChar expected;
    if (prefix == 'S' || prefix == 'T')
        expected = QLatin1Char("ABCDEFGHIZJ"[v - 1]);
    else if (prefix == 'F' || prefix == 'G' || prefix == 'M')
        expected = prefix == 'M' && v == 3 ? QLatin1Char('J') : QLatin1Char("KLMNPQRTUWX"[v - 1]);
    // An unknown prefix leaves the expected letter null, and the number is then refused whatever
    // its last character is.
    return !expected.isNull() && number[8] == expected;
}

// Tables and columns that only the program's schema upgrade creates.
const char* const programTables[] = {"IRASAPI", "IRASAPI_DTL", "IRASAPI_LOG", "IRASAPI_REPORT",
                                     "IRASAPI_SETUP", "IRASAPI_TEMP"};
// Pairs of table and column name. The before-upgrade test checks that each column is absent, so a
// column the upgrade newly adds belongs in this list too.
const std::pair<const char*, const char*> programColumns[] = {
    {"PAYPARA", "IR8A_VERSION"}, {"IR8AR", "REVISION"},          {"IR8A_ADJ", "IR8ATYPE"},
    {"IR8A_ADJ", "REVISION"},    {"IR8A_ADJ", "RECORDID"},       {"IR8A_ADJ", "SUB_DATE"},
    {"IRDX8A", "COMPANY_CODE"},  {"IRDX8A", "EXAMPT_OVERSEA_POSTING"}, {"IRDX8A", "FUND_PAID_EMPLOYER1"},
    {"IRDX8A", "REC_COUNT_ID"},  {"IRDX8A", "REVISION"},         {"IRDX8A", "RECORDID"},
    {"IRDX8A", "SUB_DATE"},      {"PASS", "IRAS_EXPORT_FOLDER"}, {"PASS", "IRAS_API"},
    {"IR8APARA", "DATEOFCOMMENCEMENT"}, {"IR8APARA", "NRIC"},    {"IR8APARA", "CTEL_NO"},
    {"APPD8B", "COMPANY_CODE"},  {"E_IRAS", "SEND_DATE"},
    {"EMAILPROFILE", "PORT_NO"}, {"EMAILPROFILE", "SSLMODE"},    {"EMAILPROFILE", "CLIENT_EMAIL"},
    {"EMAILPROFILE", "TEMPFOLDER"},
};

// Gives its tests two demo installations: one with dictionary companies, one with a free-table
// company. Tests that need other options, or run the command-line program, use the plain suites
// below and build their own.
class DemoBuilder : public testing_payroll::BothDemoKinds<> {};

} // namespace

TEST_F(DemoBuilder, WritesIniMarkerAndPrivateSettingsIntoTheProgramFolder)
{
    const QString program = dictionary->programFolder();
    // The file is compared byte for byte, including the CRLF line ends and the slash after the
    // data folder. The two kinds of installation differ in the folder and in the DICTIONARY line.
    EXPECT_EQ(readFile(program + "/KOVRA.ini"),
              "[PATH]\r\nDIR=" + dictionary->dataFolder().toUtf8() + "/\r\nDICTIONARY=YES\r\n");
    EXPECT_EQ(readFile(freeTables->programFolder() + "/KOVRA.ini"),
              "[PATH]\r\nDIR=" + freeTables->dataFolder().toUtf8() + "/\r\nDICTIONARY=NO\r\n");
    EXPECT_TRUE(QFileInfo(program + "/COMDLL.DLL").isFile());
    EXPECT_EQ(QFileInfo(program + "/COMDLL.DLL").size(), 0);

    // The file holds passwords and keys, so its owner may read and write it, and nobody else has
    // any right. The permission flags for the current user aren't tested, as Qt reports those
    // separately from the owner's.
    const QFile::Permissions perms = QFile::permissions(program + "/kovra-private.ini");
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther
                          | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));

    // PrivateSettings::value takes no folder, so this scope must be in place before the first
    // setting is read, and must last until the final one.
    ProgramFolderScope scope(program);
    for (const char* key :
         {PrivateSettings::PayrollUserPassword, PrivateSettings::AdminPassword, PrivateSettings::AdminPassword2019,
          PrivateSettings::DesKey, PrivateSettings::SupportPasswordHex, PrivateSettings::ConsolidatedAdminPasswordHex,
          PrivateSettings::SecurityTablePasswordHex, PrivateSettings::CipherAlphabet, PrivateSettings::CipherStartKey,
          PrivateSettings::CipherMultiplier, PrivateSettings::CipherAddend, PrivateSettings::ApiUrl,
          PrivateSettings::ApiClientId, PrivateSettings::ApiClientSecret, PrivateSettings::ApiCallbackUrl,
          PrivateSettings::ApiSignIn, PrivateSettings::ApiConnectTimeoutSeconds, PrivateSettings::ApiRequestTimeoutSeconds,
          PrivateSettings::SupportAccount})
        EXPECT_TRUE(PrivateSettings::value(key).has_value()) << key;
    // The settings give the demo passwords back, the DES ones decrypted with the demo key.
    const DemoPasswords& p = demoPasswords();
    const auto desKey = PrivateSettings::value(PrivateSettings::DesKey).value_or(QString());
    // A missing setting or a failed decryption turns into an empty string here. It then shows up
    // as a mismatch with the demo password, not as access to an empty optional.
    auto decrypted = [&](const char* key) {
        return DecryptDesHex(PrivateSettings::value(key).value_or(QString()), desKey).value_or(QString());
    };
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::PayrollUserPassword), p.payrollUser);
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::AdminPassword), p.admin);
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::AdminPassword2019), p.admin2019);
    EXPECT_EQ(decrypted(PrivateSettings::SupportPasswordHex), p.support);
    EXPECT_EQ(decrypted(PrivateSettings::ConsolidatedAdminPasswordHex), p.consolidatedAdmin);
    EXPECT_EQ(decrypted(PrivateSettings::SecurityTablePasswordHex), p.securityTable);
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::CipherAlphabet)->size(), 64);
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::SupportAccount), QStringLiteral("OVERLORD"));
}

TEST_F(DemoBuilder, CompanyListHoldsEveryCompanyWithItsStaffTotal)
{
    for (DemoInstall* install : {dictionary, freeTables}) {
        // The list and the companies are separate databases, so each company named in the list is
        // opened in turn to count its staff. The list connection ends with each round, and the
        // next installation uses its name again.
        db::Connection list(QStringLiteral("payroll-test-list"));
        ASSERT_TRUE(db::openCompanyList(list, install->dataFolder())) << list.lastError().toStdString();
        db::Query q = select(list, QStringLiteral("SELECT COMPANY_CODE, TOTAL_STAFF FROM MCOMPANY ORDER BY COMPANY_CODE"));
        QStringList codes;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            const QString code = q.asString(QStringLiteral("COMPANY_CODE"));
            codes << code;
            // The gate is set before the company is opened, because the free-table companies are
            // opened under it. Being declared first, it also outlives the connection.
            DemoPasswordGate gate;
            auto conn = install == dictionary ? install->openAsAdmin(code) : install->openFreeTables(code);
            ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
            // The stored total must equal the rows in the company's own EMPLOYEE table. The table
            // name is passed along because a free-table company asks for its password.
            EXPECT_EQ(q.asInt(QStringLiteral("TOTAL_STAFF")),
                      scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE"), {QStringLiteral("EMPLOYEE")}))
                << code.toStdString();
        }
        // The query orders by code, so the lists can be compared as they are. The dictionary
        // installation has two companies, the free-table one a single company.
        EXPECT_EQ(codes, install == dictionary ? QStringList({"DEMO", "MULTI"}) : QStringList({"DEMOFT"}));
    }
}

TEST_F(DemoBuilder, DictionariesOpenForThePayrollUserWithRightsOnEveryPayrollTable)
{
    const DemoPasswords& p = demoPasswords();
    for (const char* code : {"DEMO", "MULTI"}) {
        SCOPED_TRACE(code);
        auto conn = dictionary->open(code, db::Kind::Dictionary, db::PayrollUser, p.payrollUser);
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        // Every table of the payroll schema is checked for each of the four rights, so a table
        // added to the schema without grants for the payroll user fails by name.
        for (const TableDef& table : payrollTables()) {
            for (const char* right : {"Select", "Update", "Insert", "Delete"})
                EXPECT_TRUE(conn->hasRight(table.name, right)) << table.name.toStdString() << " " << right;
        }
        EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE")), 42);

        // The wrong password and the wrong kind are each tried with everything else correct, so a
        // refusal can only come from the one thing changed.
        EXPECT_FALSE(dictionary->open(code, db::Kind::Dictionary, db::PayrollUser, QStringLiteral("wrong"))->isConnected());
        EXPECT_FALSE(dictionary->open(code, db::Kind::FreeTables, db::PayrollUser, p.payrollUser)->isConnected())
            << "a dictionary does not open as free tables";
    }
    // MULTI is an "@2019" dictionary: its administrator has the 2019 password.
    auto multi = dictionary->openAsAdmin(QStringLiteral("MULTI"));
    ASSERT_TRUE(multi->isConnected());
    EXPECT_EQ(values(*multi, QStringLiteral("SELECT DBVERSION FROM PAYPARA")), QStringList{"@2019"});
    // The ordinary administrator password is refused by MULTI and accepted by DEMO in the next
    // line, which shows that the refusal depends on the company and not on the password being
    // wrong everywhere.
    EXPECT_FALSE(dictionary->open(QStringLiteral("MULTI"), db::Kind::Dictionary, db::AdminUser, p.admin)->isConnected());
    EXPECT_TRUE(dictionary->open(QStringLiteral("DEMO"), db::Kind::Dictionary, db::AdminUser, p.admin)->isConnected());
}

TEST_F(DemoBuilder, OnlyMultiHoldsSeveralCompaniesEachWithItsTaxParameters)
{
    auto demo = dictionary->openAsAdmin(QStringLiteral("DEMO"));
    auto multi = dictionary->openAsAdmin(QStringLiteral("MULTI"));
    // These counts come before the check for missing parameters below, which would also give 0 if
    // PAYPARA2 had no rows.
    EXPECT_EQ(scalar(*demo, QStringLiteral("SELECT COUNT(*) FROM PAYPARA2")), 1);
    EXPECT_EQ(scalar(*multi, QStringLiteral("SELECT COUNT(*) FROM PAYPARA2")), 3);
    // Three distinct registration numbers in three rows mean that no two companies share one. The
    // tax parameters are joined on that number, so a duplicate would mix them up.
    EXPECT_EQ(scalar(*multi, QStringLiteral("SELECT COUNT(DISTINCT CO_REG) FROM PAYPARA2")), 3);
    for (auto* conn : {demo.get(), multi.get()}) {
        // Each registration number has its 2022 parameters with the contact filled in.
        EXPECT_EQ(scalar(*conn, QStringLiteral(
                              "SELECT COUNT(*) FROM PAYPARA2 P WHERE NOT EXISTS (SELECT 1 FROM IR8APARA I "
                              "WHERE I.YEAR = '2022' AND I.CO_REG = P.CO_REG AND I.AUTHORISED_PERSON <> '' "
                              "AND I.DESIGNATION <> '' AND I.EMAIL_ADDR LIKE '%@%')")),
                  0);
        EXPECT_EQ(values(*conn, QStringLiteral("SELECT VERSION FROM PAYPARA")), QStringList{"9.28"});
        // A list with one element also says that there is just one PAYPARA1 row for 2022.
        EXPECT_EQ(values(*conn, QStringLiteral("SELECT MASTER FROM PAYPARA1 WHERE YEAR = '2022'")),
                  QStringList{demoMasterPassword()});
        // PAYPARA1 belongs to just one of the companies in PAYPARA2, even in MULTI with its three,
        // so this join must give a single row.
        EXPECT_EQ(values(*conn, QStringLiteral("SELECT P1.CO_REG FROM PAYPARA1 P1 JOIN PAYPARA2 P2 ON P2.CO_REG = P1.CO_REG")).size(), 1);
    }
}

TEST_F(DemoBuilder, UsersHaveTheirPasswordsAsTypedAndDifferentRights)
{
    auto conn = dictionary->openAsAdmin(QStringLiteral("DEMO"));
    for (const DemoUser& u : demoUsers()) {
        SCOPED_TRACE(u.id.toStdString());
        // The password is compared as stored, with no decoding step in between.
        db::Query q = select(*conn, QStringLiteral("SELECT PASSWORD, HIDEWAGE FROM PASS WHERE ID = :ID"), {},
                             {{QStringLiteral("ID"), u.id}});
        EXPECT_EQ(q.asString(QStringLiteral("PASSWORD")), u.password);
        EXPECT_EQ(q.asString(QStringLiteral("HIDEWAGE")), u.hideWage);
    }
    // Between them the demo users cover three different HIDEWAGE values, so each of these settings
    // has somebody to sign in as.
    EXPECT_EQ(values(*conn, QStringLiteral("SELECT DISTINCT HIDEWAGE FROM PASS ORDER BY 1")), QStringList({"N", "Q", "T"}));
    const auto access = [&](const char* id, const char* menu) {
        // Returns the matching rows as a list, so {"1"} means one row with access, {"0"} one row
        // that denies it, and an empty list no row at all.
        return values(*conn, QStringLiteral("SELECT ACCESS FROM PASSTBL WHERE ID = :ID AND MENU = :MENU"), {},
                      {{QStringLiteral("ID"), QString::fromLatin1(id)}, {QStringLiteral("MENU"), QString::fromLatin1(menu)}});
    };
    EXPECT_EQ(access("ADMIN", "PayHistory1"), QStringList{"1"});
    EXPECT_EQ(access("HRUSER", "PayHistory1"), QStringList{"1"});
    EXPECT_EQ(access("CLERK", "Processitem"), QStringList{"1"});
    EXPECT_EQ(access("AUDITOR", "PayHistory1"), QStringList{"0"});
    EXPECT_EQ(access("AUDITOR", "Processitem"), QStringList{"0"});
    // VIEWER has no access rows whatever, unlike AUDITOR, whose rows exist and hold 0. Code that
    // reads the rights meets both situations in the demo data.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM PASSTBL WHERE ID = 'VIEWER'")), 0);
    // The hide-wage query of the "Q" user and the access query of the user with the query right.
    EXPECT_EQ(values(*conn, QStringLiteral("SELECT CODE FROM CQUERY")), QStringList{"CLERK"});
    // Both sides are read from the database, so the test holds for whichever user has the query
    // right.
    EXPECT_EQ(values(*conn, QStringLiteral("SELECT CODE FROM PQUERY")),
              values(*conn, QStringLiteral("SELECT ID FROM PASS WHERE QUERY = 'T'")));
}

TEST_F(DemoBuilder, EveryIdentityNumberHasAValidCheckLetter)
{
    // Collected over all three companies, so the final comparison shows which kinds of number
    // occur in the whole demo and not in each company.
    QSet<QChar> prefixes;
    const auto check = [&](db::Connection& conn) {
        // The work-permit holder and the passport-only director have no NRIC or FIN.
        const QStringList numbers = values(conn, QStringLiteral("SELECT NEW_IC FROM EMPLOYEE WHERE NEW_IC <> ''"),
                                           {QStringLiteral("EMPLOYEE")});
        EXPECT_FALSE(numbers.isEmpty());
        for (const QString& n : numbers) {
            EXPECT_TRUE(hasValidCheckLetter(n)) << n.toStdString();
            prefixes.insert(n.at(0));
        }
        // Two people have two records: the leaver re-hired under a new employee number, and the
        // part-timer with a contract record.
        EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size() - 2) << "numbers are unique";
    };
    check(*dictionary->openAsAdmin(QStringLiteral("DEMO")));
    check(*dictionary->openAsAdmin(QStringLiteral("MULTI")));
    // Needed only for the free-table company, so it is set after the two dictionary companies have
    // been checked.
    DemoPasswordGate gate;
    check(*freeTables->openFreeTables(QStringLiteral("DEMOFT")));
    // The two holders of a "G" number are the ones identified by work permit and by passport.
    EXPECT_EQ(prefixes, QSet<QChar>({'S', 'T', 'F', 'M'}));
}

TEST_F(DemoBuilder, StaffIncludeDirectorHiresLeaversForeignersAndAnIr21Case)
{
    auto conn = dictionary->openAsAdmin(QStringLiteral("DEMO"));
    // The condition is appended to the WHERE as it stands, so EMP_NO inside a subquery can refer
    // to the employee of the outer query.
    const auto count = [&](const char* where) {
        return scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE ") + where);
    };
    // Conditions with a minimum leave room for more staff of that kind, while those that expect an
    // exact number fix it.
    EXPECT_GE(count("OCCUPATION_CODE = 'DIR' AND EXISTS (SELECT 1 FROM P_DTRXAW A WHERE A.EMPCODE = EMP_NO "
                    "AND A.ALLW_DED_CODE = 'DIRFEE')"), 1);
    // Starting at 2 January leaves out anyone hired on the first, who would have worked the full
    // year. Dates are stored as text with the year first, so comparing them as text follows the
    // calendar.
    EXPECT_GE(count("HIRED_DATE BETWEEN '2022-01-02' AND '2022-12-31'"), 2);
    EXPECT_GE(count("TERMINATION_DATE BETWEEN '2022-01-01' AND '2022-12-31' AND LAST_PAYMENT_DATE >= TERMINATION_DATE"), 2);
    EXPECT_GE(count("TERMINATION_DATE < '2022-01-01'"), 1);
    EXPECT_GE(count("FUND_LEVY = 'FOREIGN'"), 3);
    EXPECT_GE(count("FUND_LEVY = 'PR'"), 4);
    // Exactly one foreigner is marked for IR21 and leaves in 2022. All three conditions must hold
    // for the same employee.
    EXPECT_EQ(count("EMP_NO IN (SELECT EMP_NO FROM EMPMISC WHERE IR21 = 'T') AND FUND_LEVY = 'FOREIGN' "
                    "AND TERMINATION_DATE LIKE '2022-%'"), 1);
    EXPECT_EQ(count("EMP_NO NOT IN (SELECT EMP_NO FROM EMPMISC)"), 0) << "every employee has an EMPMISC row";
    EXPECT_EQ(count("HIDE_WAGE = 'T'"), 3);
    // Every user has a work row per employee, as the payroll application leaves them.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPSERV")), 42 * (1 + int(demoUsers().size())));
}

TEST_F(DemoBuilder, FreeTableCompanyGatesItsTablesWithTheirPasswords)
{
    DemoPasswordGate gate;
    auto conn = freeTables->openFreeTables(QStringLiteral("DEMOFT"));
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    EXPECT_TRUE(conn->isEncrypted(QStringLiteral("PASS")));
    EXPECT_TRUE(conn->isEncrypted(QStringLiteral("EMPLOYEE")));

    // Each attempt uses a new query, so it carries only the table password given to it. A null
    // string means that no password is set at all, which is different from setting an empty one.
    const auto opens = [&](const char* table, const QString& password) {
        db::Query q(*conn);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        if (!password.isNull())
            q.setTablePassword(table, password);
        return q.open();
    };
    const DemoPasswords& p = demoPasswords();
    EXPECT_FALSE(opens("PASS", QString()));
    // The administrator's password opens EMPLOYEE below but not PASS, so the two groups of tables
    // really have separate passwords.
    EXPECT_FALSE(opens("PASS", p.admin)) << "the security tables take the security-table password";
    EXPECT_TRUE(opens("PASS", p.securityTable));
    EXPECT_TRUE(opens("PASSTBL", p.securityTable));
    EXPECT_FALSE(opens("EMPLOYEE", QString()));
    EXPECT_TRUE(opens("EMPLOYEE", p.admin));
    EXPECT_TRUE(opens("E_IRAS", p.admin)) << "a free-table company brings its own E_IRAS";
    EXPECT_FALSE(dictionary->open(QStringLiteral("DEMOFT"), db::Kind::Dictionary, db::PayrollUser, p.payrollUser)
                     ->isConnected());
}

TEST(DemoBuilderModes, BeforeUpgradeLeavesOutEveryProgramTableAndColumn)
{
    for (const bool free : {false, true}) {
        SCOPED_TRACE(free ? "free tables" : "dictionary");
        DemoOptions options;
        options.freeTables = free;
        options.beforeUpgrade = true;
        // The callback fails if it is ever called. The build would then fail as well, and the
        // check of install.ok() would show this text.
        options.upgrade = [](db::Connection&, QString* error) {
            *error = QStringLiteral("the upgrade must not run");
            return false;
        };
        DemoInstall install(options);
        ASSERT_TRUE(install.ok()) << install.error().toStdString();
        DemoPasswordGate gate;
        auto conn = free ? install.openFreeTables(QStringLiteral("DEMOFT")) : install.openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(conn->isConnected());
        for (const char* table : programTables)
            EXPECT_FALSE(db::tableExists(*conn, table)) << table;
        // E_IRAS isn't in the list of program tables because it depends on the kind: before the
        // upgrade a free-table company already has it and a dictionary doesn't.
        EXPECT_EQ(db::tableExists(*conn, QStringLiteral("E_IRAS")), free);
        for (const auto& [table, column] : programColumns)
            EXPECT_FALSE(db::hasColumn(*conn, table, column)) << table << "." << column;
    }
}

TEST(DemoBuilderModes, WithoutBeforeUpgradeTheUpgradeStepRunsOnEachCompany)
{
    DemoOptions options;
    QStringList upgraded;
    // The callback records each company it is called for and adds a real column, so the test sees
    // both that it ran and that its change is still there in the finished installation.
    options.upgrade = [&](db::Connection& conn, QString* error) {
        upgraded << conn.name();
        return db::addColumn(conn, QStringLiteral("PAYPARA"), QStringLiteral("IR8A_VERSION"), QStringLiteral("$"), 0, error);
    };
    DemoInstall install(options);
    ASSERT_TRUE(install.ok()) << install.error().toStdString();
    // One call for each of the two dictionary companies, DEMO and MULTI.
    EXPECT_EQ(upgraded.size(), 2);
    EXPECT_TRUE(db::hasColumn(*install.openAsAdmin(QStringLiteral("MULTI")), QStringLiteral("PAYPARA"),
                              QStringLiteral("IR8A_VERSION")));
}

TEST(DemoBuilderModes, EmployeesOptionScalesTheDemoCompanyOnly)
{
    DemoOptions options;
    options.employees = 120;
    DemoInstall big(options);
    ASSERT_TRUE(big.ok()) << big.error().toStdString();
    EXPECT_EQ(scalar(*big.openAsAdmin(QStringLiteral("DEMO")), QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE")), 120);
    // MULTI keeps its 42 employees whatever the option says.
    EXPECT_EQ(scalar(*big.openAsAdmin(QStringLiteral("MULTI")), QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE")), 42);
    db::Connection list(QStringLiteral("payroll-test-list-big"));
    ASSERT_TRUE(db::openCompanyList(list, big.dataFolder()));
    // The company list has to follow the changed number, or it would disagree with the EMPLOYEE
    // table it describes.
    EXPECT_EQ(scalar(list, QStringLiteral("SELECT TOTAL_STAFF FROM MCOMPANY WHERE COMPANY_CODE = 'DEMO'")), 120);

    // A number below the usual 42 keeps the first employees in order of number, so the small
    // company is the start of the normal one and not a different selection.
    options.employees = 5;
    DemoInstall small(options);
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(values(*small.openAsAdmin(QStringLiteral("DEMO")), QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY 1")),
              QStringList({"E00001", "E00002", "E00003", "E00004", "E00005"}));
}

TEST(DemoBuilderModes, SameOptionsGiveTheSameData)
{
    DemoInstall first;
    DemoInstall second;
    ASSERT_TRUE(first.ok() && second.ok());
    // Each query sorts its rows, because they are compared by position. Without a fixed order,
    // equal data could come back in a different sequence and fail.
    for (const char* sql : {"SELECT * FROM EMPLOYEE ORDER BY EMP_NO", "SELECT * FROM YTDEMPL ORDER BY EMPCODE, PERIOD, CYCLE",
                            "SELECT * FROM P_DTRXAW ORDER BY EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE"}) {
        for (const char* code : {"DEMO", "MULTI"}) {
            auto connA = first.openAsAdmin(code);
            auto connB = second.openAsAdmin(code);
            db::Query a = select(*connA, sql);
            db::Query b = select(*connB, sql);
            // With equal counts the two queries reach their ends together, so the loop below only
            // needs to watch one of them.
            ASSERT_EQ(a.recordCount(), b.recordCount()) << sql;
            // Two empty tables would also be equal, so there must be at least one row to compare.
            ASSERT_GT(a.recordCount(), 0);
            for (bool more = a.first() && b.first(); more && !a.eof(); more = a.next() && b.next()) {
                // Every column is compared, so a value taken from the clock or from an unseeded
                // random source would fail here.
                for (int c = 0; c < a.fieldNames().size(); ++c)
                    ASSERT_EQ(a.value(c), b.value(c)) << sql << " " << code << " " << a.fieldNames()[c].toStdString();
            }
        }
    }
}

TEST(DemoBuilderModes, RefusesAFolderInUseOrABadCountAndWritesNothing)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(data));
    QFile keep(data + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // Points the program folder into the temporary directory, so that anything a refused build
    // wrote there would be found by the checks below.
    ProgramFolderScope scope(dir.path() + "/program");

    QString error;
    EXPECT_FALSE(buildDemo(data, {}, nullptr, &error));
    EXPECT_TRUE(error.contains("already exists and is not empty")) << error.toStdString();
    // Hidden entries are listed too, so the user's file must be the only thing in the folder, with
    // no work file beside it.
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"keep.txt"});

    DemoOptions none;
    none.employees = 0;
    EXPECT_FALSE(buildDemo(dir.path() + "/other", none, nullptr, &error));
    EXPECT_TRUE(error.contains("number of employees")) << error.toStdString();
    // The number of employees is refused before the data folder is created, so a bad count leaves
    // no empty folder behind.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/other"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/program/KOVRA.ini"));
    // Only the folder made by the test itself remains, which also means that neither refusal
    // created the program folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data"}) << "no work folder is left behind";
}

TEST(DemoBuilderProgram, BuildsFromTheCommandLineAndRejectsBadArguments)
{
    // The program is expected in the same directory as the test executable, so it has to be built
    // before this test runs.
    const QString program = QCoreApplication::applicationDirPath() + "/kovra-demo";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QTemporaryDir dir;

    QProcess run;
    run.start(program, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    // The exit codes tell the causes apart: 2 for missing or bad arguments, 1 when the build
    // itself is refused, 0 for success.
    EXPECT_EQ(run.exitCode(), 2);

    run.start(program, {dir.path() + "/data", "--employees", "many"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 2);
    // The message names the option at fault, so the user can see which argument was refused.
    EXPECT_TRUE(run.readAllStandardError().contains("--employees"));

    run.start(program, {dir.path() + "/data", "--free-tables", "--employees", "3", "--program-folder", dir.path() + "/program"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/data/COMPANY/DEMOFT/FREETABLES.sqlite"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/program/KOVRA.ini"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/program/COMDLL.DLL"));

    // The data folder was filled by the run before, so the order of these two runs matters. The
    // arguments are valid this time, and the code is therefore 1 and not 2.
    run.start(program, {dir.path() + "/data", "--program-folder", dir.path() + "/program"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 1) << "the data folder is in use";
}

namespace {
// Reads one value straight from a company file, beside the layer.
QVariant readValue(const QString& file, const QString& sql)
{
    // Stays an invalid QVariant if the file can't be opened, the statement fails or there is no
    // row. It then converts to 0 or to an empty string.
    QVariant out;
    {
        // The inner block ends the life of the database handle and the query before removeDatabase
        // is called. Qt warns that a connection is still in use if either of them is alive at that
        // point.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo-program-read");
        db.setDatabaseName(file);
        // Read-only access keeps the check from changing the company file, and keeps SQLite from
        // creating an empty one if the path is wrong.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                out = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase("demo-program-read");
    return out;
}
} // namespace

namespace {
// A command-line tool needs no screen: no display and no platform plugin chosen.
void RunHeadless(QProcess& run)
{
    // Starts from the normal environment and takes out only the display variables, so the program
    // still finds its libraries and paths. It must be called before start(), and then holds for
    // every later run of the same QProcess.
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        headless.remove(QString::fromLatin1(name));
    run.setProcessEnvironment(headless);
}
} // namespace

TEST(DemoBuilderProgram, BringsTheCompaniesToTheProgramsSchemaLevelUnlessToldBeforeUpgrade)
{
    const QString program = QCoreApplication::applicationDirPath() + "/kovra-demo";
    QTemporaryDir dir;
    QProcess run;
    RunHeadless(run);

    struct Case {
        QStringList options;
        QString file;
    };
    const Case cases[] = {
        {{}, "/upgraded/COMPANY/DEMO/DEMO.ADD"},
        {{"--employees", "3", "--free-tables"}, "/upgraded/COMPANY/DEMOFT/FREETABLES.sqlite"},
    };
    for (const Case& c : cases) {
        // Both cases build into the same folder, and the program refuses one that isn't empty. The
        // result of the first case is therefore removed before the second one starts.
        QDir(dir.path() + "/upgraded").removeRecursively();
        run.start(program, QStringList{dir.path() + "/upgraded", "--program-folder", dir.path() + "/program"} + c.options);
        ASSERT_TRUE(run.waitForFinished(60000));
        // The exit code means something only after a normal exit, so a crash is ruled out before
        // the code is looked at.
        ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << run.readAllStandardError().toStdString();
        // Reading empties the buffer, so the output is kept in a variable for both the failure
        // message and the check of the printed steps.
        const QByteArray printed = run.readAllStandardError();
        ASSERT_EQ(run.exitCode(), 0) << printed.toStdString();
        EXPECT_TRUE(printed.contains("Creating table - IRASAPI")) << "the upgrade's steps are printed";
        const QString file = dir.path() + c.file;
        // The value is compared as a floating-point number with a tiny tolerance, since 2.6 has no
        // exact binary form.
        EXPECT_NEAR(readValue(file, "SELECT IR8A_VERSION FROM PAYPARA").toDouble(), 2.6, 1e-9) << c.file.toStdString();
        EXPECT_EQ(readValue(file, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'IRASAPI'").toInt(), 1);
        // Only the case without options builds the full cast. With three employees, the people
        // these rows belong to may not be there.
        if (c.options.isEmpty()) {
            // The cast's second address and second amendment have their numbers in the upgrade's columns.
            EXPECT_EQ(readValue(file, "SELECT REC_ID FROM IRDX8A WHERE REC_COUNT_ID = 2").toString(), "P");
            EXPECT_EQ(readValue(file, "SELECT COUNT(*) FROM IR8A_ADJ WHERE REVISION = 2").toInt(), 1);
        }
    }

    run.start(program, {dir.path() + "/before", "--before-upgrade", "--employees", "3", "--program-folder",
                        dir.path() + "/program"});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // The same question that gives 1 after an upgrade must give 0 here, so the option really keeps
    // the upgrade from running.
    EXPECT_EQ(readValue(dir.path() + "/before/COMPANY/DEMO/DEMO.ADD",
                        "SELECT COUNT(*) FROM sqlite_master WHERE name = 'IRASAPI'").toInt(), 0);
}

namespace {
// The schema of a company file as SQLite keeps it: every table, index and trigger with its
// statement, one per line, in type and name order.
QByteArray schemaDump(const QString& file)
{
    QByteArray out;
    {
        // The handle and the query live in an inner block here too, as the connection can be
        // removed only after both are gone.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo-schema-read");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            // Sorting by type and name makes the dump independent of the order in which the tables
            // and indexes were created.
            if (q.exec("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"))
                while (q.next())
                    out += QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                       q.value(3).toString().replace('\n', "\\n")}
                               .join('|')
                               .toUtf8()
                           + '\n';
        }
    }
    QSqlDatabase::removeDatabase("demo-schema-read");
    return out;
}
} // namespace

// The companies of a fresh demo, brought to the program's schema level, have exactly the reviewed
// tables, columns, types and indexes of each kind.
TEST(DemoBuilderProgram, FreshDemoSchemaIsTheReviewedOne)
{
    const QString program = QCoreApplication::applicationDirPath() + "/kovra-demo";
    QTemporaryDir dir;
    QProcess run;
    RunHeadless(run);
    struct Case {
        QStringList options;
        QString file;
        QString golden;
    };
    // Each kind of company has its own golden file, because dictionaries and free tables don't
    // have the same schema.
    const Case cases[] = {
        {{}, "/dictionary/COMPANY/DEMO/DEMO.ADD", "payroll/demo-schema-dictionary.txt"},
        {{"--free-tables"}, "/free/COMPANY/DEMOFT/FREETABLES.sqlite", "payroll/demo-schema-free-tables.txt"},
    };
    for (const Case& c : cases) {
        // Takes the text before the second slash: "/dictionary/COMPANY/DEMO/DEMO.ADD" gives
        // "/dictionary". Each case thus has its own data folder, and a program folder beside it
        // with "-program" added.
        const QString folder = dir.path() + c.file.section('/', 0, 1);
        // Three employees are enough, since the dump holds the schema and none of the rows.
        run.start(program, QStringList{folder, "--employees", "3", "--program-folder", folder + "-program"} + c.options);
        ASSERT_TRUE(run.waitForFinished(60000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        // A deliberate change to the schema or to the upgrade has to be accompanied by a change to
        // the golden file, or this comparison fails.
        EXPECT_TRUE(testing_support::matchesGoldenFile(c.golden, schemaDump(dir.path() + c.file)));
    }
}
