#pragma once
// The payroll application's own password cipher: a six-bit text encoding over a 64-character
// alphabet and a running-key XOR. Its constants belong to the deployment and come from
// kovra-private.ini; the functions take them as a parameter so tests can use their own.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct CipherConstants {
    // Six-bit value of each character code; characters outside the alphabet count as 0.
    std::array<std::uint8_t, 256> table{};
    // The alphabet in value order, for enciphering.
    std::array<char, 64> alphabet{};
    std::uint16_t startKey = 0;
    std::uint16_t multiplier = 0;
    std::uint16_t addend = 0;

    // The alphabet must hold 64 different single-byte characters. Nothing, with the reason in
    // *error, otherwise.
    static std::optional<CipherConstants> make(const QString& alphabet, std::uint16_t startKey,
                                               std::uint16_t multiplier, std::uint16_t addend,
                                               QString* error = nullptr);
};

// The constants as kovra-private.ini holds them: the alphabet and three numbers in decimal or with a
// 0x prefix. A malformed value gives nothing, with the message for the user in *error.
struct CipherSettingTexts {
    QString alphabet;
    QString startKey;
    QString multiplier;
    QString addend;
};
std::optional<CipherConstants> ParseCipherConstants(const CipherSettingTexts& texts, QString* error = nullptr);

// Groups of four characters; the last group may be shorter (3 -> 2 bytes, 2 -> 1 byte, 1 -> none).
QByteArray DecodeSixBitText(QByteArrayView text, const CipherConstants& constants);
QByteArray DecodeSixBitGroup(QByteArrayView group, const CipherConstants& constants);
// Each byte XORed with the key's high byte; the key then advances with the enciphered byte.
QByteArray RunningKeyDecipher(QByteArrayView bytes, std::uint16_t startKey, const CipherConstants& constants);

// For the method "Cryptograph" (exactly) the deciphered stored text; for any other method the
// stored text unchanged. Texts are single-byte (Latin-1), as the payroll stores them.
QString DecipherPassword(const QString& methodName, const QString& stored, std::uint16_t startKey,
                         const CipherConstants& constants);

// The inverse operations, for the demo builder and the tests.
QByteArray EncodeSixBitText(QByteArrayView bytes, const CipherConstants& constants);
QByteArray RunningKeyEncipher(QByteArrayView plain, std::uint16_t startKey, const CipherConstants& constants);
QString EncipherPassword(const QString& plain, std::uint16_t startKey, const CipherConstants& constants);
