#pragma once
// A small company of our own for the login and work-row tests: the payroll tables the login reads,
// a few users, and private settings with test secrets. Made by hand, not copied from the demo: the
// login must work on these tables as the payroll application leaves them, without the columns the
// program's upgrade adds (PASS without IRAS_API), and the tests add such a column where they need it.
#include "common/PasswordCipher.h"
#include "platform/settings/PrivateSettings.h"
#include "common/StoredPasswords.h"
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "shell/LoginTables.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

namespace logintest {

inline const QString AdminPw = QStringLiteral("Admin1234");
inline const QString UserPw = QStringLiteral("PayrollUser");
inline const QString DesKey = QStringLiteral("K7y-Des");
inline const QString SupportPw = QStringLiteral("Sup0rt!pw");
inline const QString MasterPw = QStringLiteral("MasterPw1");
inline const QString Alphabet =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
inline constexpr quint16 StartKey = 0x5A3C;
inline constexpr quint16 Multiplier = 0x3D09;
inline constexpr quint16 Addend = 0x1F2B;

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        login::setSupportLoginVerified(false);
        writeSettings(true);
        const QString path = env.path() + QStringLiteral("/COMPANY/TST/TST.ADD");
        QString error;
        ASSERT_TRUE(db::createCompanyDatabase(path, db::Kind::Dictionary, AdminPw, UserPw, &error))
            << error.toStdString();
        conn = std::make_unique<db::Connection>(QStringLiteral("AdsConnection1"));
        conn->setKind(db::Kind::Dictionary);
        conn->setConnectPath(path);
        conn->setUserName(QString::fromLatin1(db::AdminUser));
        conn->setPassword(AdminPw);
        ASSERT_TRUE(conn->connect()) << conn->lastError().toStdString();
        for (const char* ddl : {
                 "CREATE TABLE PAYPARA1 (YEAR CHAR(4), COMPANY CHAR(40), CO_REG CHAR(20), MASTER CHAR(20))",
                 "CREATE TABLE PASS (ID CHAR(8), PASSWORD CHAR(40), UID INTEGER, USER_NAME CHAR(40), "
                 "HIDEWAGE CHAR(1), VIEWDATA CHAR(1), QUERY CHAR(1))",
                 "CREATE TABLE PASSTBL (ID CHAR(8), MENU CHAR(30), ACCESS LOGICAL)",
                 "CREATE TABLE USER_ENTITY (UID INTEGER, WIN_ID CHAR(50), COMPANY_CODE CHAR(8), DEACTIVATE_DATE DATE)",
                 "CREATE TABLE CUSTOM (MODULE CHAR(20), PARAMETER CHAR(30), PARAMETER_VALUE CHAR(60))",
                 "CREATE TABLE EMPLOYEE (EMP_NO CHAR(12), EMP_NAME CHAR(40), DOB DATE, NTL_DATE DATE, "
                 "IS_SOCSO_OLD CHAR(1), PR_APPROVE_DATE DATE, PAY_GROUP CHAR(10), HIRED_DATE DATE, "
                 "TERMINATION_DATE DATE, LAST_PAYMENT_DATE DATE, FUND_LEVY CHAR(10), OCCUPATION_CODE CHAR(8), "
                 "HIDE_WAGE CHAR(1), BRANCH_CODE CHAR(8))",
                 "CREATE TABLE EMPSERV (EMP_NO CHAR(12), USERID CHAR(8), OCCUPATION CHAR(8), AGE DOUBLE, "
                 "LEN_OF_SVS_MTH DOUBLE, LEN_OF_SVS_YRS DOUBLE, OLD_SALARY CURDOUBLE, INCREMENT_SALARY CURDOUBLE, "
                 "NEW_SALARY CURDOUBLE, EFFECTIVE_DATE DATE, PAYMENT_DATE DATE, COST_CENTRE CHAR(8), "
                 "DEPARTMENT CHAR(8), CATEGORY CHAR(8), SECTION CHAR(8), DIVISION CHAR(8), COMPANY CHAR(8), "
                 "OLD_COMPANY CHAR(8), UNIQUE (EMP_NO, USERID))",
                 "CREATE TABLE EMP_PROS (EMP_CODE CHAR(12), PAY_EFFECTIVE_DATE DATE, ID INTEGER, CODE CHAR(8), "
                 "PROGRESSION_DATE DATE, OCCUPATION CHAR(8), OLD_SALARY CURDOUBLE, INCREMENT_AMT CURDOUBLE, "
                 "NEW_SALARY CURDOUBLE, COST_CENTRE CHAR(8), DEPARTMENT CHAR(8), CATEGORY CHAR(8), SECTION CHAR(8), "
                 "COMPANY CHAR(8))",
             })
            exec(QString::fromLatin1(ddl));
        exec("INSERT INTO PAYPARA1 (YEAR, COMPANY, CO_REG, MASTER) VALUES ('2022', 'Test Pte Ltd', '199901234K', :M)",
             {{"M", MasterPw}});
    }

    void TearDown() override
    {
        if (conn)
            conn->disconnect();
    }

    // Test secrets in kovra-private.ini; without `withSupport` the support account is not configured.
    void writeSettings(bool withSupport)
    {
        QFile::remove(PrivateSettings::filePath());
        QMap<QString, QString> values{
            {PrivateSettings::DesKey, DesKey},
            {PrivateSettings::CipherAlphabet, Alphabet},
            {PrivateSettings::CipherStartKey, QString::number(StartKey)},
            {PrivateSettings::CipherMultiplier, QString::number(Multiplier)},
            {PrivateSettings::CipherAddend, QString::number(Addend)},
            {PrivateSettings::SupportAccount, QStringLiteral("OVERLORD")},
        };
        if (withSupport)
            values[PrivateSettings::SupportPasswordHex] = *EncryptDesHex(SupportPw, DesKey);
        ASSERT_TRUE(PrivateSettings::write(values));
    }

    static QString encipher(const QString& plain)
    {
        const auto c = CipherConstants::make(Alphabet, StartKey, Multiplier, Addend);
        return EncipherPassword(plain, StartKey, *c);
    }

    void exec(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(*conn);
        q.setSql(sql);
        q.bindAll(binds);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

    void addUser(const QString& id, const QString& password, const QString& hideWage = QStringLiteral("N"),
                 const QString& viewData = QStringLiteral("N"), const QString& query = QStringLiteral("F"), int uid = 0)
    {
        exec("INSERT INTO PASS (ID, PASSWORD, UID, HIDEWAGE, VIEWDATA, QUERY) VALUES (:ID, :PW, :UID, :H, :V, :Q)",
             {{"ID", id}, {"PW", password}, {"UID", uid}, {"H", hideWage}, {"V", viewData}, {"Q", query}});
    }

    void grant(const QString& id, const QString& menu, bool access)
    {
        exec("INSERT INTO PASSTBL (ID, MENU, ACCESS) VALUES (:ID, :MENU, :A)",
             {{"ID", id}, {"MENU", menu}, {"A", access}});
    }

    testing_support::TestEnvironment env;
    std::unique_ptr<db::Connection> conn;
};

} // namespace logintest
