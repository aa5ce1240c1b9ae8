/*
 * Turns entries of the private settings into usable secrets. Plain entries go through
 * requireSetting alone; DES-enciphered ones go through decryptSetting, which first reads the key
 * and then the hex text. Password comparison loads the cipher constants only when the method calls
 * for them. On each path a failure adds its reason to the caller's notices and gives an empty
 * optional, so callers test the result and then show the notices.
 */
#include "StoredSecrets.h"

#include "common/StoredPasswords.h"
#include "platform/settings/PrivateSettings.h"

#include <algorithm>

namespace {

// A secret the user's action needs: when it cannot be read, the reader's reason is the notice.
std::optional<QString> requireSetting(const char* key, const QString& what, shell::Notices& notices)
{
    QString error;
    auto value = PrivateSettings::require(key, what, &error);
    if (!value)
        notices.Error(error);
    return value;
}

std::optional<QString> decryptSetting(const char* hexKey, const QString& what, shell::Notices& notices)
{
    // The shared key comes first: without it the hex text is of no use, and the user gets one
    // notice instead of two.
    const auto key = requireSetting(PrivateSettings::DesKey, QStringLiteral("The DES key"), notices);
    if (!key)
        return std::nullopt;
    const auto hex = requireSetting(hexKey, what, notices);
    if (!hex)
        return std::nullopt;
    QString why;
    auto plain = DecryptDesHex(*hex, *key, &why);
    // The notice carries the setting's description and the decryption's reason, but neither the
    // hex text nor the key.
    if (!plain)
        notices.Error(what + QStringLiteral(" in kovra-private.ini cannot be decrypted: ") + why + u'.');
    return plain;
}

}  // namespace

std::optional<QString> GetSuperUserPassword(shell::Notices& notices)
{
    return decryptSetting(PrivateSettings::SupportPasswordHex, QStringLiteral("The support account password"), notices);
}

std::optional<QString> GetAdsSysPassword(shell::Notices& notices)
{
    return decryptSetting(PrivateSettings::ConsolidatedAdminPasswordHex,
                          QStringLiteral("The administrator password of the rights database"), notices);
}

std::optional<QString> GetSecurityTablePassword(shell::Notices& notices)
{
    return decryptSetting(PrivateSettings::SecurityTablePasswordHex, QStringLiteral("The security table password"), notices);
}

std::optional<QString> GetTablePassword(shell::Notices& notices)
{
    return requireSetting(PrivateSettings::AdminPassword, QStringLiteral("The table password"), notices);
}

std::optional<QString> GetUserPassword(shell::Notices& notices)
{
    return requireSetting(PrivateSettings::PayrollUserPassword, QStringLiteral("The database user password"), notices);
}

// The two settings do not stand in for each other: a missing 2019 password is reported, not
// replaced by the general one.
std::optional<QString> GetAdminPassword(bool dictionary2019, shell::Notices& notices)
{
    if (dictionary2019)
        return requireSetting(PrivateSettings::AdminPassword2019,
                                        QStringLiteral("The administrator password of 2019 dictionaries"), notices);
    return requireSetting(PrivateSettings::AdminPassword, QStringLiteral("The administrator password"), notices);
}

std::optional<CipherConstants> LoadCipherConstants(shell::Notices& notices)
{
    CipherSettingTexts texts;
    // Each entry ties a setting to the field of texts that receives it, so a further constant
    // needs only a further row.
    const struct {
        const char* key;
        const char* what;
        QString* text;
    } settings[] = {{PrivateSettings::CipherAlphabet, "The password cipher alphabet", &texts.alphabet},
                    {PrivateSettings::CipherStartKey, "The password cipher start key", &texts.startKey},
                    {PrivateSettings::CipherMultiplier, "The password cipher multiplier", &texts.multiplier},
                    {PrivateSettings::CipherAddend, "The password cipher addend", &texts.addend}};
    for (const auto& s : settings) {
        const auto value = requireSetting(s.key, QString::fromLatin1(s.what), notices);
        // Stops at the first setting that cannot be read, so one notice appears even when all four
        // are missing.
        if (!value)
            return std::nullopt;
        *s.text = *value;
    }
    QString error;
    // Present settings can still be unusable; the parser's reason then becomes the notice.
    auto constants = ParseCipherConstants(texts, &error);
    if (!constants)
        notices.Error(error);
    return constants;
}

bool StoredPasswordMatches(const QString& cipherMethod, const QString& stored, const QString& typed,
                           shell::Notices& notices)
{
    // The payroll pads its fixed-width fields, so a stored password of blanks is an empty one.
    if (typed.isEmpty() || stored.trimmed().isEmpty())
        return false;
    // Any other method, an empty one included, means a plain comparison that respects case and
    // needs no cipher constants.
    if (cipherMethod != QLatin1String("Cryptograph"))
        return stored == typed;
    const auto constants = LoadCipherConstants(notices);
    if (!constants)
        return false;
    // A single character left over, or one outside the alphabet, cannot come from the cipher.
    if (stored.size() % 4 == 1)
        return false;
    // The range test must come before the cast, which keeps only the low byte: U+0141 would turn
    // into 0x41 and pass as the letter A.
    for (const QChar ch : stored) {
        if (ch.unicode() > 0xFF ||
            std::find(constants->alphabet.begin(), constants->alphabet.end(), static_cast<char>(ch.unicode())) ==
                constants->alphabet.end())
            return false;
    }
    const QString plain = DecipherPassword(cipherMethod, stored, constants->startKey, *constants);
    // An empty result counts as a failed deciphering, not as an empty password.
    return !plain.isEmpty() && plain == typed;
}
