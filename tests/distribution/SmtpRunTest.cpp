// The SMTP run against a local server: document mails with encrypted PDFs made in memory, password
// mails, the connection settings of the profile, refusals, stops, skips and the marks it leaves.
#include "distribution/MailMerge.h"
#include "distribution/MailProfile.h"
#include "distribution/MailRunFixture.h"
#include "platform/settings/PrivateSettings.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedSmtpServer.h"

#include <QDirIterator>

namespace {

using namespace distribution;
using mail_demo::openPdf;
using testing_support::ReceivedMail;
using testing_support::SmtpTestServer;
using testing_support::column;
using testing_support::exec;

// Each database test changes rows through the fixture's connection, runs the mailing loop and then
// compares four things: the returned result, what the recorder was shown, what the local server
// received and the marks left in the tables. E001 and E002 are the usual pair, with status "I"
// after a delivered mail and blank otherwise. Blocks within one test share the server, the
// database and the recorder, so message counts are running totals and the blocks depend on their
// order. The tests at the end need no database: they check template merging, attachment names and
// the step from profile texts to SMTP settings.
class SmtpRun : public mail_demo::MailRunDemo {};


// Walks the folder and its subfolders, hidden files included, so a stray temporary file shows up
// at whatever depth it was written. A folder that does not exist also gives an empty list.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

TEST_P(SmtpRun, DocumentModeMailsTheYearsDocumentsEncryptedAndMarksWhatWasSent)
{
    // A fatal failure inside a helper returns from the helper alone. The wrapper ends the test as
    // well, so nothing is sent to a server that did not start.
    ASSERT_NO_FATAL_FAILURE(startServer());
    const MailRunResult result = send({"E001"});

    EXPECT_TRUE(result.ProfileChecked);
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.ReportTitle, "IRAS Email Report - [Email IRAS Report]");
    EXPECT_EQ(result.SentList, QStringList{"E001"});
    EXPECT_EQ(recorder.boxes, QStringList{"Email Sending completed."});
    EXPECT_EQ(recorder.statuses, (QStringList{"Sending To Employee(E001)", "Send Completed"}));
    // One mail gives one pause, and the default length is 0 milliseconds.
    EXPECT_EQ(recorder.pauses, QList<int>{0});

    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const ReceivedMail& m = mails[0];
    EXPECT_EQ(m.mailFrom, "payroll@demo.test");
    EXPECT_EQ(m.recipients, QStringList{"e001@demo.test"});
    EXPECT_EQ(m.header("Subject"), "Mail IRAS");
    EXPECT_EQ(m.body.trimmed(), "Dear TAN AH KOW");
    ASSERT_EQ(m.attachmentNames(), (QStringList{"E001IR8A.pdf", "E001PAYHIS.pdf"}));
    for (const auto& attachment : m.attachments) {
        SCOPED_TRACE(attachment.fileName.toStdString());
        // Opening must fail both without a password and with a wrong one. Either check alone would
        // miss a PDF that is unencrypted or that accepts anything.
        EXPECT_EQ(openPdf(attachment.content, nullptr), nullptr);
        EXPECT_EQ(openPdf(attachment.content, "wrong"), nullptr);
        auto asUser = openPdf(attachment.content, "12345678");
        ASSERT_NE(asUser, nullptr);
        mail_demo::expectMailRights(*asUser);
        // The employee's password opens the file without owner rights. The same file opened with
        // the owner password below must report the match, which shows that the two passwords are
        // kept apart.
        EXPECT_FALSE(asUser->ownerPasswordMatched());
        auto asOwner = openPdf(attachment.content, mail_demo::demoOwnerPassword);
        ASSERT_NE(asOwner, nullptr);
        EXPECT_TRUE(asOwner->ownerPasswordMatched());
    }

