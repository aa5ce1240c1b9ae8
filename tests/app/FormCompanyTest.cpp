/*
 * Drives the company picker against real list and INI files and checks what the user would see:
 * grid rows, staff total, caption and messages. Building the form already runs the set-up that
 * FormCreate and a window activation run again, so the list and the INI must be on disk before the
 * form is made. Results are read from the form and from globals such as DataFolder and TotalStaff,
 * which outlive one form. Message boxes are recorded by the scripted UI and pile up, so a test
 * that wants only the messages of a second set-up clears them first.
 */
#include "app/FormCompany.h"

#include "shell/ui/FormMsg.h"

#include "platform/db/CompanyList.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAddress.h"
#include "platform/paths/Paths.h"
#include "app/FormMain.h"
#include "app/IniSettings.h"
#include "app/PickerGlobals.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::ScriptedUiGuard;
using testing_support::TestEnvironment;

// One row of a fixture list; makeCompanyList binds the three fields to COMPANY_CODE, COMPANY_NAME
// and TOTAL_STAFF.
struct Company {
    QString code;
    QString name;
    int staff;
};

class FormCompanyTest : public ::testing::Test {
protected:
    // Replaces the whole INI, so a key left out of the new content is gone at the next set-up. A
    // failed ASSERT ends only this helper, and the calling test goes on.
    void writeIni(const QByteArray& content)
    {
        QFile f(env.programFolder() + "/KOVRA.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is flushed and closed when f leaves scope, so a form made after the call reads
        // the full content.
        f.write(content);
    }

    // A company list of our own in `folder`, rows inserted out of code order.
    static void makeCompanyList(const QString& folder, const std::vector<Company>& companies)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        QString error;
        ASSERT_TRUE(db::createCompanyList(folder, &error)) << error.toStdString();
        db::Connection conn(QStringLiteral("fixture-list"));
        conn.setKind(db::Kind::FreeTables);
        conn.setConnectPath(folder);
        conn.setFileName(QString::fromLatin1(db::CompanyListFile));
        ASSERT_TRUE(conn.connect()) << conn.lastError().toStdString();
        // Walking backwards stores fourCompanies as DELTA, BRAVO, BETA, ALPHA. A test that then
        // reads ALPHA first shows that the picker sorts by code and does not echo the insertion
        // order.
        for (auto it = companies.rbegin(); it != companies.rend(); ++it) {
            db::Query q(conn);
            q.setSql("INSERT INTO MCOMPANY (COMPANY_CODE, COMPANY_NAME, TOTAL_STAFF) VALUES (:CODE, :NAME, :STAFF)");
            q.bind("CODE", it->code);
            q.bind("NAME", it->name);
            q.bind("STAFF", it->staff);
            ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
        }
        // Closed before the form opens the same file, and before tests that delete or replace it.
        conn.disconnect();
    }

    std::unique_ptr<TFormCompany> makeForm() { return std::make_unique<TFormCompany>(); }

    // Takes the rows from the table model in their order, so one comparison checks both which
    // companies are listed and how they are sorted.
    static QStringList codes(const TFormCompany& form)
    {
        QStringList out;
        for (const CompanyRow& row : form.TableMCompany->rows())
            out << row.code;
        return out;
    }

    // sendEvent delivers at once and through event filters, so the effect can be checked on return
    // and the target needs no focus. It does not take ownership, which is why the event may live
    // on the stack.
    static void press(QWidget* target, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }

    // Stands in for the window system. A set-up started by the activation has finished when this
    // returns.
    static void activate(TFormCompany& form)
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &e);
    }

    // Declared before the UI guard, so the folders exist first and go last. Forms are locals of
    // the test bodies and are destroyed before both.
    TestEnvironment env;
    ScriptedUiGuard ui;
    // The staff numbers add up to 12 + 0 + 7 + 30 = 49, the total the tests expect. BETA and BRAVO
    // share their first letter so that the search tests have two candidates for "b".
    const std::vector<Company> fourCompanies = {
        {"ALPHA", "Alpha Pte Ltd", 12}, {"BETA", "Beta Pte Ltd", 0}, {"BRAVO", "Bravo Pte Ltd", 7},
        {"DELTA", "Delta Pte Ltd", 30}};
};

