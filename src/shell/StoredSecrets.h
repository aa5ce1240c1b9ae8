#pragma once
// The program's stored passwords and cipher constants, read from kovra-private.ini. A missing or
// unusable secret is reported to the user where it is needed and gives nothing; no secret is ever
// logged or shown.
#include "common/PasswordCipher.h"

#include <QString>
#include <optional>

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

// The payroll cipher's constants (CipherAlphabet, CipherStartKey, CipherMultiplier, CipherAddend).
std::optional<CipherConstants> LoadCipherConstants();
