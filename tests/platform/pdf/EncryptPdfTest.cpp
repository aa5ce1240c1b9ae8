/*
 * Encrypts a small PDF made in memory and opens the result again with qpdf to see which passwords
 * work and which rights they give. samplePdf supplies the input, openPdf gives null when a
 * password does not open the file, and firstPageText shows that the content came through
 * unchanged. The last test feeds in input and passwords that must be refused and expects no bytes
 * back.
 */
#include "platform/pdf/EncryptPdf.h"
#include "support/LockedPdf.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const ownerPassword = "owner#Pass.80246";
const char* const pageText = "Employee's code : E001";

QByteArray samplePdf()
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    // getKey returns a handle to the same dictionary that resources holds, so adding /F1 through
    // it changes resources itself.
    resources.getKey("/Font").replaceKey("/F1", font);
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    // The resources are a direct object inside the page, while the font they name is an indirect
    // object of the same QPDF.
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                     &pdf, std::string("BT /F1 12 Tf 72 720 Td (") + pageText + ") Tj ET"));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    // The QByteArray copies the bytes, which it must, because the buffer is released when this
    // function returns.
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

using testing_support::expectMailRights;
using testing_support::openPdf;

std::string firstPageText(QPDF& pdf)
{
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty())
        return {};
    // getStreamData undoes the stream's filters, so the text compares equal even if the writer
    // compressed it. With no pages the function has already returned an empty string.
    const auto data = pages.front().getObjectHandle().getKey("/Contents").getStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

TEST(EncryptPdf, UserPasswordOpensWithPrintOnlyRightsAndOwnerPasswordOpensFully)
{
    const auto encrypted = pdf::EncryptPdf(samplePdf(), QStringLiteral("12345678"), QString::fromLatin1(ownerPassword));
    ASSERT_TRUE(encrypted.ok()) << encrypted.error.toStdString();

    // A null password stands for none given. The file must not open that way here, unlike in the
    // test with an empty user password.
    EXPECT_EQ(openPdf(encrypted.bytes, nullptr), nullptr);
    EXPECT_EQ(openPdf(encrypted.bytes, "wrong"), nullptr);
    EXPECT_FALSE(encrypted.bytes.contains(pageText));

    auto asUser = openPdf(encrypted.bytes, "12345678");
    ASSERT_NE(asUser, nullptr);
    expectMailRights(*asUser);
    // Opening with the user password must not count as owner access, otherwise the print-only
    // rights would mean nothing to a reader that honours the owner.
    EXPECT_FALSE(asUser->ownerPasswordMatched());
    EXPECT_EQ(firstPageText(*asUser), std::string("BT /F1 12 Tf 72 720 Td (") + pageText + ") Tj ET");

    auto asOwner = openPdf(encrypted.bytes, ownerPassword);
    ASSERT_NE(asOwner, nullptr);
    EXPECT_TRUE(asOwner->ownerPasswordMatched());
}

TEST(EncryptPdf, EmptyUserPasswordOpensWithoutAskingButKeepsTheRestrictions)
{
    const auto encrypted = pdf::EncryptPdf(samplePdf(), QString(), QString::fromLatin1(ownerPassword));
    ASSERT_TRUE(encrypted.ok()) << encrypted.error.toStdString();
    auto opened = openPdf(encrypted.bytes, nullptr);
    ASSERT_NE(opened, nullptr);
    expectMailRights(*opened);
    EXPECT_FALSE(opened->ownerPasswordMatched());
}

TEST(EncryptPdf, LatinPasswordsAreStoredSoReadersCanTypeThem)
{
    const auto encrypted = pdf::EncryptPdf(samplePdf(), QStringLiteral("caf\u00e9"), QString::fromLatin1(ownerPassword));
    ASSERT_TRUE(encrypted.ok()) << encrypted.error.toStdString();
    // The last letter is expected as the single byte E9, as in Latin-1, and not as the two bytes
    // C3 A9 it has in UTF-8.
    EXPECT_NE(openPdf(encrypted.bytes, "caf\xe9"), nullptr);
}

TEST(EncryptPdf, RefusesWhatItCannotProtect)
{
    const QByteArray sample = samplePdf();
    const auto locked = pdf::EncryptPdf(sample, QStringLiteral("12345678"), QString::fromLatin1(ownerPassword));
    // The locked bytes are the input of a case below. Were they empty, that case would be refused
    // as empty input and prove nothing about locked files.
    ASSERT_TRUE(locked.ok());
    struct Case {
        const char* what;
        QByteArray input;
        QString user;
        QString owner;
    };
    // Each case spoils one thing and leaves the rest usable, so a refusal can be traced to what
    // its label says.
    const Case cases[] = {
        {"no owner password", sample, QStringLiteral("12345678"), QString()},
        {"not a PDF", QByteArray("hello, not a pdf"), QStringLiteral("1"), QString::fromLatin1(ownerPassword)},
        {"empty input", QByteArray(), QStringLiteral("1"), QString::fromLatin1(ownerPassword)},
        {"already locked by someone else", locked.bytes, QStringLiteral("1"), QStringLiteral("other")},
        {"user password outside PDF text", sample, QStringLiteral("\u5bc6\u7801"), QString::fromLatin1(ownerPassword)},
        {"owner password outside PDF text", sample, QStringLiteral("1"), QStringLiteral("\u5bc6\u7801")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = pdf::EncryptPdf(c.input, c.user, c.owner);
        EXPECT_FALSE(result.ok());
        // A refusal carries no bytes, so a caller cannot take the unprotected input or a partial
        // result for an encrypted file.
        EXPECT_TRUE(result.bytes.isEmpty());
    }
}

}  // namespace