    EXPECT_EQ(status("E001"), "I");
    EXPECT_EQ(status("E002"), "");  // the marks of an earlier run are cleared
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The two dated rows, types 1 and 4, match the two attachments. The type 1 row tagged OTHER
    // had no document in the mail and stays undated.
    EXPECT_EQ(sendDates("E001"), (QStringList{"1/=" + today, "1/OTHER=", "4/=" + today}));
    // The PDFs must not touch the disk on their way into the mail. On failure the names of the
    // leftover files are printed.
    EXPECT_TRUE(filesUnder(dataPath.path()).isEmpty()) << filesUnder(dataPath.path()).join(' ').toStdString();

}

// Runs one mail per connection setup against a server of its own. The failing setups matter most:
// a run that quietly fell back to an unencrypted or unverified connection would deliver the mail
// and be caught here.
TEST_P(SmtpRun, TheProfilesSecurityAndLoginReachTheServerAndAFailedHandshakeSendsNothing)
{
    struct Case {
        const char* what;
        SmtpTestServer::Mode mode;
        const char* sslMode;
        bool trustCa;
        bool delivered;
    };
    // The last two cases must not deliver. In the third the profile asks for STARTTLS but the
    // server runs plain. In the fourth the CA file is withheld, so the server's certificate cannot
    // be verified.
    const Case cases[] = {
        {"STARTTLS with AUTH", SmtpTestServer::Mode::StartTls, "Use StartTLS", true, true},
        {"implicit TLS with AUTH", SmtpTestServer::Mode::ImplicitTls, "Dedicated Port", true, true},
        {"STARTTLS asked of a plain server", SmtpTestServer::Mode::Plain, "Use StartTLS", true, false},
        {"an untrusted certificate", SmtpTestServer::Mode::ImplicitTls, "Dedicated Port", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case starts with no messages, so the count of 1 below belongs to
        // this case alone.
        SmtpTestServer tlsServer;
        SmtpTestServer::Options options;
        options.mode = c.mode;
        // The profile update below does not touch the mail user or password, so these two values
        // must match what the fixture's profile already holds, or the delivered cases would fail
        // at login.
        options.user = QStringLiteral("mailer");
        options.password = QStringLiteral("secret");
        ASSERT_TRUE(tlsServer.start(options)) << tlsServer.error().toStdString();
        setProfile(QStringLiteral("PORT_NO = :P, SSLMODE = :M, LOGIN_REQUIRED = 'TRUE', SSL_PROTOCAL = 6"),
                   {{"P", tlsServer.port()}, {"M", c.sslMode}});
        options_.CaFile = c.trustCa ? tlsServer.caFile() : QString();
        recorder.boxes.clear();
        // Takes back the dates a delivered case left on the rows, so each case starts from undated
        // documents.
        exec(*conn, QStringLiteral("UPDATE E_IRAS SET SEND_DATE = NULL"));

        const MailRunResult result = send({"E001"});
        const QList<ReceivedMail> mails = tlsServer.messages();
        if (c.delivered) {
            ASSERT_EQ(mails.size(), 1);
            EXPECT_TRUE(mails[0].tls);
            EXPECT_EQ(mails[0].authMechanism, "LOGIN");
            EXPECT_EQ(mails[0].authLogin, "mailer");
            EXPECT_EQ(status("E001"), "I");
            EXPECT_EQ(recorder.boxes, QStringList{"Email Sending completed."});
        } else {
            EXPECT_TRUE(mails.isEmpty());
            EXPECT_EQ(status("E001"), "");
            // E001 is the sole employee, so nobody remains for whom stopping would matter. The
            // failure comes as a box, followed by the completion box, and not as a question.
            ASSERT_EQ(recorder.boxes.size(), 2) << recorder.boxes.join('|').toStdString();
            EXPECT_TRUE(recorder.boxes[0].contains("Error #")) << recorder.boxes[0].toStdString();
            EXPECT_TRUE(recorder.boxes[0].endsWith(" Email# e001@demo.test")) << recorder.boxes[0].toStdString();
            EXPECT_EQ(recorder.boxes[1], "Email Sending completed.");
        }
        // Completed says that the loop reached its end, not that a mail arrived: it is true for
        // the failed handshakes too.
        EXPECT_TRUE(result.Completed);
    }
}

// Password mode sends a merged text file in place of the PDFs. The test removes E001's document
// rows first, so a run that still looked for documents would find none and send nothing.
TEST_P(SmtpRun, PasswordModeMailsTheMergedPasswordFileAndDatesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    options_.PasswordMode = true;
    exec(*conn, QStringLiteral("DELETE FROM E_IRAS WHERE EMPNO = 'E001'"));  // password mails never read them
    const MailRunResult result = send({"E001"});

    EXPECT_EQ(result.ReportTitle, "IRAS Email Report - [Email Password]");
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].header("Subject"), "IRAS Password");
    EXPECT_EQ(mails[0].body.trimmed(), "Hello TAN AH KOW, your password follows.");
    // The file name is the employee number followed directly by 2022, with no separator.
    ASSERT_EQ(mails[0].attachmentNames(), QStringList{"E0012022.txt"});
    EXPECT_EQ(mails[0].attachments[0].content, "Password of E001: 12345678");
    EXPECT_EQ(status("E001"), "I");
    EXPECT_EQ(result.SentList, QStringList{"E001"});
    EXPECT_TRUE(filesUnder(dataPath.path()).isEmpty());

    // With its rows deleted, E001 had nothing the run could have dated. So one type 1 row is
    // stored and the marking is called directly with an empty list of documents: the row must stay
    // undated.
    store("E001", "1");
    ASSERT_TRUE(MarkEmailSent(*conn, context, QStringLiteral("E001"), {}, nullptr));
    EXPECT_EQ(sendDates("E001"), QStringList{"1/="});
}

