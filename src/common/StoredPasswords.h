#pragma once
// The program's stored passwords, all read from kovra-private.ini. A missing or unusable secret is
// reported to the user where it is needed and gives nothing; no secret is ever logged or shown.
#include <QString>
#include <optional>

// DES as the stored connection passwords use it: ECB over 8-byte blocks, the key text (up to 8
// characters, normally 7) padded to 8 bytes with zero bytes and its parity bits set; the plain text
// is padded with zero bytes to whole blocks, and trailing zero bytes are stripped after decrypting.
// Ciphertexts are hexadecimal (either case when read, upper case when written). Nothing, with the
// reason in *error, for a malformed key or ciphertext.
std::optional<QString> DecryptDesHex(const QString& hex, const QString& key, QString* error = nullptr);
std::optional<QString> EncryptDesHex(const QString& plain, const QString& key, QString* error = nullptr);

// The support account's password (DES).
std::optional<QString> GetSuperUserPassword();
// The administrator password of the consolidated rights database (DES).
std::optional<QString> GetAdsSysPassword();
// The password of the security tables PASS and PASSTBL (DES).
std::optional<QString> GetSecurityTablePassword();
// The free-table password: the same text as the default administrator password.
std::optional<QString> GetTablePassword();
inline std::optional<QString> GetAdsTablePassword() { return GetTablePassword(); }
// The payroll database user's password.
std::optional<QString> GetUserPassword();
// The administrator password; dictionaries of version "@2019" use their own.
std::optional<QString> GetAdminPassword(bool dictionary2019);