TEST_F(FormCompanyTest, WithoutIniTheProgramFolderHoldsTheListAndDefaultsApply)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    // The folder is held with its separator at the end; paths are built by appending to it.
    EXPECT_EQ(DataFolder, env.programFolder() + "/");
    EXPECT_TRUE(DictionaryMode.isEmpty());
    EXPECT_EQ(form->TaxAgent, "false");
    EXPECT_TRUE(form->CipherName.isEmpty());
    EXPECT_TRUE(form->AdDomain.isEmpty());
    EXPECT_TRUE(form->ConsolidatedDatabase.isEmpty());
    EXPECT_FALSE(form->RemoteServerOnly);
    EXPECT_FALSE(form->TcpIp);
    EXPECT_EQ(form->ProcessYear, 2022);
    EXPECT_EQ(codes(*form), QStringList({"ALPHA", "BETA", "BRAVO", "DELTA"}));
    EXPECT_EQ(TotalStaff, 49);
    EXPECT_EQ(form->PanelTotalStaff->text(), "49");
    EXPECT_EQ(form->currentCompanyCode(), "ALPHA");
    EXPECT_EQ(form->TableMCompany->headerData(0, Qt::Horizontal).toString(), "Code");
    EXPECT_EQ(form->TableMCompany->headerData(1, Qt::Horizontal).toString(), "Company Name");
    EXPECT_EQ(form->TableMCompany->headerData(2, Qt::Horizontal).toString(), "Staff No");
}

TEST_F(FormCompanyTest, DirWithOrWithoutSeparatorPointsAtTheDataFolder)
{
    const QString data = env.path() + "/payroll-data";
    makeCompanyList(data, fourCompanies);
    // Both spellings must end in exactly one separator: "payroll-data" gains one and
    // "payroll-data/" does not get a second. Each round writes its own INI and builds a new form.
    for (const QString& dir : {data, data + "/"}) {
        writeIni("[PATH]\nDIR=" + dir.toUtf8() + "\nDICTIONARY=YES\n");
        auto form = makeForm();
        EXPECT_EQ(DataFolder, data + "/") << dir.toStdString();
        // The static call gets no form, so the folder in its result comes from the set-up just
        // run. The code is used twice, as folder and as file name: BETA gives
        // COMPANY/BETA/BETA.ADD.
        EXPECT_EQ(TFormCompany::companyDbPathFor("BETA"), data + "/COMPANY/BETA/BETA.ADD");
        EXPECT_EQ(codes(*form).size(), 4);
    }
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

TEST_F(FormCompanyTest, IniValuesReachTheFormAndSwitchesStayOn)
{
    // There is no [PATH] section, so the list is still looked for in the program folder.
    writeIni("[SETTING]\nTAXAGENT=True\nCryptograph=T\nSERVERTYPE=REMOTE\nCommunicationType=TCPIP\n"
             "SETSQLLIMIT=1\nAD_DOMAIN=corp\nCONSOLED_DATABASE=/srv/rights\nPROXY=p:1\n");
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    // SERVERTYPE=REMOTE admits only companies on a database server: the list in a file is refused.
    const QString remoteRefusal = db::locationRefusal(env.programFolder() + "/", true);
    // The order matters: the INI is judged before the list is opened. "True" brings the tax agent
    // message but is kept as written, while the lower-case "false" further down brings none.
    EXPECT_EQ(ui->messages(), (QStringList{QString::fromLatin1(TaxAgentMessage), remoteRefusal}));
    EXPECT_TRUE(remoteRefusal.contains("SERVERTYPE is REMOTE")) << remoteRefusal.toStdString();
    EXPECT_EQ(form->TaxAgent, "True");
    // The value T only switches the entry on; what the form keeps is the name of the key.
    EXPECT_EQ(form->CipherName, "Cryptograph");
    EXPECT_TRUE(form->RemoteServerOnly);
    EXPECT_TRUE(form->TcpIp);
    EXPECT_TRUE(form->SqlLimit);
    EXPECT_EQ(form->AdDomain, "corp");
    EXPECT_EQ(form->ConsolidatedDatabase, "/srv/rights");
    EXPECT_EQ(form->ProxySetting, "p:1");
    EXPECT_TRUE(codes(*form).isEmpty());

    // A changed INI takes effect at the next set-up, but the switches it once set stay on.
    writeIni("[SETTING]\nTAXAGENT=false\n");
    ui->clear();
    form->FormCreate();
    // The refusal comes again although the new INI has no SERVERTYPE, because RemoteServerOnly is
    // still on from the first set-up. The tax agent message is gone, since "false" is accepted.
    EXPECT_EQ(ui->messages(), QStringList{remoteRefusal});
    EXPECT_TRUE(codes(*form).isEmpty());
    // TaxAgent, AdDomain and SqlLimit follow the new file and fall back when their key is missing;
    // the three checks after them cover the values that stay.
    EXPECT_EQ(form->TaxAgent, "false");
    EXPECT_TRUE(form->AdDomain.isEmpty());
    EXPECT_FALSE(form->SqlLimit);
    EXPECT_EQ(form->CipherName, "Cryptograph");
    EXPECT_TRUE(form->RemoteServerOnly);
    EXPECT_TRUE(form->TcpIp);
}

TEST_F(FormCompanyTest, MissingDataFolderGivesItsMessageAndAnEmptyList)
{
    const QString missing = env.path() + "/no-such-folder/";
    writeIni("[PATH]\nDIR=" + missing.toUtf8() + "\n");
    auto form = makeForm();
    // The connection's message with its path, then the database's own when the list fails to open.
    ASSERT_EQ(ui->messages().size(), 2) << ui->messages().join('|').toStdString();
    EXPECT_TRUE(ui->messages().first().endsWith(" Connection Path : " + missing)) << ui->messages().first().toStdString();
    EXPECT_FALSE(ui->messages().last().isEmpty());
    // Tells the two messages apart, so the connection's text shown twice would not pass.
    EXPECT_FALSE(ui->messages().last().contains(" Connection Path : "));
    EXPECT_EQ(form->TableMCompany->rowCount(), 0);
    EXPECT_EQ(form->PanelTotalStaff->text(), "0");
    // An empty list has no current row, and the current code is then empty too.
    EXPECT_EQ(form->currentRow(), -1);
    EXPECT_TRUE(form->currentCompanyCode().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a read-only list must not create the folder";
    // The failure ends the set-up: no work folder is chosen and the caption is the title alone.
    EXPECT_TRUE(form->TempFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths::mapWindowsPath("C:\\KOVRATMP")));
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(ApplicationTitle));

    // A list that goes missing between two set-ups empties the grid instead of keeping stale rows.
    const QString data = env.path() + "/data";
    makeCompanyList(data, fourCompanies);
    writeIni("[PATH]\nDIR=" + data.toUtf8() + "\n");
    form->FormCreate();
    EXPECT_EQ(codes(*form).size(), 4);
    EXPECT_EQ(TotalStaff, 49);
    // Only the list file goes and its folder stays, yet the set-up fails in the same way with two
    // messages.
    ASSERT_TRUE(QFile::remove(data + "/" + db::CompanyListFile));
    ui->clear();
    form->FormCreate();
    EXPECT_EQ(ui->messages().size(), 2) << ui->messages().join('|').toStdString();
    EXPECT_EQ(form->TableMCompany->rowCount(), 0);
    // The total is a global and was 49 a moment ago, so it has to be reset along with the grid.
    EXPECT_EQ(TotalStaff, 0);
    EXPECT_EQ(form->PanelTotalStaff->text(), "0");
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(ApplicationTitle));
}

