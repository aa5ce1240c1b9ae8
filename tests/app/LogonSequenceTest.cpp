// The logon from the picker to the main window and back, over the demo installation.
#include "app/LogonSequence.h"

#include "shell/ui/FormMsg.h"
#include "platform/settings/PrivateSettings.h"
#include "payroll/DemoBuilder.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/db/Db.h"
#include "shell/DbHelpers.h"
#include "shell/ui/FormLogin.h"
#include "shell/ui/FormUpdate.h"
#include "shell/ui/LookupDialog.h"
#include "app/FormACQuery.h"
#include "app/FormCompany.h"
#include "app/FormMain.h"
#include "app/FormQuery.h"
#include "app/FormQueryOp.h"
#include "app/MainCommands.h"
#include "app/PickerGlobals.h"
#include "setup/ui/FormParam.h"
#include "common/RunFeedback.h"
#include "payroll/DemoCompanyWriter.h"
#include "shell/SchemaUpgrade.h"
#include "submission/ui/FormIRASAPI.h"
#include "support/CloseThroughWindow.h"
#include "support/FakeAuthority.h"
#include "support/LoginAnswer.h"
#include "support/SqlHelpers.h"
#include "support/DemoCompany.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WriteLockHolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedUiGuard;

// Snapshot of the main window taken by answerMainWindow while the dialog is still open. The values
// are copied out because the tests check them after the Logon press has returned, when the window
// may already hold other values.
struct MainWindowSeen {
    QString caption;
    QStringList panels;
    QString queryName;
    // Starts as the opposite of what the logon test expects, so a main window that never opened
    // fails the check instead of passing by default. The -1 below works the same way: no real
    // count can equal it.
    bool pickerVisible = true;
    int employeeCount = -1;
};

// Each test gets its own demo installation of the kind given by the test parameter, and a picker
// standing on its demo company. A test queues the answers to the coming dialogs first and then
// presses Logon: the press runs the dialogs modally and returns only when they are closed.
class LogonSequenceTest : public ::testing::TestWithParam<db::Kind> {
protected:
    void SetUp() override
    {
        freeTables = GetParam() == db::Kind::FreeTables;
        // The company as the payroll application leaves it: the first logon upgrades it.
        payroll::DemoOptions payrollAlone;
        payrollAlone.beforeUpgrade = true;
        // The installation must exist before the scope built on it, and both before the picker,
        // which finds its companies in that installation. Should one of these assertions fail, the
        // test body is skipped but TearDown still runs, with the picker still null.
        installation = std::make_unique<testing_support::DemoCompany>(GetParam(), payrollAlone);
        ASSERT_TRUE(installation->ok()) << installation->error().toStdString();
        scope = std::make_unique<testing_support::DemoScope>(*installation);
        summary = installation->summary();
        payroll::DemoOptions options;
        options.freeTables = freeTables;
        const QString code = installation->code();
        // Finds the demo's own description of the highlighted company by its code. The tests take
        // the expected staff and the administrator's password from it, so expected values don't
        // come from the database the logon has just written.
        for (const payroll::DemoCompany& c : payroll::demoCompanies(options))
            if (c.code == code)
                demo = std::make_unique<payroll::DemoCompanyWriter>(c);
        picker = std::make_unique<TFormCompany>();
        picker->show();
        selectCompany(code);
    }

    void TearDown() override
    {
        // The main window outlives a logon and is reused by the next one, so it has to be deleted
        // here. Without that and the reset to null, a later test would start with a window of an
        // earlier installation, and the checks that FormMain is null would fail.
        delete FormMain;
        FormMain = nullptr;
        FreeFormMsg();
        picker.reset();
        // The two connections are shared by the whole program. They are closed after the windows
        // that work with them are gone, and before the installation with its database files is
        // destroyed.
        AdsConnection1().disconnect();
        AdsConnection2().disconnect();
    }

    QString companyCode() const { return freeTables ? QStringLiteral("DEMOFT") : QStringLiteral("DEMO"); }
    // The SQLite file of the company the picker has highlighted.
    QString companyFile() const
    {
        // For a dictionary company the path is the SQLite file itself. For free tables it is a
        // folder, and the tables lie together in one file inside it.
        const QString path = TFormCompany::companyDbPathFor(companyCode());
        return freeTables ? path + QStringLiteral("/FREETABLES.sqlite") : path;
    }

    void selectCompany(const QString& code)
    {
        // The row is looked up by code because its position depends on the installation. An
        // unknown code moves nothing, and the assertion below then reports that the picker still
        // stands on another company.
        for (int row = 0; row < static_cast<int>(picker->TableMCompany->rows().size()); ++row)
            if (picker->TableMCompany->rows().at(row).code == code)
                picker->setCurrentRow(row);
        ASSERT_EQ(picker->currentCompanyCode(), code);
    }

    // Queues the answer to the next login dialog. It has to be called before the Logon press and
    // before answerMainWindow, since the queued answers are used up in the order in which the
    // dialogs open.
    void answerLogin(const QString& id, const QString& password) { AnswerLogin(*ui, id, password); }

    // Queues the answer to the main window: record what it shows, run the test's own work in it,
    // then close it. The snapshot is held by reference and must live until the Logon press
    // returns, while the work is copied into the handler.
    void answerMainWindow(MainWindowSeen& seen, std::function<void(TFormMain&)> work = {})
    {
        ui->onDialog([this, &seen, work](QDialog& d) {
            // The cast to a reference throws if another dialog opens at this point, so a wrong
            // order of dialogs cannot go unnoticed.
            auto& m = dynamic_cast<TFormMain&>(d);
            seen.caption = m.windowTitle();
            for (int i = 0; i < 4; ++i)
                seen.panels << m.panelText(i);
            seen.queryName = m.Context.QueryName;
            seen.pickerVisible = picker->isVisible();
            seen.employeeCount = m.employeeCount();
            // The work runs after the snapshot. What it changes, such as the query name "STAFF" in
            // the first test, therefore doesn't appear in the recorded values.
            if (work)
                work(m);
            // Closing the window with Rejected ends its modal run and brings control back to the
            // picker.
            return int(QDialog::Rejected);
        });
    }

    // Runs on the application's own connection, so a Logon press has to have opened it first. For
    // changes before the logon use adminExec. A failed assertion leaves only this helper, and the
    // calling test goes on.
    void exec(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(AdsConnection1());
        q.setSql(sql);
        q.bindAll(binds);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
    }

    // Returns the first column of the first row, read through the application's connection. It
    // uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function that
    // returns nothing.
    QVariant scalar(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(AdsConnection1());
        q.setSql(sql);
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        return q.value(0);
    }

    // A statement on the demo company through a connection of our own, as its administrator.
    void adminExec(const QString& sql)
    {
        // The connection has its own name and is opened and closed within the call, so the data
        // can be prepared before a logon without touching the state of AdsConnection1. It goes to
        // the company of companyCode(), whichever row the picker stands on.
        db::Connection c(QStringLiteral("test-admin"));
        c.setKind(GetParam());
        c.setConnectPath(TFormCompany::companyDbPathFor(companyCode()));
        c.setUserName(QString::fromLatin1(db::AdminUser));
        c.setPassword(demo->adminPassword());
        ASSERT_TRUE(c.connect()) << c.lastError().toStdString();
        {
            // The inner block destroys the query before the connection it belongs to is closed.
            db::Query q(c);
            q.setSql(sql);
            ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
        }
        c.disconnect();
    }

    // Employees employed at some time in 2022, counted from the demo's own staff list.
    int staffOf2022() const
    {
        int n = 0;
        for (const payroll::StaffMember& s : demo->staff()) {
            const QDate last = s.lastPaymentDate();
            // Both ends of the year count. Someone hired on 31 December 2022 is in, and so is
            // someone last paid on 1 January 2022, but a last payment on 31 December 2021 is out.
            // An invalid last date means that the employment has no end yet.
            if (s.terms.hired <= QDate(2022, 12, 31) && (!last.isValid() || last >= QDate(2022, 1, 1)))
                ++n;
        }
        return n;
    }

