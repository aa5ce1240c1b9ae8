/*
 * Encrypts a PDF in memory with qpdf, using two documents. Both passwords are first converted to
 * PDFDocEncoding, then a tiny PDF is built by hand whose encryption dictionary holds the wanted
 * permission bits. The real document is written with the encryption parameters copied from that
 * tiny one. Failures, including exceptions from qpdf, come back as text in the result.
 */
#include "platform/pdf/EncryptPdf.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <QList>
#include <QRandomGenerator>

#include <exception>
#include <string>

namespace pdf {
namespace {

// False when a character has no PDFDocEncoding equivalent.
bool toPdfDoc(const QString& password, std::string* out)
{
    return QUtil::utf8_to_pdf_doc(password.toStdString(), *out);
}

EncryptedPdf failure(const QString& text) { return {{}, text}; }

// Printing (bits 3 and 12) with the reserved bits set; modify (4), extract (5), annotate (6), fill
// forms (9), accessibility (10) and assemble (11) clear.
constexpr int mailPermissions = int(0xFFFFF0C0u | 0x4u | 0x800u);

QByteArray hex(const std::string& bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex();
}

// qpdf's writer always grants the accessibility right from revision 3 on, so the encryption is
// taken from a tiny document whose encryption dictionary carries our own permission bits, with
// its owner and user entries computed by qpdf for them.
QByteArray encryptionTemplate(const std::string& user, const std::string& owner)
{
    // The file identifier enters the key computation, so the trailer below must carry these same
    // 16 bytes.
    std::string id(16, '\0');
    for (char& c : id)
        c = char(QRandomGenerator::global()->bounded(256));
    std::string o;
    std::string u;
    // The arguments 4, 4 and 16 (bytes, so 128 bits) must agree with /V, /R and /Length below, and
    // the permissions with /P, which prints as the signed number -1852. If they differ, the user
    // password no longer matches the /U entry.
    QPDF::compute_encryption_O_U(user.c_str(), owner.c_str(), 4, 4, 16, mailPermissions, true, id, o, u);

    // Element i becomes object i + 1, and the trailer names 1 as the root and 3 as the encryption
    // dictionary, so the order matters.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
        "<< /Filter /Standard /V 4 /R 4 /Length 128 /P " + QByteArray::number(mailPermissions) + " /O <" + hex(o)
            + "> /U <" + hex(u)
            + "> /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> /StmF /StdCF /StrF /StdCF"
              " /EncryptMetadata true >>",
    };
    QByteArray out("%PDF-1.6\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the object's first byte: 9 for object 1,
        // right after the 9-byte header, and 58 for object 2, as object 1 takes 49 bytes.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The size is 4 here: three objects plus the free entry 0 that starts the table. Each entry
    // must be exactly 20 bytes, hence the padding to ten digits and the space before the newline.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Encrypt 3 0 R /ID [<"
           + hex(id) + "> <" + hex(id) + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace

EncryptedPdf EncryptPdf(const QByteArray& pdf, const QString& userPassword, const QString& ownerPassword)
{
    if (ownerPassword.isEmpty())
        return failure(QStringLiteral("The owner password for PDF files is not configured."));
    std::string user;
    std::string owner;
    if (!toPdfDoc(userPassword, &user))
        return failure(QStringLiteral("The PDF password holds characters a PDF password cannot hold."));
    if (!toPdfDoc(ownerPassword, &owner))
        return failure(QStringLiteral("The owner password for PDF files holds characters a PDF password cannot hold."));
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("document.pdf", pdf.constData(), size_t(pdf.size()));
        // qpdf reads from this buffer without copying it, so it is declared before `encryption`
        // and outlives it.
        const QByteArray templateBytes = encryptionTemplate(user, owner);
        QPDF encryption;
        encryption.setSuppressWarnings(true);
        encryption.processMemoryFile("encryption.pdf", templateBytes.constData(), size_t(templateBytes.size()),
                                     user.c_str());
        QPDFWriter writer(document);
        writer.setOutputMemory();
        // Needs `encryption` opened with the user password, from which qpdf derived the key, and
        // must come before write().
        writer.copyEncryptionParameters(encryption);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return {QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize())), {}};
    } catch (const std::exception& e) {
        return failure(QString::fromStdString(e.what()));
    }
}

}  // namespace pdf
