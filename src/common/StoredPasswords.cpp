/*
 * Converts stored passwords between plain text and hexadecimal DES ciphertext. Both directions
 * first have makeContext turn the key text into a nettle key schedule, then run the cipher over
 * whole blocks. When a check fails, they return nothing and fill *error if the caller passed a
 * pointer.
 */
#include "StoredPasswords.h"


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
    // fromHex skips characters that are not hexadecimal digits, so the sizes alone prove little:
    // 16 characters with one bad digit still decode to 8 bytes. Encoding the bytes again and
    // comparing catches that. An empty text passes and decrypts to an empty string.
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
    // The outer remainder keeps a text of whole blocks from growing: 5 bytes gain 3, 8 bytes gain
    // none.
    bytes.append((DES_BLOCK_SIZE - bytes.size() % DES_BLOCK_SIZE) % DES_BLOCK_SIZE, '\0');
    QByteArray cipher(bytes.size(), '\0');
    des_encrypt(&ctx, static_cast<size_t>(bytes.size()), reinterpret_cast<uint8_t*>(cipher.data()),
                reinterpret_cast<const uint8_t*>(bytes.constData()));
    return QString::fromLatin1(cipher.toHex().toUpper());
}