    bool freeTables = false;  // DEMOFT of the free-table demo instead of DEMO
    // Declared before the scope, which is built from a reference to it. Members are destroyed in
    // reverse order, so the scope ends while the installation still exists.
    std::unique_ptr<testing_support::DemoCompany> installation;
    std::unique_ptr<testing_support::DemoScope> scope;
    ScriptedUiGuard ui;
    payroll::DemoSummary summary;
    std::unique_ptr<payroll::DemoCompanyWriter> demo;
    std::unique_ptr<TFormCompany> picker;
};

// Scenarios of the dictionary installation alone: its multi-company demo and the API submission.
class DictionaryLogonTest : public LogonSequenceTest {};

// Logs on twice in a row. The first run leaves a changed query name behind, and the second must
// find the same window object with the selection back at "ALL".
TEST_P(LogonSequenceTest, MasterLogonShowsMainWindowAndReturnsToPicker)
{
    MainWindowSeen first;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(first, [](TFormMain& m) { m.Context.QueryName = "STAFF"; });
    picker->BitBtn3Click();

    ASSERT_NE(FormMain, nullptr);
    // The expected company name and registration number are read from the 2022 row after the
    // logon. The caption names the year of assessment, one year after the year of income: 2023 for
    // 2022.
    const QString company = scalar("SELECT COMPANY FROM PAYPARA1 WHERE YEAR = '2022'").toString();
    const QString coReg = scalar("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'").toString();
    EXPECT_EQ(first.caption, "2023 ASSESSMENT FOR YEAR 2022 INCOME.  [" + company + "]");
    EXPECT_EQ(first.panels, (QStringList{"User ID :MASTER", "Emp Size : " + QString::number(staffOf2022()),
                                         "Query: ALL", "Company Registration No. : " + coReg}));
    EXPECT_EQ(first.employeeCount, staffOf2022());
    // The equality above would also hold if both counts were zero. The lower bound makes sure that
    // a real staff was counted.
    EXPECT_GT(first.employeeCount, 30);
    EXPECT_FALSE(first.pickerVisible);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(FormLogin, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();

    // Remembered to show that the second logon reuses this window instead of building another one.
    TFormMain* window = FormMain;
    MainWindowSeen second;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(second);
    picker->BitBtn3Click();
    EXPECT_EQ(FormMain, window);
    EXPECT_EQ(second.queryName, "ALL");
    EXPECT_EQ(second.panels.value(2), "Query: ALL");
    // Two logons with two dialogs each, the login and the main window, and nothing in between.
    EXPECT_EQ(ui->dialogTitles.size(), 4u);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

// The first logon brings the company to a state with API settings. The test then spoils the three
// rows in three ways, with an old value, a missing row and a filled-in secret, and the second
// logon has to put each of them right.
TEST_P(LogonSequenceTest, LogonWritesApiSettingsAndClearsFurnitureOfEmptyResidences)
{
    MainWindowSeen seen;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(seen);
    picker->BitBtn3Click();
    exec("UPDATE IRASAPI_SETUP SET PARAMETER = 'old' WHERE CODE = 'API_URL'");
    exec("DELETE FROM IRASAPI_SETUP WHERE CODE = 'API_CLIENTID'");
    exec("UPDATE IRASAPI_SETUP SET PARAMETER = 'leaked' WHERE CODE = 'API_CLIENTSECRET'");

    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(seen);
    picker->BitBtn3Click();
    // The expected address and client id come from the private settings, from which the logon
    // copies them. The secret is not copied: its row may hold null or an empty text, but no value.
    const QMap<QString, QString> settings = payroll::demoPrivateSettings();
    EXPECT_EQ(scalar("SELECT PARAMETER FROM IRASAPI_SETUP WHERE CODE = 'API_URL'").toString(),
              settings.value(PrivateSettings::ApiUrl));
    EXPECT_EQ(scalar("SELECT PARAMETER FROM IRASAPI_SETUP WHERE CODE = 'API_CLIENTID'").toString(),
              settings.value(PrivateSettings::ApiClientId));
    EXPECT_TRUE(scalar("SELECT PARAMETER FROM IRASAPI_SETUP WHERE CODE = 'API_CLIENTSECRET'").isNull() ||
                scalar("SELECT PARAMETER FROM IRASAPI_SETUP WHERE CODE = 'API_CLIENTSECRET'").toString().isEmpty());
    // Three codes, three rows: the updated row was changed in place, and the deleted one was added
    // back just once.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM IRASAPI_SETUP").toInt(), 3);
}

TEST_P(LogonSequenceTest, DemoEmployeesGetTheirWorkRows)
{
    // Emptying the work table first proves that the rows counted below were written by this logon
    // and were not delivered with the demo.
    adminExec("DELETE FROM EMPSERV");
    MainWindowSeen seen;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(seen);
    picker->BitBtn3Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'MASTER'").toInt(), staffOf2022());
    int checked = 0;
    for (const payroll::StaffMember& s : demo->staff()) {
        // The first four members of the staff list are enough to check the formulas. Each of them
        // must have a work row and at least one salary row dated up to the end of 2022, or the
        // assertions below stop the test.
        if (checked == 4)
            break;
        ++checked;
        SCOPED_TRACE(s.empNo.toStdString());
        db::Query q(AdsConnection1());
        q.setSql("SELECT * FROM EMPSERV WHERE EMP_NO = :NO AND USERID = 'MASTER'");
        q.bind("NO", s.empNo);
        ASSERT_TRUE(q.open());
        ASSERT_FALSE(q.eof());
        // The age counts years and twelfths of a year from the birth month, and the day plays no
        // part. Born in July 1980: 2022 - 1980 = 42, and 7 * 100 / 12 = 58.33 rounds to 58, which
        // gives 42.58.
        const double age = (2022 - s.terms.dob.year()) + std::round(s.terms.dob.month() * 100.0 / 12.0) / 100.0;
        EXPECT_DOUBLE_EQ(q.asDouble("AGE"), age);
        // Without a termination date the service runs through 31 December 2022, and that day is
        // counted as well. Hired on 1 January 2022 gives 364 + 1 = 365 days. With a termination
        // date the plain difference is used, without the extra day.
        const qint64 days = s.terms.terminated.isValid() ? s.terms.hired.daysTo(s.terms.terminated)
                                                         : s.terms.hired.daysTo(QDate(2022, 12, 31)) + 1;
        // A negative span counts as zero days. 365 days give 12 months and 1.00 years. Hired on 1
        // January and terminated on 31 December 2022 is 364 days, so 364 * 12 / 365 = 11.9671
        // months, which still rounds to 1.00 years.
        const double months = std::round(std::max<qint64>(days, 0) * 12.0 / 365.0 * 10000.0) / 10000.0;
        EXPECT_DOUBLE_EQ(q.asDouble("LEN_OF_SVS_MTH"), months);
        EXPECT_DOUBLE_EQ(q.asDouble("LEN_OF_SVS_YRS"), std::round(months / 12.0 * 100.0) / 100.0);
        db::Query p(AdsConnection1());
        // The salary in force at the end of 2022 is the newest row dated no later than that day.
        // When two rows share a date, the higher ID wins. Only the first row of this result is
        // compared.
        p.setSql("SELECT * FROM EMP_PROS WHERE EMP_CODE = :NO AND PAY_EFFECTIVE_DATE <= '2022-12-31' "
                 "ORDER BY PAY_EFFECTIVE_DATE DESC, ID DESC");
        p.bind("NO", s.empNo);
        ASSERT_TRUE(p.open());
        ASSERT_FALSE(p.eof());
        EXPECT_DOUBLE_EQ(q.asDouble("NEW_SALARY"), p.asDouble("NEW_SALARY"));
        EXPECT_DOUBLE_EQ(q.asDouble("OLD_SALARY"), p.asDouble("OLD_SALARY"));
        EXPECT_EQ(q.asString("PAYMENT_DATE"), p.asString("PAY_EFFECTIVE_DATE"));
        EXPECT_EQ(q.asString("COMPANY"), p.asString("COMPANY"));
        // A salary row with a blank occupation falls back to the occupation in the staff record.
        EXPECT_EQ(q.asString("OCCUPATION"),
                  p.asString("OCCUPATION").trimmed().isEmpty() ? s.occupation : p.asString("OCCUPATION"));
    }
}

TEST_P(LogonSequenceTest, UserWithoutAccessEndsTheProgram)
{
    // Looks for a demo user who has neither granted nor denied rights, by that property and not by
    // a fixed name. Of several matches the last one is used.
    const payroll::DemoUser* viewer = nullptr;
    for (const payroll::DemoUser& u : payroll::demoUsers())
        if (u.granted.isEmpty() && u.denied.isEmpty())
            viewer = &u;
    ASSERT_NE(viewer, nullptr);
    // With the work table empty, the count of zero at the end shows that the refused logon stopped
    // before it wrote work rows for this user.
    adminExec("DELETE FROM EMPSERV");
    answerLogin(viewer->id, viewer->password);
    // Only the login has a queued answer, because the access check must end the logon before a
    // main window opens. The program then asks to quit with code 0 and leaves the picker hidden.
    picker->BitBtn3Click();
    EXPECT_EQ(ui->messages(), QStringList{QString::fromLatin1(NoAccessText)});
    EXPECT_EQ(ui->quitCode, 0);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(FormLogin, nullptr);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMPSERV WHERE USERID = :U", {{"U", viewer->id}}).toInt(), 0);
}

// The user shares the support account's ID but has a password of his own. The test shows that the
// built-in rights follow the support password and not the name alone.
TEST_P(LogonSequenceTest, PayrollUserNamedLikeSupportGetsNoBuiltInRights)
{
    // The demo's CUSTOM rows switch both customer sub-menus on for its users. With them gone, a
    // sub-menu can be visible only through the account's own rights.
    adminExec("DELETE FROM CUSTOM");
    adminExec("INSERT INTO PASS (ID, PASSWORD, UID, HIDEWAGE, VIEWDATA, QUERY) VALUES ('OVERLORD', 'own-pw', 99, 'N', 'N', 'F')");
    const QStringList subMenus{"IR8A Report|E- IRAS (For Email / Web Report)", "IR8A Report|Archive and Manifest File"};
    // Logs on under the shared ID with the given password and returns which of the two sub-menus
    // the main window shows. The local snapshot may be held by reference here because the press
    // below finishes before the lambda returns.
    auto logonAs = [&](const QString& password) {
        QStringList shown;
        MainWindowSeen seen;
        answerLogin("OVERLORD", password);
        answerMainWindow(seen, [&](TFormMain& m) {
            for (const QString& sub : subMenus)
                if (m.commands().isVisible(sub))
                    shown << sub;
        });
        picker->BitBtn3Click();
        return shown;
    };

    // No PASSTBL rows: the logon's access check refuses him.
    answerLogin("OVERLORD", "own-pw");
    picker->BitBtn3Click();
    EXPECT_EQ(ui->messages(), QStringList{QString::fromLatin1(NoAccessText)});
    EXPECT_EQ(ui->quitCode, 0);

    // A single access row is enough to pass the check that has just refused him. It must bring him
    // into the main window without opening either customer sub-menu.
    adminExec("INSERT INTO PASSTBL (ID, MENU, ACCESS) VALUES ('OVERLORD', 'PayHistory1', 1)");
    ui->clear();
    // The refused logon has hidden the picker, so it is shown again before the next press.
    picker->show();
    EXPECT_EQ(logonAs("own-pw"), QStringList());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(FormMain->Context.UserId, "OVERLORD");

    // The support account itself sees both customer sub-menus.
    EXPECT_EQ(logonAs(payroll::demoPasswords().support), subMenus);
}

TEST_P(LogonSequenceTest, EmptyIrasContactsCloseBackToThePicker)
{
    // The contact fields are emptied with a mixture of null and empty text, as both have to count
    // as not filled in.
    adminExec("UPDATE IR8APARA SET AUTHORISED_PERSON = NULL, DESIGNATION = '', EMAIL_ADDR = NULL WHERE YEAR = '2022'");
    answerLogin("MASTER", payroll::demoMasterPassword());
    // The title carries the registration number of the demo company, which differs between the two
    // kinds of installation.
    const QString title = QStringLiteral("IRAS Parameter Setup - [ %1 ]")
                              .arg(GetParam() == db::Kind::FreeTables ? "200812345D" : "199901234K");
    // The user gives an address but no person, and leaves through the item-5 question's "No".
    ui->onDialog([this, title](QDialog& d) {
        auto& f = dynamic_cast<TFormParam&>(d);
        EXPECT_EQ(f.windowTitle(), title);
        f.setValue("EMAIL_ADDR", "hr@kovra.com");
        // The answer has to be queued before FormCloseQuery, which asks the question while it
        // runs. Answering "No" lets the form close.
        ui->answer(ui::Answer::No, "Please ensure Item 5 is filled before proceeding!");
        EXPECT_TRUE(f.FormCloseQuery());
        return int(QDialog::Rejected);
    });
    picker->BitBtn3Click();
    EXPECT_EQ(ui->messages(), QStringList{"IRAS Parameter not defined!. Please update the setup."})
        << ui->messages().join('|').toStdString();
    // The main window never runs as a dialog here: after the login only the parameter form opens.
    // FormMain does exist, but it has been asked to close.
    EXPECT_EQ(ui->dialogTitles, (std::vector<QString>{"Login Dialog", title}));
    EXPECT_TRUE(FormMain->closeRequested());
    EXPECT_TRUE(picker->isVisible());
    // The address typed into the form was not saved. COALESCE turns null into an empty text, so
    // either form of an empty field satisfies the check.
    EXPECT_EQ(scalar("SELECT COALESCE(EMAIL_ADDR, '') FROM IR8APARA WHERE YEAR = '2022'").toString(), QString());
}

TEST_P(LogonSequenceTest, LogoutAtTheLoginReturnsToThePickerWithoutWork)
{
    adminExec("DELETE FROM EMPSERV");
    // Leaves the login through its second button instead of BitBtn1Click, which logs on, and hands
    // back the result that the form itself has set.
    ui->onDialog([](QDialog& d) {
        auto& f = dynamic_cast<TFormLogin&>(d);
        f.BitBtn2Click();
        return f.result();
    });
    picker->BitBtn3Click();
    EXPECT_TRUE(picker->isVisible());
    // Counts the rows of all users, since no user has been logged on at this point.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMPSERV").toInt(), 0);
    EXPECT_EQ(FormLogin, nullptr);
}

TEST_P(LogonSequenceTest, MissingCompanyDatabaseKeepsThePicker)
{
    // The file is renamed only after SetUp has put the picker on the company, so the company is
    // still listed when Logon is pressed. The failure must show before the login: one message and
    // no dialog at all.
    QFile::rename(companyFile(), companyFile() + ".gone");
    picker->BitBtn3Click();
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_TRUE(ui->dialogTitles.empty());
}

// The %1 takes the stored payroll version as the user sees it, with two decimals: 9.2 is shown as
// "9.20".
const QString OutdatedDatabaseText =
    QStringLiteral("Current database Version is %1.\n"
                   "Your program is outdated. Kindly login to your Pendra8 application for database update before "
                   "login to IRAS.\nThank you.");

// The submitter program in the program folder, dated `stamp`.
void placeSubmitter(const QDateTime& stamp)
{
    const QString folder = paths::join(paths::programFolder(), "IRASAPI");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(paths::join(folder, "Kovrasys.IRASAPI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    // The content has to reach the disk before the time is set. A write that came later, when the
    // file is closed, would replace the wanted time with the current one.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
}

// The stamp is given as the user reads it, day first and with leading zeros, for example
// "01/03/2019 08:05:00".
QString outdatedSubmitterText(const QString& stamp)
{
    return "The Kovrasys.IRASAPI.exe dated " + stamp + " is outdated. please contacts support for assistance!";
}

TEST_P(LogonSequenceTest, SubmitterDatedBeforeTheCutOffIsReported)
{
    ui->clear();
    // No submitter has been placed yet, and an absent program gives no warning.
    EXPECT_FALSE(WarnOutdatedSubmitter());
    struct Case {
        QDateTime stamp;
        QString shown;  // empty: no warning
    };
    // The cut-off is the start of 16 December 2020. One second earlier is reported and midnight
    // itself is not. The 2019 case also checks the leading zeros of day, month and hour.
    const std::vector<Case> cases = {
        {QDateTime(QDate(2020, 12, 15), QTime(23, 59, 59)), "15/12/2020 23:59:59"},
        {QDateTime(QDate(2020, 12, 16), QTime(0, 0, 0)), ""},
        {QDateTime(QDate(2019, 3, 1), QTime(8, 5, 0)), "01/03/2019 08:05:00"},
        {QDateTime(QDate(2023, 1, 9), QTime(12, 0, 0)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp.toString(Qt::ISODate).toStdString());
        ui->clear();
        placeSubmitter(c.stamp);
        EXPECT_EQ(WarnOutdatedSubmitter(), !c.shown.isEmpty());
        EXPECT_EQ(ui->messages(), c.shown.isEmpty() ? QStringList() : QStringList{outdatedSubmitterText(c.shown)});
    }
}

TEST_P(LogonSequenceTest, OutdatedSubmitterOnlyWarnsBeforeTheLogon)
{
    // Dated before the cut-off, so the warning must appear. It is the only message, and both
    // dialogs still open after it.
    placeSubmitter(QDateTime(QDate(2020, 12, 1), QTime(9, 30, 0)));
    MainWindowSeen seen;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(seen);
    picker->BitBtn3Click();
    EXPECT_EQ(ui->messages(), QStringList{outdatedSubmitterText("01/12/2020 09:30:00")});
    EXPECT_EQ(ui->dialogTitles.size(), 2u);
    EXPECT_EQ(seen.panels.value(0), "User ID :MASTER");
}

TEST_P(LogonSequenceTest, PayrollVersionOtherThan928WarnsAndTheLogonGoesOn)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Any version but 9.28 warns, whether lower or higher. A null text stands for the case in
    // which no warning is expected.
    for (const Case& c : {Case{"9.27", "9.27"}, Case{"9.29", "9.29"}, Case{"9.2", "9.20"}, Case{"9.28", nullptr}}) {
        SCOPED_TRACE(c.stored);
        // The version goes into the statement as a bare number, so 9.2 is stored without its
        // second decimal and the message has to add it.
        adminExec(QStringLiteral("UPDATE PAYPARA SET VERSION = %1").arg(c.stored));
        ui->clear();
        // Titles pile up over the rounds of the loop. Clearing them lets the count of two below
        // refer to this logon alone.
        ui->dialogTitles.clear();
        MainWindowSeen seen;
        answerLogin("MASTER", payroll::demoMasterPassword());
        answerMainWindow(seen);
        picker->BitBtn3Click();
        EXPECT_EQ(ui->messages(), c.shown ? QStringList{OutdatedDatabaseText.arg(c.shown)} : QStringList());
        EXPECT_EQ(ui->dialogTitles.size(), 2u);
        EXPECT_EQ(seen.panels.value(0), "User ID :MASTER");
    }
}

// The cases run through all four combinations: the mode is on only for the company with several
// pay companies and only while COMDLL.DLL is present. They share one installation, so each case
// sets up both conditions afresh.
TEST_P(DictionaryLogonTest, MultiCompanyModeNeedsComdllAndSeveralPayCompanies)
{
    struct Case {
        const char* company;
        bool comdll;
        bool multi;
    };
    const QString comdll = paths::join(paths::programFolder(), "COMDLL.DLL");
    const std::vector<Case> cases = {
        {"DEMO", true, false}, {"MULTI", true, true}, {"MULTI", false, false}, {"DEMO", false, false}};
    TFormMain* window = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.company) + (c.comdll ? " with COMDLL.DLL" : " without COMDLL.DLL"));
        // Removes what the previous case left. The result is ignored, since in the first round
        // there is nothing to remove. An empty file is enough to count as present.
        QFile::remove(comdll);
        if (c.comdll) {
            QFile f(comdll);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        selectCompany(c.company);
        // Starts as the opposite of the expected value, so a handler that never ran cannot pass
        // the comparison.
        bool multi = !c.multi;
        QStringList queryItems;
        MainWindowSeen seen;
        answerLogin("MASTER", payroll::demoMasterPassword());
        answerMainWindow(seen, [&](TFormMain& m) {
            multi = m.Context.MultiCompany;
            queryItems = m.commands().visibleItems("&Query");
        });
        picker->BitBtn3Click();
        // Empty panels mean that the main window was never reached. Stopping here reports the
        // messages shown instead of a row of misleading mismatches.
        ASSERT_FALSE(seen.panels.isEmpty()) << ui->messages().join('|').toStdString();
        EXPECT_EQ(multi, c.multi);
        EXPECT_EQ(queryItems.contains("Select Company"), c.multi);
        EXPECT_EQ(queryItems.contains("&Parameter - Company Selection"), c.multi);
        // One main window for the run, whichever company is logged on to.
        if (window) {
            EXPECT_EQ(FormMain, window);
        }
        window = FormMain;
    }
}

TEST_P(LogonSequenceTest, LockedCompanyDatabaseReturnsToThePickerWithTheDriversMessage)
{
    // The wait for a lock is cut to 100 ms so that the refused logon fails quickly. The old value
    // is put back after the second logon because the connection is shared with the other tests.
    const int previousTimeout = AdsConnection1().busyTimeout();
    AdsConnection1().setBusyTimeout(100);
    {
        // Another program holds the write lock of the company database.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "logon-test-locker");
        other.setDatabaseName(companyFile());
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        QSqlQuery lock(other);
        // An exclusive transaction keeps other connections from reading as well as writing, so the
        // logon fails before it can show the login dialog.
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE")) << lock.lastError().text().toStdString();

        picker->BitBtn3Click();
        ASSERT_EQ(ui->messages().size(), 1) << ui->messages().join('|').toStdString();
        EXPECT_TRUE(ui->messages().first().contains("database is locked")) << ui->messages().first().toStdString();
        EXPECT_TRUE(picker->isVisible());
        EXPECT_TRUE(ui->dialogTitles.empty());
        EXPECT_EQ(FormMain, nullptr);

        ASSERT_TRUE(lock.exec("ROLLBACK"));
        // The query is released before its connection is closed, so that nothing keeps the
        // database open when the second logon comes.
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase("logon-test-locker");

    // Once the other program lets go, the same company logs on.
    ui->clear();
    MainWindowSeen seen;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(seen);
    picker->BitBtn3Click();
    AdsConnection1().setBusyTimeout(previousTimeout);
    EXPECT_EQ(seen.panels.value(0), "User ID :MASTER");
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

} // namespace

namespace {

TEST_P(LogonSequenceTest, MainWindowCommandsFollowTheirRules)
{
    MainWindowSeen seen;
    // Filled inside the main window and checked after it has closed, because the menus and panels
    // are to be seen as they are while the window runs.
    QStringList queryItems, submissionItems, reportSubMenus;
    QString panelAfterCancel, filterAfterCancel, nameAfterCancel;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(seen, [&](TFormMain& m) {
        TMainCommands& c = m.commands();
        queryItems = c.visibleItems("&Query");
        submissionItems = c.visibleItems("4.) e-Submission");
        for (const char* sub : {"IR8A Report|E- IRAS (For Email / Web Report)", "IR8A Report|Archive and Manifest File"})
            if (c.isVisible(QString::fromLatin1(sub)))
                reportSubMenus << QString::fromLatin1(sub);
        // Every command is reached by its own path, and every runnable item has something to run.
        QSet<QString> paths;
        for (const TMainCommands::Command& command : c.commands()) {
            if (command.kind == TMainCommands::Kind::Separator)
                continue;
            // Commands are started by their path, so two with the same path could not be told
            // apart. Separators carry no command and are left out.
            EXPECT_FALSE(paths.contains(command.path)) << command.path.toStdString();
            paths.insert(command.path);
            if (command.kind == TMainCommands::Kind::Item || command.kind == TMainCommands::Kind::Button) {
                EXPECT_TRUE(bool(command.run)) << command.path.toStdString();
            }
        }
        EXPECT_FALSE(c.execute("No Such Command"));
        // A selection that is in force, then a cancelled choice of another one.
        m.Context.QueryName = "PREV";
        // Puts a selection in force by hand, in the context and in the status bar alike.
        // Cancelling the query dialog must leave all three values as they were.
        m.Context.QueryFilter = m.Context.SelectionFilter = " and (EMPLOYEE.EMP_NO = 'X')";
        m.setPanelText(2, "Query : PREV");
        ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
        // The result says that a command was found and run, not that the user finished it: it is
        // true here although the dialog is cancelled, and false for the unknown command above.
        EXPECT_TRUE(c.execute("&Query|Query Selection"));
        panelAfterCancel = m.panelText(2);
        filterAfterCancel = m.Context.SelectionFilter;
        nameAfterCancel = m.Context.QueryName;
    });
    picker->BitBtn3Click();
    const bool api = FormMain->Context.ApiRight == "T";
    // The master account's API right follows the IRAS_API column of PASS.
    EXPECT_EQ(api, scalar("SELECT COUNT(*) FROM pragma_table_info('PASS') WHERE UPPER(name) = 'IRAS_API'").toInt() == 1);
    // The "-" is a separator. The commands for choosing a company are absent, as this company is
    // not in multi-company mode.
    EXPECT_EQ(queryItems, (QStringList{"Query Expert", "Query Selection", "Adhoc Query", "Quick Search By NRIC", "-"}));
    QStringList expectedSubmission{"Income Tax Format", "Crimson Logic Format", "IRAS File Checker",
                                   "Cancellation of IRAS API Submission"};
    // With the API right its command stands second, after "Income Tax Format"; without it the
    // other four close up.
    if (api)
        expectedSubmission.insert(1, "IRAS AIS API Submission");
    EXPECT_EQ(submissionItems, expectedSubmission);
    // The demo's CUSTOM rows switch both customer sub-menus on.
    EXPECT_EQ(reportSubMenus.size(), 2) << reportSubMenus.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(panelAfterCancel, "Query : PREV");
    EXPECT_EQ(filterAfterCancel, " and (EMPLOYEE.EMP_NO = 'X')");
    EXPECT_EQ(nameAfterCancel, "PREV");
}

} // namespace

namespace {

// Runs three query commands in one main window, each replacing the selection before it, and
// records status bar and count after the first two while the window is still open.
TEST_P(LogonSequenceTest, QueryMenuCommandsSetTheSelectionAndStatusBar)
{
    MainWindowSeen seen;
    QString expertPanel, expertSize, adhocPanel, adhocFilter;
    int expertCount = -1;
    int mgtCount = -1;
    int adhocCount = -1;
    std::vector<QString> titles;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(seen, [&](TFormMain& m) {
        // Counted inside the window because it joins the work rows written by this logon. The date
        // limits are those of staffOf2022, narrowed to one department.
        mgtCount = scalar("SELECT COUNT(*) FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND "
                          "EMPSERV.USERID = 'MASTER' AND DEPARTMENT_CODE = 'MGT' AND HIRED_DATE <= '2022-12-31' AND "
                          "(LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= '2022-01-01')")
                       .toInt();
        // The query form, the code lookup and the form after it are queued in the order in which
        // they open. The lookup is opened from the first form's handler, so its answer has to be
        // waiting before the command starts.
        ui->onDialog([](QDialog& d) {
            auto& f = dynamic_cast<TFormQuery&>(d);
            f.CodeLookupClick();
            f.CloseClick();
            return f.result();
        });
        ui->onDialog([](QDialog& d) {
            auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
            EXPECT_TRUE(lookup.selectWhere("CODE", "MGT"));
            return int(QDialog::Accepted);
        });
        ui->onDialog([](QDialog& d) {
            auto& op = dynamic_cast<TFormQueryOp&>(d);
            op.CloseClick();
            return op.result();
        });
        EXPECT_TRUE(m.commands().execute("&Query|Query Expert"));
        expertPanel = m.panelText(2);
        expertSize = m.panelText(1);
        expertCount = m.employeeCount();

        // "Adhoc Query" replaces it with the highlighted employee alone.
        ui->onDialog([](QDialog& d) {
            auto& f = dynamic_cast<TFormACQuery&>(d);
            // The test picks the first row, whoever that is. The expected result is therefore
            // stated as a count of one and the start of the filter, not as a particular employee.
            f.highlightRow(0);
            f.UseQueryClick();
            return f.result();
        });
        EXPECT_TRUE(m.commands().execute("&Query|Adhoc Query"));
        adhocPanel = m.panelText(2);
        adhocFilter = m.Context.SelectionFilter;
        adhocCount = m.employeeCount();

        ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_TRUE(m.commands().execute("&Query|Quick Search By NRIC"));
        // Copied at the end of the work, so the last title belongs to the NRIC search just
        // cancelled.
        titles = ui->dialogTitles;
    });
    picker->BitBtn3Click();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    // Guards the comparisons below: with nobody in the department, an empty result would match as
    // well.
    ASSERT_GT(mgtCount, 0);
    EXPECT_EQ(expertPanel, "Query: MGT");
    EXPECT_EQ(expertCount, mgtCount);
    EXPECT_EQ(expertSize, "Emp Size : " + QString::number(mgtCount));
    EXPECT_EQ(adhocPanel, "Query : AD-HOC");
    EXPECT_TRUE(adhocFilter.startsWith("and  COALESCE(EMPLOYEE.EMP_NO, '') in ('")) << adhocFilter.toStdString();
    EXPECT_EQ(adhocCount, 1);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Quick Search By NRIC");
}

} // namespace

namespace {

// A command's path joins the menu caption and the item caption with a bar.
const QString ApiSubmission = QStringLiteral("4.) e-Submission|IRAS AIS API Submission");

// All three cases run inside one main window: an address opens the console, an empty address gives
// the message, and a registration number without a parameter row ends the command with neither.
TEST_P(DictionaryLogonTest, ApiSubmissionChecksTheContactEmailBeforeTheConsole)
{
    struct Case {
        const char* name;
        QString email;  // of the year's parameter row
        bool otherCoReg;
        QStringList shown;
        bool console;
    };
    const std::vector<Case> cases = {
        {"contact e-mail", "payroll@example.com", false, {}, true},
        {"no contact e-mail", "", false,
         {"Please fill up - Email address of contact person\nFrom menu : IRAS Settings -> Parameters "}, false},
        {"no parameter row", "payroll@example.com", true, {}, false},
    };
    std::vector<QStringList> seen;
    int consoles = 0;
    MainWindowSeen window;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(window, [&](TFormMain& m) {
        for (const Case& c : cases) {
            exec("UPDATE IR8APARA SET EMAIL_ADDR = :E WHERE YEAR = '2022'", {{"E", c.email}});
            const QString coReg = m.Context.CoReg;
            // A registration number that no row carries makes the search for the year's parameters
            // come up empty, although the address itself is filled in.
            if (c.otherCoReg)
                m.Context.CoReg = "NO-SUCH-REG";
            ui->clear();
            // The console's answer is queued only where the console is expected. A left-over
            // answer would otherwise be used up by the next dialog.
            if (c.console)
                ui->onDialog([&](QDialog& d) {
                    // Adds one only if the title is the console's, so another dialog in its place
                    // leaves the count at zero.
                    consoles += d.windowTitle() == QLatin1String("IRAS API Submission");
                    return int(QDialog::Rejected);
                });
            EXPECT_TRUE(m.commands().execute(ApiSubmission));
            seen.push_back(ui->messages());
            // Puts the real number back so that the next case doesn't inherit the false one.
            m.Context.CoReg = coReg;
        }
    });
    picker->BitBtn3Click();
    // If the main window was not reached, the list is shorter than the cases, and the loop below
    // must not index into it.
    ASSERT_EQ(seen.size(), cases.size()) << ui->messages().join('|').toStdString();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(seen[i], cases[i].shown) << cases[i].name;
    EXPECT_EQ(consoles, 1);
}

TEST_P(DictionaryLogonTest, ApiSubmissionInMultiCompanyModeNeedsOneRegistrationNumber)
{
    QFile comdll(paths::join(paths::programFolder(), "COMDLL.DLL"));
    // The file has to be there before the logon, which decides on the multi-company mode. Its
    // content is not needed.
    ASSERT_TRUE(comdll.open(QIODevice::WriteOnly));
    comdll.close();
    selectCompany("MULTI");
    QStringList shown;
    MainWindowSeen window;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(window, [&](TFormMain& m) {
        // A fatal assertion in here leaves only the handler. The list of messages then stays
        // empty, and the size check after the logon fails the test.
        ASSERT_TRUE(m.Context.MultiCompany);
        ui->clear();
        EXPECT_TRUE(m.commands().execute(ApiSubmission));
        shown = ui->messages();
    });
    picker->BitBtn3Click();
    // All companies are selected and they do not share one registration number.
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    // Only the beginning and the end of the message are fixed. The text between them is left open.
    EXPECT_TRUE(shown.first().startsWith("Company : ")) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().endsWith(" with different company registration number\nPlease check your Query Selected!"))
        << shown.first().toStdString();
}

// Back at the picker after a logon, the officer clicks another company on the picker, which is not
// the active window, and presses Logon. The activation the click brings runs the picker's set-up
// again; it may come before the button goes down (a window manager that activates on click, focus
// that follows the pointer), while it is down, or after the click (no window manager).
TEST_P(DictionaryLogonTest, TheLogonOpensTheCompanyClickedOnAPickerThatWasNotActive)
{
    // The three moments at which the activation can reach the picker in relation to the mouse
    // click. The outcome must be the same for each.
    enum class Activation { BeforePress, BeforeRelease, AfterClick };
    const struct {
        const char* name;
        Activation activation;
    } cases[] = {{"activated before the press", Activation::BeforePress},
                 {"activated between press and release", Activation::BeforeRelease},
                 {"activated after the click", Activation::AfterClick}};
    QWidget elsewhere;  // the window the officer was in meanwhile
    elsewhere.show();
    const auto activate = [](QWidget& window) {
        // The activation arrives as an event. Processing the events at once fixes the moment at
        // which the picker's set-up runs, on which the cases depend.
        window.activateWindow();
        QCoreApplication::processEvents();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectCompany("DEMO");
        MainWindowSeen onDemo;
        answerLogin("MASTER", payroll::demoMasterPassword());
        answerMainWindow(onDemo);
        picker->BitBtn3Click();
        // Each case starts from a finished logon to DEMO, so that MULTI can only come from the
        // click that follows.
        ASSERT_EQ(PickedCompanyCode, "DEMO") << ui->messages().join('|').toStdString();
        activate(elsewhere);
        ASSERT_FALSE(picker->isActiveWindow());

        int multiRow = -1;
        for (int row = 0; row < static_cast<int>(picker->TableMCompany->rows().size()); ++row)
            if (picker->TableMCompany->rows().at(row).code == "MULTI")
                multiRow = row;
        // Row 0 is where the set-up puts the picker. If MULTI stood there, a lost click would look
        // like a kept one. The starting value -1, for a company not found, fails here too.
        ASSERT_GT(multiRow, 0) << "MULTI must not be the row the set-up starts on";
        QWidget* viewport = picker->wwDBGrid1->viewport();
        // The cell's rectangle is given in the coordinates of the grid's viewport. It is mapped to
        // the picker because the mouse events go to the picker's window.
        const QRect cell = picker->wwDBGrid1->visualRect(picker->TableMCompany->index(multiRow, CompanyListModel::NameColumn));
        const QPoint at = viewport->mapTo(picker.get(), cell.center());
        QWindow* window = picker->windowHandle();
        ASSERT_NE(window, nullptr);
        if (c.activation == Activation::BeforePress)
            activate(*picker);
        // The events are sent to the native window and not to the grid, so Qt passes them on as it
        // does real input. Press and release are separate to let the activation fall between them.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        if (c.activation == Activation::BeforeRelease)
            activate(*picker);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        if (c.activation == Activation::AfterClick)
            activate(*picker);
        ASSERT_TRUE(picker->isActiveWindow());
        // The activation has run the set-up again by now, in whichever order. The clicked company
        // must still be the current one.
        EXPECT_EQ(picker->currentCompanyCode().toStdString(), "MULTI");

        // Stays empty if no main window opens, which the comparison below reports. The
        // connection's path is checked as well, since the code in the context alone would not
        // prove which database was opened.
        QString opened;
        MainWindowSeen onMulti;
        answerLogin("MASTER", payroll::demoMasterPassword());
        answerMainWindow(onMulti, [&](TFormMain& m) { opened = m.Context.ActiveCompanyCode; });
        testing_support::ClickThroughWindow(*picker, *picker->BitBtn3);
        EXPECT_EQ(opened.toStdString(), "MULTI") << ui->messages().join('|').toStdString();
        EXPECT_EQ(AdsConnection1().connectPath().toStdString(), TFormCompany::companyDbPathFor("MULTI").toStdString());
    }
}

// Return presses Logon in whatever state the picker is: also after a logon by a click on Logon, which
// gave the button the focus and then lost it to the Search box or the grid.
TEST_P(DictionaryLogonTest, ReturnInTheSearchBoxOrTheGridLogsOnAfterALogonByAClickOnLogon)
{
    selectCompany("DEMO");
    picker->activateWindow();
    QCoreApplication::processEvents();
    // Clicks through the picker's window, so that the target takes the focus as it would under the
    // user's hand.
    const auto clickOn = [this](QWidget& target, QPoint at) {
        QTest::mouseClick(picker->windowHandle(), Qt::LeftButton, Qt::NoModifier, target.mapTo(picker.get(), at));
    };
    MainWindowSeen clicked;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(clicked);
    // A direct call of BitBtn3Click would leave the focus where it was. Only a real click gives it
    // to the button, which is the state this test has to start from.
    testing_support::ClickThroughWindow(*picker, *picker->BitBtn3);
    ASSERT_EQ(clicked.panels.value(0), "User ID :MASTER") << ui->texts().join('|').toStdString();

    // Two places to move the focus to. The grid is clicked on the current row, so the click
    // doesn't change the selected company.
    const struct {
        const char* name;
        QWidget* widget;
        QPoint at;
    } places[] = {{"the Search box", picker->wwIncrementalSearch1, picker->wwIncrementalSearch1->rect().center()},
                  {"the grid, on the company", picker->wwDBGrid1->viewport(),
                   picker->wwDBGrid1->visualRect(picker->wwDBGrid1->currentIndex()).center()}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        ui->clear();
        clickOn(*place.widget, place.at);
        // Checks the starting state: the focus has left the button, yet the button must still be
        // the default one, because that is what makes Return press it.
        ASSERT_FALSE(picker->BitBtn3->hasFocus());
        EXPECT_TRUE(picker->BitBtn3->isDefault());
        MainWindowSeen returned;
        answerLogin("MASTER", payroll::demoMasterPassword());
        answerMainWindow(returned);
        testing_support::PressReturnThroughWindow(*picker);
        EXPECT_EQ(returned.panels.value(0), "User ID :MASTER") << ui->texts().join('|').toStdString();
        EXPECT_EQ(picker->currentCompanyCode().toStdString(), "DEMO");
    }
}

class FreeTableLogonTest : public LogonSequenceTest {};

// Free tables have the API command in the menu as well, but it answers with a message and opens no
// console. No further dialog is queued.
TEST_P(FreeTableLogonTest, ApiSubmissionSaysFreeTableDatabasesAreNotSupported)
{
    QStringList shown;
    MainWindowSeen window;
    answerLogin("MASTER", payroll::demoMasterPassword());
    answerMainWindow(window, [&](TFormMain& m) {
        ui->clear();
        EXPECT_TRUE(m.commands().execute(ApiSubmission));
        shown = ui->messages();
    });
    picker->BitBtn3Click();
    EXPECT_EQ(window.panels.value(0), "User ID :MASTER") << ui->texts().join('|').toStdString();
    EXPECT_EQ(shown, QStringList{"IRAS API Submission is currently not supported in your NON-DD Database."});
}

// Tests with a second writer on the company database. The bodies stand in the fixture as methods,
// and the tests below only call them.
class WriteLockLogonTest : public LogonSequenceTest {
protected:
    int count(const QString& sql, const QVariantMap& binds = {}) { return scalar(sql, binds).toInt(); }

    // A complete logon before the real test: it leaves AdsConnection1 open and the API settings in
    // place, and clears the messages so that later checks start empty.
    void logonOnce()
    {
        MainWindowSeen seen;
        answerLogin("MASTER", payroll::demoMasterPassword());
        answerMainWindow(seen);
        picker->BitBtn3Click();
        ASSERT_EQ(seen.panels.value(0), "User ID :MASTER") << ui->texts().join('|').toStdString();
        ui->clear();
    }

    // Another user's logon writes its work rows at the moment this one refreshes its own: the
    // refresh waits for that user's write lock instead of failing, and both users' rows are there.
    void logonWhileAnotherUserWrites()
    {
        adminExec("DELETE FROM EMPSERV");
        std::unique_ptr<testing_support::WriteLockHolder> other;
        ui->onDialog([&other](QDialog& d) {
            auto& f = dynamic_cast<TFormLogin&>(d);
            // The lock is taken from within the login dialog. At that point the company is already
            // open, but the work rows have not been written, so the refresh started by the button
            // below meets the lock.
            other = std::make_unique<testing_support::WriteLockHolder>(
                AdsConnection1().databaseFile(), std::chrono::milliseconds(3000),
                QStringList{"INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('OTHER-1', 'HRUSER')"});
            EXPECT_TRUE(other->held()) << other->error().toStdString();
            f.EditUser->setText("MASTER");
            f.EditPwd->setText(payroll::demoMasterPassword());
            f.BitBtn1Click();
            return f.result();
        });
        QString reached;
        ui->onDialog([&reached](QDialog& d) {
            reached = dynamic_cast<TFormMain&>(d).panelText(0);
            return int(QDialog::Rejected);
        });
        picker->BitBtn3Click();
        // Still null if the login dialog never opened. The release below would then have nothing
        // to work on.
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->release().isEmpty());
        EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
        EXPECT_EQ(reached, "User ID :MASTER");
        // This user has a full set of rows and the other user's row is still there, so the refresh
        // replaces only the rows of its own user.
        EXPECT_EQ(count("SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'MASTER'"), staffOf2022());
        EXPECT_EQ(count("SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'HRUSER' AND EMP_NO = 'OTHER-1'"), 1);
    }

    // The logon's API settings wait for another writer's lock, then overwrite what it left.
    void apiSettingsWaitForAnotherWriter()
    {
        // The settings table and the open connection both come from this logon. The function under
        // test is then called directly, without a second logon.
        logonOnce();
        db::Connection& conn = AdsConnection1();
        ASSERT_TRUE(conn.isConnected());
        {
            testing_support::WriteLockHolder other(conn.databaseFile(), std::chrono::milliseconds(3000),
                                                   {"UPDATE IRASAPI_SETUP SET PARAMETER = 'other' WHERE CODE = 'API_URL'"});
            ASSERT_TRUE(other.held()) << other.error().toStdString();
            QString error;
            EXPECT_TRUE(UpsertApiSetup(conn, &error)) << error.toStdString();
            // Ends the other writer and returns its error text, which is empty if its update went
            // through. The block then destroys the holder before the result is read.
            EXPECT_TRUE(other.release().isEmpty());
        }
        // One row with the configured address means that the other writer's value was overwritten,
        // so this write came after it.
        EXPECT_EQ(count("SELECT COUNT(*) FROM IRASAPI_SETUP WHERE CODE = 'API_URL' AND PARAMETER = :URL",
                        {{"URL", payroll::demoPrivateSettings().value(PrivateSettings::ApiUrl)}}),
                  1);
    }
};

TEST_P(WriteLockLogonTest, RefreshWaitsForAnotherUsersLogonAndBothReachTheirRows) { logonWhileAnotherUserWrites(); }
TEST_P(WriteLockLogonTest, ApiSettingsWaitForAnotherWriter) { apiSettingsWaitForAnotherWriter(); }

// The console's IRAS Submission end to end: the real submitter in the installation's program folder
// against the fake tax authority, whose address the logon copies from the private settings.
class ApiHandOffTest : public DictionaryLogonTest {
protected:
    // What one run of the console left behind, for checks after the windows are closed.
    // enabledAfterSubmit starts as true because the tests expect false, so a console that never
    // opened is noticed.
    struct Seen {
        QString generated;
        bool enabledAfterGenerate = false;
        std::vector<testing_support::ScriptedUi::Shown> submitted;
        bool enabledAfterSubmit = true;
        QStringList notAccepted;
        QString log;
    };

    // Prepares the authority, the settings, the submitter and the company, and must be called
    // before the logon. Its assertions leave only this method, so the tests ask HasFatalFailure
    // afterwards and stop there.
    void Prepare(const QString& scenario)
    {
        // The authority is started first because its port is known only then, and the address in
        // the settings below contains it.
        ASSERT_TRUE(fake.start(scenario, installation->folder() + "/" + scenario + ".jsonl")) << fake.error().toStdString();
        const QJsonObject responses = testing_support::FakeAuthority::responses();
        // Kept so that the tests can look for it in the submission log, where it must not appear.
        secret = responses.value("client_secret").toString();
        QString error;
        ASSERT_TRUE(PrivateSettings::write(
            {{PrivateSettings::ApiUrl, QStringLiteral("http://127.0.0.1:%1/iras/prod/EmpIncomeRecords/Submit").arg(fake.port())},
             {PrivateSettings::ApiClientId, responses.value("client_id").toString()},
             {PrivateSettings::ApiClientSecret, secret},
             {PrivateSettings::ApiCallbackUrl, "https://kovra-iras.test.invalid/corppass/callback"},
             {PrivateSettings::ApiSignIn, "loopback"}},
            &error))
            << error.toStdString();
        const QString folder = installation->programFolder() + "/IRASAPI";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KOVRA_SUBMITTER_EXE), folder + "/Kovrasys.IRASAPI"));
        // The demo at the program's level with its full cast, as kovra-demo leaves it.
        auto admin = installation->connectAsAdmin();
        ASSERT_TRUE(admin->isConnected()) << admin->lastError().toStdString();
        SilentRunFeedback feedback;
        // The upgrade must be complete before the cast is filled up, as the rest of the demo data
        // is meant for the upgraded tables.
        ASSERT_TRUE(shell::UpgradeCompanyDatabase(*admin, feedback).complete);
        ASSERT_TRUE(payroll::completeDemoCastAfterUpgrade(*admin, &error)) << error.toStdString();
        // Without a contact address the command shows a message instead of opening the console.
        testing_support::exec(*admin, "UPDATE IR8APARA SET EMAIL_ADDR = 'payroll@example.com' WHERE YEAR = '2022'");
        admin->disconnect();
    }

    // Logs on, opens the console, generates an original and presses "IRAS Submission" `presses` times.
    Seen GenerateAndSubmit(int presses)
    {
        Seen seen;
        MainWindowSeen window;
        answerLogin("MASTER", payroll::demoMasterPassword());
        answerMainWindow(window, [&](TFormMain& m) {
            ui->onDialog([&](QDialog& d) {
                auto& console = dynamic_cast<TFormIRASAPI&>(d);
                console.chkIR21->setChecked(false);
                // Cleared before each button press, so that what is collected afterwards belongs
                // to that press alone.
                ui->clear();
                console.BtnGenerateClick();
                seen.generated = ui->messages().join('\n');
                seen.enabledAfterGenerate = console.BtnValidate->isEnabled();
                for (int i = 0; i < presses; ++i) {
                    ui->clear();
                    console.BtnValidateClick();
                    // Appended in order, so with one message for each press the index in the list
                    // is the number of the press, counted from zero.
                    seen.submitted.insert(seen.submitted.end(), ui->shown().begin(), ui->shown().end());
                }
                seen.enabledAfterSubmit = console.BtnValidate->isEnabled();
                db::Query q(AdsConnection1());
                // Lists each document that is not marked "Y" as document, batch and status, joined
                // by slashes. An empty list means that everything was accepted.
                q.setSql("SELECT DOCUMENTID || '/' || BATCH || '/' || SUB_STATUS FROM IRASAPI WHERE SUB_STATUS <> 'Y' ORDER BY RECORDID");
                EXPECT_TRUE(q.open());
                for (bool row = !q.eof(); row; row = q.next())
                    seen.notAccepted << q.value(0).toString();
                // Joins the log into one text, with bars between the fields and "#" between the
                // rows. In SQL a null operand makes the whole concatenation null and GROUP_CONCAT
                // would then drop the row, hence the COALESCE on status and message.
                seen.log = scalar("SELECT GROUP_CONCAT(ID || '|' || COALESCE(STATUS, '') || '|' || ARGUMENT || '|' || COALESCE(MSG, ''), "
                                  "'#') FROM IRASAPI_LOG").toString();
                return int(QDialog::Rejected);
            });
            EXPECT_TRUE(m.commands().execute(QStringLiteral("4.) e-Submission|IRAS AIS API Submission")));
        });
        picker->BitBtn3Click();
        return seen;
    }

    int documents() { return scalar("SELECT COUNT(*) FROM IRASAPI").toInt(); }

    testing_support::FakeAuthority fake;
    QString secret;
};

