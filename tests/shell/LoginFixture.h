#pragma once
// The login and work-row tests' company: a copy of the demo's dictionary company at the program's
// schema level, which the login meets after the logon's upgrade. The code under test works on it as
// the logon connects (the payroll user); each test makes its own change to it through an
// administrator's connection, so what a test starts from is the demo plus the change it is about.
#include "common/PasswordCipher.h"
#include "common/StoredPasswords.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/LoginTables.h"
#include "support/DemoCompany.h"
#include "support/RecordingUi.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace logintest {

// The login's secrets are the tests' own rather than the demo's, so that a value the program took
// from anywhere but the private settings shows.
inline const QString DesKey = QStringLiteral("K7y-Des");
inline const QString SupportPw = QStringLiteral("Sup0rt!pw");
inline const QString Alphabet =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
inline constexpr quint16 StartKey = 0x5A3C;
inline constexpr quint16 Multiplier = 0x3D09;
inline constexpr quint16 Addend = 0x1F2B;

// The master account's password as the demo stores it in PAYPARA1.
inline QString masterPassword() { return payroll::demoMasterPassword(); }

// The stored password of one of the demo's payroll users.
inline QString demoUserPassword(const QString& id)
{
    for (const payroll::DemoUser& user : payroll::demoUsers())
        if (user.id == id)
            return user.password;
    ADD_FAILURE() << "The demo has no user " << id.toStdString();
    return {};
}

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        login::setSupportLoginVerified(false);
        payroll::DemoOptions options;
        options.employees = 2;
        demo_ = std::make_unique<testing_support::DemoCompany>(db::Kind::Dictionary, options);
        ASSERT_TRUE(demo_->ok()) << demo_->error().toStdString();
        scope_ = std::make_unique<testing_support::DemoScope>(*demo_);
        writeSettings(true);
        conn = demo_->connect();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        admin_ = demo_->connectAsAdmin();
        ASSERT_TRUE(admin_->isConnected()) << admin_->lastError().toStdString();
    }

    void TearDown() override
    {
        conn.reset();
        admin_.reset();
        scope_.reset();
    }

    QString companyCode() const { return demo_->code(); }

    // The tests' secrets merged into the demo's private settings, whose database passwords stay.
    // Without `withSupport` the support account has no password, which is no support account.
    void writeSettings(bool withSupport)
    {
        const payroll::DemoPasswords& demo = payroll::demoPasswords();
        const QMap<QString, QString> values{
            {PrivateSettings::DesKey, DesKey},
            {PrivateSettings::CipherAlphabet, Alphabet},
            {PrivateSettings::CipherStartKey, QString::number(StartKey)},
            {PrivateSettings::CipherMultiplier, QString::number(Multiplier)},
            {PrivateSettings::CipherAddend, QString::number(Addend)},
            {PrivateSettings::SupportAccount, QStringLiteral("OVERLORD")},
            {PrivateSettings::SupportPasswordHex, withSupport ? *EncryptDesHex(SupportPw, DesKey) : QString()},
            // The demo's other secrets under the DES key stay readable with the tests' key.
            {PrivateSettings::SecurityTablePasswordHex, *EncryptDesHex(demo.securityTable, DesKey)},
            {PrivateSettings::ConsolidatedAdminPasswordHex, *EncryptDesHex(demo.consolidatedAdmin, DesKey)},
        };
        QString error;
        ASSERT_TRUE(PrivateSettings::write(values, &error)) << error.toStdString();
    }

    static QString encipher(const QString& plain)
    {
        const auto c = CipherConstants::make(Alphabet, StartKey, Multiplier, Addend);
        return EncipherPassword(plain, StartKey, *c);
    }

    // A change of the test's own to the company.
    void exec(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(*admin_);
        q.setSql(sql);
        q.bindAll(binds);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

    // Takes the demo's rows out of tables whose rows a test sets out itself.
    void empty(std::initializer_list<const char*> tables)
    {
        for (const char* table : tables)
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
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

    // As the logon connects: the payroll user.
    std::unique_ptr<db::Connection> conn;

private:
    std::unique_ptr<testing_support::DemoCompany> demo_;
    std::unique_ptr<testing_support::DemoScope> scope_;
    std::unique_ptr<db::Connection> admin_;
};

} // namespace logintest
