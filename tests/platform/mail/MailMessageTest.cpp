/*
 * Composes mails with mail::composeMail, writes the bytes to an .eml file, has a separate parser
 * read it back and compares the result with what went in. Checking through another reader catches
 * bytes that look right but are not valid mail. Further checks on the raw bytes cover line length,
 * line ends and 8-bit characters. Input that could alter the headers must either be made harmless,
 * as in the subject, or be refused with no bytes returned, as in the addresses.
 */
#include "platform/mail/MailMessage.h"

#include "support/SmtpTestServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using testing_support::ReceivedMail;
using testing_support::SmtpTestServer;

// A valid message without a date, so that a test changes only the fields it is about. The explicit
// length 19 keeps the PDF content from ending at its embedded zero byte, and it also counts the
// zero that closes the literal.
mail::MailMessage sampleMessage()
{
    mail::MailMessage m;
    m.from = "payroll@demo.test";
    m.to = "e001@demo.test";
    m.subject = "Mail IRAS";
    m.body = "Dear TAN AH KOW\nYour forms are attached.\n";
    m.attachments = {{"E001IR8A.pdf", QByteArray("%PDF-1.4\n\x00\xff binary", 19)}, {"E0012022.txt", "Password: 1234"}};
    return m;
}

// The composed bytes as Python's email package reads them from an .eml file.
ReceivedMail parsed(const QByteArray& bytes)
{
    // The folder is deleted when this function returns, so parsing must be finished by then. The
    // checks here are EXPECT because ASSERT needs a function that returns void.
    QTemporaryDir dir;
    const QString path = dir.filePath("m.eml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ReceivedMail mail;
    QString error;
    EXPECT_TRUE(SmtpTestServer::parseMailFile(path, &mail, &error)) << error.toStdString();
    return mail;
}

TEST(MailMessage, ComposesHeadersBodyAndAttachmentsAReaderUnderstands)
{
    mail::MailMessage m = sampleMessage();
    // The address has 14 characters, so 36 blanks follow it, and the To header must come back
    // without them.
    m.to = QStringLiteral("e001@demo.test").leftJustified(50);  // as a fixed-width column holds it
    // The offset is given in seconds: 8 * 3600 = 28800, which the Date header shows as +0800.
    m.date = QDateTime(QDate(2023, 2, 5), QTime(14, 5, 9), QTimeZone(8 * 3600));
    const auto composed = mail::composeMail(m);
    ASSERT_TRUE(composed.ok()) << composed.error.toStdString();

    const ReceivedMail mail = parsed(composed.bytes);
    EXPECT_TRUE(mail.defects.isEmpty()) << mail.defects.join("; ").toStdString();
    EXPECT_EQ(mail.header("Date"), "Sun, 05 Feb 2023 14:05:09 +0800");
    EXPECT_EQ(mail.header("From"), "payroll@demo.test");
    EXPECT_EQ(mail.header("To"), "e001@demo.test");
    EXPECT_EQ(mail.header("Subject"), "Mail IRAS");
    EXPECT_TRUE(mail.header("Message-ID").endsWith("@demo.test>")) << mail.header("Message-ID").toStdString();
    EXPECT_EQ(mail.header("MIME-Version"), "1.0");
    EXPECT_TRUE(mail.header("Content-Type").startsWith("multipart/mixed"));
    EXPECT_EQ(mail.body, "Dear TAN AH KOW\r\nYour forms are attached.\r\n");
    ASSERT_EQ(mail.attachmentNames(), (QStringList{"E001IR8A.pdf", "E0012022.txt"}));
    EXPECT_EQ(mail.attachments[0].contentType, "application/pdf");
    EXPECT_EQ(mail.attachments[0].content, m.attachments[0].content);
    EXPECT_EQ(mail.attachments[1].content, "Password: 1234");

    // Splitting at the line feed leaves the carriage return on each line, so it counts towards the
    // 78.
    for (const QByteArray& line : composed.bytes.split('\n'))
        EXPECT_LE(line.size(), 78) << line.constData();
    EXPECT_FALSE(composed.bytes.contains("\n\n")) << "bare line feeds";
}

TEST(MailMessage, EncodesTextThatIsNotPlainAscii)
{
    mail::MailMessage m = sampleMessage();
    // With the 80 letters the subject has 98 characters, more than one line may hold, so it must
    // be both encoded and folded. The comparison below fails if folding adds or loses a character.
    m.subject = QStringLiteral("IRAS \u8868\u683c for Zo\u00eb \u2014 ") + QString(80, u'x');
    m.body = QStringLiteral("Dear \u9648\u5927\u6587,\r\nline two\rline three");
    m.attachments = {{QStringLiteral("Zo\u00eb \u8868.pdf"), "pdf"}, {QStringLiteral("say \"hi\".txt"), "q"}};
    const auto composed = mail::composeMail(m);
    ASSERT_TRUE(composed.ok());

    const ReceivedMail mail = parsed(composed.bytes);
    EXPECT_TRUE(mail.defects.isEmpty()) << mail.defects.join("; ").toStdString();
    EXPECT_EQ(mail.header("Subject"), m.subject);
    EXPECT_EQ(mail.body, QStringLiteral("Dear \u9648\u5927\u6587,\r\nline two\r\nline three"));
    EXPECT_EQ(mail.attachmentNames(), (QStringList{QStringLiteral("Zo\u00eb \u8868.pdf"), "say \"hi\".txt"}));
    for (const QByteArray& line : composed.bytes.split('\n')) {
        EXPECT_LE(line.size(), 78) << line.constData();
        // Where char is signed, a byte such as 0xC3 is negative and would pass a plain comparison
        // with 0x80, hence the cast.
        for (char c : line)
            EXPECT_TRUE(uchar(c) < 0x80) << "8-bit byte in " << line.constData();
    }
}

TEST(MailMessage, NothingTypedCanAddAHeaderOrAnSmtpCommand)
{
    mail::MailMessage m = sampleMessage();
    // A subject with a line break is accepted, but CR and LF each turn into a blank. That is why
    // two blanks stand before "Bcc:" in the expected text, which stays inside the Subject header.
    m.subject = "Forms\r\nBcc: everyone@elsewhere.test";
    const auto composed = mail::composeMail(m);
    ASSERT_TRUE(composed.ok());
    const ReceivedMail mail = parsed(composed.bytes);
    EXPECT_TRUE(mail.header("Bcc").isEmpty());
    EXPECT_EQ(mail.header("Subject"), "Forms  Bcc: everyone@elsewhere.test");

    struct Case {
        const char* what;
        QString from;
        QString to;
    };
    const Case refused[] = {
        {"empty recipient", "payroll@demo.test", ""},
        {"recipient with a line break", "payroll@demo.test", "e001@demo.test\r\nRCPT TO:<x@evil.test>"},
        {"two recipients", "payroll@demo.test", "e001@demo.test, e002@demo.test"},
        {"display name", "payroll@demo.test", "Tan <e001@demo.test>"},
        {"no domain", "payroll@demo.test", "e001@"},
        {"no local part", "payroll@demo.test", "@demo.test"},
        {"blank inside", "payroll@demo.test", "e 001@demo.test"},
        {"not ASCII", "payroll@demo.test", QStringLiteral("z\u00f6e@demo.test")},
        {"sender with a line break", "payroll@demo.test\nBcc: x@evil.test", "e001@demo.test"},
        {"empty sender", "", "e001@demo.test"},
    };
    // The message still has the subject that was accepted above, so a refusal here can only come
    // from the address pair.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        m.from = c.from;
        m.to = c.to;
        const auto result = mail::composeMail(m);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.bytes.isEmpty());
    }
}

} // namespace
