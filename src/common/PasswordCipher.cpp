/*
 * Turns passwords into their stored text and back. Enciphering XORs the Latin-1 bytes with a
 * running key and then writes the result as characters of a 64-character alphabet; deciphering
 * undoes the two steps in reverse order. The settings texts are parsed and checked once into
 * CipherConstants, which every later step reads without checking again. Both directions need the
 * same constants and start key.
 */
#include "PasswordCipher.h"


std::optional<CipherConstants> CipherConstants::make(const QString& alphabet, std::uint16_t startKey,
                                                     std::uint16_t multiplier, std::uint16_t addend, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<CipherConstants> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (alphabet.size() != 64)
        return fail(QStringLiteral("the cipher alphabet must have 64 characters"));
    CipherConstants c;
    std::array<bool, 256> seen{};
    for (int i = 0; i < 64; ++i) {
        const char16_t code = alphabet[i].unicode();
        // Must come before the lookups below, as the code indexes arrays of 256 entries.
        if (code > 0xFF)
            return fail(QStringLiteral("the cipher alphabet must hold single-byte characters only"));
        // A repeated character would stand for two values, and its decoding would be ambiguous.
        if (seen[code])
            return fail(QStringLiteral("the cipher alphabet holds a character twice"));
        seen[code] = true;
        // The table and the alphabet are filled as inverses of each other: one maps a character to
        // its value, the other a value to its character.
        c.table[code] = static_cast<std::uint8_t>(i);
        c.alphabet[static_cast<std::size_t>(i)] = static_cast<char>(code);
    }
    // Kept for callers to pass on: the cipher functions here take their start key as an argument
    // and do not read this field.
    c.startKey = startKey;
    c.multiplier = multiplier;
    c.addend = addend;
    return c;
}

std::optional<CipherConstants> ParseCipherConstants(const CipherSettingTexts& texts, QString* error)
{
    struct Number {
        const QString& text;
        const char* what;
        std::uint16_t value = 0;
    };
    Number numbers[] = {{texts.startKey, "The password cipher start key"},
                        {texts.multiplier, "The password cipher multiplier"},
                        {texts.addend, "The password cipher addend"}};
    for (auto& n : numbers) {
        bool ok = false;
        // Base 0 lets the prefix choose the base: 0x means hexadecimal, and a leading 0 means
        // octal, so "010" is read as 8. Empty and negative texts fail.
        const uint v = n.text.trimmed().toUInt(&ok, 0);
        if (!ok || v > 0xFFFF) {
            if (error)
                *error = QString::fromLatin1(n.what) + QStringLiteral(" in kovra-private.ini is not a number from 0 to 65535.");
            return std::nullopt;
        }
        n.value = static_cast<std::uint16_t>(v);
    }
    QString why;
    auto c = CipherConstants::make(texts.alphabet, numbers[0].value, numbers[1].value, numbers[2].value, &why);
    if (!c && error)
        *error = QStringLiteral("The password cipher settings in kovra-private.ini are not valid: ") + why + u'.';
    return c;
}

QByteArray DecodeSixBitGroup(QByteArrayView group, const CipherConstants& constants)
{
    const auto n = std::min<qsizetype>(group.size(), 4);
    // A single character carries only six bits, too few for a byte.
    if (n < 2)
        return {};
    // The first character supplies the lowest six bits. Values 1, 2, 3, 4 combine to 0x103081,
    // which leaves as the bytes 0x81, 0x30, 0x10, lowest first. A shorter group drops the bits
    // left over above its last whole byte.
    std::uint32_t v = 0;
    for (qsizetype i = 0; i < n; ++i)
        v |= std::uint32_t(constants.table[static_cast<std::uint8_t>(group[i])]) << (6 * i);
    QByteArray out;
    for (qsizetype i = 0; i < n - 1; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

QByteArray DecodeSixBitText(QByteArrayView text, const CipherConstants& constants)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 4)
        out += DecodeSixBitGroup(text.sliced(i, std::min<qsizetype>(4, text.size() - i)), constants);
    return out;
}

namespace {

std::uint16_t nextKey(std::uint16_t key, std::uint8_t enciphered, const CipherConstants& c)
{
    // The product can pass 32 bits, so it is taken unsigned, where wrapping is defined; the low 16
    // bits, all that is kept, are unaffected by it.
    return static_cast<std::uint16_t>((std::uint32_t(key + enciphered) * c.multiplier + c.addend) & 0xFFFF);
}

}  // namespace

QByteArray RunningKeyDecipher(QByteArrayView bytes, std::uint16_t startKey, const CipherConstants& constants)
{
    QByteArray out(bytes.size(), '\0');
    std::uint16_t key = startKey;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        out[i] = static_cast<char>(b ^ (key >> 8));
        // Advances with the byte as read, before the XOR, which is the same byte the encipherer
        // wrote; both sides thus walk through the same keys.
        key = nextKey(key, b, constants);
    }
    return out;
}

QByteArray RunningKeyEncipher(QByteArrayView plain, std::uint16_t startKey, const CipherConstants& constants)
{
    QByteArray out(plain.size(), '\0');
    std::uint16_t key = startKey;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[i]) ^ (key >> 8));
        out[i] = static_cast<char>(b);
        // Uses the output byte b, not the plain one, to stay in step with RunningKeyDecipher.
        key = nextKey(key, b, constants);
    }
    return out;
}

QByteArray EncodeSixBitText(QByteArrayView bytes, const CipherConstants& constants)
{
    QByteArray out;
    // Three bytes become four characters, two become three and one becomes two, so the decoder can
    // tell the byte count from the length of the last group. No padding is written.
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = std::min<qsizetype>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (qsizetype k = 0; k < n; ++k)
            v |= std::uint32_t(static_cast<std::uint8_t>(bytes[i + k])) << (8 * k);
        // n bytes need n + 1 characters of six bits.
        for (qsizetype k = 0; k <= n; ++k)
            out.append(constants.alphabet[(v >> (6 * k)) & 0x3F]);
    }
    return out;
}

QString DecipherPassword(const QString& methodName, const QString& stored, std::uint16_t startKey,
                         const CipherConstants& constants)
{
    if (methodName != QStringLiteral("Cryptograph"))
        return stored;
    return QString::fromLatin1(RunningKeyDecipher(DecodeSixBitText(stored.toLatin1(), constants), startKey, constants));
}

QString EncipherPassword(const QString& plain, std::uint16_t startKey, const CipherConstants& constants)
{
    // The plain text must hold Latin-1 characters only to come back unchanged.
    return QString::fromLatin1(EncodeSixBitText(RunningKeyEncipher(plain.toLatin1(), startKey, constants), constants));
}
