#include "StoredPasswords.h"

#include "platform/settings/PrivateSettings.h"
#include "platform/ui/Ui.h"

#include <QByteArray>
#include <nettle/des.h>

namespace {

bool makeContext(const QString& key, des_ctx& ctx, QString* error)
{
    const QByteArray keyBytes = key.toLatin1();
    if (keyBytes.isEmpty() || keyBytes.size() > DES_KEY_SIZE) {
        if (error)
            *error = QStringLiteral("the DES key must have 1 to 8 characters");
        return false;
    }
    uint8_t raw[DES_KEY_SIZE] = {};
    std::copy(keyBytes.cbegin(), keyBytes.cend(), raw);
    des_fix_parity(DES_KEY_SIZE, raw, raw);
    if (!des_set_key(&ctx, raw)) {
        if (error)
            *error = QStringLiteral("the DES key is a weak key");
        return false;
    }
    return true;
}

}  // namespace

std::optional<QString> DecryptDesHex(const QString& hex, const QString& key, QString* error)
{
    des_ctx ctx;
    if (!makeContext(key, ctx, error))
        return std::nullopt;
    const QByteArray hexBytes = hex.trimmed().toLatin1();
    const auto decoded = QByteArray::fromHex(hexBytes);
    const bool wellFormed = hexBytes.size() == decoded.size() * 2 && decoded.size() % DES_BLOCK_SIZE == 0 &&
                            decoded.toHex().compare(hexBytes, Qt::CaseInsensitive) == 0;
    if (!wellFormed) {
        if (error)
            *error = QStringLiteral("the ciphertext is not whole 8-byte blocks of hexadecimal digits");
        return std::nullopt;
    }
    QByteArray plain(decoded.size(), '\0');
    des_decrypt(&ctx, static_cast<size_t>(decoded.size()), reinterpret_cast<uint8_t*>(plain.data()),
                reinterpret_cast<const uint8_t*>(decoded.constData()));
    while (!plain.isEmpty() && plain.back() == '\0')
        plain.chop(1);
    return QString::fromLatin1(plain);
}

std::optional<QString> EncryptDesHex(const QString& plain, const QString& key, QString* error)
{
    des_ctx ctx;
    if (!makeContext(key, ctx, error))
        return std::nullopt;
    QByteArray bytes = plain.toLatin1();
    bytes.append((DES_BLOCK_SIZE - bytes.size() % DES_BLOCK_SIZE) % DES_BLOCK_SIZE, '\0');
    QByteArray cipher(bytes.size(), '\0');
    des_encrypt(&ctx, static_cast<size_t>(bytes.size()), reinterpret_cast<uint8_t*>(cipher.data()),
                reinterpret_cast<const uint8_t*>(bytes.constData()));
    return QString::fromLatin1(cipher.toHex().toUpper());
}

namespace {

std::optional<QString> requireSetting(const char* key, const QString& what)
{
    QString error;
    auto v = PrivateSettings::require(key, what, &error);
    if (!v)
        ui::showError(error);
    return v;
}

std::optional<QString> decryptSetting(const char* hexKey, const QString& what)
{
    const auto key = requireSetting(PrivateSettings::DesKey, QStringLiteral("The DES key"));
    if (!key)
        return std::nullopt;
    const auto hex = requireSetting(hexKey, what);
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
    return requireSetting(PrivateSettings::AdminPassword, QStringLiteral("The table password"));
}

std::optional<QString> GetUserPassword()
{
    return requireSetting(PrivateSettings::PayrollUserPassword, QStringLiteral("The database user password"));
}

std::optional<QString> GetAdminPassword(bool dictionary2019)
{
    if (dictionary2019)
        return requireSetting(PrivateSettings::AdminPassword2019,
                                        QStringLiteral("The administrator password of 2019 dictionaries"));
    return requireSetting(PrivateSettings::AdminPassword, QStringLiteral("The administrator password"));
}