TEST_F(FormCompanyTest, ListWithoutCompanyTableGivesTheDatabaseMessage)
{
    const QString data = env.path() + "/data";
    makeCompanyList(data, fourCompanies);
    {
        // The list file stays valid but loses its table: the connection opens and only the reading
        // fails, hence one message instead of the two for a missing list. The block ends both
        // query and connection, the query first, before the form opens the file.
        db::Connection conn(QStringLiteral("fixture-drop"));
        conn.setKind(db::Kind::FreeTables);
        conn.setConnectPath(data);
        conn.setFileName(QString::fromLatin1(db::CompanyListFile));
        ASSERT_TRUE(conn.connect());
        db::Query q(conn);
        q.setSql("DROP TABLE MCOMPANY");
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
    }
    writeIni("[PATH]\nDIR=" + data.toUtf8() + "\n");
    auto form = makeForm();
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().contains("MCOMPANY", Qt::CaseInsensitive)) << ui->messages().first().toStdString();
    EXPECT_EQ(form->TableMCompany->rowCount(), 0);
    EXPECT_EQ(form->PanelTotalStaff->text(), "0");
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(ApplicationTitle)) << "the set-up ends at the failed list";
}

TEST_F(FormCompanyTest, WorkFolderIsTempWhenPresentElseKovraTmpIsCreated)
{
    const QString temp = paths::mapWindowsPath("C:\\TEMP");
    const QString kovraTmp = paths::mapWindowsPath("C:\\KOVRATMP");
    makeCompanyList(env.programFolder(), fourCompanies);
    {
        // The form keeps the Windows spelling of the folder, while the folder itself is created at
        // the mapped path. The block destroys this form before its folder is removed.
        auto form = makeForm();
        EXPECT_EQ(form->TempFolder, "C:\\KOVRATMP");
        EXPECT_TRUE(QFileInfo(kovraTmp).isDir());
    }
    // The folder left by the first form must go, or the last check could not show that the second
    // set-up creates none when TEMP is there.
    ASSERT_TRUE(QDir(kovraTmp).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(temp));
    auto form = makeForm();
    EXPECT_EQ(form->TempFolder, "C:\\TEMP");
    EXPECT_FALSE(QFileInfo::exists(kovraTmp));
}

