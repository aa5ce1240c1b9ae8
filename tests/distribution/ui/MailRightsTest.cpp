// The e-mail window for users restricted to some employees: after the master account stored the
// year's PDFs of every employee, a user logged in through the login dialog lists, previews, selects,
// mails and reports only the employees of the access query and outside the hide-wage filter; a row
// kept from before the rights changed previews and mails nothing.
#include "distribution/EmailList.h"
#include "distribution/SentMailReports.h"
#include "distribution/ui/FormEmail.h"
#include "distribution/ui/MailWindowFixture.h"
#include "shell/ui/FormLogin.h"
#include "support/LoginAnswer.h"
#include "support/RecordingRunFeedback.h"
#include "support/SmtpTestServer.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

using testing_support::column;
using testing_support::exec;

struct RestrictedUser {
    const char* id;
    const char* password;
    const char* hidden;     // an employee with stored PDFs and an address the user may not see
    const char* mayNotSee;  // the condition that leaves out what the user may not see
};

const RestrictedUser restrictedUsers[] = {
    {"HRUSER", "Hr#2022", "E00001", "COALESCE(EMPLOYEE.DEPARTMENT_CODE, '') = 'MGT' OR COALESCE(EMPLOYEE.HIDE_WAGE, '') = 'T'"},
    {"CLERK", "Clerk#2022", "E00002", "COALESCE(EMPLOYEE.DEPARTMENT_CODE, '') = 'FIN'"},
};

class MailRights : public mail_demo::MailDemo<> {
protected:
    void SetUp() override
    {
        mail_demo::MailDemo<>::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(server.start({})) << server.error().toStdString();
        exec(*conn, QStringLiteral("UPDATE EMAILPROFILE SET PORT_NO = :P, SSLMODE = 'None'"), {{"P", server.port()}});
        // The master account's store: one IR8A of the year for every employee.
        const QByteArray pdf = mail_demo::smallPdf(QStringLiteral("Form IR8A"));
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        exec(*conn, QStringLiteral("DELETE FROM E_IRAS"));
        exec(*conn, QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, REPORT) "
                                   "SELECT EMP_NO, '2022', '1', 'MASTER', :R FROM EMPLOYEE"),
             {{"R", pdf}});
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
    }
    void TearDown() override
    {
        form.reset();
        EXPECT_EQ(ui->pendingAnswers(), 0);
        mail_demo::MailDemo<>::TearDown();
    }

    void logIn(const RestrictedUser& user)
    {
        ASSERT_TRUE(LogInThroughDialog(*ui, *conn, context, QString::fromLatin1(user.id),
                                       QString::fromLatin1(user.password)))
            << ui->texts().join('|').toStdString();
        if (user.hidden) {
            ASSERT_FALSE(context.AccessFilter.trimmed().isEmpty() && context.HideWageFilter.trimmed().isEmpty());
        }
    }

    // The user's work rows with an address, less those the user may not see, read without the
    // program's filters.
    QStringList visible(const RestrictedUser& user)
    {
        return column(*conn, QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = "
                                            "EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = :U AND COALESCE(EMAIL_AC_NO, '') <> '' "
                                            "AND NOT (%1) ORDER BY EMPLOYEE.EMP_NO")
                                 .arg(QString::fromLatin1(user.mayNotSee)),
                      {{"U", QString::fromLatin1(user.id)}});
    }

    QStringList listed() const
    {
        QStringList numbers;
        for (const distribution::EmailGridRow& r : form->model().grid().Rows)
            numbers << r.EmpNo;
        return numbers;
    }

    void openWindow()
    {
        form = std::make_unique<TFormEmail>(*conn, context);
        form->MailPauseMilliseconds = 0;
        form->FormShow();
    }

    testing_support::ScriptedUiGuard ui;
    testing_support::SmtpTestServer server;
    report::OutputGuard output;
    std::unique_ptr<TFormEmail> form;
};

TEST_P(MailRights, TheGridTheSelectAllCommandsAndThePreviewKeepToTheUsersEmployees)
{
    for (const RestrictedUser& user : restrictedUsers) {
        SCOPED_TRACE(user.id);
        logIn(user);
        const QStringList expected = visible(user);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_FALSE(expected.contains(QString::fromLatin1(user.hidden)));
        // Every work row of the user has a stored PDF: only the filters can leave one out.
        EXPECT_GT(column(*conn, QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = "
                                               "EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = :U AND EMPLOYEE.EMP_NO = :E"),
                         {{"U", context.UserId}, {"E", user.hidden}})
                      .size(),
                  0);

        openWindow();
        EXPECT_EQ(listed(), expected);
        EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();

        // Select All, both variants, with a condition that every employee meets.
        const distribution::EmployeeSelection first =
            distribution::SelectByQuery(*conn, context, QStringLiteral(" AND (EMPLOYEE.EMP_NO <> '')"));
        ASSERT_TRUE(first.Error.isEmpty()) << first.Error.toStdString();
        RecordingRunFeedback feedback;
        const distribution::EmployeeSelection second = distribution::SelectByQueryWithProgress(
            *conn, context, QStringLiteral(" AND (EMPLOYEE.EMP_NO <> '')"), feedback);
        ASSERT_TRUE(second.Error.isEmpty()) << second.Error.toStdString();
        for (const QStringList& selected : {first.EmpNos, second.EmpNos}) {
            EXPECT_FALSE(selected.contains(QString::fromLatin1(user.hidden)));
            for (const QString& number : expected)
                EXPECT_TRUE(selected.contains(number)) << number.toStdString();
        }

        // The preview of a listed employee writes the PDF; of the hidden one, nothing.
        QTemporaryDir folder;
        const distribution::PreviewFiles shown =
            distribution::WritePreviewFiles(*conn, context, expected.first(), folder.path());
        EXPECT_EQ(shown.Paths.size(), 1);
        const distribution::PreviewFiles hidden =
            distribution::WritePreviewFiles(*conn, context, QString::fromLatin1(user.hidden), folder.path());
        EXPECT_TRUE(hidden.Error.isEmpty()) << hidden.Error.toStdString();
        EXPECT_TRUE(hidden.Paths.isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QString::fromLatin1(user.hidden) + "IR8A.pdf")));
        form.reset();
    }
}

