// The picker's logon and re-index on the demo company: no nested logon, the IRDX8A fix, the private
// settings the logon needs, and the connection a failed re-index leaves behind.
#include "app/FormCompany.h"
#include "app/FormMain.h"
#include "app/LogonSequence.h"
#include "app/PickerGlobals.h"

#include "payroll/DemoBuilder.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Db.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/Connections.h"
#include "shell/ui/FormLogin.h"
#include "shell/ui/FormMsg.h"
#include "shell/ui/FormUpdate.h"
#include "common/RunFeedback.h"
#include "shell/SchemaUpgrade.h"
#include "support/DemoCompany.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Each test gets its own demo installation, a picker opened on demand, and scripted answers in
// place of a user. Tests call openPicker() first, because logon() and upgradeFirst() work through
// the picker.
class LogonHardeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFormUpdate::StepDelayMs = 0;
        payroll::DemoOptions options;
        options.employees = 6;
        // The logon brings the company to the program's level; some tests do that first themselves.
        options.beforeUpgrade = true;
        QString error;
        ASSERT_TRUE(testing_support::installDemo(env.path(), options, nullptr, &error)) << error.toStdString();
        // Keeps the writer of the DEMO company, from which adminExec and adminScalar take the
        // administrator password.
        for (const payroll::DemoCompany& c : payroll::demoCompanies(options))
            if (c.code == "DEMO")
                demo = std::make_unique<payroll::DemoCompanyWriter>(c);
    }

    void TearDown() override
    {
        // The main window and the picker go before the shared connections are disconnected, so
        // that no form is left holding a closed one. FormMain is set to null because it is a
        // global that outlives the test.
        delete FormMain;
        FormMain = nullptr;
        FreeFormMsg();
        picker.reset();
        AdsConnection1().disconnect();
        AdsConnection2().disconnect();
    }

    void openPicker()
    {
        picker = std::make_unique<TFormCompany>();
        picker->show();
        ASSERT_EQ(picker->currentCompanyCode(), "DEMO");
    }

    // Logs MASTER in and closes the main window at once; `mainWindowSeen` tells whether it was shown.
    void logon(bool& mainWindowSeen)
    {
        mainWindowSeen = false;
        // Dialog handlers are used up in the order they are registered: this one serves the login,
        // the next one the main window. It returns the form's own result, so a refused login is
        // passed on as such and mainWindowSeen stays false.
        ui->onDialog([](QDialog& d) {
            auto& f = dynamic_cast<TFormLogin&>(d);
            f.EditUser->setText("MASTER");
            f.EditPwd->setText(payroll::demoMasterPassword());
            f.BitBtn1Click();
            return f.result();
        });
        ui->onDialog([&mainWindowSeen](QDialog&) {
            mainWindowSeen = true;
            return int(QDialog::Rejected);
        });
        picker->BitBtn3Click();
    }

    // A statement on the demo company as its administrator, through a connection of our own.
    void adminExec(const QString& sql, const QVariantMap& binds = {})
    {
        db::Connection c(QStringLiteral("test-admin"));
        c.setKind(db::Kind::Dictionary);
        c.setConnectPath(TFormCompany::companyDbPathFor("DEMO"));
        c.setUserName(QString::fromLatin1(db::AdminUser));
        c.setPassword(demo->adminPassword());
        ASSERT_TRUE(c.connect()) << c.lastError().toStdString();
        {
            db::Query q(c);
            q.setSql(sql);
            q.bindAll(binds);
            ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " " << sql.toStdString();
        }
        c.disconnect();
    }

    // Returns the first column of the first row. The checks are EXPECT and not ASSERT because a
    // fatal assertion cannot be used in a function that returns a value.
    QVariant adminScalar(const QString& sql)
    {
        db::Connection c(QStringLiteral("test-admin"));
        c.setKind(db::Kind::Dictionary);
        c.setConnectPath(TFormCompany::companyDbPathFor("DEMO"));
        c.setUserName(QString::fromLatin1(db::AdminUser));
        c.setPassword(demo->adminPassword());
        EXPECT_TRUE(c.connect()) << c.lastError().toStdString();
        QVariant v;
        {
            db::Query q(c);
            q.setSql(sql);
            EXPECT_TRUE(q.open()) << q.lastError().toStdString();
            v = q.value(0);
        }
        c.disconnect();
        return v;
    }

    // The logon's upgrade done beforehand, so that no table rebuild of it drops a test's trigger.
    void upgradeFirst()
    {
        // Only the path is set here; kind, user and password are those the picker has already
        // given its connection. It is disconnected again at the end so that the logon under test
        // starts from a closed connection.
        db::Connection& conn = picker->AdsConnection1;
        conn.setConnectPath(TFormCompany::companyDbPathFor("DEMO"));
        ASSERT_TRUE(conn.connect()) << conn.lastError().toStdString();
        SilentRunFeedback steps;
        ASSERT_TRUE(shell::UpgradeCompanyDatabase(conn, steps).complete);
        conn.disconnect();
    }

    // Needs the picker: the company path follows its data folder.
    void addResidence(const QString& empCode, const QVariant& residenceValue)
    {
        adminExec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, FURNITURE_INDICATOR, RESIDENCE_VALUE) "
                  "VALUES (:E, '2022', '1', 'O', 'F', :R)",
                  {{"E", empCode}, {"R", residenceValue}});
    }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<payroll::DemoCompanyWriter> demo;
    std::unique_ptr<TFormCompany> picker;
};