// Takes one server through a series of runs. The blocks build on each other: the message total
// goes from 1 after the first block to 2 after the last, and an unchanged total proves that a
// block sent nothing.
TEST_P(SmtpRun, StopsRefusalsAndSkipsOfTheLoop)
{
    // The address in the last place is the recipient this server refuses; the first block expects
    // its 550 reply.
    ASSERT_NO_FATAL_FAILURE(startServer({SmtpTestServer::Mode::Plain, {}, {}, {"e001@demo.test"}}));
    {
        SCOPED_TRACE("a refused recipient: its box, the run goes on");
        const MailRunResult result = send({"E001", "E002"});
        ASSERT_EQ(recorder.boxes.size(), 2);
        // The box puts the server's own reply first, then the error number, then the address. The
        // refusal can be read without looking up the number.
        EXPECT_TRUE(recorder.boxes[0].startsWith("550")) << recorder.boxes[0].toStdString();
        EXPECT_TRUE(recorder.boxes[0].contains(" Error #")) << recorder.boxes[0].toStdString();
        EXPECT_TRUE(recorder.boxes[0].endsWith(" Email# e001@demo.test"));
        EXPECT_EQ(recorder.boxes[1], "Email Sending completed.");
        EXPECT_EQ(status("E001"), "");
        EXPECT_EQ(status("E002"), "I");
        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_EQ(server.messages()[0].recipients, QStringList{"e002@demo.test"});
        // The list also names E001, whose mail was refused, so it records the employees tried. The
        // status mark is what tells a delivered mail from a failed one.
        EXPECT_EQ(result.SentList, (QStringList{"E001", "E002"}));
    }
    // Gives E001 an address the server accepts. Otherwise the refusal could keep the mail away,
    // and the next block could not tell whether the run had stopped before sending.
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET EMAIL_AC_NO = 'e001@ok.test' WHERE EMP_NO = 'E001'"));
    {
        SCOPED_TRACE("two IR8A rows: the stop before E001's mail goes");
        recorder.boxes.clear();
        // Adds a second type 1 row next to the one the fixture has. The run must stop rather than
        // choose between them.
        store("E001", "1");
        const MailRunResult result = send({"E001", "E002"});
        EXPECT_EQ(recorder.boxes, QStringList{"ERR1 Internal Error IR8A Counter"});
        EXPECT_FALSE(result.Completed);
        // The profile had passed its check, so the stop came from the employee's documents inside
        // the loop.
        EXPECT_TRUE(result.ProfileChecked);
        EXPECT_EQ(server.messages().size(), 1);
        // The first block left "I" here. It is blank now although the loop never reached E002,
        // because a run clears the old marks before it starts sending.
        EXPECT_EQ(status("E002"), "");
        // The highest rowid of E001 is the row just stored. Deleting that one leaves the fixture's
        // own row, so the later blocks again find a single type 1 document.
        exec(*conn, QStringLiteral("DELETE FROM E_IRAS WHERE EMPNO = 'E001' AND TYPE = '1' AND COMPANY_CODE IS NULL "
                                   "AND rowid = (SELECT MAX(rowid) FROM E_IRAS WHERE EMPNO = 'E001')"));
    }
    {
        SCOPED_TRACE("an employee no longer there stops the run");
        recorder.boxes.clear();
        // E404 stands first on purpose: if the run merely skipped it, E001's mail would raise the
        // message total.
        const MailRunResult result = send({"E404", "E001"});
        EXPECT_EQ(recorder.boxes, QStringList{"Employee : E404 cannot located, execution aborted !"});
        EXPECT_FALSE(result.Completed);
        EXPECT_EQ(server.messages().size(), 1);
    }
    {
        SCOPED_TRACE("a dated employee is skipped unless resending; no document, no mail");
        recorder.boxes.clear();
        recorder.statuses.clear();
        exec(*conn, QStringLiteral("DELETE FROM E_IRAS WHERE EMPNO = 'E002'"));
        std::vector<EmailGridRow> rows = rowsOf({"E001", "E002"});
        // The date is set on the grid row handed to the run, not in the database, and that is
        // enough for E001 to be skipped.
        rows[0].SendDate = QDate(2023, 1, 5);
        // A value other than the default 0, so the recorded pause shows that the option reached
        // the feedback. The recorder still holds the zeros of earlier blocks, which is why the
        // last entry is checked.
        options_.PauseMilliseconds = 7;
        const MailRunResult skipped = SendBySmtp(*conn, context, rows, options_, recorder);
        EXPECT_EQ(recorder.statuses,
                  (QStringList{"Skips Employee(E001)", "Sending To Employee(E002)", "No document for Employee(E002)",
                               "Send Completed"}));
        EXPECT_EQ(recorder.pauses.last(), 7);
        // Neither a skipped employee nor one without documents enters the list, unlike an employee
        // whose mail was tried and refused.
        EXPECT_TRUE(skipped.SentList.isEmpty());
        EXPECT_EQ(server.messages().size(), 1);
        EXPECT_EQ(status("E002"), "");

        // Runs the same rows again, with E001 still dated. Now E001 is mailed, while E002 has no
        // documents and stays out of the list.
        options_.SkipEmailed = false;
        const MailRunResult resent = SendBySmtp(*conn, context, rows, options_, recorder);
        EXPECT_EQ(resent.SentList, QStringList{"E001"});
        EXPECT_EQ(server.messages().size(), 2);
    }
}

