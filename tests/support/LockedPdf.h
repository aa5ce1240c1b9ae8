#pragma once
// Opening PDFs locked for mailing with libqpdf, and the rights such a PDF must carry. The test
// links PkgConfig::LIBQPDF.
#include <QByteArray>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// The document opened with `password` (nullptr: none given), or null when qpdf refuses it.
inline std::unique_ptr<QPDF> openPdf(const QByteArray& bytes, const char* password)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processMemoryFile("mail.pdf", bytes.constData(), size_t(bytes.size()), password);
    } catch (const QPDFExc&) {
        return nullptr;
    }
    return pdf;
}

// AES-128 revision 4, printing allowed at both qualities, every other right denied.
inline void expectMailRights(QPDF& pdf)
{
    int r = 0, p = 0, v = 0;
    QPDF::encryption_method_e streams{}, strings{}, files{};
    ASSERT_TRUE(pdf.isEncrypted(r, p, v, streams, strings, files));
    EXPECT_EQ(r, 4);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(streams, QPDF::e_aes);
    EXPECT_EQ(strings, QPDF::e_aes);
    EXPECT_TRUE(pdf.allowPrintHighRes());
    EXPECT_TRUE(pdf.allowPrintLowRes());
    EXPECT_FALSE(pdf.allowModifyOther());
    EXPECT_FALSE(pdf.allowExtractAll());
    EXPECT_FALSE(pdf.allowModifyAnnotation());
    EXPECT_FALSE(pdf.allowModifyForm());
    EXPECT_FALSE(pdf.allowAccessibility());
    EXPECT_FALSE(pdf.allowModifyAssembly());
}

} // namespace testing_support
