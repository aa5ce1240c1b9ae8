// The Exchange road: the nine arguments handed to the mail library, the private files that live
// only for the call, marks only for messages taken, the library's failures, and the logon state
// of the mail profile.
#include "distribution/ExchangeMailRun.h"
#include "distribution/MailRunFixture.h"
#include "distribution/FakeMapiSession.h"
#include "platform/mail/RWEmailProfile.h"
#include "platform/paths/Paths.h"
#include "support/RWEmailLibraries.h"

#include <QDirIterator>

namespace {

using namespace distribution;
using testing_support::RWEmailLibrary;
using testing_support::exec;

// Runs the Exchange sending with a mail library installed per test into the program folder. With
// the recording library, calls() reads back what was handed over and the copies folder keeps files
// that are gone after the call; the real library writes to its outbox instead.
class ExchangeRun : public mail_demo::MailRunDemo {
protected:
    void SetUp() override
    {
        MailRunDemo::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(scratch.isValid());
        // Environment variables belong to the whole process, so they are set before the library is
        // used and cleared again in TearDown. The failure code is cleared here too, or a value set
        // elsewhere would make the library refuse messages.
        qputenv("KOVRA_RWEMAIL_RECORD", scratch.filePath("calls.jsonl").toUtf8());
        qputenv("KOVRA_RWEMAIL_COPY", scratch.filePath("copies").toUtf8());
        qunsetenv("KOVRA_RWEMAIL_CODE");
        // An arbitrary handle that the first test finds again in the recorded call. The pause is
        // zero to keep the tests fast.
        options.Window = 4242;
        options.PauseMilliseconds = 0;
    }
    void TearDown() override
    {
        // The program folder is shared by all tests, and one of them expects to find no library
        // there. Removing a file that was not installed simply fails and is ignored.
        QFile::remove(paths::join(paths::programFolder(), QStringLiteral("libRWEmail.so")));
        qunsetenv("KOVRA_RWEMAIL_RECORD");
        qunsetenv("KOVRA_RWEMAIL_COPY");
        qunsetenv("KOVRA_RWEMAIL_CODE");
        MailRunDemo::TearDown();
    }
    // A failed assertion returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void install(RWEmailLibrary which)
    {
        QString error;
        ASSERT_TRUE(testing_support::installRWEmail(which, paths::programFolder(), &error)) << error.toStdString();
    }
    ExchangeRunResult run(std::initializer_list<const char*> numbers)
    {
        return SendByExchange(*conn, context, rowsOf(numbers), options, recorder);
    }
    // Reads the record file anew each time, so the list covers all calls recorded since the test
    // began, not just those of the last run.
    QList<testing_support::RecordedMapiCall> calls() const
    {
        return testing_support::recordedMapiCalls(scratch.filePath("calls.jsonl"));
    }

