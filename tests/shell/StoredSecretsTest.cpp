// The secrets of kovra-private.ini as the shell reads them: decrypted, and a missing or unusable one
// named to the user without showing it.
#include "shell/StoredSecrets.h"

#include "common/StoredPasswords.h"
#include "platform/settings/PrivateSettings.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The 26 capitals, 26 small letters, 10 digits and two signs make 64 different characters.
const QString TestAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// Each test starts without private settings and writes those it needs. Notices gather over all
// calls of a test, so the sizes checked are running totals unless the list is reset.
class StoredPasswordsTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;
    // The readers name what is wrong in their notices; no window is shown from them.
    void TearDown() override { EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString(); }

    testing_support::RecordingUiGuard ui;
    shell::Notices notices;
    const QString key = QStringLiteral("DemoKey");
};

TEST_F(StoredPasswordsTest, DecryptsTheDesSecretsOfThePrivateSettings)
{
    // Three secrets are stored as DES hex made with the same key that is written beside them; the
    // other three are stored as plain text and come back unchanged.
    ASSERT_TRUE(PrivateSettings::write({
        {PrivateSettings::DesKey, key},
        {PrivateSettings::SupportPasswordHex, *EncryptDesHex(QStringLiteral("SupportPw1"), key)},
        {PrivateSettings::ConsolidatedAdminPasswordHex, *EncryptDesHex(QStringLiteral("RightsAdmin"), key)},
        {PrivateSettings::SecurityTablePasswordHex, *EncryptDesHex(QStringLiteral("SecTable"), key)},
        {PrivateSettings::AdminPassword, QStringLiteral("admin1234")},
        {PrivateSettings::AdminPassword2019, QStringLiteral("2019@ABCD1234^")},
        {PrivateSettings::PayrollUserPassword, QStringLiteral("payrolluser")},
    }));
    EXPECT_EQ(GetSuperUserPassword(notices), QStringLiteral("SupportPw1"));
    EXPECT_EQ(GetAdsSysPassword(notices), QStringLiteral("RightsAdmin"));
    EXPECT_EQ(GetSecurityTablePassword(notices), QStringLiteral("SecTable"));
    // The two table passwords have no setting of their own here: both readers answer with the
    // administrator password.
    EXPECT_EQ(::GetTablePassword(notices), QStringLiteral("admin1234"));
    EXPECT_EQ(::GetAdsTablePassword(notices), QStringLiteral("admin1234"));
    // The flag picks the setting: false reads AdminPassword, true reads AdminPassword2019.
    EXPECT_EQ(GetAdminPassword(false, notices), QStringLiteral("admin1234"));
    EXPECT_EQ(GetAdminPassword(true, notices), QStringLiteral("2019@ABCD1234^"));
    EXPECT_EQ(GetUserPassword(notices), QStringLiteral("payrolluser"));
    EXPECT_TRUE(notices.Texts().isEmpty());
}

TEST_F(StoredPasswordsTest, AMissingSecretIsReportedWhereItIsNeeded)
{
    // Nothing has been written, so this reader lacks both the DES key and the ciphertext, yet it
    // adds a single notice. Three calls therefore give three texts.
    EXPECT_FALSE(GetSuperUserPassword(notices).has_value());
    EXPECT_FALSE(::GetTablePassword(notices).has_value());
    EXPECT_FALSE(GetAdminPassword(true, notices).has_value());
    ASSERT_EQ(notices.Texts().size(), 3);
    // Each message carries the path of the settings file, which tells the user where the entry
    // belongs.
    for (const QString& m : notices.Texts())
        EXPECT_TRUE(m.contains(QStringLiteral(" is not configured: ")) && m.contains(PrivateSettings::filePath()))
            << m.toStdString();
}

TEST_F(StoredPasswordsTest, ABadCiphertextIsReportedWithoutShowingSecrets)
{
    // ABCDEF is valid hex but stands for three bytes, while DES works on blocks of eight, so the
    // decryption has to fail although the key is present.
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::DesKey, key},
                                        {PrivateSettings::SupportPasswordHex, QStringLiteral("ABCDEF")}}));
    EXPECT_FALSE(GetSuperUserPassword(notices).has_value());
    ASSERT_EQ(notices.Texts().size(), 1);
    EXPECT_TRUE(notices.Texts().first().startsWith(QStringLiteral("The support account password in kovra-private.ini cannot be decrypted")));
    // Notices are meant for the user, so the text may quote neither the key nor the stored
    // ciphertext.
    EXPECT_FALSE(notices.Texts().first().contains(key));
    EXPECT_FALSE(notices.Texts().first().contains(QStringLiteral("ABCDEF")));
}

TEST_F(StoredPasswordsTest, CipherConstantsComeFromTheSettingsAndTheirFaultsAreShown)
{
    // All four constants are missing, but loading stops at the first one, the alphabet, and gives
    // one notice.
    EXPECT_FALSE(LoadCipherConstants(notices).has_value());
    ASSERT_EQ(notices.Texts().size(), 1);
    EXPECT_TRUE(notices.Texts().first().startsWith(QStringLiteral("The password cipher alphabet is not configured: ")))
        << notices.Texts().first().toStdString();

    // Without this reset the notice from the failed load would still be in the list when it is
    // checked for being empty.
    notices = {};
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::CipherAlphabet, TestAlphabet},
                                        {PrivateSettings::CipherStartKey, QStringLiteral("0x1234")},
                                        {PrivateSettings::CipherMultiplier, QStringLiteral("52845")},
                                        {PrivateSettings::CipherAddend, QStringLiteral("22719")}}));
    const auto loaded = LoadCipherConstants(notices);
    ASSERT_TRUE(loaded.has_value());
    // The start key may be written in hex with 0x, here 4660, while the multiplier and addend are
    // given in decimal.
    EXPECT_EQ(loaded->startKey, 0x1234);
    EXPECT_TRUE(notices.Texts().isEmpty());

    // Writing one entry keeps the others: had the alphabet been lost, its message would come
    // first. 70000 is over the 16-bit limit of 65535 and must be refused, not cut down to 4464.
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::CipherStartKey, QStringLiteral("70000")}}));
    EXPECT_FALSE(LoadCipherConstants(notices).has_value());
    EXPECT_EQ(notices.Texts(),
              QStringList{QStringLiteral("The password cipher start key in kovra-private.ini is not a number from 0 to 65535.")});
}

}  // namespace
