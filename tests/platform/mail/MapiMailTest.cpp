/*
 * Sends mail through a library named RWEmail.DLL, which each test first puts into a temporary
 * program folder. With the real library, a test also writes RWEmail.ini, which names the sender
 * and the outbox, then reads the resulting .eml files or checks the returned code. With the
 * recording library, environment variables say where to log the calls and which code to return, so
 * the arguments themselves can be compared. A result keeps two things apart: whether the library
 * was called at all, and the code it answered with.
 */
#include "platform/mail/MapiMail.h"

#include "platform/paths/PrivateFiles.h"
#include "support/RWEmailLibraries.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

using testing_support::ReceivedMail;
using testing_support::RWEmailLibrary;
using testing_support::SmtpTestServer;
using testing_support::TestEnvironment;

// Expected when RWEmail.ini is missing or has no Profile section.
constexpr quint32 noProfile = 0x8004011C;
// Expected when the profile has no Sender, or one that is not an address, such as "payroll"
// without a domain.
constexpr quint32 noSender = 0x80040111;
// Expected when the fault lies in the call: a bad recipient, or a body file or attachment that is
// missing or is a folder.
constexpr quint32 invalidArgument = 0x80070057;
// Expected when the outbox is not set or cannot be created. The recording library is also told to
// return this value, to show that a code travels back unchanged.
constexpr quint32 failed = 0x80004005;

// Googletest builds a new fixture for each test, so program folder, outbox and source files are
// not shared between tests. The loops inside a test do share them and have to reset what the
// previous case left.
class MapiMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_ = env_.path() + "/files";
        QDir().mkpath(files_);
    }

    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore wrap
    // it, and writeProfile too, in ASSERT_NO_FATAL_FAILURE.
    void install(RWEmailLibrary which)
    {
        QString error;
        ASSERT_TRUE(testing_support::installRWEmail(which, env_.programFolder(), &error)) << error.toStdString();
    }

    // Opening with WriteOnly empties an existing file, so a second call replaces the profile
    // instead of adding to it.
    void writeProfile(const QByteArray& content)
    {
        QFile file(env_.programFolder() + "/RWEmail.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The file is closed when the function returns, so its content is complete on disk before the
    // library opens the path.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = files_ + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QString outbox() const { return env_.path() + "/outbox"; }
    // Hidden files count too, so a leftover temporary file with a leading dot would be noticed. A
    // folder that does not exist lists as empty, so the check that nothing was written also works
    // when the outbox was never made.
    QStringList outboxFiles() const { return QDir(outbox()).entryList(QDir::Files | QDir::Hidden); }

    // A complete, valid mail with two of the document fields filled and the others left empty.
    // Each call writes the three files again under the same names, so it can be repeated within a
    // loop.
    mail::TMailSetting documentMail()
    {
        mail::TMailSetting s;
        s.window = 0x1234;
        s.recipient = "e001@demo.test";
        s.subject = "Mail IRAS";
        s.bodyFile = writeFile("EMAILBODY.TXT", "Dear TAN AH KOW\r\n");
        s.ir8a = writeFile("E001IR8A.pdf", "%PDF-1.4 ir8a");
        s.payHistory = writeFile("E001PAYHIS.pdf", "%PDF-1.4 payhis");
        return s;
    }

    TestEnvironment env_;
    QString files_;
};

TEST_F(MapiMailTest, TheLibraryWritesOneMessageIntoTheOutbox)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Real));
    ASSERT_NO_FATAL_FAILURE(writeProfile("[Profile]\r\nSender=payroll@demo.test\r\nOutbox=" + outbox().toUtf8() + "\r\n"));

    mail::TMailSetting settings = documentMail();
    settings.subject = QStringLiteral("Mail IRAS \u2014 YA 2023");
    const auto result = mail::CallSendMapiMail("RWEmail.DLL", settings);
    ASSERT_TRUE(result.called) << result.error.toStdString();
    EXPECT_EQ(result.code, 0u);

    const QStringList written = outboxFiles();
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    EXPECT_TRUE(written[0].endsWith(".eml"));
    // Only the owner may read or write the message, since it carries pay documents.
    EXPECT_EQ(paths::modeText(outbox() + '/' + written[0]), "0600");

    ReceivedMail mail;
    QString error;
    ASSERT_TRUE(SmtpTestServer::parseMailFile(outbox() + '/' + written[0], &mail, &error)) << error.toStdString();
    EXPECT_TRUE(mail.defects.isEmpty());
    EXPECT_EQ(mail.header("From"), "payroll@demo.test");
    EXPECT_EQ(mail.header("To"), "e001@demo.test");
    EXPECT_EQ(mail.header("Subject"), settings.subject);
    EXPECT_EQ(mail.body, "Dear TAN AH KOW\r\n");
    ASSERT_EQ(mail.attachmentNames(), (QStringList{"E001IR8A.pdf", "E001PAYHIS.pdf"}));
    EXPECT_EQ(mail.attachments[0].content, "%PDF-1.4 ir8a");
    EXPECT_EQ(mail.attachments[1].content, "%PDF-1.4 payhis");

    // A second message lands beside the first.
    ASSERT_TRUE(mail::CallSendMapiMail("RWEmail.DLL", settings).called);
    // Both calls used the same settings, so the file name must not depend on the content alone, or
    // the second message would replace the first.
    EXPECT_EQ(outboxFiles().size(), 2);
}