    // Each test object has its own folder, so call numbers and copies start afresh.
    QTemporaryDir scratch;
    ExchangeRunOptions options;
};

// Follows one employee with two documents through a single call: the arguments, the files during
// and after the call, the encryption, and the marks in the database.
TEST_P(ExchangeRun, DocumentModeHandsEachTypeInItsArgumentAndRemovesTheFilesAfterTheCall)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Recording));
    const ExchangeRunResult result = run({"E001"});
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(recorder.boxes, QStringList{"IRAS Sending completed."});
    EXPECT_EQ(result.SentList, QStringList{"E001"}) << recorder.statuses.join('|').toStdString();

    const auto recorded = calls();
    ASSERT_EQ(recorded.size(), 1);
    const auto& call = recorded[0];
    EXPECT_EQ(call.window, "4242");
    // The window is recorded apart, which makes nine arguments with these eight: address, subject,
    // body file and five document places.
    ASSERT_EQ(call.arguments.size(), 8);
    EXPECT_EQ(call.arguments[0], "e001@demo.test");
    EXPECT_EQ(call.arguments[1], "Mail IRAS");
    EXPECT_TRUE(call.arguments[2].endsWith("/EMAILBODY.TXT")) << call.arguments[2].toStdString();
    EXPECT_TRUE(call.arguments[3].endsWith("/E001IR8A.pdf")) << call.arguments[3].toStdString();
    // A form without a document keeps its place with an empty argument, so the pay history stays
    // in the last one.
    EXPECT_EQ(call.arguments.mid(4, 3), (QStringList{"", "", ""}));
    EXPECT_TRUE(call.arguments[7].endsWith("/E001PAYHIS.pdf")) << call.arguments[7].toStdString();
    // Records for the six file arguments, body first, whether the file was there during the call.
    // Body, IR8A and PAYHIS were; the three empty ones were not.
    EXPECT_EQ(call.existed, (QList<bool>{true, true, false, false, false, true}));
    EXPECT_EQ(call.body.trimmed(), "Dear TAN AH KOW");
    for (const QString& path : {call.arguments[2], call.arguments[3], call.arguments[7]})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The private folder around the files has to go as well, not just the files.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(call.arguments[3]).absolutePath()));

    // The PDFs were encrypted before they were written.
    QFile copy(scratch.filePath("copies/1/E001IR8A.pdf"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
    const QByteArray bytes = copy.readAll();
    // Opening without a password must fail and with the employee's password succeed, so the file
    // handed over was already protected.
    EXPECT_EQ(mail_demo::openPdf(bytes, nullptr), nullptr);
    EXPECT_NE(mail_demo::openPdf(bytes, "12345678"), nullptr);

    EXPECT_EQ(status("E001"), "I");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Only the rows of the two types that were sent get today's date. The row listed as 1/OTHER
    // stays undated, so marking does not spill over to it.
    EXPECT_EQ(sendDates("E001"), (QStringList{"1/=" + today, "1/OTHER=", "4/=" + today}));
}

// In password mode the first document place carries a small text file named after the employee and
// the year, and the subject and body are those of the password mail.
TEST_P(ExchangeRun, PasswordModeHandsThePasswordFileAndTheMergedBody)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Recording));
    options.PasswordMode = true;
    const ExchangeRunResult result = run({"E001"});
    EXPECT_TRUE(result.Completed);
    const auto recorded = calls();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].arguments[1], "IRAS Password");
    EXPECT_TRUE(recorded[0].arguments[3].endsWith("/E0012022.txt")) << recorded[0].arguments[3].toStdString();
    EXPECT_EQ(recorded[0].body, "Hello TAN AH KOW, your password follows.");
    // Only the body and the password file existed; no PDF was written in this mode.
    EXPECT_EQ(recorded[0].existed, (QList<bool>{true, true, false, false, false, false}));
    QFile copy(scratch.filePath("copies/1/E0012022.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "Password of E001: 12345678");
    EXPECT_EQ(status("E001"), "I");
    // The status is marked as in document mode, but the send dates stay empty because no document
    // went out.
    EXPECT_EQ(sendDates("E001"), (QStringList{"1/=", "1/OTHER=", "4/="}));
}

TEST_P(ExchangeRun, TheRealLibraryDeliversToTheDemoOutbox)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Real));
    // Takes the outbox from the library's own profile, so the test looks where the library will
    // write.
    const QString outbox = mail::rwEmailOutbox(mail::readRWEmailProfile(paths::programFolder()), paths::programFolder());
    ASSERT_FALSE(outbox.isEmpty());
    // Messages left by an earlier run would be counted below, so the outbox is removed first.
    QDir(outbox).removeRecursively();
    const ExchangeRunResult result = run({"E001", "E002"});
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(recorder.boxes, QStringList{"IRAS Sending completed."});

    const QStringList files = QDir(outbox).entryList({"*.eml"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    // The file names do not tell which message is whose, so the messages are looked up by their To
    // header.
    QMap<QString, testing_support::ReceivedMail> byRecipient;
    for (const QString& name : files) {
        testing_support::ReceivedMail mail;
        QString error;
        ASSERT_TRUE(testing_support::SmtpTestServer::parseMailFile(QDir(outbox).filePath(name), &mail, &error))
            << error.toStdString();
        byRecipient.insert(mail.header("To"), mail);
    }
    // Everything needed is in memory by now. Clearing before the next assertions leaves the outbox
    // empty even when one of them fails.
    QDir(outbox).removeRecursively();
    // The map's index operator would quietly insert an empty message for a missing address, so its
    // presence is checked first.
    ASSERT_TRUE(byRecipient.contains("e002@demo.test"));
    const auto& second = byRecipient["e002@demo.test"];
    EXPECT_EQ(second.header("From"), "payroll@demo.test");
    ASSERT_EQ(second.attachmentNames(), QStringList{"E002IR8S.pdf"});
    // The name check above is an ASSERT, so index 0 is known to exist here. E002 has a password of
    // its own.
    EXPECT_EQ(mail_demo::openPdf(second.attachments[0].content, nullptr), nullptr);
    EXPECT_NE(mail_demo::openPdf(second.attachments[0].content, "87654321"), nullptr);
    EXPECT_EQ(byRecipient["e001@demo.test"].attachmentNames(), (QStringList{"E001IR8A.pdf", "E001PAYHIS.pdf"}));
    EXPECT_EQ(status("E001"), "I");
    EXPECT_EQ(status("E002"), "I");
}

// The blocks build on each other in one fixture: first no library, then one without the function,
// then one that refuses messages. The marks are checked once at the end and cover all three.
TEST_P(ExchangeRun, TheLibrarysFailuresMarkNobody)
{
    {
        SCOPED_TRACE("no library in the program folder");
        const ExchangeRunResult result = run({"E001", "E002"});
        // Two employees but a single box: a library that cannot be loaded ends the run at once
        // instead of failing for each person.
        EXPECT_EQ(recorder.boxes, QStringList{"Unable to load DLL RWEmail.DLL"});
        EXPECT_FALSE(result.Completed);
    }
    {
        SCOPED_TRACE("a library without SendMAPIMail");
        ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::WithoutExport));
        // The recorder collects over all blocks, so the boxes are cleared before each further run.
        recorder.boxes.clear();
        const ExchangeRunResult result = run({"E001"});
        // A library that loads but lacks the function gives the same box as a missing one.
        EXPECT_EQ(recorder.boxes, QStringList{"Unable to load DLL RWEmail.DLL"});
        EXPECT_FALSE(result.Completed);
    }
    {
        SCOPED_TRACE("a message the library did not take: its box, the run goes on");
        ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Recording));
        // Makes the recording library answer each call with this code. The box shows it in
        // hexadecimal without the 0x.
        qputenv("KOVRA_RWEMAIL_CODE", "0x80004005");
        recorder.boxes.clear();
        const ExchangeRunResult result = run({"E001", "E002"});
        EXPECT_EQ(recorder.boxes, (QStringList{"Error #80004005, The message could not be sent. Email# e001@demo.test",
                                               "Error #80004005, The message could not be sent. Email# e002@demo.test",
                                               "IRAS Sending completed."}));
        // Refused messages do not stop the run. It reaches its closing box and counts as
        // completed, so Completed alone does not say that anything was delivered.
        EXPECT_TRUE(result.Completed);
        // The first two blocks never reached the recording library, so both calls come from this
        // run, one per employee.
        EXPECT_EQ(calls().size(), 2);
    }
    // X is the status from before the run. It must stay, so that the employees still count as not
    // sent.
    EXPECT_EQ(status("E001"), "X");
    EXPECT_EQ(status("E002"), "X");
    EXPECT_EQ(sendDates("E001"), (QStringList{"1/=", "1/OTHER=", "4/="}));
}

