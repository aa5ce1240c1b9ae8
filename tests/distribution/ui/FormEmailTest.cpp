// The e-mail window over the upgraded demo company of each kind: its grid (the user's employees with
// stored PDFs of the year and an address, of the selected company, with the e-mail date), the tabs
// of the profile's protocol, the settings file, both Select All variants, Refresh Query, preview,
// the password commands, sorting, the pop-up, hidden settings and the super-user's SQL copy.
#include "distribution/MailSettings.h"
#include "distribution/ui/EmailDialogs.h"
#include "distribution/ui/FormEmail.h"
#include "distribution/ui/FrmChgPass.h"
#include "distribution/ui/MailWindowFixture.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "shell/ui/InputBox.h"
#include "shell/LoginTables.h"
#include "support/RecordingRunFeedback.h"

#include <QAction>
#include <array>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>

namespace {

using testing_support::column;
using testing_support::exec;

// Each test runs once per demo kind. The window is built in SetUp but not opened: a test first
// puts its queries, rights or settings in place and then calls FormShow, which reads them.
// Handlers are mostly called directly, and ui stands in for the user's answers and dialogs.
class FormEmailTest : public mail_demo::MailWindowDemo<> {
protected:
    void SetUp() override
    {
        mail_demo::MailWindowDemo<>::SetUp();
        if (HasFatalFailure())
            return;
        // Settings outlive a window, since closing one writes the file. Removing it makes each
        // test start from the defaults, whatever ran before.
        QFile::remove(distribution::MailSettingsPath());
        form = std::make_unique<TFormEmail>(*conn, context);
    }
    void TearDown() override
    {
        // The form was built on the connection and the context, so it has to go before the base
        // class takes the demo down.
        form.reset();
        // An answer left over means that a question the test expected was not asked.
        EXPECT_EQ(ui->pendingAnswers(), 0);
        mail_demo::MailWindowDemo<>::TearDown();
    }

    // Reads the model's rows in their present order, so comparing with this list checks the
    // sorting as well as the contents.
    QStringList listed() const
    {
        QStringList numbers;
        for (const distribution::EmailGridRow& r : form->model().grid().Rows)
            numbers << r.EmpNo;
        return numbers;
    }
    // Each line gives STATUS, FIELD, OP, VALUE, STATUS2, RELATION and TYPE, in that order. The
    // query is stored and then chosen in the combo box, but the grid is not filtered by it yet;
    // that takes a Refresh Query.
    void chooseQuery(const QString& code, std::initializer_list<std::array<const char*, 7>> lines)
    {
        exec(*conn, QStringLiteral("INSERT INTO QUERYHD (CODE, DESCRIPTION) VALUES (:C, 'test')"), {{"C", code}});
        for (const auto& l : lines)
            exec(*conn, QStringLiteral("INSERT INTO QUERY (CODE, STATUS, FIELD, OP, VALUE, STATUS2, RELATION, TYPE) "
                                       "VALUES (:C, :S, :F, :O, :V, :S2, :R, :T)"),
                 {{"C", code}, {"S", l[0]}, {"F", l[1]}, {"O", l[2]}, {"V", l[3]}, {"S2", l[4]}, {"R", l[5]}, {"T", l[6]}});
        // Opened after the inserts so that the combo box lists the new code.
        form->FormShow();
        form->wwDBLookupComboDlg1->setCurrentText(code);
        // If the code is missing from the list, setCurrentText on a combo box that is not editable
        // leaves the old choice in place. This stops the helper there, though not the calling
        // test.
        ASSERT_EQ(form->wwDBLookupComboDlg1->currentText(), code);
    }