TEST_P(SmtpRun, ABlankMailPasswordAsksUnlessEncryptionIsSwitchedOff)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    // Two spaces count as blank, so the check cannot rest on the length of the stored text.
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET E_PASS = '  ' WHERE EMP_NO = 'E001'"));
    const QString question = QStringLiteral("Password for E001 is blank. Cancel Operation?");
    {
        SCOPED_TRACE("Yes ends the loop");
        // The question asks whether to cancel, so true means stop: E002 gets no mail either.
        recorder.answers = {true};
        const MailRunResult result = send({"E001", "E002"});
        EXPECT_EQ(recorder.questions, QStringList{question});
        EXPECT_TRUE(server.messages().isEmpty());
        // Ending the loop this way still shows the completion box, whereas a Yes after a
        // connection failure shows none.
        EXPECT_EQ(recorder.boxes, QStringList{"Email Sending completed."});
        EXPECT_TRUE(result.SentList.isEmpty());
    }
    {
        SCOPED_TRACE("No goes on with the next");
        recorder.answers = {false};
        const MailRunResult result = send({"E001", "E002"});
        EXPECT_EQ(result.SentList, QStringList{"E002"});
        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_EQ(server.messages()[0].recipients, QStringList{"e002@demo.test"});
        EXPECT_EQ(status("E001"), "");
    }
    {
        SCOPED_TRACE("\"NO\": a print-only PDF that opens without a password");
        // The two blocks above left one question each. Without clearing them the check for no
        // question would fail.
        recorder.questions.clear();
        options_.EncryptedPdfSetting = QStringLiteral("NO");
        const MailRunResult result = send({"E001"});
        EXPECT_TRUE(recorder.questions.isEmpty());
        // The first message is E002's from the block before, so this run's mail is the one at
        // index 1.
        ASSERT_EQ(server.messages().size(), 2);
        const ReceivedMail m = server.messages()[1];
        ASSERT_EQ(m.attachments.size(), 2);
        auto opened = openPdf(m.attachments[0].content, nullptr);
        ASSERT_NE(opened, nullptr);
        // The PDF opens without a password but keeps its limited rights. Switching encryption off
        // removes the password needed to open it, not the restrictions.
        mail_demo::expectMailRights(*opened);
        EXPECT_EQ(status("E001"), "I");
    }
}