TEST_P(ExchangeRun, AnEmptyAddressFailsInTheRealLibraryWithItsBox)
{
    ASSERT_NO_FATAL_FAILURE(install(RWEmailLibrary::Real));
    // The address is emptied in the employee's record and not replaced by the run. The library
    // gets it as it is and refuses, which is why the box ends after "Email# ".
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET EMAIL_AC_NO = '' WHERE EMP_NO = 'E001'"));
    const ExchangeRunResult result = run({"E001"});
    EXPECT_EQ(recorder.boxes,
              (QStringList{"Error #80070057, The message could not be sent. Email# ", "IRAS Sending completed."}));
    EXPECT_EQ(status("E001"), "X");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ExchangeRun, KOVRA_BOTH_DEMO_KINDS);

using mail_demo::FakeMapiSession;

// Each code that initialisation can fail with must lead to one notice in the MAPI subsystem box
// and leave the session logged off.
TEST(MapiLogon, EachInitialisationCodeShowsItsTextInTheMapiSubsystemBox)
{
    const struct {
        quint32 code;
        const char* starts;
    } cases[] = {{0x80040108, "May fail if system resources are exhausted."},
                 {0x8004010E, "Not enough system resources were available"},
                 {0x80040110, "The version of OLE installed"},
                 {0x80040112, "MAPI sets up context specific to the current process.\rFailures may occur on Win16"},
                 {0x80040117, "The keys required by MAPI could not be initialized."},
                 {0x80040605, "The MAPI profile provider has encountered an error."},
                 {0x80070157, "Invalid parameter or flag!"},
                 {0x80004005, "The MAPI Error!"}};
    for (const auto& c : cases) {
        // A new session per case keeps one failure from influencing the next.
        FakeMapiSession session;
        session.initCode = c.code;
        const MapiStep step = LogonExchange(session, 1, mapi::UseDefault);
        // This has to be an ASSERT, because the lines below read the first notice.
        ASSERT_EQ(step.Notices.size(), 1u);
        EXPECT_EQ(step.Notices[0].kind, MapiNotice::Kind::MapiSubsystem);
        EXPECT_TRUE(step.Notices[0].text.startsWith(QString::fromLatin1(c.starts))) << step.Notices[0].text.toStdString();
        EXPECT_FALSE(session.loggedOn());
    }
}

