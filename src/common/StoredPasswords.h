#pragma once
// The DES cipher of the program's stored passwords. The secrets themselves live in kovra-private.ini;
// the shell reads them and hands them in. No secret is ever logged or shown.
#include <QString>
#include <optional>

// DES as the stored connection passwords use it: ECB over 8-byte blocks, the key text (up to 8
// characters, normally 7) padded to 8 bytes with zero bytes and its parity bits set; the plain text
// is padded with zero bytes to whole blocks, and trailing zero bytes are stripped after decrypting.
// Ciphertexts are hexadecimal (either case when read, upper case when written). Nothing, with the
// reason in *error, for a malformed key or ciphertext.
std::optional<QString> DecryptDesHex(const QString& hex, const QString& key, QString* error = nullptr);
std::optional<QString> EncryptDesHex(const QString& plain, const QString& key, QString* error = nullptr);