TEST_P(SmtpRun, AnIncompleteProfileSaysWhatIsMissingInOrderAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    // Listed in the order of the checks and worked through backwards. At index 4 DATAPATH alone is
    // blank and is named. At index 3 EMAIL is blank too, and its message must win over the one for
    // DATAPATH.
    const struct {
        const char* blank;
        const char* message;
    } cases[] = {{"USERID", "Please define USER ID in user profile."},
                 {"NAME", "Please define USER NAME in user profile."},
                 {"IP", "Please define IP in user profile."},
                 {"EMAIL", "Please define EMAIL ACCOUNT in user profile."},
                 {"DATAPATH", "Please define DATA PATH in user profile."}};
    // Blanking the columns one after the other: each message shows while the later columns are
    // still blank, so the order is the one checked.
    for (int i = 4; i >= 0; --i) {
        SCOPED_TRACE(cases[i].blank);
        setProfile(QString::fromLatin1(cases[i].blank) + QStringLiteral(" = '   '"));
        recorder.boxes.clear();
        const MailRunResult result = send({"E001"});
        EXPECT_EQ(recorder.boxes, QStringList{QString::fromLatin1(cases[i].message)});
        EXPECT_FALSE(result.ProfileChecked);
    }
    // A missing profile row has its own message, different from a row whose fields are blank.
    exec(*conn, QStringLiteral("DELETE FROM EMAILPROFILE"));
    recorder.boxes.clear();
    const MailRunResult result = send({"E001"});
    EXPECT_EQ(recorder.boxes, QStringList{"Please define user profile."});
    EXPECT_FALSE(result.ProfileChecked);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(status("E001"), "");
}

TEST_P(SmtpRun, SettingsThatCannotWorkStopBeforeAnythingIsSent)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    setProfile(QStringLiteral("SSL_PROTOCAL = 9"));
    MailRunResult result = send({"E001"});
    ASSERT_EQ(recorder.boxes.size(), 1);
    EXPECT_TRUE(recorder.boxes[0].contains("SSL Protocal \"9\"")) << recorder.boxes[0].toStdString();
    // The profile check looks for missing fields and passes here. The unusable protocol value is
    // found afterwards, when the connection settings are made from it.
    EXPECT_TRUE(result.ProfileChecked);
    // Puts back a usable protocol, so the missing owner password is the one reason left for the
    // next stop.
    setProfile(QStringLiteral("SSL_PROTOCAL = 0"));

    QString error;
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::MailPdfOwnerPassword, QString()}}, &error)) << error.toStdString();
    recorder.boxes.clear();
    result = send({"E001"});
    // Restores the setting before any result is asserted: a failing ASSERT returns from the test
    // at once and would leave the owner password blank for whatever runs next.
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::MailPdfOwnerPassword, mail_demo::demoOwnerPassword}}, &error))
        << error.toStdString();
    ASSERT_EQ(recorder.boxes.size(), 1);
    EXPECT_TRUE(recorder.boxes[0].contains("not configured")) << recorder.boxes[0].toStdString();
    EXPECT_FALSE(recorder.boxes[0].contains(mail_demo::demoOwnerPassword));
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(status("E001"), "");
}

