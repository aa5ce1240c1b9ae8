// The secrets of kovra-private.ini as the shell reads them: decrypted, and a missing or unusable one
// named to the user without showing it.
#include "shell/StoredSecrets.h"

#include "common/StoredPasswords.h"
#include "platform/settings/PrivateSettings.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

const QString TestAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

class StoredPasswordsTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    const QString key = QStringLiteral("DemoKey");
};

TEST_F(StoredPasswordsTest, DecryptsTheDesSecretsOfThePrivateSettings)
{
    ASSERT_TRUE(PrivateSettings::write({
        {PrivateSettings::DesKey, key},
        {PrivateSettings::SupportPasswordHex, *EncryptDesHex(QStringLiteral("SupportPw1"), key)},
        {PrivateSettings::ConsolidatedAdminPasswordHex, *EncryptDesHex(QStringLiteral("RightsAdmin"), key)},
        {PrivateSettings::SecurityTablePasswordHex, *EncryptDesHex(QStringLiteral("SecTable"), key)},
        {PrivateSettings::AdminPassword, QStringLiteral("admin1234")},
        {PrivateSettings::AdminPassword2019, QStringLiteral("2019@ABCD1234^")},
        {PrivateSettings::PayrollUserPassword, QStringLiteral("payrolluser")},
    }));
    EXPECT_EQ(GetSuperUserPassword(), QStringLiteral("SupportPw1"));
    EXPECT_EQ(GetAdsSysPassword(), QStringLiteral("RightsAdmin"));
    EXPECT_EQ(GetSecurityTablePassword(), QStringLiteral("SecTable"));
    EXPECT_EQ(GetTablePassword(), QStringLiteral("admin1234"));
    EXPECT_EQ(GetAdsTablePassword(), QStringLiteral("admin1234"));
    EXPECT_EQ(GetAdminPassword(false), QStringLiteral("admin1234"));
    EXPECT_EQ(GetAdminPassword(true), QStringLiteral("2019@ABCD1234^"));
    EXPECT_EQ(GetUserPassword(), QStringLiteral("payrolluser"));
    EXPECT_TRUE(ui->messages().isEmpty());
}

TEST_F(StoredPasswordsTest, AMissingSecretIsReportedWhereItIsNeeded)
{
    EXPECT_FALSE(GetSuperUserPassword().has_value());
    EXPECT_FALSE(GetTablePassword().has_value());
    EXPECT_FALSE(GetAdminPassword(true).has_value());
    ASSERT_EQ(ui->messages().size(), 3);
    for (const QString& m : ui->messages())
        EXPECT_TRUE(m.endsWith(QStringLiteral("is not configured in kovra-private.ini."))) << m.toStdString();
}

TEST_F(StoredPasswordsTest, ABadCiphertextIsReportedWithoutShowingSecrets)
{
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::DesKey, key},
                                        {PrivateSettings::SupportPasswordHex, QStringLiteral("ABCDEF")}}));
    EXPECT_FALSE(GetSuperUserPassword().has_value());
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().startsWith(QStringLiteral("The support account password in kovra-private.ini cannot be decrypted")));
    EXPECT_FALSE(ui->messages().first().contains(key));
    EXPECT_FALSE(ui->messages().first().contains(QStringLiteral("ABCDEF")));
}

TEST_F(StoredPasswordsTest, CipherConstantsComeFromTheSettingsAndTheirFaultsAreShown)
{
    EXPECT_FALSE(LoadCipherConstants().has_value());
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_EQ(ui->messages().first(), QStringLiteral("The password cipher alphabet is not configured in kovra-private.ini."));

    ui->clear();
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::CipherAlphabet, TestAlphabet},
                                        {PrivateSettings::CipherStartKey, QStringLiteral("0x1234")},
                                        {PrivateSettings::CipherMultiplier, QStringLiteral("52845")},
                                        {PrivateSettings::CipherAddend, QStringLiteral("22719")}}));
    const auto loaded = LoadCipherConstants();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->startKey, 0x1234);
    EXPECT_TRUE(ui->messages().isEmpty());

    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::CipherStartKey, QStringLiteral("70000")}}));
    EXPECT_FALSE(LoadCipherConstants().has_value());
    EXPECT_EQ(ui->messages(),
              QStringList{QStringLiteral("The password cipher start key in kovra-private.ini is not a number from 0 to 65535.")});
}

}  // namespace