    std::unique_ptr<TFormEmail> form;
};

TEST_P(FormEmailTest, TheGridListsTheUsersEmployeesWithStoredPdfsAndAnAddress)
{
    form->FormShow();
    EXPECT_EQ(form->windowTitle(), "Kovra Software : Mail E - IRAS");
    EXPECT_EQ(listed(), (QStringList{"M1", "M2"}));
    QStringList titles;
    for (int c = 0; c < form->model().columnCount(); ++c)
        titles << form->model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Send To?", "Employee No", "Employee Name", "Email Address", "Dept. Code", "Email Date"}));
    // The e-mail date is the first stored row's SEND_DATE.
    EXPECT_EQ(form->model().data(form->model().index(1, 5), Qt::DisplayRole).toString(), "05/01/2023");
    EXPECT_EQ(form->model().data(form->model().index(0, 5), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(form->StatusPanels[0]->text(), "Ready to send");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Period: 202212");
    // "N" is the default server name of the settings, not a flag for a missing server.
    EXPECT_EQ(form->StatusPanels[2]->text(), "Server:N");

    // The form sees changes to the fixture's context, so a reload is enough and no new window is
    // needed.
    context.SelectedCompany = QStringLiteral("KVB");
    form->LoadEmailGrid(QStringLiteral("EMP_NO"));
    EXPECT_EQ(listed(), QStringList{"M2"});
    context.SelectedCompany.clear();

    context.UserId = QStringLiteral("NOBODY");
    form->LoadEmailGrid(QStringLiteral("EMP_NO"));
    EXPECT_TRUE(listed().isEmpty());
    // An empty grid is a valid result: a user without employees gets no error message.
    EXPECT_TRUE(ui->messages().isEmpty());
}

TEST_P(FormEmailTest, TheTabsFollowTheProfilesProtocol)
{
    // Protocol "0" gives the Exchange tab, "1" the Lotus tab and "2" the SMTP tab. An empty
    // protocol shows none of them.
    const struct {
        const char* protocol;
        bool smtp, exchange, lotus;
    } cases[] = {{"0", false, true, false}, {"1", false, false, true}, {"2", true, false, false}, {"", false, false, false}};
    for (const auto& c : cases) {
        exec(*conn, QStringLiteral("UPDATE EMAILPROFILE SET PROTOCAL = :P"), {{"P", c.protocol}});
        // Reads the profile again on each call, so one form can go through all the cases.
        form->ShowProtocolTabs();
        EXPECT_EQ(form->PageControl1->isTabVisible(1), c.smtp) << c.protocol;
        EXPECT_EQ(form->PageControl1->isTabVisible(2), c.exchange) << c.protocol;
        EXPECT_EQ(form->PageControl1->isTabVisible(3), c.lotus) << c.protocol;
        // Tab 4 stays hidden whatever the protocol.
        EXPECT_FALSE(form->PageControl1->isTabVisible(4));
        EXPECT_EQ(form->IrasBySmtp1->isVisible(), c.smtp);
        EXPECT_EQ(form->LoginToExchange1->isVisible(), c.exchange);
        EXPECT_EQ(form->PasswordByLotus1->isVisible(), c.lotus);
    }
}

TEST_P(FormEmailTest, FirstOpeningUsesTheDefaultsAndClosingWritesThePrivateSettingsFile)
{
    form->FormShow();
    EXPECT_EQ(form->Settings.MailFolder, "C:\\temp");
    EXPECT_EQ(form->Settings.SenderAddress, "NONE");
    EXPECT_EQ(form->Settings.SenderName, "MAILT");
    EXPECT_EQ(form->Settings.SmtpServer, "N");
    EXPECT_TRUE(form->AutomaticDetect1->isChecked());
    // Puts a recognisable password into the settings before closing, so that a write of it would
    // show up in the file.
    form->Settings.SenderPassword = QStringLiteral("never-written");
    form->MailMemo = QStringList{"memo line"};
    // Closing is what saves the settings and the memo; until then no file has been written.
    form->done(0);
    const QString path = distribution::MailSettingsPath();
    ASSERT_TRUE(QFile::exists(path));
    // Only the owner may read or write the file.
    EXPECT_EQ(paths::modeText(path), "0600");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Looks for the key as well as the value, because even an empty or encoded password entry
    // would be wrong here.
    EXPECT_FALSE(text.contains("PWD"));
    EXPECT_FALSE(text.contains("never-written"));
    // The memo is kept in the mail folder and not in the settings file, so it is read back by that
    // folder.
    EXPECT_EQ(distribution::ReadMailMemo(QStringLiteral("C:\\temp")), QStringList{"memo line"});

    {
        // QSettings writes when it is destroyed, so the inner block puts the bad value on disk
        // before the second window reads it.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("PROFILE/PROTOCOL", "x");
    }
    // A second window over the same file stands for the next opening: the protocol "x" is no
    // number and falls back to 0, automatic detection, while the memo is still read.
    TFormEmail again(*conn, context);
    again.FormShow();
    EXPECT_EQ(again.Settings.MailProtocol, 0);
    EXPECT_TRUE(again.AutomaticDetect1->isChecked());
    EXPECT_EQ(again.MailMemo, QStringList{"memo line"});
}

TEST_P(FormEmailTest, BothSelectAllVariantsSelectTheQuerysEmployeesInTheGrid)
{
    chooseQuery(QStringLiteral("FINQ"), {{"", "DEPARTMENT", "=", "FIN", "", "", "A"}});
    // This variant takes every listed row: M2 is selected although it is HR and the chosen query
    // asks for FIN.
    form->SelectAll1Click();
    EXPECT_EQ(form->selectedEmployees(), (QStringList{"M1", "M2"}));
    // M3 and M4 are FIN too but not in the grid; M2 is HR.
    form->mxXPButton9Click();
    EXPECT_EQ(form->selectedEmployees(), QStringList{"M1"});

    form->mxXPButton10Click();
    // btn1Click reports its progress through Feedback, and the texts show which employees it went
    // through.
    RecordingRunFeedback feedback;
    form->Feedback = &feedback;
    form->btn1Click();
    EXPECT_EQ(form->selectedEmployees(), QStringList{"M1"});
    EXPECT_TRUE(feedback.progressTexts.contains("Process Employee# M1"));
    // The command walks the query's employees, M4 included, and not the grid's rows. Only those
    // that are also listed end up selected, so the selection is still just M1.
    EXPECT_TRUE(feedback.progressTexts.contains("Process Employee# M4"));
    EXPECT_TRUE(ui->messages().isEmpty());
}

TEST_P(FormEmailTest, RefreshQueryNarrowsTheGridAndARefusedLineEmptiesIt)
{
    chooseQuery(QStringLiteral("HRQ"), {{"", "DEPARTMENT", "=", "HR", "", "", "A"}});
    // Choosing the query changes nothing yet; the grid narrows only with the refresh below.
    EXPECT_EQ(listed(), (QStringList{"M1", "M2"}));
    form->BitBtn1Click();
    EXPECT_EQ(listed(), QStringList{"M2"});

    // Adds a second line to the same query whose field is not a plain column name. The whole
    // formula is then refused, not just this line.
    exec(*conn, QStringLiteral("INSERT INTO QUERY (CODE, FIELD, OP, VALUE, TYPE) VALUES ('HRQ', 'EMP_NO; DROP', '=', 'X', 'A')"));
    form->BitBtn1Click();
    // The grid is emptied, so neither the earlier M2 nor an unfiltered list stays on screen to be
    // mailed by mistake.
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].startsWith("Please correct Query expert formula. Error found in query selection : \n"));
    EXPECT_TRUE(ui->messages()[0].contains("EMP_NO; DROP"));
}

TEST_P(FormEmailTest, AGridTheDatabaseRefusesWithoutAFormulaSaysWhy)
{
    // A right of the user's that the database cannot read; no selection formula is in force.
    context.HideWageFilter = QStringLiteral("AND EMPLOYEE.NO_SUCH_COLUMN = 'x'");
    form->FormShow();
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].startsWith("Please correct Query expert formula. Error found in query selection : \n"));
    // The column name comes from the database's own error text, and database kinds can differ in
    // the case they report it in.
    EXPECT_TRUE(ui->messages()[0].contains(QRegularExpression(QStringLiteral("no_such_column"),
                                                              QRegularExpression::CaseInsensitiveOption)))
        << ui->messages()[0].toStdString();
}