TEST_F(FormCompanyTest, WorkFolderThatCannotBeCreatedIsReportedAndTheCaptionStillSet)
{
    // A file where the drive folder should be makes both folders impossible.
    const QString drive = paths::mapWindowsPath("C:\\");
    // Only the parent of the drive folder is made, because a file has to take the drive's own
    // place.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(drive).path()));
    QFile blocker(drive);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().endsWith(" create Error.txt fails!")) << ui->messages().first().toStdString();
    // The name is kept even though the folder could not be made. Unlike a failed list, this
    // failure does not end the set-up, so the caption below is complete.
    EXPECT_EQ(form->TempFolder, "C:\\KOVRATMP");
    EXPECT_TRUE(form->windowTitle().endsWith(databaseClientVersionText(db::Engine::SQLite)));
}

TEST_F(FormCompanyTest, CaptionIsTitleProgramDateAndClientVersion)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    const QString date = GetFileDateText(QCoreApplication::applicationFilePath());
    // Ten characters fit DD/MM/YYYY. The caption below is compared with the same function's
    // result, so an empty date might go unnoticed without this check.
    ASSERT_EQ(date.size(), 10);
    EXPECT_EQ(form->windowTitle(),
              QString::fromLatin1(ApplicationTitle) + " " + date + "  " + databaseClientVersionText(db::Engine::SQLite));
    EXPECT_TRUE(databaseClientVersionText(db::Engine::SQLite).contains("(SQLite 3."));
}

TEST(GetFileDateTextTest, DayMonthYearOrEmpty)
{
    TestEnvironment env;
    const QString path = env.path() + "/stamp.exe";
    // The file does not exist yet, which gives an empty text and no error.
    EXPECT_TRUE(GetFileDateText(path).isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5 December tells day-first from month-first: 05/12 against 12/05. The time is local, so at
    // 23:30 a conversion to UTC would give the next day in zones west of Greenwich. Qt can set the
    // time only while the file is open.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 12, 5), QTime(23, 30)), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(GetFileDateText(path), "05/12/2020");
}

TEST_F(FormCompanyTest, SearchBoxMovesToTheFirstMatchingCode)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    QLineEdit* box = form->wwIncrementalSearch1;

    box->setText("b");
    // setText is not an edit by the user to Qt, so the handler is called by hand with the text as
    // typed.
    form->wwIncrementalSearch1Change("b");
    EXPECT_EQ(form->currentCompanyCode(), "BETA");
    // BETA comes before BRAVO in code order and is the first match, whatever the case. The typed
    // "b" stays as it is and "ETA" is added and selected, so the next key typed replaces it.
    EXPECT_EQ(box->text(), "bETA") << "the box shows the matching code";
    EXPECT_EQ(box->selectedText(), "ETA");

    box->setText("br");
    form->wwIncrementalSearch1Change("br");
    // The second letter rules out BETA, so the search moves forward to BRAVO.
    EXPECT_EQ(form->currentCompanyCode(), "BRAVO");
    EXPECT_EQ(box->text(), "brAVO");

    // Deleting back keeps what the user left and moves to the first match of it.
    box->setText("b");
    form->wwIncrementalSearch1Change("b");
    EXPECT_EQ(form->currentCompanyCode(), "BETA");
    // The text got shorter, so nothing is added this time. If it were completed again, the user
    // could not delete past the match.
    EXPECT_EQ(box->text(), "b");

    box->setText("x");
    form->wwIncrementalSearch1Change("x");
    EXPECT_EQ(form->currentCompanyCode(), "BETA") << "no match leaves the row where it was";
    EXPECT_EQ(box->text(), "x");
}

