#include "common/StoredPasswords.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(DesHex, MatchesTheStandardDesTestVector)
{
    // Key 133457799BBCDFF1, plain 0123456789ABCDEF -> 85E813540F0AB405 (single-block ECB).
    const QString key = QString::fromLatin1("\x13\x34\x57\x79\x9b\xbc\xdf\xf1");
    const QString plain = QString::fromLatin1("\x01\x23\x45\x67\x89\xab\xcd\xef");
    EXPECT_EQ(EncryptDesHex(plain, key), QStringLiteral("85E813540F0AB405"));
    EXPECT_EQ(DecryptDesHex(QStringLiteral("85e813540f0ab405"), key), plain);
}

TEST(DesHex, RoundTripsTextsOfAnyLength)
{
    const QString key = QStringLiteral("K3yText");
    for (const char* text : {"", "a", "Secret7", "Secret78", "A longer password 123"}) {
        const auto hex = EncryptDesHex(QString::fromLatin1(text), key);
        ASSERT_TRUE(hex.has_value());
        const qsizetype len = static_cast<qsizetype>(strlen(text));
        EXPECT_EQ(hex->size(), ((len + 7) / 8) * 16) << text;
        EXPECT_EQ(DecryptDesHex(*hex, key), QString::fromLatin1(text)) << text;
    }
    // A seven-character key is the same key with a zero byte added.
    EXPECT_EQ(EncryptDesHex(QStringLiteral("Secret"), key), EncryptDesHex(QStringLiteral("Secret"), key + QChar(u'\0')));
    // The low bit of each key byte is DES parity: "t" and "u" give the same key, "v" another one.
    EXPECT_EQ(EncryptDesHex(QStringLiteral("Secret"), key), EncryptDesHex(QStringLiteral("Secret"), QStringLiteral("K3yTexu")));
    EXPECT_NE(EncryptDesHex(QStringLiteral("Secret"), key), EncryptDesHex(QStringLiteral("Secret"), QStringLiteral("K3yTexv")));
}

TEST(DesHex, RefusesMalformedKeysAndCiphertexts)
{
    QString error;
    EXPECT_FALSE(DecryptDesHex(QStringLiteral("0011223344556677"), QString(), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(EncryptDesHex(QStringLiteral("x"), QStringLiteral("123456789"), &error).has_value());
    for (const char* hex : {"0011", "00112233445566778", "zz11223344556677", "00 1122334455667"}) {
        error.clear();
        EXPECT_FALSE(DecryptDesHex(QString::fromLatin1(hex), QStringLiteral("K3yText"), &error).has_value()) << hex;
        EXPECT_FALSE(error.isEmpty()) << hex;
    }
}

}  // namespace