TEST_P(FormEmailTest, PreviewWritesThePdfsIntoAPrivateFolderRemovedAtClosing)
{
    // KVB leaves M2 alone in the grid, so row 0 below is certain to be M2.
    context.SelectedCompany = QStringLiteral("KVB");
    form->FormShow();
    ASSERT_EQ(listed(), QStringList{"M2"});
    form->setCurrentRow(0);
    form->Preview1Click();
    ASSERT_EQ(ui->openedDocuments.size(), 2);
    // File names are the employee number followed by the form, here M2 with IR8A and then IR8S.
    EXPECT_TRUE(ui->openedDocuments[0].endsWith("/M2IR8A.pdf"));
    EXPECT_TRUE(ui->openedDocuments[1].endsWith("/M2IR8S.pdf"));
    QFile written(ui->openedDocuments[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Byte for byte the stored PDF of the fixture.
    EXPECT_EQ(written.readAll(), pdf);
    // Only the owner may enter the folder, which protects the PDFs while the viewer has them open.
    EXPECT_EQ(paths::modeText(QFileInfo(ui->openedDocuments[0]).absolutePath()), "0700");
    EXPECT_EQ(form->PreviewFiles, ui->openedDocuments);
    form->done(0);
    // The list in ui keeps the paths after closing, so the test can still ask for each file and,
    // below, for the folder itself.
    for (const QString& p : ui->openedDocuments)
        EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(ui->openedDocuments[0]).absolutePath()));
}