// Compares two ways a logon can fail after initialisation worked: a real failure is wrapped text
// in an error box, a cancel by the user a plain notice in one piece.
TEST(MapiLogon, LogonFailuresAreWrappedAtFortyTwoColumnsButACancelIsPlain)
{
    FakeMapiSession session;
    session.logonCode = mapi::LogonFailed;
    MapiStep step = LogonExchange(session, 1, mapi::UseDefault);
    // The caller passes only UseDefault; the logon adds Extended and NewSession itself.
    EXPECT_EQ(session.logonFlags, mapi::UseDefault | mapi::Extended | mapi::NewSession);
    // Initialisation succeeded before the logon failed, so it has to be undone exactly once.
    EXPECT_EQ(session.uninitialized, 1);
    ASSERT_EQ(step.Notices.size(), 1u);
    EXPECT_EQ(step.Notices[0].kind, MapiNotice::Kind::Error);
    const QStringList lines = step.Notices[0].text.split("\r\n");
    EXPECT_GT(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 42) << line.toStdString();
    // Joining the lines with blanks gives back the full text, so the wrapping breaks only at
    // blanks and loses nothing.
    EXPECT_EQ(lines.join(' '), MapiLogonText(mapi::LogonFailed));
    // This line has 41 characters. The next word would pass the limit of 42, so it moves down.
    EXPECT_EQ(lines[0], "The logon did not succeed, either because");

    session.logonCode = mapi::UserCancel;
    step = LogonExchange(session, 1, mapi::UseDefault);
    ASSERT_EQ(step.Notices.size(), 1u);
    EXPECT_EQ(step.Notices[0].kind, MapiNotice::Kind::Plain);
    EXPECT_EQ(step.Notices[0].text,
              "The user canceled the operation, typically by choosing the Cancel button in a dialog box.");
    // An unknown code falls back to a short general sentence instead of an empty box.
    EXPECT_EQ(MapiLogonText(0x12345), "The logon did not succeed");
}

// Takes one session through five states of the profile file, from missing to complete. The same
// object is used throughout, so each logon must read the file again.
TEST(MapiLogon, TheProfileSessionFollowsTheMailLibrarysProfile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Truncate replaces the whole file, so no setting of an earlier case remains.
    const auto writeProfile = [&](const QByteArray& content) {
        QFile file(folder.filePath("RWEmail.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    ProfileMapiSession session(folder.path());
    // Without a profile file the logon reports that it is not configured. With a file that names
    // an outbox but no sender it becomes a failed logon.
    EXPECT_EQ(LogonExchange(session, 1, mapi::UseDefault).Notices.at(0).text, WrapMapiText(MapiLogonText(mapi::Unconfigured), 42));
    ASSERT_NO_FATAL_FAILURE(writeProfile("[Profile]\r\nOutbox=out\r\n"));
    EXPECT_EQ(LogonExchange(session, 1, mapi::UseDefault).Notices.at(0).text, WrapMapiText(MapiLogonText(mapi::LogonFailed), 42));

    // A sender alone gets past the logon, but without an outbox there is no default store to find.
    ASSERT_NO_FATAL_FAILURE(writeProfile("[Profile]\r\nSender=payroll@demo.test\r\n"));
    MapiStep step = LogonExchange(session, 1, mapi::UseDefault);
    ASSERT_EQ(step.Notices.size(), 1u);
    EXPECT_EQ(step.Notices[0].text, "Can't perform \"Find Default MsgStore\"");
    // Logging off between the cases keeps the state of this logon out of the next one.
    LogoffExchange(session, 1);

    // An outbox that cannot be made: a file holds its name.
    ASSERT_NO_FATAL_FAILURE(writeProfile("[Profile]\r\nSender=payroll@demo.test\r\nOutbox=out\r\n"));
    {
        // Opening for writing creates an ordinary file named out. It stays after the block closes
        // it, so no folder of that name can be made.
        QFile blocker(folder.filePath("out"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    step = LogonExchange(session, 1, mapi::UseDefault);
    EXPECT_EQ(step.Panel, "MS Exchange Connection Failed");
    ASSERT_EQ(step.Notices.size(), 1u);
    EXPECT_EQ(step.Notices[0].text, "Can't perform \"Open Private Store\"");
    EXPECT_FALSE(session.storeOpen());
    LogoffExchange(session, 1);

    // The file has to go before the next logon, which can then create the folder under that name.
    ASSERT_TRUE(QFile::remove(folder.filePath("out")));
    step = LogonExchange(session, 1, mapi::UseDefault);
    EXPECT_TRUE(step.Notices.empty());
    EXPECT_EQ(step.Panel, "MS Exchange Connection Established");
    EXPECT_TRUE(session.loggedOn() && session.storeOpen());
    // Opening the store must leave nothing in the outbox; hidden files are listed too, so a
    // leftover trial file would show.
    EXPECT_TRUE(QDir(folder.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    step = LogoffExchange(session, 1);
    EXPECT_EQ(step.Panel, "MS Exchange Connection not connected.");
    // Logging off must both end the session and close the store.
    EXPECT_FALSE(session.loggedOn() || session.storeOpen());
}

} // namespace
