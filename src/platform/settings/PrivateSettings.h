#pragma once
// The private settings file kovra-private.ini beside the program: every secret the program needs
// (database passwords, table passwords, the DES key and ciphertexts, the cipher constants, the API
// credentials). Nothing here is ever logged or shown, and nothing here shows a message: the reasons
// are returned for the caller to show.
//
// The file is INI text in UTF-8: "[Section]" lines, "Key=value" lines, and whole-line comments that
// begin with ";" or "#". A value is every character after the first "=" of its line up to the line
// end (a CR before the line feed excepted): no quoting, no escapes, no list splitting, blanks kept,
// so a secret holding ",", ";", "\", "=" or "#" reads back exactly as written.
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
// The submitter's sign-in and connection: the callback address registered for the deployment,
// "browser" (default) or "loopback", and the two timeouts in seconds (15 and 120 when unset).
inline constexpr const char* ApiCallbackUrl = "Api/CallbackUrl";
inline constexpr const char* ApiSignIn = "Api/SignIn";
inline constexpr const char* ApiConnectTimeoutSeconds = "Api/ConnectTimeoutSeconds";
inline constexpr const char* ApiRequestTimeoutSeconds = "Api/RequestTimeoutSeconds";
inline constexpr const char* SupportAccount = "Support/Account";  // name of the support account ("OVERLORD")
inline constexpr const char* MailPdfOwnerPassword = "Mail/PdfOwnerPassword";  // owner password of mailed PDFs

// <program folder>/kovra-private.ini
QString filePath();

// The value, or nothing when the file or the key is missing, the value is empty or cannot be read.
// For settings that may be left out; secrets are read with require().
std::optional<QString> value(const char* key);

// The value; otherwise nothing, and in *error "<what> is not configured: " followed by which key of
// which file is missing, empty or unreadable, and why.
std::optional<QString> require(const char* key, const QString& what, QString* error);

// When the file exists and its mode lets other users read or change it: the text that says so, with
// the file's path and mode. Nothing when the file is private (0600) or absent.
std::optional<QString> exposureWarning();

// Writes (merges) the values into the file. The file is made anew with mode 0600 and renamed over
// the old one, so no secret is ever in a file that others can read. A value holding a line break or
// NUL, or a key that the file's format cannot hold, is refused before anything is written. Lines of
// other keys and comments are kept.
bool write(const QMap<QString, QString>& values, QString* error = nullptr);

}  // namespace PrivateSettings
