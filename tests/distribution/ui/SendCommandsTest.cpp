// The SMTP commands of the e-mail window against a local server: their questions, the selection,
// the client archive switch, and the e-mail report shown at the end of a run and by its button.
#include "distribution/ui/FormEmail.h"
#include "distribution/ui/MailWindowFeedback.h"
#include "distribution/ui/MailWindowFixture.h"
#include "distribution/FakeMapiSession.h"
#include "platform/mail/RWEmailProfile.h"
#include "platform/paths/Paths.h"
#include "shell/ui/FormMsg.h"
#include "support/RWEmailLibraries.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedSmtpServer.h"
#include "support/SmtpTestServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using testing_support::ReceivedMail;
using testing_support::column;
using testing_support::exec;

// Each test gets its own local mail server, a recorder for previews and a window built on the demo
// database. The connection, the company context and the scripted answers come from the base
// fixture. A test selects rows, queues the answers its command will ask for, calls the click
// handler directly and then compares mails, messages, previews and database marks.
class SendCommands : public mail_demo::MailWindowDemo<> {
protected:
    // The order matters: the base fixture supplies the connection and context, the server must be
    // running before its port can be written to the profile, and the window is built last, on top
    // of both. A fatal failure in the base call only returns from that call, so it is checked here
    // before going on.
    void SetUp() override
    {
        mail_demo::MailWindowDemo<>::SetUp();
        if (HasFatalFailure())
            return;
        // A server that cannot start fails the test: a skipped mail test would hide a broken setup.
        ASSERT_TRUE(server.start({})) << server.error().toStdString();
        // There is no WHERE clause, so each profile row points at the local server. The memo
        // placeholder is what a test later sees filled in: for M1 the mail body becomes "Dear
        // ANG".
        exec(*conn, QStringLiteral("UPDATE EMAILPROFILE SET PORT_NO = :P, SSLMODE = 'None', DESC1 = '', "
                                   "MEMO = 'Dear <#EMPLOYEE_NAME>'"),
             {{"P", server.port()}});
        // Marks left in the demo data would show up in the e-mail report and in the EMPSTATUS =
        // 'I' queries, so each test starts with none.
        exec(*conn, QStringLiteral("UPDATE EMPSERV SET EMPSTATUS = NULL"));
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
        form = std::make_unique<TFormEmail>(*conn, context);
        form->MailPauseMilliseconds = 0;
        form->FormShow();
    }
    // The window goes first, because it was built on the connection that the base fixture looks
    // after. The pending count then has to be zero: an answer still queued means a question the
    // test expected was never asked.
    void TearDown() override
    {
        form.reset();
        EXPECT_EQ(ui->pendingAnswers(), 0);
        mail_demo::MailWindowDemo<>::TearDown();
    }
    // Adds the employee's row to the selection without clearing what is already selected, so
    // repeated calls build up a selection in call order. A number that is not in the grid selects
    // nothing and raises no failure, which then surfaces as a missing mail.
    void select(const QString& number)
    {
        const auto& rows = form->model().grid().Rows;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            if (rows[static_cast<size_t>(r)].EmpNo == number)
                form->wwDBGrid1->selectionModel()->select(form->model().index(r, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // True only when both SMTP buttons and the grid are usable, so one control left disabled after
    // a run is enough to fail a test.
    bool commandsEnabled() const
    {
        return form->mxBtnSendBySMTP->isEnabled() && form->mxBtnPasswordBySMTP->isEnabled() &&
               form->wwDBGrid1->isEnabled();
    }

    // Received mails accumulate over the whole test, so a second run's mails follow those of the
    // first in the list.
    testing_support::SmtpTestServer server;
    report::OutputGuard output;
    std::unique_ptr<TFormEmail> form;
};

TEST_P(SendCommands, SendDocumentMailsTheSelectionAndShowsTheEmailReport)
{
    select(QStringLiteral("M1"));
    // The answer has to be queued before the click, because the handler asks its question and
    // finishes the whole run before it returns.
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the IRAS Document?"));
    form->mpSendBySmtpClick();

    const QList<ReceivedMail> mails = server.messages();
    // A fatal check, since the lines below index into the list.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipients, QStringList{"m1@mail.test"});
    EXPECT_EQ(mails[0].header("Subject"), "Mail IRAS");
    EXPECT_EQ(mails[0].body.trimmed(), "Dear ANG");
    EXPECT_EQ(mails[0].attachmentNames(), QStringList{"M1IR8A.pdf"});
    EXPECT_EQ(ui->messages(), QStringList{"Email Sending completed."});
    EXPECT_EQ(form->StatusPanels[0]->text(), "Send Completed");
    EXPECT_TRUE(commandsEnabled());
    // The run drops the selection, so pressing the button again does not mail the same employee
    // twice.
    EXPECT_TRUE(form->selectedEmployees().isEmpty());
    // The grid was opened again: M1's e-mail date is today's.
    EXPECT_EQ(form->model().grid().Rows.at(0).SendDate, QDate::currentDate());

    const report::RecordingOutput::Request* shown = output->last(report::RecordingOutput::Kind::Preview);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->caption, "Email Report");
    EXPECT_EQ(shown->zoom, 100);
    EXPECT_EQ(shown->rendered.textsOf("plbltitle"), QStringList{"IRAS Email Report - [Email IRAS Report]"});
    EXPECT_EQ(shown->rendered.textsOf("ppLabel10"), QStringList{"Demo Company Pte Ltd"});
    EXPECT_EQ(shown->rendered.textsOf("txtEMP_NO"), QStringList{"M1"});
    EXPECT_EQ(shown->rendered.textsOf("txtEMP_NAME"), QStringList{"ANG"});
    EXPECT_EQ(shown->rendered.textsOf("txtLineNo"), QStringList{"1"});
    EXPECT_TRUE(shown->rendered.layoutFaults().isEmpty()) << shown->rendered.layoutFaults().join('\n').toStdString();

    // "Email Report" lists the same marks under the last run's title.
    form->Button1Click();
    // The count goes from one to two: the run showed the first preview itself and the button added
    // the second.
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 2);
    EXPECT_EQ(output->last(report::RecordingOutput::Kind::Preview)->rendered.textsOf("txtEMP_NO"), QStringList{"M1"});
}

// Three commands leave only two messages. The one answered No ends at its question, before the
// selection is looked at; the two answered Yes get as far as the empty selection and stop there
// without a mail or a report.
TEST_P(SendCommands, TheQuestionsAndAnEmptySelection)
{
    ui->answer(ui::Answer::No, QStringLiteral("Send the IRAS Document?"));
    form->mpSendBySmtpClick();
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the IRAS Document?"));
    form->mpSendBySmtpClick();
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the email with Password?"));
    form->mpPasswordBySMTP1Click();
    EXPECT_EQ(ui->messages(), (QStringList{"No employee has been selected.", "No employee has been selected."}));
    EXPECT_TRUE(commandsEnabled());
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0);