TEST_F(LogonHardeningTest, APickerClickDuringTheLogonStartsNoSecondLogon)
{
    openPicker();
    struct Seen {
        bool fired = false;
        // These start as true, the opposite of what is expected, so a state that was never
        // recorded cannot pass for a disabled control.
        bool picker = true, logon = true, exit = true, grid = true;
    } seen;
    // Fires at the first event pump inside the logon (its "System Update" window).
    QTimer::singleShot(0, picker.get(), [&] {
        seen.fired = true;
        seen.picker = picker->isEnabled();
        seen.logon = picker->BitBtn3->isEnabled();
        seen.exit = picker->BitBtn4->isEnabled();
        seen.grid = picker->wwDBGrid1->isEnabled();
        // A click on a disabled button does nothing, so the handlers are also called directly.
        // That reaches the code behind the button and the grid, which must refuse a second logon
        // by itself.
        picker->BitBtn3->click();
        picker->BitBtn3Click();
        picker->wwDBGrid1DblClick();
        picker->wwDBGrid1KeyDown(Qt::Key_F10);
    });
    bool mainWindow = false;
    logon(mainWindow);
    ASSERT_TRUE(seen.fired);
    EXPECT_FALSE(seen.picker);
    EXPECT_FALSE(seen.logon);
    EXPECT_FALSE(seen.exit);
    EXPECT_FALSE(seen.grid);
    EXPECT_TRUE(mainWindow);
    // One login dialog and one main window. A nested logon would have added titles of its own.
    EXPECT_EQ(ui->dialogTitles.size(), 2u);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_FALSE(picker->busy());
}

TEST_F(LogonHardeningTest, ThePickersWorkFolderIsCreatedForItsOwnerOnly)
{
    // Under umask 022 an ordinary folder would come out as 0755, so the 0700 below can only come
    // from an explicit restriction. The mask belongs to the whole process and is put back at once.
    const mode_t previous = ::umask(022);
    openPicker();
    ::umask(previous);
    EXPECT_EQ(picker->TempFolder, "C:\\KOVRATMP");
    // TempFolder keeps the Windows spelling; the mode has to be read from the real folder it is
    // mapped to.
    EXPECT_EQ(paths::modeText(paths::mapWindowsPath("C:\\KOVRATMP")), "0700");
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

TEST_F(LogonHardeningTest, TheLogonClearsTheFurnitureOfResidencesWithoutValue)
{
    openPicker();
    // All three rows start with furniture indicator 'F' and differ only in their value: zero, NULL
    // and 1200. Only the last may keep it.
    addResidence("F-ZERO", 0);
    addResidence("F-NULL", QVariant());
    addResidence("F-HOUSE", 1200);
    bool mainWindow = false;
    logon(mainWindow);
    ASSERT_TRUE(mainWindow) << ui->messages().join('|').toStdString();
    // The inner query sorts the rows so that the joined text is predictable. IFNULL makes the
    // difference between a cleared and a NULL indicator visible: "F-ZERO:" with nothing after it
    // means an empty string.
    EXPECT_EQ(adminScalar("SELECT group_concat(EMPCODE || ':' || IFNULL(FURNITURE_INDICATOR, 'NULL'), ' ') FROM "
                          "(SELECT * FROM IRDX8A WHERE EMPCODE LIKE 'F-%' ORDER BY EMPCODE)")
                  .toString(),
              "F-HOUSE:F F-NULL: F-ZERO:");
}

TEST_F(LogonHardeningTest, AFailedFurnitureFixIsShownAndTheLogonGoesOn)
{
    openPicker();
    upgradeFirst();
    // The trigger below fires once per updated row, so without a residence for the fix to clear
    // the update would succeed and no error would appear.
    addResidence("F-ZERO", 0);
    adminExec("CREATE TRIGGER IRDX8A_LOCKED BEFORE UPDATE OF FURNITURE_INDICATOR ON IRDX8A "
              "BEGIN SELECT RAISE(ABORT, 'furniture locked'); END");
    bool mainWindow = false;
    logon(mainWindow);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().front().contains("furniture locked")) << ui->messages().front().toStdString();
    // The message carries the failed statement as well as the database's reason.
    EXPECT_TRUE(ui->messages().front().contains(" SQL : UPDATE IRDX8A SET FURNITURE_INDICATOR = ''"));
    EXPECT_TRUE(mainWindow);
    EXPECT_TRUE(picker->isVisible());
}