TEST_P(ApiHandOffTest, TheFakeAuthorityAcceptsEveryDocumentOfTheGenerate)
{
    Prepare("accept");
    // An assertion that failed in Prepare has ended only that method. Without this check the test
    // would go on with a half-built installation.
    if (HasFatalFailure())
        return;
    const Seen seen = GenerateAndSubmit(1);
    ASSERT_EQ(seen.generated, ApiCompletedMessage) << ui->texts().join('\n').toStdString();
    EXPECT_TRUE(seen.enabledAfterGenerate);
    ASSERT_EQ(seen.submitted.size(), 1u);
    const QString text = seen.submitted[0].text;
    EXPECT_TRUE(text.startsWith("IRAS submission completed.\nDocuments accepted : ")) << text.toStdString();
    // The four forms of the demo went out as one accepted batch with nothing left over, so the
    // submission button must be disabled afterwards.
    EXPECT_TRUE(text.contains("\nDocuments not submitted : 0\nBatch 0001: accepted (IR8A, IR8S, A8A, A8B)\n")) << text.toStdString();
    EXPECT_EQ(seen.submitted[0].icon, ui::Icon::Information);
    EXPECT_EQ(seen.notAccepted, QStringList());
    EXPECT_FALSE(seen.enabledAfterSubmit);
    EXPECT_TRUE(seen.log.startsWith("1|COMPLETED|{\"UserId\" : \"MASTER\",")) << seen.log.toStdString();
    EXPECT_TRUE(seen.log.contains("\"APIClientSecret\" : \"\"}"));
    // The check that the log doesn't contain the secret says something only if there is a secret
    // to look for.
    EXPECT_FALSE(secret.isEmpty());
    EXPECT_FALSE(seen.log.contains(secret));
    // One press signs in once, however many documents it sends.
    EXPECT_EQ(fake.requests("/Authentication/CorpPassToken").size(), 1);
}