    // Before any run the button lists what the user's last run marked, under the first title.
    exec(*conn, QStringLiteral("UPDATE EMPSERV SET EMPSTATUS = 'I' WHERE EMP_NO = 'M2'"));
    form->Button1Click();
    const report::RecordingOutput::Request* shown = output->last(report::RecordingOutput::Kind::Preview);
    ASSERT_NE(shown, nullptr);
    // The title has no bracketed part, because attempts that stopped at the empty selection do not
    // count as a run.
    EXPECT_EQ(shown->rendered.textsOf("plbltitle"), QStringList{"IRAS Email Report"});
    EXPECT_EQ(shown->rendered.textsOf("txtEMP_NO"), QStringList{"M2"});
}

TEST_P(SendCommands, SendPasswordMailsThePasswordAndReportsUnderItsTitle)
{
    select(QStringLiteral("M2"));
    form->wwDBComboBox1->setCurrentIndex(1);  // M2 is dated: resend
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the email with Password?"));
    form->mpPasswordBySMTP1Click();
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    // The name is the employee number followed by the year: "M2" and "2022" give M22022.txt.
    EXPECT_EQ(mails[0].attachmentNames(), QStringList{"M22022.txt"});
    EXPECT_TRUE(QString::fromUtf8(mails[0].attachments[0].content).contains("Password: old"));
    const report::RecordingOutput::Request* shown = output->last(report::RecordingOutput::Kind::Preview);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rendered.textsOf("plbltitle"), QStringList{"IRAS Email Report - [Email Password]"});
    EXPECT_EQ(shown->rendered.textsOf("txtEMP_NO"), QStringList{"M2"});
    EXPECT_TRUE(commandsEnabled());
}

