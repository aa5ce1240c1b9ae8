#include "StoredSecrets.h"

#include "common/StoredPasswords.h"
#include "platform/settings/PrivateSettings.h"
#include "platform/ui/Ui.h"

namespace {

std::optional<QString> decryptSetting(const char* hexKey, const QString& what)
{
    const auto key = PrivateSettings::require(PrivateSettings::DesKey, QStringLiteral("The DES key"));
    if (!key)
        return std::nullopt;
    const auto hex = PrivateSettings::require(hexKey, what);
    if (!hex)
        return std::nullopt;
    QString why;
    auto plain = DecryptDesHex(*hex, *key, &why);
    if (!plain)
        ui::showError(what + QStringLiteral(" in kovra-private.ini cannot be decrypted: ") + why + u'.');
    return plain;
}

}  // namespace

std::optional<QString> GetSuperUserPassword()
{
    return decryptSetting(PrivateSettings::SupportPasswordHex, QStringLiteral("The support account password"));
}

std::optional<QString> GetAdsSysPassword()
{
    return decryptSetting(PrivateSettings::ConsolidatedAdminPasswordHex,
                          QStringLiteral("The administrator password of the rights database"));
}

std::optional<QString> GetSecurityTablePassword()
{
    return decryptSetting(PrivateSettings::SecurityTablePasswordHex, QStringLiteral("The security table password"));
}

std::optional<QString> GetTablePassword()
{
    return PrivateSettings::require(PrivateSettings::AdminPassword, QStringLiteral("The table password"));
}

std::optional<QString> GetUserPassword()
{
    return PrivateSettings::require(PrivateSettings::PayrollUserPassword, QStringLiteral("The database user password"));
}

std::optional<QString> GetAdminPassword(bool dictionary2019)
{
    if (dictionary2019)
        return PrivateSettings::require(PrivateSettings::AdminPassword2019,
                                        QStringLiteral("The administrator password of 2019 dictionaries"));
    return PrivateSettings::require(PrivateSettings::AdminPassword, QStringLiteral("The administrator password"));
}

std::optional<CipherConstants> LoadCipherConstants()
{
    CipherSettingTexts texts;
    const struct {
        const char* key;
        const char* what;
        QString* text;
    } settings[] = {{PrivateSettings::CipherAlphabet, "The password cipher alphabet", &texts.alphabet},
                    {PrivateSettings::CipherStartKey, "The password cipher start key", &texts.startKey},
                    {PrivateSettings::CipherMultiplier, "The password cipher multiplier", &texts.multiplier},
                    {PrivateSettings::CipherAddend, "The password cipher addend", &texts.addend}};
    for (const auto& s : settings) {
        const auto value = PrivateSettings::require(s.key, QString::fromLatin1(s.what));
        if (!value)
            return std::nullopt;
        *s.text = *value;
    }
    QString error;
    auto constants = ParseCipherConstants(texts, &error);
    if (!constants)
        ui::showError(error);
    return constants;
}