TEST_F(FormCompanyTest, PageKeysMoveOneCompanyAndStopAtTheEnds)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    ASSERT_EQ(form->currentCompanyCode(), "ALPHA");

    // Already on the first row, so the key has no effect and does not wrap round to DELTA.
    press(form->wwDBGrid1, Qt::Key_PageUp);
    EXPECT_EQ(form->currentCompanyCode(), "ALPHA");
    press(form->wwDBGrid1, Qt::Key_PageDown);
    EXPECT_EQ(form->currentCompanyCode(), "BETA");
    press(form->wwIncrementalSearch1, Qt::Key_PageDown);  // the picker sees the keys first
    EXPECT_EQ(form->currentCompanyCode(), "BRAVO");
    // The first press goes from BRAVO to DELTA, and the second has no further row and stays.
    press(form->wwDBGrid1, Qt::Key_PageDown);
    press(form->wwDBGrid1, Qt::Key_PageDown);
    EXPECT_EQ(form->currentCompanyCode(), "DELTA");
    press(form->wwDBGrid1, Qt::Key_PageUp);
    EXPECT_EQ(form->currentCompanyCode(), "BRAVO");
    press(form->wwDBGrid1, Qt::Key_Escape);
    EXPECT_EQ(form->currentCompanyCode(), "BRAVO");
    EXPECT_TRUE(ui->messages().isEmpty());
}

TEST_F(FormCompanyTest, PageKeysOnAnEmptyListDoNothing)
{
    auto form = makeForm();  // no list: its messages
    ui->clear();
    // The page keys count as handled even when there is no row to move to; other keys give false
    // and are left to others.
    EXPECT_TRUE(form->FormKeyDown(Qt::Key_PageDown));
    EXPECT_TRUE(form->FormKeyDown(Qt::Key_PageUp));
    EXPECT_EQ(form->currentRow(), -1);
    EXPECT_FALSE(form->FormKeyDown(Qt::Key_A));
    EXPECT_FALSE(form->wwDBGrid1KeyDown(Qt::Key_F9));
}

TEST_F(FormCompanyTest, ActivationRerunsTheSetUp)
{
    makeCompanyList(env.programFolder(), {{"ALPHA", "Alpha", 1}});
    auto form = makeForm();
    EXPECT_EQ(codes(*form), QStringList{"ALPHA"});
    ASSERT_TRUE(QFile::remove(env.programFolder() + "/" + db::CompanyListFile));
    makeCompanyList(env.programFolder(), fourCompanies);
    activate(*form);
    EXPECT_EQ(codes(*form).size(), 4);
    EXPECT_EQ(TotalStaff, 49);
}

TEST_F(FormCompanyTest, ActivationShowsTheListAfreshOnTheChosenCompanyWhileItIsListed)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    // Rows count from 0: ALPHA 0, BETA 1, BRAVO 2.
    form->setCurrentRow(2);
    ASSERT_EQ(form->currentCompanyCode(), "BRAVO");

    // Companies added and removed before the chosen one: the row follows its company.
    ASSERT_TRUE(QFile::remove(env.programFolder() + "/" + db::CompanyListFile));
    // BRAVO is now row 1, so a picker that kept row number 2 would stand on ECHO. The new total is
    // 1 + 8 + 2 = 11.
    makeCompanyList(env.programFolder(), {{"AAA", "Aaa Pte Ltd", 1}, {"BRAVO", "Bravo Pte Ltd", 8}, {"ECHO", "Echo", 2}});
    activate(*form);
    EXPECT_EQ(codes(*form), QStringList({"AAA", "BRAVO", "ECHO"}));
    EXPECT_EQ(form->PanelTotalStaff->text(), "11");
    EXPECT_EQ(form->currentCompanyCode(), "BRAVO");

    // A chosen company no longer listed leaves the list on its first row.
    ASSERT_TRUE(QFile::remove(env.programFolder() + "/" + db::CompanyListFile));
    makeCompanyList(env.programFolder(), {{"DELTA", "Delta Pte Ltd", 30}, {"ECHO", "Echo", 2}});
    activate(*form);
    EXPECT_EQ(form->currentCompanyCode(), "DELTA");
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