TEST_P(FormEmailTest, PasswordsAreGeneratedAfterTheQuestionAndEditedInTheListedRows)
{
    form->FormShow();
    // The No is tied to this question's text, so the wording is tested along with the refusal.
    ui->answer(ui::Answer::No, QStringLiteral("It will overwrites all the passwords, Continue?"));
    form->GeneratePasswordforallemployees1Click();
    // One distinct value, "old", over all the M employees shows that the No left every password
    // alone.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT DISTINCT E_PASS FROM EMPLOYEE WHERE EMP_NO LIKE 'M_'")),
              QStringList{"old"});
    ui->answer(ui::Answer::Yes);
    form->GeneratePasswordforallemployees1Click();
    // M3 and M4 are not in the grid but get passwords too, so the command covers more than the
    // listed rows. M5, checked below, is not reached.
    const QStringList mine = column(*conn, QStringLiteral("SELECT E_PASS FROM EMPLOYEE WHERE EMP_NO IN ('M1','M2','M3','M4')"));
    static const QRegularExpression eight(QStringLiteral("^[0-9]{8}$"));
    for (const QString& p : mine)
        EXPECT_TRUE(eight.match(p).hasMatch()) << p.toStdString();
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT E_PASS FROM EMPLOYEE WHERE EMP_NO = 'M5'")), QStringList{"old"});

    // M2 left long ago: the editor shows only M1 of the listed employees; a typed password is saved
    // although the dialog closes with the row still in edit.
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET TERMINATION_DATE = '2000-01-31' WHERE EMP_NO = 'M2'"));
    QStringList shown;
    // The handler takes the place of the user while the dialog is open. The cast relies on the
    // password editor being the next dialog to appear.
    ui->onDialog([&](QDialog& d) {
        auto& dialog = static_cast<TfrmChgPass&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Change Password");
        QAbstractItemModel* m = dialog.wwDBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->data(m->index(r, 0)).toString();
        // Column 2 is the password and row 0 is M1. Nothing commits the row before the dialog is
        // accepted, so saving it is up to the closing.
        EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("typed-1"), Qt::EditRole));
        return int(QDialog::Accepted);
    });
    form->MailPassword1Click();
    EXPECT_EQ(shown, QStringList{"M1"});
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT E_PASS FROM EMPLOYEE WHERE EMP_NO = 'M1'")), QStringList{"typed-1"});
}