// A mail refused after the connection dropped shows no reply of the server's earlier, accepted steps.
TEST_P(SmtpRun, ARefusalAfterADroppedConnectionShowsNoEarlierReply)
{
    testing_support::ScriptedSmtpServer dropping(testing_support::ScriptedSmtpServer::Behaviour::DropAtData);
    ASSERT_GT(dropping.port(), 0);
    // This server drops the connection at the DATA step, after it has accepted sender and
    // recipient. Those acceptances are the 250 replies that must not turn up in the error text.
    setProfile(QStringLiteral("PORT_NO = :P"), {{"P", dropping.port()}});
    const MailRunResult result = send({"E001"});
    ASSERT_EQ(recorder.boxes.size(), 2) << recorder.boxes.join('|').toStdString();
    // With no reply to show, the box begins with the error number. A refusal by the server would
    // begin with its code, such as 550.
    EXPECT_TRUE(recorder.boxes[0].startsWith("Error #")) << recorder.boxes[0].toStdString();
    EXPECT_FALSE(recorder.boxes[0].contains("250")) << recorder.boxes[0].toStdString();
    EXPECT_TRUE(recorder.boxes[0].endsWith(" Email# e001@demo.test"));
    EXPECT_EQ(status("E001"), "");
    EXPECT_TRUE(result.Completed);
}

