#pragma once
// Locks a PDF for mailing: 128-bit AES (revision 4), opened with the user password (an empty one
// opens without asking but keeps the restrictions), printing allowed at full quality, every other
// right denied; the owner password lifts the restrictions. Works on bytes in memory, so an
// unprotected copy never lies on disk.
#include <QByteArray>
#include <QString>

namespace pdf {

struct [[nodiscard]] EncryptedPdf {
    QByteArray bytes;
    QString error;  // the PDF library's reason; the bytes are empty then
    bool ok() const { return error.isEmpty(); }
};

// The owner password must not be empty: readers take an empty one to be the user password, which
// would hand every right to anyone who can open the file. Passwords must be representable in
// PDFDocEncoding, as revision 4 stores them that way.
EncryptedPdf EncryptPdf(const QByteArray& pdf, const QString& userPassword, const QString& ownerPassword);

}  // namespace pdf