TEST_P(ApiHandOffTest, ARejectedFirstBatchIsNamedAndSentAgainOnTheNextPress)
{
    Prepare("reject_batch_1");
    if (HasFatalFailure())
        return;
    // The first press meets the rejection, and the second shows what was kept for sending.
    const Seen seen = GenerateAndSubmit(2);
    ASSERT_EQ(seen.generated, ApiCompletedMessage) << ui->texts().join('\n').toStdString();
    ASSERT_EQ(seen.submitted.size(), 2u);
    const QString rejected = seen.submitted[0].text;
    EXPECT_TRUE(rejected.startsWith("IRAS submission completed, but IRAS rejected some documents.\nDocuments accepted : "))
        << rejected.toStdString();
    // The four documents of the rejected batch, one of each form, are counted as not submitted.
    // The authority's reasons are joined by a semicolon after the batch number.
    EXPECT_TRUE(rejected.contains("\nDocuments not submitted : 4\n")) << rejected.toStdString();
    EXPECT_TRUE(rejected.contains("\nBatch 0001: rejected by IRAS: payerIdNo: Invalid Organisation ID No. of the employer; "
                                  "Total amount does not agree with the records\n"))
        << rejected.toStdString();
    EXPECT_EQ(seen.submitted[0].icon, ui::Icon::Warning);
    // The rejected documents stayed to be sent; the second press sends them alone.
    const QString again = seen.submitted[1].text;
    EXPECT_TRUE(again.startsWith("IRAS submission completed.\n")) << again.toStdString();
    EXPECT_TRUE(again.contains("\nDocuments not submitted : 0\nBatch 0001: accepted (IR8A, IR8S, A8A, A8B)")) << again.toStdString();
    // A second batch in this message would mean that documents accepted at the first press had
    // been sent again.
    EXPECT_FALSE(again.contains("Batch 0002"));
    EXPECT_EQ(seen.notAccepted, QStringList());
    EXPECT_FALSE(seen.enabledAfterSubmit);
    EXPECT_FALSE(seen.log.contains(secret));
}

} // namespace

// Runs the shared scenarios on both kinds of installation. A derived fixture doesn't take over the
// tests of its base class, so the suites below run only the tests written for them.
INSTANTIATE_TEST_SUITE_P(BothKinds, LogonSequenceTest, KOVRA_BOTH_DEMO_KINDS);
INSTANTIATE_TEST_SUITE_P(BothKinds, WriteLockLogonTest, KOVRA_BOTH_DEMO_KINDS);
// Restricted to the dictionary kind, whose demo also has the company MULTI and supports the API
// submission.
INSTANTIATE_TEST_SUITE_P(Dictionary, DictionaryLogonTest, ::testing::Values(db::Kind::Dictionary),
                         testing_support::kindParamName);
INSTANTIATE_TEST_SUITE_P(Dictionary, ApiHandOffTest, ::testing::Values(db::Kind::Dictionary),
                         testing_support::kindParamName);
// The counterpart for free tables, where the API submission is refused.
INSTANTIATE_TEST_SUITE_P(FreeTables, FreeTableLogonTest, ::testing::Values(db::Kind::FreeTables),
                         testing_support::kindParamName);