TEST_P(FormEmailTest, SortingPopupHiddenSettingsAndUnavailableSending)
{
    form->FormShow();
    form->SelectAll1Click();
    form->wwDBGrid1TitleButtonClick(QStringLiteral("SEND_DATE"));
    // Sorting reloads the grid and drops the selection, so it has to be made again afterwards.
    EXPECT_TRUE(form->selectedEmployees().isEmpty());
    // M1, which has no date, comes before the dated M2 in both demo kinds.
    EXPECT_EQ(listed(), (QStringList{"M1", "M2"}));
    // Renamed so that name order and number order differ; otherwise M1, M2 would pass even without
    // a sort.
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = 'ZED' WHERE EMP_NO = 'M1'"));
    form->wwDBGrid1TitleButtonClick(QStringLiteral("EMP_NAME"));
    EXPECT_EQ(listed(), (QStringList{"M2", "M1"}));

    form->wwDBGrid1MouseDown(Qt::RightButton, QPoint(5, 7));
    // The menu opens 20 pixels right of and below the click, counted from the window's corner on
    // screen: a click at (5, 7) gives an offset of (25, 27).
    EXPECT_EQ(form->LastPopupPosition, QPoint(5, 7) + form->mapToGlobal(QPoint(0, 0)) + QPoint(20, 20));
    form->PopupMenu1->hide();
    // The inactive palette is checked as well, so that selected rows stay visible while another
    // window has the focus.
    EXPECT_EQ(form->wwDBGrid1->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::yellow));
    EXPECT_EQ(form->wwDBGrid1->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));

    ui->onDialog([](QDialog& d) {
        auto& box = static_cast<InputBox&>(d);
        EXPECT_EQ(box.windowTitle(), "SMTP Server");
        box.Edit->setText(QStringLiteral("smtp.demo.test"));
        return int(QDialog::Accepted);
    });
    form->SMTPServer1Click();
    EXPECT_EQ(form->Settings.SmtpServer, "smtp.demo.test");
    // The status bar follows at once, without reopening the window.
    EXPECT_EQ(form->StatusPanels[2]->text(), "Server:smtp.demo.test");
    // An accepted but empty input keeps the old value: the sender name stays MAILT and, below, the
    // folder stays C:\temp.
    ui->onDialog([](QDialog& d) {
        static_cast<InputBox&>(d).Edit->clear();
        return int(QDialog::Accepted);
    });
    form->UserName1Click();
    EXPECT_EQ(form->Settings.SenderName, "MAILT");
    ui->onDialog([](QDialog& d) {
        static_cast<InputBox&>(d).Edit->clear();
        return int(QDialog::Accepted);
    });
    form->TemporaryDirectory1Click();
    EXPECT_EQ(form->Settings.MailFolder, "C:\\temp");
    form->VendorIndependentMessaging1->trigger();
    EXPECT_EQ(form->Settings.MailProtocol, 2);
}

TEST_P(FormEmailTest, TheSuperUserGetsACopyOfTheGridStatement)
{
    const QString copy = paths::mapWindowsPath(QStringLiteral("C:\\Temp\\sIrasEmail.txt"));
    // A copy from an earlier run would make the check below fail, which expects none for an
    // ordinary user.
    QFile::remove(copy);
    form->FormShow();
    EXPECT_FALSE(QFile::exists(copy));
    // Both the account name and the verified login are set before the grid is loaded again.
    context.UserId = login::supportAccountName();
    login::setSupportLoginVerified(true);
    form->LoadEmailGrid(QStringLiteral("EMP_NO"));
    // The flag belongs to the process and not to this window, so it is taken back before an
    // assertion can end the test and leave it on for the next one.
    login::setSupportLoginVerified(false);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The copy keeps the parameter's name, not the user id bound to it.
    EXPECT_TRUE(text.contains("(empserv.USERID=:USERID)"));
    // The sort column is the argument given to LoadEmailGrid.
    EXPECT_TRUE(text.endsWith("order by\nemployee.EMP_NO"));
}

TEST_P(FormEmailTest, TheSmallDialogsChangeOnlyTheWindowsStateAndOnlyWhenSaved)
{
    form->FormShow();
    form->MailMemo = QStringList{"kept"};
    ui->onDialog([](QDialog& d) {
        auto& m = static_cast<TfrmMailMsg&>(d);
        EXPECT_EQ(m.windowTitle(), "Mail Message");
        EXPECT_EQ(m.Memo1->toPlainText(), "kept");
        m.Memo1->setPlainText(QStringLiteral("discarded"));
        // Clicking the dialog's own button sets its result, which the handler then returns as the
        // outcome of the dialog.
        m.btnCancel->click();
        return m.result();
    });
    form->EditMailMessage1Click();
    EXPECT_EQ(form->MailMemo, QStringList{"kept"});
    ui->onDialog([](QDialog& d) {
        auto& m = static_cast<TfrmMailMsg&>(d);
        m.Memo1->setPlainText(QStringLiteral("line 1\nline 2"));
        m.btnSave->click();
        return m.result();
    });
    form->EditMailMessage1Click();
    // The edited text is split at the line break into one entry per line.
    EXPECT_EQ(form->MailMemo, (QStringList{"line 1", "line 2"}));

    ui->onDialog([](QDialog& d) {
        auto& a = static_cast<TForm6&>(d);
        EXPECT_EQ(a.windowTitle(), "Lotus Note User Account");
        // The location starts out as the sender name of the settings and is saved back to it, as
        // the check after the dialog shows.
        EXPECT_EQ(a.edtLocation->text(), "MAILT");
        EXPECT_EQ(a.edtPassword->echoMode(), QLineEdit::Password);
        a.edtLocation->setText(QStringLiteral("Office"));
        a.btnSave->click();
        return a.result();
    });
    form->User1Click();
    EXPECT_EQ(form->Settings.SenderName, "Office");

    {
        QFile f(distribution::MailSettingsPath());
        // SetUp removed the settings file and its folder may not exist yet, so the folder is made
        // before the file is written by hand.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(f).absolutePath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // FIELD says where a field starts: Y puts EMP_NO on the right, while NL and N put DEPT and
        // NAME on the left. FIELDDIS gives the captions shown in the lists.
        f.write("[FIELD]\nEMP_NO=Y\nDEPT=NL\nNAME=N\n[FIELDDIS]\nEMP_NO=Employee\nDEPT=Department\nNAME=Name\n");
    }
    QStringList right;
    ui->onDialog([&](QDialog& d) {
        auto& e = static_cast<TForm3&>(d);
        EXPECT_EQ(e.windowTitle(), "Field Editor");
        EXPECT_EQ(e.lstLeft->count(), 2);
        // The left list holds Department and Name, so item 1 is Name. Moving it gives Employee and
        // Name on the right; All Left then brings the right to 0 and the left to 3.
        e.lstLeft->item(1)->setSelected(true);
        e.btnRightClick();
        for (int i = 0; i < e.lstRight->count(); ++i)
            right << e.lstRight->item(i)->text();
        e.btnAllLeftClick();
        EXPECT_EQ(e.lstRight->count(), 0);
        EXPECT_EQ(e.lstLeft->count(), 3);
        return int(QDialog::Accepted);
    });
    form->wwDBGrid1IButtonClick();
    EXPECT_EQ(right, (QStringList{"Employee", "Name"}));
    // The global pointer is cleared once the editor has closed.
    EXPECT_EQ(Form3, nullptr);
}