// A server out of reach or a refused login fails every employee alike: one question whether to stop,
// asked while employees remain, instead of a box per employee; nothing is marked sent.
TEST_P(SmtpRun, AConnectionOrLoginFailureAsksOnceWhetherToStop)
{
    SmtpTestServer guarded;
    SmtpTestServer::Options options;
    options.user = QStringLiteral("mailer");
    options.password = QStringLiteral("right");
    ASSERT_TRUE(guarded.start(options)) << guarded.error().toStdString();
    int unused = 0;
    {
        // Opens a server just to learn a free port, then closes it at the end of the block. The
        // port has to be read before the brace, and the behaviour passed in does not matter
        // because nobody connects.
        testing_support::ScriptedSmtpServer closed(testing_support::ScriptedSmtpServer::Behaviour::DropAtData);
        unused = closed.port();
    }
    const struct {
        const char* what;
        int port;
        bool login;
    } cases[] = {{"a refused login", guarded.port(), true}, {"no server listening", unused, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setProfile(QStringLiteral("PORT_NO = :P, LOGIN_REQUIRED = :L, PWD = 'wrong'"),
                   {{"P", c.port}, {"L", c.login ? "TRUE" : "FALSE"}});
        // Each failure is tried with both answers. E001 fails while E002 remains, so the question
        // comes at E001. After a No, E002 fails the same way but is the last, and no second
        // question follows.
        for (const bool stop : {true, false}) {
            recorder.boxes.clear();
            recorder.questions.clear();
            recorder.statuses.clear();
            recorder.answers = {stop};
            const MailRunResult result = send({"E001", "E002"});
            ASSERT_EQ(recorder.questions.size(), 1);
            // A refused login has a server reply to quote, code 535. With nobody listening there
            // is none, and the text starts with the error number.
            EXPECT_TRUE(recorder.questions[0].startsWith(c.login ? "535" : "Error #")) << recorder.questions[0].toStdString();
            EXPECT_TRUE(recorder.questions[0].endsWith("Email# e001@demo.test\r\rStop sending?"));
            EXPECT_EQ(status("E001"), "");
            EXPECT_EQ(status("E002"), "");
            // Yes ends the run before E002 is started, without a completion box and with Completed
            // false. No carries on to the end and reports E002 as not sent in the status texts.
            if (stop) {
                EXPECT_TRUE(recorder.boxes.isEmpty()) << recorder.boxes.join('|').toStdString();
                EXPECT_FALSE(result.Completed);
                EXPECT_FALSE(recorder.statuses.contains("Sending To Employee(E002)"));
            } else {
                EXPECT_EQ(recorder.boxes, QStringList{"Email Sending completed."});
                EXPECT_TRUE(recorder.statuses.contains("Not sent to Employee(E002)"));
                EXPECT_TRUE(result.Completed);
            }
        }
    }
    EXPECT_TRUE(guarded.messages().isEmpty());
}

// Runs the SmtpRun tests once for each demo kind. The registration is resolved when the test
// program starts, so it also covers the TEST_P that follows it.
INSTANTIATE_TEST_SUITE_P(BothKinds, SmtpRun, KOVRA_BOTH_DEMO_KINDS);

// The run through a plain recording feedback, as any window or headless caller meets it: the status
// as progress texts, a step per employee, each mail handed over as a wait followed by the pause, the
// boxes as notices and the one question; a stop at a step ends the run before the next employee, and
// a feedback with nobody to ask answers No, so the run goes on with the failures on its status.
TEST_P(SmtpRun, TheRunTalksThroughItsFeedback)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    using Notice = RunFeedback::Notice;
    {
        SCOPED_TRACE("to its end");
        RecordingRunFeedback feedback;
        const MailRunResult result = SendBySmtp(*conn, context, rowsOf({"E001", "E002"}), options_, feedback);
        EXPECT_TRUE(result.Completed);
        EXPECT_EQ(feedback.progressTexts,
                  (QStringList{"Sending To Employee(E001)", "Sending To Employee(E002)", "Send Completed"}));
        EXPECT_EQ(feedback.steps, 2);
        EXPECT_EQ(feedback.waits, 2);
        EXPECT_EQ(feedback.pauses, (QList<int>{0, 0}));
        EXPECT_EQ(feedback.notices, QStringList{"Email Sending completed."});
        EXPECT_EQ(feedback.noticeKinds, QList<Notice>{Notice::Information});
        EXPECT_TRUE(feedback.questions.isEmpty());
        EXPECT_TRUE(feedback.lines.isEmpty());
        EXPECT_EQ(server.messages().size(), 2);
    }
    {
        SCOPED_TRACE("stopped at the first step");
        RecordingRunFeedback feedback;
        // The stop takes effect at the end of the first step, so E001's mail has already gone and
        // E002 is never announced.
        feedback.stopAtStep = 1;
        const MailRunResult result = SendBySmtp(*conn, context, rowsOf({"E001", "E002"}), options_, feedback);
        EXPECT_TRUE(result.Cancelled);
        EXPECT_FALSE(result.Completed);
        EXPECT_EQ(feedback.progressTexts, (QStringList{"Sending To Employee(E001)", "Send Cancelled"}));
        EXPECT_EQ(feedback.waits, 1);
        EXPECT_TRUE(feedback.notices.isEmpty());
        // Two mails from the block above plus E001's one.
        EXPECT_EQ(server.messages().size(), 3);
        EXPECT_EQ(status("E001"), "I");
    }
    {
        SCOPED_TRACE("no server, nobody to ask");
        // The profile still holds this server's port, where nobody answers from here on.
        server.stop();
        RecordingRunFeedback feedback;
        const MailRunResult result = SendBySmtp(*conn, context, rowsOf({"E001", "E002"}), options_, feedback);
        ASSERT_EQ(feedback.questions.size(), 1);
        EXPECT_TRUE(feedback.questions[0].endsWith("Email# e001@demo.test\r\rStop sending?"));
        EXPECT_EQ(feedback.notices, QStringList{"Email Sending completed."});
        EXPECT_TRUE(feedback.progressTexts.contains("Not sent to Employee(E002)"));
        // A failed employee counts as a step too, so the progress reaches its end even when no
        // mail goes out.
        EXPECT_EQ(feedback.steps, 2);
        EXPECT_TRUE(result.Completed);
        EXPECT_EQ(result.SentList, (QStringList{"E001", "E002"}));
        // The earlier blocks had marked E001 as sent. The new run cleared that mark and, with no
        // mail delivered, did not set it again.
        EXPECT_EQ(status("E001"), "");
        EXPECT_EQ(status("E002"), "");
    }
}