TEST_F(LogonHardeningTest, AMissingSecretOfTheLogonIsNamedNotReportedAsAFailedLogin)
{
    const QString path = PrivateSettings::filePath();
    const QMap<QString, QString> all = payroll::demoPrivateSettings();
    // Works on a copy, so each case lacks just its own key and the full set stays intact for the
    // next one.
    auto without = [&all](const char* key) {
        QMap<QString, QString> v = all;
        v.remove(QString::fromLatin1(key));
        return v;
    };
    struct Case {
        const char* label;
        std::function<void()> prepare;
        QString message;
    };
    // The order counts, since each preparation first clears away what the previous case left at
    // the path: the third removes the folder made by the second, the fourth the file written by
    // the third.
    const std::vector<Case> cases = {
        {"no file", [&] { QFile::remove(path); },
         "The database user password is not configured: the key PayrollUserPassword in section [Database] of " + path
             + " is missing (the file does not exist)."},
        {"a folder in its place", [&] { QFile::remove(path); QDir().mkpath(path); },
         "The database user password is not configured: the key PayrollUserPassword in section [Database] of " + path
             + " is missing (the file cannot be read: it is a folder)."},
        {"no user password", [&] { QDir(path).removeRecursively(); ASSERT_TRUE(PrivateSettings::write(without(PrivateSettings::PayrollUserPassword))); },
         "The database user password is not configured: the key PayrollUserPassword in section [Database] of " + path
             + " is missing."},
        {"no administrator password", [&] { QFile::remove(path); ASSERT_TRUE(PrivateSettings::write(without(PrivateSettings::AdminPassword))); },
         "The administrator password is not configured: the key AdminPassword in section [Database] of " + path
             + " is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        openPicker();
        // Opening the picker may already have shown something about the settings. Clearing here
        // leaves only what the logon itself reports.
        ui->clear();
        picker->BitBtn3Click();
        EXPECT_EQ(ui->messages(), QStringList{c.message});
        // No dialog at all means the missing key is noticed before the officer is asked for a name
        // and password.
        EXPECT_TRUE(ui->dialogTitles.empty());
        EXPECT_EQ(FormMain, nullptr);
        EXPECT_TRUE(picker->isVisible());
        // Closed before the next preparation changes the settings; otherwise openPicker() would
        // build the new picker while the old one still exists.
        picker.reset();
    }
}

TEST_F(LogonHardeningTest, ASettingsFileOthersCanReadIsReportedOnceWithPathAndMode)
{
    const QString path = PrivateSettings::filePath();
    // The mode has to be widened before the picker opens, because the report is expected from the
    // opening itself.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    openPicker();
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().front().contains(path)) << ui->messages().front().toStdString();
    EXPECT_TRUE(ui->messages().front().contains("mode 0644")) << ui->messages().front().toStdString();
    // Runs the picker's start-up code a second time; the count must stay at one, or the officer
    // would see the same report again.
    picker->FormCreate();
    EXPECT_EQ(ui->messages().size(), 1);
    // The logon itself still works with the readable file.
    bool mainWindow = false;
    logon(mainWindow);
    EXPECT_TRUE(mainWindow);
}

TEST_F(LogonHardeningTest, F10SetsTheCompanyPathAndAFailedStepLeavesThePayrollUser)
{
    openPicker();
    upgradeFirst();
    // A row whose revision fix the database refuses.
    adminExec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT) VALUES ('R-1', '2022', '1', 'O')");
    // The trigger guards only updates of REVISION, so the row above could be inserted and the
    // failure comes in the middle of the re-index.
    adminExec("CREATE TRIGGER IRDX8A_NO_REVISION BEFORE UPDATE OF REVISION ON IRDX8A "
              "BEGIN SELECT RAISE(ABORT, 'revision refused'); END");
    // Emptied first, so that the path found afterwards must have been set by F10 and not by an
    // earlier step.
    CompanyDbPath.clear();
    ui->clear();
    ui->answer(ui::Answer::Yes, "Re-indexing tables ?");
    EXPECT_TRUE(picker->wwDBGrid1KeyDown(Qt::Key_F10));
    EXPECT_EQ(CompanyDbPath, TFormCompany::companyDbPathFor("DEMO"));
    EXPECT_TRUE(ui->sawText("revision refused"));
    EXPECT_FALSE(ui->sawText("completed"));
    // Even after a failed step the picker's connection must carry the payroll user's name again,
    // and the picker must take input, so that a logon can follow.
    EXPECT_EQ(picker->AdsConnection1.userName(), QString::fromLatin1(db::PayrollUser));
    EXPECT_TRUE(picker->isEnabled());
}

} // namespace