TEST_P(SendCommands, TheClientSwitchMailsArchivesInstead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The row is added after the window has been built and shown, so the switch must be looked up
    // when the command runs and not remembered from opening.
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('QDX', 'QDX', 'QDX')"));
    exec(*conn, QStringLiteral("UPDATE EMAILPROFILE SET CLIENT_EMAIL = 'hr@client.test', TEMPFOLDER = :F"),
         {{"F", folder.path()}});
    select(QStringLiteral("M1"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the IRAS Document?"));
    form->mpSendBySmtpClick();
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    // The archive goes to the client's address alone; M1 is selected but gets no mail, and neither
    // a report nor a completion message follows.
    EXPECT_EQ(mails[0].recipients, QStringList{"hr@client.test"});
    EXPECT_EQ(mails[0].attachmentNames(), QStringList{"IR8A.ZIP"});
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_TRUE(commandsEnabled());
}

TEST_P(SendCommands, SendByExchangeMarksTheSentAndListsThoseStillEmployed)
{
    QString error;
    ASSERT_TRUE(testing_support::installRWEmail(testing_support::RWEmailLibrary::Real, paths::programFolder(), &error))
        << error.toStdString();
    const QString outbox = mail::rwEmailOutbox(mail::readRWEmailProfile(paths::programFolder()), paths::programFolder());
    // Mails left from an earlier run would be counted below, so the outbox is emptied first.
    QDir(outbox).removeRecursively();
    // M2 left two months ago. The run still mails and marks M2, but the checking report leaves out
    // people no longer employed, which is why two mails go out and the report lists only M1.
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET TERMINATION_DATE = :D WHERE EMP_NO = 'M2'"),
         {{"D", QDate::currentDate().addMonths(-2).toString(Qt::ISODate)}});
    // M2 needs a document of its own for this run; the demo data's documents for M2 belong to
    // another company.
    exec(*conn, QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, REPORT) VALUES ('M2', '2022', '4', 'MAILT', :R)"),
         {{"R", pdf}});
    form->wwDBComboBox1->setCurrentIndex(1);
    select(QStringLiteral("M1"));
    select(QStringLiteral("M2"));
    form->mpSendByExchangeClick();
    // Removed straight after the run and ahead of the checks, so the installed library does not
    // stay in the program folder for later tests.
    QFile::remove(paths::join(paths::programFolder(), QStringLiteral("libRWEmail.so")));

    EXPECT_EQ(QDir(outbox).entryList({"*.eml"}, QDir::Files).size(), 2);
    QDir(outbox).removeRecursively();
    EXPECT_EQ(ui->messages(), QStringList{"IRAS Sending completed."});
    EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE EMPSTATUS = 'I' ORDER BY EMP_NO")),
              (QStringList{"M1", "M2"}));
    const report::RecordingOutput::Request* shown = output->last(report::RecordingOutput::Kind::Preview);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->caption, "Mail IRAS Checking Report");
    EXPECT_EQ(shown->zoom, 73);
    EXPECT_EQ(shown->rendered.textsOf("ppLabel1"),
              QStringList{"Mail IRAS Form YA-2023 successful send out employee listing"});
    EXPECT_EQ(shown->rendered.textsOf("ppLabel2"), QStringList{"Demo Company Pte Ltd"});
    EXPECT_EQ(shown->rendered.textsOf("txtemp_no"), QStringList{"M1"});
    EXPECT_EQ(shown->rendered.textsOf("sysPage"), QStringList{"Page 1 of 1"});
    EXPECT_TRUE(shown->rendered.layoutFaults().isEmpty()) << shown->rendered.layoutFaults().join('\n').toStdString();
    EXPECT_EQ(form->StatusPanels[0]->text(), "Send Completed");
    // State kept on the window between runs has to be back at its starting values, or the next
    // command would begin with this run's leftovers.
    EXPECT_TRUE(form->SentList.isEmpty());
    EXPECT_FALSE(form->PasswordEditMode);
    // The element type is spelled out because the controls have different pointer types, from
    // which a list type could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{form->mxBtnSendByExchange, form->mxBtnPasswordByExchange,
                                                      form->wwDBGrid1, form->BitBtn1, form->btn1, form->Button1})
        EXPECT_TRUE(w->isEnabled());

    // The rows selected for the first command are gone by now, so this one stops at the empty
    // selection.
    form->mpPasswordByExchangeServer1Click();
    EXPECT_EQ(ui->messages().last(), "No employee has been selected.");
}

