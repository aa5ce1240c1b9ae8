#pragma once
// The program's stored passwords and cipher constants, read from kovra-private.ini. A missing or
// unusable secret gives nothing and its reason (never the secret) in `notices`, for the caller to
// show where the secret is needed.
#include "common/PasswordCipher.h"
#include "shell/Notices.h"

#include <QString>
#include <optional>

// The support account's password (DES).
std::optional<QString> GetSuperUserPassword(shell::Notices& notices);
// The administrator password of the consolidated rights database (DES).
std::optional<QString> GetAdsSysPassword(shell::Notices& notices);
// The password of the security tables PASS and PASSTBL (DES).
std::optional<QString> GetSecurityTablePassword(shell::Notices& notices);
// The free-table password: the same text as the default administrator password.
std::optional<QString> GetTablePassword(shell::Notices& notices);
inline std::optional<QString> GetAdsTablePassword(shell::Notices& notices) { return ::GetTablePassword(notices); }
// The payroll database user's password.
std::optional<QString> GetUserPassword(shell::Notices& notices);
// The administrator password; dictionaries of version "@2019" use their own.
std::optional<QString> GetAdminPassword(bool dictionary2019, shell::Notices& notices);

// The payroll cipher's constants (CipherAlphabet, CipherStartKey, CipherMultiplier, CipherAddend).
std::optional<CipherConstants> LoadCipherConstants(shell::Notices& notices);

// True when the typed password matches the stored one after deciphering with the method. An empty
// or blank stored password, an empty typed one, or an enciphered text the cipher cannot have written,
// never matches; cipher constants that cannot be read match nothing (their reason in `notices`).
bool StoredPasswordMatches(const QString& cipherMethod, const QString& stored, const QString& typed,
                           shell::Notices& notices);
