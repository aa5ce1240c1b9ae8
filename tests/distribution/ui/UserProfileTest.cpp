// The e-mail profile editor over the demo company of each kind: one row only (also from the hidden
// grid page, whose F4 deletes without a question), button states, "Login Required" saved at once,
// saving when closed in edit, a failed save keeping the editor open, the folder choice, and the
// upgrade's fields hidden on a company the upgrade has not reached.
#include "distribution/ui/FrmUserProfile.h"
#include "distribution/ui/MailWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>

namespace {

using testing_support::column;
using testing_support::exec;

// Each test starts with the editor already shown over the demo's one profile row, and works the
// form through its own members and slots. Questions, messages and folder choices go through the
// scripted `ui`, so answers have to be queued before the click that needs them. What was stored is
// then read back with SQL on the same connection.
class UserProfileTest : public mail_demo::MailDemo<> {
protected:
    void SetUp() override
    {
        mail_demo::MailDemo<>::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // form would be built on a connection that may not be there.
        if (HasFatalFailure())
            return;
        form = std::make_unique<TfrmUserProfile>(*conn);
        form->FormShow();
    }
    void TearDown() override
    {
        // The form works on `*conn`, so it goes before the base class tears down. Destroying it
        // first also lets the next check cover its destruction.
        form.reset();
        // A scripted answer still waiting means that an expected question was never asked.
        EXPECT_EQ(ui->pendingAnswers(), 0);
        mail_demo::MailDemo<>::TearDown();
    }
    // The row count as text; a query without a result gives an empty string, which equals neither
    // "0" nor "1".
    QString rows() { return column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMAILPROFILE")).value(0); }

    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<TfrmUserProfile> form;
};

TEST_P(UserProfileTest, OnlyOneProfileRowIsEverStored)
{
    EXPECT_EQ(form->windowTitle(), "Kovra Software : User Profile ");
    EXPECT_EQ(form->edtIp->text(), "127.0.0.1");
    EXPECT_TRUE(form->rbSmtp->isChecked());
    EXPECT_EQ(form->edtPort->text(), "2525");
    EXPECT_EQ(form->cbSslMode->currentText(), "None");
    EXPECT_EQ(form->edtPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->lstFunctions->count(), 11);

    form->btnNewClick();
    EXPECT_EQ(ui->messages(), QStringList{"System only allow one User Profile for administrator."});
    // The grid's insert is refused as well, but silently: the state stays Browse and the message
    // count at the end of the test is still 1.
    form->GridInsertRecord();
    EXPECT_EQ(form->state(), TfrmUserProfile::RowState::Browse);
    EXPECT_EQ(rows(), "1");

    // With No the row has to survive; the answer is used up here, so the deletion below runs with
    // none queued.
    ui->answer(ui::Answer::No, QStringLiteral("Are you sure want to delete this record ?"));
    form->btnDeleteClick();
    EXPECT_EQ(rows(), "1");
    // The hidden grid page deletes without a question.
    form->DeleteRecord1->trigger();
    EXPECT_EQ(rows(), "0");

    // Only now, with the table empty, does New open an insert.
    form->btnNewClick();
    EXPECT_EQ(form->state(), TfrmUserProfile::RowState::Insert);
    EXPECT_TRUE(form->btnSave->isEnabled());
    EXPECT_TRUE(form->btn1->isEnabled());
    EXPECT_FALSE(form->btnNew->isEnabled());
    EXPECT_FALSE(form->btnEdit->isEnabled());
    EXPECT_FALSE(form->chkLoginRequired->isChecked());
    form->edtUserId->setText(QStringLiteral("mailer"));
    form->rbExchange->setChecked(true);
    form->edtPort->setText(QStringLiteral("587"));
    // A second row slipped in by someone else meanwhile: the insert is cancelled without a word.
    exec(*conn, QStringLiteral("INSERT INTO EMAILPROFILE (USERID) VALUES ('other')"));
    form->btnSaveClick();
    // Only the other user's row is there: "mailer" was neither added beside it nor written over
    // it.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT USERID FROM EMAILPROFILE")), QStringList{"other"});
    exec(*conn, QStringLiteral("DELETE FROM EMAILPROFILE"));

    form->btnNewClick();
    form->edtUserId->setText(QStringLiteral("mailer"));
    form->rbExchange->setChecked(true);
    form->edtPort->setText(QStringLiteral("587"));
    form->btnSaveClick();
    EXPECT_EQ(form->state(), TfrmUserProfile::RowState::Browse);
    EXPECT_FALSE(form->btnSave->isEnabled());
    EXPECT_TRUE(form->btnNew->isEnabled());
    // The columns are joined with ||, which gives NULL if one of them is NULL, so this also proves
    // that each was filled. The Exchange choice is stored as 0, and the untouched check box as
    // FALSE rather than NULL.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT USERID || ' ' || PROTOCAL || ' ' || PORT_NO || ' ' || LOGIN_REQUIRED "
                                           "FROM EMAILPROFILE")),
              QStringList{"mailer 0 587 FALSE"});
    // Still only the refusal from the first New: the grid insert, both deletions, the cancelled
    // insert and the good save added no message.
    EXPECT_EQ(ui->messages().size(), 1);
}