TEST_P(SendCommands, LoginAndLogoffReportTheSessionsState)
{
    auto fake = std::make_unique<mail_demo::FakeMapiSession>();
    // Ownership of the fake moves into the installed session on the next line; this reference lets
    // the test go on changing its result code while it is installed.
    mail_demo::FakeMapiSession& session = *fake;
    // The session that was installed before is kept so that it can be put back at the end;
    // otherwise later tests would talk to the fake.
    std::unique_ptr<distribution::MapiSession> previous = distribution::InstallMapiSession(std::move(fake));

    form->mpLogoffExchangeServer1Click();
    session.initCode = 0x80040117;
    form->mpLogintoExchangeServer1Click();
    // Logging off without a connection and the failed login each show one message. The check is
    // fatal because both entries are indexed next.
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_EQ(ui->shown()[0].text,
              "User not logon into MS Exchange Server. MS Exchanges server connection not yet established.");
    EXPECT_EQ(ui->shown()[1].text, "The keys required by MAPI could not be initialized.");
    EXPECT_EQ(ui->shown()[1].caption, "MAPI Subsystem");
    EXPECT_EQ(ui->shown()[1].icon, ui::Icon::Error);

    session.initCode = 0;
    form->mpLogintoExchangeServer1Click();
    EXPECT_EQ(form->StatusPanels[3]->text(), "MS Exchange Connection Established");
    form->mpLogintoExchangeServer1Click();
    EXPECT_EQ(ui->messages().last(), "MS Exchanges server connection already established.");
    form->mpLogoffExchangeServer1Click();
    EXPECT_EQ(form->StatusPanels[3]->text(), "MS Exchange Connection not connected.");
    // Still three: the two from the start and the one for the repeated login. A successful login
    // or logoff only changes the status panel.
    EXPECT_EQ(ui->shown().size(), 3u);

    (void)distribution::InstallMapiSession(std::move(previous));
}

// A command started while a run goes on would start a second run over the same employees inside the
// first: every command of the window, the menus included, waits until the run has ended.
TEST_P(SendCommands, NoCommandStartsAnotherRunWhileOneIsGoing)
{
    select(QStringLiteral("M1"));
    select(QStringLiteral("M2"));
    form->wwDBComboBox1->setCurrentIndex(1);
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the email with Password?"));
    QStringList enabledDuringRun;
    bool triggered = false;
    // No event loop runs in the test body, so the timer fires only when the run itself handles
    // events. That places the whole lambda inside the first run.
    QTimer::singleShot(0, form.get(), [&] {
        triggered = true;
        // Actions without text, such as separators, are passed over, as they start nothing.
        for (QAction* a : form->findChildren<QAction*>())
            if (a->isEnabled() && !a->text().isEmpty())
                enabledDuringRun << a->text();
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->isEnabled())
                enabledDuringRun << b->text();
        // Queued as bait: if one of the three attempts below got through, it would use up this
        // answer and add a second question to the list. With the commands disabled it stays queued
        // until the menu command after the run takes it.
        ui->answer(ui::Answer::Yes, QStringLiteral("Send the IRAS Document?"));
        form->IrasBySmtp1->trigger();
        form->PasswordBySmtp1->trigger();
        form->mxBtnSendBySMTP->click();
    });
    // M2's documents belong to another company: the password mails reach both employees.
    form->mpPasswordBySMTP1Click();

    // Without this check the test would pass emptily if the run never handled an event, since
    // nothing would have been collected.
    ASSERT_TRUE(triggered);
    EXPECT_EQ(enabledDuringRun, QStringList());
    QStringList mailedTo;
    for (const ReceivedMail& mail : server.messages())
        mailedTo << mail.recipients;
    // Sorted because only who was mailed, and how often, matters here; a nested run would show up
    // as repeated addresses.
    mailedTo.sort();
    EXPECT_EQ(mailedTo, (QStringList{"m1@mail.test", "m2@mail.test"}));
    EXPECT_EQ(ui->questions(), QStringList{"Send the email with Password?"});
    EXPECT_TRUE(commandsEnabled());
    EXPECT_TRUE(form->IrasBySmtp1->isEnabled());

    // After the run the menu's command starts a run again (here over an empty selection).
    form->IrasBySmtp1->trigger();
    EXPECT_EQ(ui->pendingAnswers(), 0);
    EXPECT_EQ(ui->messages().last(), "No employee has been selected.");
}