TEST_P(MailRights, ARowKeptFromBeforeTheRightsChangedIsNeitherPreviewedNorMailedNorReported)
{
    for (const RestrictedUser& user : restrictedUsers) {
        SCOPED_TRACE(user.id);
        logIn(user);
        const QStringList expected = visible(user);
        ASSERT_GE(expected.size(), 1);
        const QString hidden = QString::fromLatin1(user.hidden);
        // The grid as it stood without the user's filters: the hidden employee's row is there.
        const shell::WorkingContext restricted = context;
        context.AccessFilter.clear();
        context.HideWageFilter.clear();
        openWindow();
        ASSERT_TRUE(listed().contains(hidden));
        context = restricted;

        const auto& rows = form->model().grid().Rows;
        int hiddenRow = -1;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            if (rows[static_cast<size_t>(r)].EmpNo == hidden)
                hiddenRow = r;
        ASSERT_GE(hiddenRow, 0);
        form->wwDBGrid1->setCurrentIndex(form->model().index(hiddenRow, 1));
        form->Preview1Click();
        EXPECT_TRUE(form->PreviewFiles.isEmpty()) << form->PreviewFiles.join('|').toStdString();
        EXPECT_TRUE(ui->openedDocuments.isEmpty());

        form->wwDBGrid1->clearSelection();
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const QString number = rows[static_cast<size_t>(r)].EmpNo;
            if (number == hidden || number == expected.first())
                form->wwDBGrid1->selectionModel()->select(form->model().index(r, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ASSERT_EQ(form->selectedEmployees().size(), 2);

        const qsizetype mailedBefore = server.messages().size();
        ui->answer(ui::Answer::Yes, QStringLiteral("Send the IRAS Document?"));
        form->mpSendBySmtpClick();
        QStringList recipients;
        for (const testing_support::ReceivedMail& mail : server.messages().mid(mailedBefore))
            recipients << mail.recipients;
        EXPECT_EQ(recipients, QStringList{expected.first() + QStringLiteral("@demo.test")}) << ui->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = :U AND EMPSTATUS = 'I' "
                                               "ORDER BY EMP_NO"),
                         {{"U", context.UserId}}),
                  QStringList{expected.first()});

        // The e-mail report and the checking listing name no employee the user may not see, even
        // with the hidden one marked sent by an earlier run.
        exec(*conn, QStringLiteral("UPDATE EMPSERV SET EMPSTATUS = 'I' WHERE USERID = :U"), {{"U", context.UserId}});
        distribution::EmailReport report;
        QString error;
        ASSERT_TRUE(report.Load(*conn, context, context.CompanyName, QStringLiteral("t"), &error)) << error.toStdString();
        const QStringList reported = report.ppReportEmail.render().textsOf("txtEMP_NO");
        EXPECT_FALSE(reported.contains(hidden));
        for (const QString& number : expected)
            EXPECT_TRUE(reported.contains(number)) << number.toStdString();
        distribution::MailCheckingListing listing;
        ASSERT_TRUE(listing.Load(*conn, context, {expected.first(), hidden}, false, QStringLiteral("2023"),
                                 context.CompanyName, QDate(2023, 1, 15), &error))
            << error.toStdString();
        EXPECT_EQ(listing.ppReport2.render().textsOf("txtemp_no"), QStringList{expected.first()});
        ui->clear();
        output->requests.clear();
        form.reset();
    }
}

TEST_P(MailRights, GeneratedPasswordsReachOnlyTheEmployeesTheUserMaySee)
{
    const RestrictedUser users[] = {restrictedUsers[0], restrictedUsers[1], {"MASTER", "Master#2022", nullptr, "1 = 0"}};
    for (const RestrictedUser& user : users) {
        SCOPED_TRACE(user.id);
        logIn(user);
        // Every password marked, so that a new one shows whoever drew it.
        exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET E_PASS = 'before'"));
        const QString changed = QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE E_PASS <> 'before' ORDER BY EMP_NO");
        // Addresses and stored PDFs do not count: every employee of the user's rights gets one.
        const QStringList expected =
            user.hidden ? column(*conn, QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN EMPSERV ON "
                                                       "EMPSERV.EMP_NO = EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = :U "
                                                       "AND NOT (%1) ORDER BY EMPLOYEE.EMP_NO")
                                                .arg(QString::fromLatin1(user.mayNotSee)),
                                 {{"U", context.UserId}})
                        : column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"));
        ASSERT_FALSE(expected.isEmpty());
        if (user.hidden) {
            ASSERT_FALSE(expected.contains(QString::fromLatin1(user.hidden)));
        }

        openWindow();
        ui->answer(ui::Answer::Yes, QStringLiteral("It will overwrites all the passwords, Continue?"));
        form->GeneratePasswordforallemployees1Click();
        EXPECT_EQ(column(*conn, changed).join(QLatin1Char(',')).toStdString(), expected.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(ui->messages().join(QLatin1Char('|')).toStdString(),
                  QStringLiteral("%1 Mail Passwords generated.").arg(expected.size()).toStdString());
        ui->clear();
        form.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, MailRights, KOVRA_BOTH_DEMO_KINDS);

} // namespace