TEST_F(FormCompanyTest, ActivationAfterTheSetUpsOwnMessageDoesNotRunItAgain)
{
    writeIni("[SETTING]\nTAXAGENT=maybe\n");
    auto form = makeForm();
    // No list was written here, so the set-up shows other messages too; only this text is counted.
    const int shown = static_cast<int>(ui->messages().count(QString::fromLatin1(TaxAgentMessage)));
    ASSERT_EQ(shown, 1);
    activate(*form);  // the picker comes back when our box closes
    // The count is still one: a set-up that showed a message lets the next activation pass, and
    // only that one. Otherwise closing the box would start the set-up and show the box again
    // without end.
    EXPECT_EQ(ui->messages().count(QString::fromLatin1(TaxAgentMessage)), 1);
    activate(*form);  // a real activation later runs it again
    EXPECT_EQ(ui->messages().count(QString::fromLatin1(TaxAgentMessage)), 2);
}

// A message service whose boxes hand the activation back to the picker before they return, as a
// window system may do.
class ActivatingUi : public testing_support::ScriptedUi {
public:
    // Not owned. While it is null the boxes are only recorded; the test sets it back to null
    // before the form goes.
    TFormCompany* form = nullptr;
    void message(const QString& text, ui::Icon icon, const QString& caption) override
    {
        // Recorded before the activation is sent, so that the count tested next already includes
        // this box.
        ScriptedUi::message(text, icon, caption);
        // If the set-up did re-enter, each box would lead to another one. The limit of ten makes
        // that end in a wrong count and not in a stack overflow.
        if (form && shown().size() < 10) {
            QEvent e(QEvent::WindowActivate);
            QCoreApplication::sendEvent(form, &e);
        }
    }
};

TEST_F(FormCompanyTest, ActivationWhileTheSetUpShowsAMessageDoesNotReenterIt)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    writeIni("[SETTING]\nTAXAGENT=maybe\n");
    // Built before the other service is installed, so the message of this first set-up goes to the
    // fixture's UI and is not counted below.
    auto form = makeForm();
    auto activating = std::make_unique<ActivatingUi>();
    ActivatingUi* service = activating.get();
    service->form = form.get();
    // Ownership moves into the installed service; the plain pointer stays good until that service
    // is replaced at the end.
    auto previous = ui::install(std::move(activating));

    form->FormCreate();
    // The activation sent from inside the box ran no second set-up, or there would be more than
    // one message.
    EXPECT_EQ(service->messages().size(), 1);
    activate(*form);  // the box already gave the activation back, so this one is a real one
    EXPECT_EQ(service->messages().size(), 2);

    // Detached first, then the fixture's service is put back. The replaced one is returned and
    // destroyed there, so it must not be used afterwards.
    service->form = nullptr;
    ui::install(std::move(previous));
}

TEST_F(FormCompanyTest, ExitDisconnectsBothConnectionsAndEndsTheProgram)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    form->show();
    // Makes sure there is an open connection, so the check after the click shows a real
    // disconnect.
    ASSERT_TRUE(form->AdsConnection2.isConnected());
    form->BitBtn4Click();
    EXPECT_FALSE(form->AdsConnection1.isConnected());
    EXPECT_FALSE(form->AdsConnection2.isConnected());
    // The scripted UI records the exit code, so the test process itself keeps running.
    EXPECT_EQ(ui->quitCode, 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormCompanyTest, ClosingThePickerFreesTheProgressWindow)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    ASSERT_NE(EnsureFormMsg(), nullptr);
    form->show();
    form->close();
    EXPECT_EQ(FormMsg, nullptr);
    // A second close must cope with the pointer already being null.
    form->FormClose();  // nothing left to free
    EXPECT_EQ(FormMsg, nullptr);
}

TEST_F(FormCompanyTest, ClosingThePickerFreesTheMainWindow)
{
    makeCompanyList(env.programFolder(), fourCompanies);
    auto form = makeForm();
    FormMain = new TFormMain(form->AdsConnection1);
    // A QPointer turns null when its object is destroyed, so it shows the deletion independently
    // of the global.
    QPointer<TFormMain> mainWindow(FormMain);
    form->show();
    form->close();
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_TRUE(mainWindow.isNull()) << "the main window of the run is freed, not only forgotten";
    form->FormClose();
    EXPECT_EQ(FormMain, nullptr);
}

TEST_F(FormCompanyTest, ConnectionsAreTheRunsNamedConnections)
{
    auto form = makeForm();
    // Compares addresses: the form refers to the shared connections and has none of its own, so
    // they outlive any one picker.
    EXPECT_EQ(&form->AdsConnection1, &AdsConnection1());
    EXPECT_EQ(&form->AdsConnection2, &AdsConnection2());
    EXPECT_EQ(form->AdsConnection1.userName(), "PENDRA8");
}

} // namespace