TEST_P(UserProfileTest, LoginRequiredIsSavedAtOnce)
{
    // click() is used because it emits clicked() as a user would, which setChecked() does not. No
    // Edit comes first, and the state is Browse again afterwards.
    form->chkLoginRequired->click();
    EXPECT_EQ(form->state(), TfrmUserProfile::RowState::Browse);
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT LOGIN_REQUIRED FROM EMAILPROFILE")), QStringList{"TRUE"});
    form->chkLoginRequired->click();
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT LOGIN_REQUIRED FROM EMAILPROFILE")), QStringList{"FALSE"});
}

TEST_P(UserProfileTest, ClosingWhileEditingSavesWithItsMessage)
{
    form->btnEditClick();
    form->edtIp->setText(QStringLiteral("10.1.2.3"));
    // The folder is queued before the button asks for it.
    ui->onFolder(QStringLiteral("/srv/mail"));
    form->btn1Click();
    EXPECT_EQ(form->edtDataPath->text(), "/srv/mail");
    // Even a rejected close stores the pending edit, after telling the user so.
    form->done(QDialog::Rejected);
    EXPECT_EQ(ui->messages(), QStringList{"Data has not saved yet. System will save your last transaction."});
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT IP || ' ' || DATAPATH FROM EMAILPROFILE")),
              QStringList{"10.1.2.3 /srv/mail"});
    EXPECT_EQ(form->state(), TfrmUserProfile::RowState::Closed);
}

TEST_P(UserProfileTest, AFailedSaveAtClosingKeepsTheEditorOpen)
{
    // An editor on another connection while this test's transaction holds the write lock.
    std::unique_ptr<db::Connection> other = demo().freeTables() ? demo().connect() : demo().connectAsAdmin();
    // The connection is reopened with a short busy timeout. The lock is held by this same thread's
    // transaction, so waiting could not free it and the save has to give up soon.
    other->disconnect();
    other->setBusyTimeout(50);
    ASSERT_TRUE(other->connect()) << other->lastError().toStdString();
    TfrmUserProfile editor(*other);
    editor.FormShow();
    editor.btnEditClick();
    editor.edtIp->setText(QStringLiteral("10.9.9.9"));
    editor.done(QDialog::Rejected);
    // The notice of the automatic save comes first, then its failure. The editor stays in Edit
    // with the typed address, so the same close can be tried again.
    EXPECT_EQ(ui->messages(), (QStringList{"Data has not saved yet. System will save your last transaction.",
                                           "System could not saved transaction, Error found. "}));
    EXPECT_EQ(editor.state(), TfrmUserProfile::RowState::Edit);
    EXPECT_EQ(editor.edtIp->text(), "10.9.9.9");

    // Ending the test's own transaction releases the write lock, and the second close can store
    // the row.
    undo.reset();
    editor.done(QDialog::Rejected);
    EXPECT_EQ(editor.state(), TfrmUserProfile::RowState::Closed);
    EXPECT_EQ(column(*other, QStringLiteral("SELECT IP FROM EMAILPROFILE")), QStringList{"10.9.9.9"});
    // This save went through the other connection, outside the test's transaction, so the address
    // is put back by hand; OnlyOneProfileRowIsEverStored expects 127.0.0.1.
    exec(*other, QStringLiteral("UPDATE EMAILPROFILE SET IP = '127.0.0.1'"));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, UserProfileTest, KOVRA_BOTH_DEMO_KINDS);

// Passed to MailDemo as its template argument, to ask for a demo company in the state before the
// upgrade.
struct PayrollAloneDemo {
    static payroll::DemoOptions options()
    {
        payroll::DemoOptions o;
        o.beforeUpgrade = true;
        return o;
    }
};

class ProfileBeforeUpgrade : public mail_demo::MailDemo<PayrollAloneDemo> {};

TEST_P(ProfileBeforeUpgrade, TheUpgradesFieldsAreHidden)
{
    // Declared before the form, so that it outlives it; this fixture has no `ui` or `form` of its
    // own.
    testing_support::ScriptedUiGuard ui;
    TfrmUserProfile form(*conn);
    form.FormShow();
    // isHidden() tells whether the widget itself was hidden, while isVisible() would also be false
    // for a child of a window not on screen.
    EXPECT_TRUE(form.edtPort->isHidden());
    EXPECT_TRUE(form.cbSslMode->isHidden());
    EXPECT_TRUE(form.edtClientEmail->isHidden());
    EXPECT_TRUE(form.edtTempFolder->isHidden());
    // The counterpart: this field does not depend on the upgrade and stays.
    EXPECT_FALSE(form.edtSslProtocal->isHidden());
    // The captions are separate labels and have to disappear with their fields; they are found by
    // their text.
    for (QLabel* caption : form.findChildren<QLabel*>()) {
        if (caption->text() == "IP Port" || caption->text() == "Client email") {
            EXPECT_TRUE(caption->isHidden()) << caption->text().toStdString();
        }
    }
    EXPECT_EQ(form.edtIp->text(), "127.0.0.1");
    // Editing and saving have to work without the upgrade too, and without a message.
    form.btnEditClick();
    form.edtIp->setText(QStringLiteral("10.0.0.1"));
    form.btnSaveClick();
    EXPECT_TRUE(ui->messages().isEmpty());
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT IP FROM EMAILPROFILE")), QStringList{"10.0.0.1"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ProfileBeforeUpgrade, KOVRA_BOTH_DEMO_KINDS);

} // namespace