TEST(MailMerge, TagsAreReplacedWhateverTheirCaseAndParameters)
{
    MailEmployee e;
    e.Tags = {{"EMPLOYEE_NAME", "TAN AH KOW"}, {"EMPLOYEE_NO", "E001"}, {"MAIL_PASSWORD", "12345678"}};
    const QDate day(2023, 3, 7);
    // Tag names match in any case, and text after the name, such as size=8, does not change the
    // value. An unknown tag becomes empty, while one without its closing bracket stays as written.
    // A lone line feed gains a carriage return, but an existing pair is not doubled.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Dear <#EMPLOYEE_NAME>", "Dear TAN AH KOW"},
                 {"<#employee_no> / <#Mail_Password size=8>", "E001 / 12345678"},
                 {"[<#NOSUCHTAG>]", "[]"},
                 {"<#DATEFORMAT>", "07 March 2023"},
                 {"a <# not closed", "a <# not closed"},
                 {"one\ntwo\r\nthree", "one\r\ntwo\r\nthree"}};
    for (const auto& c : cases)
        EXPECT_EQ(MergeMailTemplate(QString::fromLatin1(c.in), e, day), QString::fromLatin1(c.out)) << c.in;
}

// Characters such as "-" and "/" are dropped from the number, so E-00/1 becomes E001. With the
// switch on, the year is raised by one, 2022 giving YA2023, and the number moves to the end; with
// it off the year does not appear.
TEST(MailNames, AttachmentNamesFollowTheClientSwitch)
{
    EXPECT_EQ(DocumentAttachmentName("E-00/1", "1", false, 2022), "E001IR8A.pdf");
    EXPECT_EQ(DocumentAttachmentName("E-00/1", "5", false, 2022), "E001AP8B.pdf");
    EXPECT_EQ(DocumentAttachmentName("E-00/1", "1", true, 2022), "WQR_YA2023_IR8A_E001.pdf");
}

TEST(MailProfileSettings, TheProfileChoosesPortSecurityAndLogin)
{
    MailProfile p;
    p.Ip = "mail.demo.test";
    p.Name = "mailer";
    p.HasPortNo = true;
    p.HasSslProtocol = true;
    // A blank port falls back to 25 and a blank protocol to 0. The login word is read in any case,
    // and blank means no login. The last two cases must be rejected: protocol "3" is not accepted
    // and port "x" is not a number.
    const struct {
        const char* port;
        const char* mode;
        const char* protocol;
        const char* login;
        int wantPort;
        mail::SmtpSecurity security;
        int tls;
        bool wantLogin;
        bool ok;
    } cases[] = {{"", "", "", "FALSE", 25, mail::SmtpSecurity::None, 0, false, true},
                 {"587", "Use StartTLS", "6", "TRUE", 587, mail::SmtpSecurity::StartTls, 6, true, true},
                 {"465", "Dedicated Port", "7", "true", 465, mail::SmtpSecurity::ImplicitTls, 7, true, true},
                 {"25", "None", "1", "", 25, mail::SmtpSecurity::None, 1, false, true},
                 {"25", "None", "3", "", 25, mail::SmtpSecurity::None, 0, false, false},
                 {"x", "None", "", "", 25, mail::SmtpSecurity::None, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + "/" + c.mode + "/" + c.protocol);
        p.PortNo = c.port;
        p.SslMode = c.mode;
        p.SslProtocol = c.protocol;
        p.LoginRequired = c.login;
        const SmtpSetup s = SmtpSettingsFor(p);
        EXPECT_EQ(s.ok(), c.ok) << s.Error.toStdString();
        // A rejected profile has no settings worth comparing, so the expected values in those two
        // cases are just fillers.
        if (!c.ok)
            continue;
        EXPECT_EQ(s.Settings.port, c.wantPort);
        EXPECT_EQ(s.Settings.security, c.security);
        EXPECT_EQ(s.Settings.tlsVersion, c.tls);
        EXPECT_EQ(s.Settings.login, c.wantLogin);
    }
}

} // namespace