TEST_F(MapiMailTest, TheOutboxMayBeAWindowsPathOrRelativeToTheLibrary)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Real));
    struct Case {
        const char* outbox;
        QString expectedFolder;
    };
    // A drive path is mapped below the data folder, with the drive letter as a folder:
    // C:\KOVRA\OUTBOX becomes kovra-iras/C/KOVRA/OUTBOX. A relative path starts at the program
    // folder, where the library lies. In both, backslashes separate folders.
    const Case cases[] = {
        {"C:\\KOVRA\\OUTBOX", env_.dataHome() + "/kovra-iras/C/KOVRA/OUTBOX"},
        {"mail\\out", env_.programFolder() + "/mail/out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outbox);
        // The section and key names differ in case from the other tests and blanks surround one
        // equals sign, so the profile reader must accept both.
        ASSERT_NO_FATAL_FAILURE(writeProfile(QByteArray("[profile]\nsender = payroll@demo.test\nOUTBOX=") + c.outbox + '\n'));
        const auto result = mail::CallSendMapiMail("RWEmail.DLL", documentMail());
        ASSERT_TRUE(result.called);
        EXPECT_EQ(result.code, 0u);
        EXPECT_EQ(QDir(c.expectedFolder).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(MapiMailTest, TheLibraryReturnsTheMailSystemsCodesAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Real));
    const QByteArray good = "[Profile]\nSender=payroll@demo.test\nOutbox=" + outbox().toUtf8() + "\n";
    // An ordinary file, used below as if it were a parent folder. Creating a folder beneath it
    // fails whatever rights the user running the tests has.
    const QString blocked = writeFile("not-a-folder", "x");
    struct Case {
        const char* what;
        QByteArray profile;  // empty: no RWEmail.ini
        // Applied to a fresh documentMail(), so a case spoils one field and the rest stays valid.
        std::function<void(mail::TMailSetting&)> change;
        quint32 code;
    };
    const QList<Case> cases = {
        {"no profile file", {}, [](mail::TMailSetting&) {}, noProfile},
        {"no Profile section", "[Other]\nSender=payroll@demo.test\nOutbox=" + outbox().toUtf8() + "\n",
         [](mail::TMailSetting&) {}, noProfile},
        {"no sender", "[Profile]\nOutbox=" + outbox().toUtf8() + "\n", [](mail::TMailSetting&) {}, noSender},
        {"sender that is no address", "[Profile]\nSender=payroll\nOutbox=" + outbox().toUtf8() + "\n",
         [](mail::TMailSetting&) {}, noSender},
        {"empty recipient", good, [](mail::TMailSetting& s) { s.recipient.clear(); }, invalidArgument},
        {"recipient with a line break", good,
         [](mail::TMailSetting& s) { s.recipient = "e001@demo.test\r\nBcc: x@evil.test"; }, invalidArgument},
        {"missing attachment", good, [this](mail::TMailSetting& s) { s.app8b = files_ + "/gone.pdf"; },
         invalidArgument},
        {"attachment is a folder", good, [this](mail::TMailSetting& s) { s.ir8s = files_; }, invalidArgument},
        {"missing body file", good, [this](mail::TMailSetting& s) { s.bodyFile = files_ + "/gone.txt"; },
         invalidArgument},
        {"no outbox", "[Profile]\nSender=payroll@demo.test\n", [](mail::TMailSetting&) {}, failed},
        {"outbox cannot be made", "[Profile]\nSender=payroll@demo.test\nOutbox=" + blocked.toUtf8() + "/out\n",
         [](mail::TMailSetting&) {}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the case that expects no profile could find one from an earlier case. The
        // result is ignored because the file may not exist yet.
        QFile::remove(env_.programFolder() + "/RWEmail.ini");
        if (!c.profile.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(writeProfile(c.profile));
        }
        mail::TMailSetting settings = documentMail();
        c.change(settings);
        const auto result = mail::CallSendMapiMail("RWEmail.DLL", settings);
        // The library ran even though it reports a failure, so called is true and the reason is in
        // code.
        ASSERT_TRUE(result.called);
        EXPECT_EQ(result.code, c.code) << std::hex << result.code;
        // The outbox is not emptied between cases, so a file written by one case also fails the
        // cases after it.
        EXPECT_TRUE(outboxFiles().isEmpty());
    }
}

TEST_F(MapiMailTest, TheNineArgumentsReachTheLibraryAndItsCodeComesBack)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Recording));
    const QString record = env_.path() + "/calls.jsonl";
    const QString copies = env_.path() + "/copies";
    qputenv("KOVRA_RWEMAIL_RECORD", record.toUtf8());
    qputenv("KOVRA_RWEMAIL_COPY", copies.toUtf8());
    qputenv("KOVRA_RWEMAIL_CODE", "0x80004005");
    mail::TMailSetting settings = documentMail();
    // The address is not ASCII and composeMail would refuse it, but here it must reach the library
    // unchanged: judging it is not the caller's task.
    settings.recipient = QStringLiteral("z\u00f6e@demo.test");

    const auto result = mail::CallSendMapiMail("RWEmail.DLL", settings);
    mail::TMailSetting password;
    password.recipient = "e002@demo.test";
    password.bodyFile = settings.bodyFile;
    password.ir8a = writeFile("E0022022.txt", "12345678");
    const auto second = mail::CallSendMapiMail("RWEmail.DLL", password);
    // The variables belong to the whole process. They are removed before the first ASSERT, which
    // could otherwise end the test and leave them set for later ones.
    qunsetenv("KOVRA_RWEMAIL_RECORD");
    qunsetenv("KOVRA_RWEMAIL_COPY");
    qunsetenv("KOVRA_RWEMAIL_CODE");
    ASSERT_TRUE(result.called) << result.error.toStdString();
    EXPECT_EQ(result.code, failed);
    EXPECT_TRUE(second.called);

    // The copies are kept in one folder per call, numbered from 1. The second holds just the body
    // and the password file, so nothing is carried over from the first call.
    EXPECT_EQ(QDir(copies + "/1").entryList(QDir::Files), (QStringList{"E001IR8A.pdf", "E001PAYHIS.pdf", "EMAILBODY.TXT"}));
    EXPECT_EQ(QDir(copies + "/2").entryList(QDir::Files), (QStringList{"E0022022.txt", "EMAILBODY.TXT"}));
    const auto calls = testing_support::recordedMapiCalls(record);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].arguments[3], password.ir8a);
    EXPECT_EQ(calls[0].window, QString::number(0x1234));
    // The window is recorded separately, which makes nine arguments with these eight texts.
    // Document fields that are not set arrive as empty texts and keep their position, so the pay
    // history stays at index 7.
    EXPECT_EQ(calls[0].arguments, (QStringList{settings.recipient, "Mail IRAS", settings.bodyFile, settings.ir8a, "",
                                               "", "", settings.payHistory}));
    // One flag for each path argument, index 2 to 7: body file, IR8A, three empty ones and pay
    // history.
    EXPECT_EQ(calls[0].existed, (QList<bool>{true, true, false, false, false, true}));
    EXPECT_EQ(calls[0].body, "Dear TAN AH KOW\r\n");
}

TEST_F(MapiMailTest, ALibraryThatCannotBeUsedStopsWithTheLoadMessage)
{
    struct Case {
        const char* what;
        bool installWithoutExport;
    };
    for (const Case& c : {Case{"no library in the program folder", false}, Case{"library without SendMAPIMail", true}}) {
        SCOPED_TRACE(c.what);
        // The DLL name is looked up as libRWEmail.so in the program folder. Removing it first
        // makes sure the first case finds no library there.
        QFile::remove(env_.programFolder() + "/libRWEmail.so");
        if (c.installWithoutExport) {
            ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::WithoutExport));
        }
        const auto result = mail::CallSendMapiMail("RWEmail.DLL", documentMail());
        EXPECT_FALSE(result.called);
        // Both causes give the same text, with the DLL name as the caller wrote it and not the
        // name of the .so file.
        EXPECT_EQ(result.error, "Unable to load DLL RWEmail.DLL");
    }
}

} // namespace