// The bottom "Select All" selects by the window's query, so the window opens on the selection the
// grid was listed by: with ALL in force it selects every listed employee, whatever stored query
// comes first.
TEST_P(FormEmailTest, TheWindowOpensOnTheSelectionInForceSoSelectAllTakesTheListedEmployees)
{
    // With no stored query called ALL, the window has to offer that choice by itself. AAFIRST
    // sorts first, and opening on it would select by department NONE instead.
    exec(*conn, QStringLiteral("DELETE FROM QUERYHD WHERE CODE = 'ALL'"));
    exec(*conn, QStringLiteral("INSERT INTO QUERYHD (CODE, DESCRIPTION) VALUES ('AAFIRST', 'first'), ('FINQ', 'fin')"));
    exec(*conn, QStringLiteral("INSERT INTO QUERY (CODE, STATUS, FIELD, OP, VALUE, STATUS2, RELATION, TYPE) VALUES "
                               "('AAFIRST', '', 'DEPARTMENT', '=', 'NONE', '', '', 'A'), "
                               "('FINQ', '', 'DEPARTMENT', '=', 'FIN', '', '', 'A')"));
    // The third case carries a suffix in the context's query name: "FINQ (AR)" must still find the
    // stored code FINQ.
    const struct {
        QString queryName;
        QString shown;
        QStringList selected;
    } cases[] = {
        {QStringLiteral("ALL"), QStringLiteral("ALL"), {"M1", "M2"}},
        {QStringLiteral("FINQ"), QStringLiteral("FINQ"), {"M1"}},
        {QStringLiteral("FINQ (AR)"), QStringLiteral("FINQ"), {"M1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queryName.toStdString());
        context.QueryName = c.queryName;
        // Opening the same window again must take up the new query name and not keep the choice of
        // the previous case.
        form->FormShow();
        EXPECT_EQ(form->wwDBLookupComboDlg1->currentText(), c.shown);
        EXPECT_EQ(form->wwDBLookupComboDlg1->findText(QStringLiteral("AAFIRST")) >= 0, true);
        RecordingRunFeedback feedback;
        form->Feedback = &feedback;
        form->btn1Click();
        EXPECT_EQ(form->selectedEmployees(), c.selected);
        // The feedback object ends with this pass of the loop, so the form must not keep pointing
        // to it.
        form->Feedback = nullptr;
    }
    EXPECT_TRUE(ui->messages().isEmpty());
}

// Without this line none of the TEST_P bodies above would run, since a parameterised suite needs
// its list of kinds.
INSTANTIATE_TEST_SUITE_P(BothKinds, FormEmailTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