// The employees go in the order they were selected (the grid's selection list), and the run's Cancel
// stops it after the mail in hand: that employee is mailed and marked, the next is neither.
TEST_P(SendCommands, MailsGoInSelectionOrderAndCancelStopsAfterTheCurrentMail)
{
    form->wwDBComboBox1->setCurrentIndex(1);
    // Selected against the grid's order, so receiving M2 before M1 shows that the selection order
    // decides.
    select(QStringLiteral("M2"));
    select(QStringLiteral("M1"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the email with Password?"));
    RecordingRunFeedback feedback;
    form->Feedback = &feedback;
    form->mpPasswordBySMTP1Click();
    QStringList order;
    for (const ReceivedMail& mail : server.messages())
        order << mail.recipients;
    EXPECT_EQ(order, (QStringList{"m2@mail.test", "m1@mail.test"}));
    EXPECT_EQ(feedback.begun, 1);
    EXPECT_EQ(feedback.ended, 1);

    // The first run's completion message must go, or the check below that the stopped run shows
    // none would fail. The selection is also made anew, as a run clears it.
    ui->clear();
    select(QStringLiteral("M1"));
    select(QStringLiteral("M2"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the email with Password?"));
    RecordingRunFeedback stopping;
    stopping.stopAtStep = 1;
    form->Feedback = &stopping;
    form->mpPasswordBySMTP1Click();
    const QList<ReceivedMail> mails = server.messages();
    // Two mails from the first run and one from the stopped run make three, so index 2 is the
    // stopped run's only mail.
    ASSERT_EQ(mails.size(), 3);
    EXPECT_EQ(mails[2].recipients, QStringList{"m1@mail.test"});
    EXPECT_FALSE(ui->messages().contains("Email Sending completed."));
    EXPECT_EQ(form->StatusPanels[0]->text(), "Send Cancelled");
    // The first run had marked M2 as well. Only M1 remains, so a new run clears the old marks
    // before setting its own.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE EMPSTATUS = 'I' ORDER BY 1")),
              QStringList{"M1"});
    EXPECT_TRUE(commandsEnabled());
}

// A server that answers only once the window has handled an event posted after it took the
// connection: the window must keep handling its events while the mail is on its way.
TEST_P(SendCommands, TheWindowKeepsHandlingEventsWhileTheServerIsSlow)
{
    // Set on the window's thread and read by the server's callback while it waits, hence atomic.
    std::atomic<bool> windowAnswered{false};
    QPointer<TFormEmail> window = form.get();
    testing_support::ScriptedSmtpServer slow(testing_support::ScriptedSmtpServer::Behaviour::Accept, [&] {
        // A queued call runs only when the window's thread next handles its events, which is
        // exactly what has to happen while the mail is waiting.
        QMetaObject::invokeMethod(window.data(), [&] { windowAnswered = true; }, Qt::QueuedConnection);
        // A window that handles no event never answers: the server then closes without a greeting.
        for (int i = 0; i < 3000 && !windowAnswered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return windowAnswered.load();
    });
    // Replaces the port written by SetUp, so the run connects to the slow server instead of the
    // ordinary one.
    exec(*conn, QStringLiteral("UPDATE EMAILPROFILE SET PORT_NO = :P"), {{"P", slow.port()}});
    select(QStringLiteral("M1"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the IRAS Document?"));
    form->mpSendBySmtpClick();
    EXPECT_TRUE(windowAnswered);
    EXPECT_EQ(slow.accepted(), 1);
    EXPECT_EQ(ui->messages(), QStringList{"Email Sending completed."});
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE EMPSTATUS = 'I' ORDER BY 1")),
              QStringList{"M1"});
}

// The officer stops the run in the progress window while the first mail is on its way to a slow
// server: the stop, confirmed while the window waits for the server, holds until the run's next
// step, so no mail after the current one leaves and only the mailed employee is marked.
TEST_P(SendCommands, AStopConfirmedWhileAMailIsOnItsWayEndsTheRunAfterThatMail)
{
    std::atomic<int> connections{0};
    std::atomic<bool> stopConfirmed{false};
    QPointer<TFormEmail> window = form.get();
    testing_support::ScriptedSmtpServer slow(testing_support::ScriptedSmtpServer::Behaviour::Accept, [&] {
        // Only the first connection posts the stop and waits for it. A later one would be answered
        // at once and counted, so a run that ignored the stop shows up as a count above one.
        if (connections++ == 0) {
            QMetaObject::invokeMethod(
                window.data(),
                [&] {
                    // A fatal failure here leaves only the lambda. The flag then stays false and
                    // the server's wait runs out after 3000 pauses of 10 ms, about 30 seconds,
                    // instead of hanging.
                    ASSERT_NE(FormMsg, nullptr);
                    ASSERT_TRUE(FormMsg->isVisible()) << "the run shows its progress window";
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    // The event is delivered synchronously, so the "Terminate processing ?"
                    // question has been asked and answered by the time the flag is set.
                    QCoreApplication::sendEvent(FormMsg, &esc);
                    stopConfirmed = true;
                },
                Qt::QueuedConnection);
            for (int i = 0; i < 3000 && !stopConfirmed; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The mail in hand is accepted even though the stop is confirmed: M1 must still be mailed
        // and marked.
        return true;
    });
    exec(*conn, QStringLiteral("UPDATE EMAILPROFILE SET PORT_NO = :P"), {{"P", slow.port()}});
    select(QStringLiteral("M1"));
    select(QStringLiteral("M2"));
    ui->answer(ui::Answer::Yes, QStringLiteral("Send the IRAS Document?"));
    // Queued second because it is asked second, from within the run that the first answer started.
    ui->answer(ui::Answer::Yes, QStringLiteral("Terminate processing ?"));
    form->mpSendBySmtpClick();
    FreeFormMsg();

    EXPECT_TRUE(stopConfirmed);
    EXPECT_EQ(connections, 1) << "no mail after the current one";
    EXPECT_EQ(slow.accepted(), 1);
    EXPECT_FALSE(ui->messages().contains("Email Sending completed.")) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(form->StatusPanels[0]->text(), "Send Cancelled");
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE EMPSTATUS = 'I' ORDER BY 1")),
              QStringList{"M1"});
    EXPECT_TRUE(commandsEnabled());
}

// Runs each SendCommands test once for each kind of demo database the macro lists.
INSTANTIATE_TEST_SUITE_P(BothKinds, SendCommands, KOVRA_BOTH_DEMO_KINDS);

// Each mail's wait on the server runs on a thread of its own while the window's messages go on, and
// it is one thread for every mail of every run: a thread made for each mail costs more than a mail.
TEST(MailWindowWaits, EveryMailWaitsOnOneThreadWhileTheWindowGoesOn)
{
    QLabel status;
    // Hands out one number per thread. Static storage lets the thread-local initialisers below use
    // it without a capture.
    static std::atomic<int> numbers{0};
    std::vector<int> waitedOn;
    // The feedback object is made anew for each run, so the waiting thread has to outlast any
    // single one of them for the numbers to agree.
    for (int run = 0; run < 2; ++run) {
        MailWindowFeedback feedback(status, nullptr);
        for (int mail = 0; mail < 3; ++mail) {
            std::atomic<bool> windowRan{false};
            // Fires only if the window's thread handles events while the wait below is going on;
            // if it were blocked, the wait would give up and record -1.
            QTimer::singleShot(0, [&windowRan] { windowRan = true; });
            feedback.RunWaiting([&] {
                // Ends when the window's message has run (or after a while, so that a fault fails
                // rather than hangs).
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!windowRan && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Initialised once per thread. With one shared thread the first wait draws 1 and
                // the other five see 1 again; a thread for each mail would give 1 to 6.
                thread_local const int number = ++numbers;
                waitedOn.push_back(windowRan ? number : -1);
            });
        }
    }
    // Drawn on the window's own thread, so a wait that had run there would carry the same number.
    thread_local const int window = ++numbers;
    // Two runs of three mails make six entries, each equal to the first.
    EXPECT_EQ(waitedOn, std::vector<int>(6, waitedOn.front()));
    EXPECT_NE(waitedOn.front(), window);
    // Needed beside the two checks above: six waits that all gave up would also be equal to each
    // other and differ from the window's number.
    EXPECT_NE(waitedOn.front(), -1);
}

} // namespace
