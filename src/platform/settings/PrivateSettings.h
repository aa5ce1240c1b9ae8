#pragma once
// The private settings file kovra-private.ini beside the program: every secret the program needs
// (database passwords, table passwords, the DES key and ciphertexts, the cipher constants, the API
// credentials). Nothing here is ever logged or shown.
#include <QMap>
#include <QString>
#include <optional>

namespace PrivateSettings {

// Keys, as "Section/Key".
inline constexpr const char* PayrollUserPassword = "Database/PayrollUserPassword";        // user PENDRA8
inline constexpr const char* AdminPassword = "Database/AdminPassword";                    // ADSSYS; also the free-table password
inline constexpr const char* AdminPassword2019 = "Database/AdminPassword2019";            // ADSSYS of "@2019" dictionaries
inline constexpr const char* DesKey = "Des/Key";                                          // 7 characters
inline constexpr const char* SupportPasswordHex = "Des/SupportPassword";                  // 32 hex digits
inline constexpr const char* ConsolidatedAdminPasswordHex = "Des/ConsolidatedAdminPassword";  // 32 hex digits
inline constexpr const char* SecurityTablePasswordHex = "Des/SecurityTablePassword";      // 32 hex digits
inline constexpr const char* CipherAlphabet = "Cipher/Alphabet";  // the 64 characters in the order of their values
inline constexpr const char* CipherStartKey = "Cipher/StartKey";
inline constexpr const char* CipherMultiplier = "Cipher/Multiplier";
inline constexpr const char* CipherAddend = "Cipher/Addend";
inline constexpr const char* ApiUrl = "Api/Url";
inline constexpr const char* ApiClientId = "Api/ClientId";
inline constexpr const char* ApiClientSecret = "Api/ClientSecret";
inline constexpr const char* SupportAccount = "Support/Account";  // name of the support account ("OVERLORD")

// <program folder>/kovra-private.ini
QString filePath();

// The value, or nothing when the file or the key is missing or the value is empty.
std::optional<QString> value(const char* key);

// The value; when missing, shows "<what> is not configured in kovra-private.ini." and returns nothing.
std::optional<QString> require(const char* key, const QString& what);

// Writes (merges) the values into the file and makes it readable by its owner only (0600).
bool write(const QMap<QString, QString>& values, QString* error = nullptr);

}  // namespace PrivateSettings
