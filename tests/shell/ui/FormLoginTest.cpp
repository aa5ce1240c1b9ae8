/*
 * Runs the login dialog against a test database and checks the rights, messages and result it
 * leaves behind. A typical test prepares rows in the payroll tables and calls login(), which
 * builds a fresh dialog from the fixture's current settings, types the attempts from inside the
 * dialog handler and copies the outcome into fixture members. The directory tests swap in a client
 * that answers from static tables, which are emptied before each test. The last tests send keys
 * and clicks through the window itself to check how the print date is read.
 */
#include "shell/ui/FormLogin.h"

#include "../LoginFixture.h"
#include "shell/DirectoryClient.h"
#include "shell/StoredSecrets.h"
#include "platform/dataui/DateBox.h"
#include "support/CloseThroughWindow.h"
#include "support/ScriptedUi.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using testing_support::ScriptedUi;
using testing_support::ScriptedUiGuard;

// One click on the login button, with the texts put into the two edit boxes just before it.
struct Attempt {
    QString id;
    QString password;
};

// A directory that answers from a table of user -> password, or not at all.
class FakeDirectory : public DirectoryClient {
public:
    // Static because the factory makes a new client on each call, so a test can reach the prepared
    // answers and the recorded names only through the class.
    static inline QMap<QString, QString> accounts;
    static inline bool unreachable = false;
    static inline QStringList binds;

    Outcome simpleBind(const QString&, const QString& user, const QString& password) override
    {
        // Recorded before any answer is chosen, so an unreachable or refused bind counts too.
        binds << user;
        if (unreachable)
            return Outcome::Unreachable;
        // value() gives an empty string for an unknown user, which would equal an empty password;
        // the second condition keeps that from being a success.
        return accounts.value(user) == password && !password.isEmpty() ? Outcome::Success : Outcome::Failed;
    }
    QString errorText() const override { return QStringLiteral("Can't contact LDAP server"); }
};

class FormLoginTest : public logintest::LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // Static tables outlive the test object, so accounts or binds left by one test would
        // otherwise show up in the next.
        FakeDirectory::accounts.clear();
        FakeDirectory::unreachable = false;
        FakeDirectory::binds.clear();
    }

    // Reads cipher and domain at the moment of the call, so a test must set them before login().
    // The connection and the context stay owned by the fixture and are only lent to the dialog.
    LoginSettings settings()
    {
        LoginSettings s;
        s.company = conn.get();
        s.cipherMethod = cipher;
        s.adDomain = domain;
        s.context = &context;
        return s;
    }

    // Runs the dialog once with the attempts typed in order; the dialog stays open after the last
    // one unless it closed by itself, in which case the later attempts are not typed.
    bool login(const std::vector<Attempt>& attempts, TFormLogin** kept = nullptr)
    {
        auto form = std::make_unique<TFormLogin>(settings());
        // The handler has to be in place before Execute, which opens the dialog it is to drive.
        ui->onDialog([&](QDialog& d) {
            // The cast is unchecked, so the dialog that reaches this handler must be the login
            // form itself.
            auto& f = static_cast<TFormLogin&>(d);
            for (const Attempt& a : attempts) {
                f.EditUser->setText(a.id);
                f.EditPwd->setText(a.password);
                f.BitBtn1Click();
                // Only clicks that neither log in nor log out are counted. With three wrong
                // passwords the third sets the flag and returns here, so the count ends at 2.
                if (f.result() == QDialog::Accepted || f.LogoutFlag == QLatin1String("T"))
                    return f.result();
                ++clicksLeftOpen;
            }
            // The dialog is still open after the last attempt, so the other button is pressed to
            // let Execute return.
            f.BitBtn2Click();
            return f.result();
        });
        const bool ok = form->Execute(companyCode());
        // Copied out while the form still exists, and before release() below empties the pointer.
        // Each login overwrites these two, while clicksLeftOpen adds up over all logins of one
        // test.
        rights = form->Rights;
        logoutFlag = form->LogoutFlag;
        // With kept given, ownership of the form passes to the caller, who has to delete it.
        if (kept)
            *kept = form.release();
        return ok;
    }

    // The user's stored access (PQUERY) or hide-wage (CQUERY) lines: field, operator, value, relation.
    void storeLines(const QString& table, const QString& code, const std::vector<std::array<const char*, 4>>& lines)
    {
        // The table name is joined into the text because a bound parameter can stand only for a
        // value, not for a table.
        for (const auto& l : lines)
            exec("INSERT INTO " + table + " (CODE, FIELD, TYPE, OP, VALUE, RELATION) VALUES (:C, :F, 'A', :O, :V, :R)",
                 {{"C", code}, {"F", l[0]}, {"O", l[1]}, {"V", l[2]}, {"R", l[3]}});
    }

    ScriptedUiGuard ui;
    shell::Notices notices;
    shell::WorkingContext context;
    // Name of the cipher method, matched with its case. Left empty, stored passwords are compared
    // as plain text.
    QString cipher;
    // Filled only by the directory tests, where the id is sent to the directory as id@domain.
    QString domain;
    LoginRights rights;
    QString logoutFlag;
    int clicksLeftOpen = 0;
};

TEST_F(FormLoginTest, MasterAccountGetsFullRights)
{
    // The id is typed in lower case and comes back as MASTER, so recognising the master account
    // must not depend on case.
    EXPECT_TRUE(login({{"master", logintest::masterPassword()}}));
    EXPECT_EQ(rights.UserId, "MASTER");
    EXPECT_EQ(rights.HideWageRight, "N");
    EXPECT_EQ(rights.ViewDataRight, "N");
    EXPECT_EQ(rights.ApiRight, "T");
    EXPECT_TRUE(rights.AccessFilter.isEmpty());
    EXPECT_TRUE(rights.HideWageFilter.isEmpty());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

TEST_F(FormLoginTest, MasterWithoutApiColumnHasNoApiRight)
{
    // PASS as the payroll application alone leaves it.
    exec("ALTER TABLE PASS DROP COLUMN IRAS_API");
    // The missing column must not make the login fail; it only turns the master's ApiRight from T
    // to F.
    EXPECT_TRUE(login({{"MASTER", logintest::masterPassword()}}));
    EXPECT_EQ(rights.ApiRight, "F");
}

TEST_F(FormLoginTest, ClientSwitchAddsBranchClauseAndShowsIt)
{
    // This one row switches the branch clause on, even for the master, whose access filter is
    // otherwise empty.
    exec("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('CUSTOMID1', 'VELMORA', 'VELMORA')");
    EXPECT_TRUE(login({{"MASTER", logintest::masterPassword()}}));
    // In SQL a NULL branch_code compared with <> gives unknown, which would drop the row; the IS
    // NULL part keeps employees without a branch.
    EXPECT_EQ(rights.AccessFilter, " and (branch_code<>'SECOND' OR branch_code IS NULL) ");
    // The filter begins with a blank of its own, hence the two blanks after the colon.
    EXPECT_EQ(ui->messages(), QStringList{"Query :  and (branch_code<>'SECOND' OR branch_code IS NULL) "});
}

TEST_F(FormLoginTest, PayrollUsersGetTheirOwnRightsAndFilters)
{
    // hideWage chooses the hide-wage filter: N gives none, T the flag on the employee, Q the
    // user's own CQUERY lines. A query of T switches on the access filter built from the PQUERY
    // lines. For example LIMITED, with N and T, gets the access filter only.
    struct Case {
        const char* id;
        const char* hideWage;
        const char* viewData;
        const char* query;
        const char* api;  // IRAS_API, the column the upgrade adds to PASS
        QString expectedAccess;
        QString expectedHide;
    };
    // A user whose id is a reserved selection code ("ALL", "ACTIVE", ...) has the access query and
    // the hide-wage query of its own lines, like everybody else.
    const QString access = " and ( COALESCE(EMPLOYEE.BRANCH_CODE, '') = 'FIN' )";
    // NOT of an unknown condition stays unknown in SQL and would lose the row, so the condition is
    // first turned into FALSE by the outer COALESCE.
    const QString hide = "AND NOT COALESCE((  COALESCE(EMPLOYEE.EMP_NO, '') = 'E001' OR COALESCE(EMPLOYEE.EMP_NO, '') = "
                         "'E002' ), FALSE) ";
    const QString flagged = "and (COALESCE(EMPLOYEE.HIDE_WAGE, '') <> 'T' ) ";
    const std::vector<Case> cases = {
        {"CLERK", "N", "T", "F", "T", "", ""},
        {"HIDER", "T", "N", "F", "F", "", flagged},
        {"QHIDER", "Q", "N", "F", "F", "", hide},
        {"LIMITED", "N", "N", "T", "T", access, ""},
        {"ALL", "Q", "N", "T", "F", access, hide},
        {"ACTIVE", "N", "N", "T", "F", access, ""},
        {"HIRE", "Q", "N", "F", "F", "", hide},
    };
    // The cases are the only users, each with only its own stored lines.
    empty({"PASS", "PQUERY", "CQUERY"});
    // Both kinds of lines are stored for every user, so an expected empty filter shows that the
    // user's flags decide, not that there was nothing to read.
    for (const Case& c : cases) {
        storeLines("PQUERY", c.id, {{"BRANCH_CODE", "=", "FIN", ""}});
        // The relation stands on the line it follows: E001 carries OR and E002 nothing, which
        // gives "E001 OR E002" without a dangling operator.
        storeLines("CQUERY", c.id, {{"EMP_NO", "=", "E001", "OR"}, {"EMP_NO", "=", "E002", ""}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The user is added just before its login, but its lines are already stored along with
        // those of the other users, so a query must pick its lines by code.
        addUser(c.id, "pw-" + QString::fromLatin1(c.id), c.hideWage, c.viewData, c.query);
        exec("UPDATE PASS SET IRAS_API = :A WHERE ID = :ID", {{"A", c.api}, {"ID", c.id}});
        ASSERT_TRUE(login({{c.id, "pw-" + QString::fromLatin1(c.id)}}));
        EXPECT_EQ(rights.UserId, c.id);
        EXPECT_EQ(rights.HideWageRight, c.hideWage);
        EXPECT_EQ(rights.ViewDataRight, c.viewData);
        EXPECT_EQ(rights.ApiRight, c.api);
        EXPECT_EQ(rights.AccessFilter, c.expectedAccess);
        EXPECT_EQ(rights.HideWageFilter, c.expectedHide);
        // A login sets the access and hide-wage filters only; the selection filter has to stay
        // empty even for ids such as ALL or HIRE.
        EXPECT_TRUE(rights.SelectionFilter.isEmpty());
    }
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

TEST_F(FormLoginTest, StoredQueriesWithoutLinesGiveNoCondition)
{
    // No " (AR)" marks a user whose access query holds nothing.
    addUser("QHIDER", "pw", "Q", "N", "T");
    // Both queries are switched on by Q and T, yet neither gives a condition: the access line has
    // no field name, and the hide-wage line belongs to another user.
    storeLines("PQUERY", "QHIDER", {{"", "=", "X", ""}});
    storeLines("CQUERY", "OTHER", {{"EMP_NO", "=", "E001", ""}});
    ASSERT_TRUE(login({{"QHIDER", "pw"}}));
    EXPECT_TRUE(rights.AccessFilter.isEmpty()) << rights.AccessFilter.toStdString();
    EXPECT_TRUE(rights.HideWageFilter.isEmpty());
}

TEST_F(FormLoginTest, StoredQueryThatIsRefusedKeepsTheDialogOpen)
{
    addUser("LIMITED", "pw", "N", "N", "T");
    storeLines("PQUERY", "LIMITED", {{"NO_SUCH_COLUMN", "=", "1", ""}});
    // The password is right, but the stored line names a column the database does not have. The
    // login must then fail as a whole, with no rights handed out, rather than go on without the
    // filter.
    EXPECT_FALSE(login({{"LIMITED", "pw"}}));
    // One counted click means the dialog was neither accepted nor logged out by the error.
    EXPECT_EQ(clicksLeftOpen, 1);
    EXPECT_TRUE(rights.UserId.isEmpty());
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().contains("NO_SUCH_COLUMN"));
}

TEST_F(FormLoginTest, ThreeWrongPasswordsLogOut)
{
    const QString right = logintest::demoUserPassword("CLERK");
    // The fourth attempt has the right password but is never typed, because the third failure sets
    // the logout flag and ends the handler.
    EXPECT_FALSE(login({{"CLERK", "a"}, {"CLERK", "b"}, {"CLERK", "c"}, {"CLERK", right}}));
    EXPECT_EQ(logoutFlag, "T");
    EXPECT_EQ(clicksLeftOpen, 2);
    EXPECT_EQ(ui->messages(), QStringList(3, "Invalid Pasword !"));
    EXPECT_TRUE(rights.UserId.isEmpty());
}

TEST_F(FormLoginTest, TwoWrongThenRightLogsIn)
{
    // An unknown id and a wrong password for a known id are told apart in the messages. Two
    // failures leave one try, and the right password on it logs in.
    EXPECT_TRUE(login({{"NOBODY", "x"}, {"CLERK", "b"}, {"CLERK", logintest::demoUserPassword("CLERK")}}));
    EXPECT_EQ(ui->messages(), (QStringList{"Invalid UserId/Password!", "Invalid Pasword !"}));
    EXPECT_EQ(rights.UserId, "CLERK");
}

TEST_F(FormLoginTest, WrongMasterPasswordIsRefused)
{
    EXPECT_FALSE(login({{"MASTER", "wrong"}}));
    EXPECT_EQ(ui->messages(), QStringList{"Invalid UserId/Password!"});
}

TEST_F(FormLoginTest, EmptyStoredPasswordNeverLogsIn)
{
    addUser("BLANK", "");
    // Neither an empty text nor a blank may match an empty stored password.
    EXPECT_FALSE(login({{"BLANK", ""}, {"BLANK", " "}}));
    EXPECT_EQ(ui->messages(), QStringList(2, "Invalid Pasword !"));
}

TEST_F(FormLoginTest, SupportAccountNeedsItsConfiguredPassword)
{
    EXPECT_TRUE(login({{"overlord", "wrong"}, {"OVERLORD", logintest::SupportPw}}));
    EXPECT_EQ(rights.UserId, "OVERLORD");
    EXPECT_EQ(rights.HideWageRight, "N");
    EXPECT_EQ(rights.ApiRight, "F");
    EXPECT_EQ(ui->messages(), QStringList{"Invalid UserId/Password!"});
    // Asked after the dialog is gone: the verified state outlives the form, and HasMenuAccess
    // below gives a different answer by it.
    EXPECT_TRUE(login::isVerifiedSupportLogin("OVERLORD"));
    EXPECT_TRUE(HasMenuAccess(*conn, "OVERLORD", "PayHistory1", notices));
}

TEST_F(FormLoginTest, SupportAccountOnThirdAttemptLogsIn)
{
    // Only a third failure logs out; a right password on the third click still counts, whatever
    // ids were tried before.
    EXPECT_TRUE(login({{"X", "1"}, {"Y", "2"}, {"OVERLORD", logintest::SupportPw}}));
    EXPECT_EQ(rights.UserId, "OVERLORD");
}

TEST_F(FormLoginTest, SupportAccountDoesNotExistWhenNotConfigured)
{
    writeSettings(false);
    // The same id and password succeed while the account is configured. Without it they get the
    // answer an unknown user gets.
    EXPECT_FALSE(login({{"OVERLORD", logintest::SupportPw}}));
    EXPECT_EQ(ui->messages(), QStringList{"Invalid UserId/Password!"});
}

TEST_F(FormLoginTest, PayrollUserNamedLikeSupportGetsOwnRights)
{
    // Now the id exists in PASS too, so the password typed decides which of the two accounts logs
    // in and whose rights apply.
    addUser("OVERLORD", "own-pw", "T", "T");
    ASSERT_TRUE(login({{"OVERLORD", "own-pw"}}));
    EXPECT_EQ(rights.UserId, "OVERLORD");
    EXPECT_EQ(rights.HideWageRight, "T");
    EXPECT_EQ(rights.ViewDataRight, "T");
    EXPECT_EQ(rights.HideWageFilter, "and (COALESCE(EMPLOYEE.HIDE_WAGE, '') <> 'T' ) ");
    // The same holds after the real support account logged in earlier in the run.
    ASSERT_TRUE(login({{"OVERLORD", logintest::SupportPw}}));
    // This login has to take back the verified state set by the one before it, or the payroll user
    // would keep the support account's menus.
    ASSERT_TRUE(login({{"OVERLORD", "own-pw"}}));
    EXPECT_EQ(rights.HideWageRight, "T");
    EXPECT_FALSE(login::isVerifiedSupportLogin("OVERLORD"));
    EXPECT_FALSE(HasMenuAccess(*conn, "OVERLORD", "PayHistory1", notices));
    // Without a configured support account the name is only ever the payroll user.
    writeSettings(false);
    ASSERT_TRUE(login({{"OVERLORD", "own-pw"}}));
    EXPECT_FALSE(HasMenuAccess(*conn, "OVERLORD", "PayHistory1", notices));
}

TEST_F(FormLoginTest, MasterWithOwnPassRowGetsFullRightsOnlyWhenTypingTheMasterPassword)
{
    addUser("MASTER", "row-pw", "T");
    // The row's own password gives the row's rights, here a HIDEWAGE of T, although the id is
    // MASTER.
    ASSERT_TRUE(login({{"MASTER", "row-pw"}}));
    EXPECT_EQ(rights.HideWageRight, "T");
    // The row's password decides the click, so the master password alone is refused here.
    EXPECT_FALSE(login({{"MASTER", logintest::masterPassword()}}));
    EXPECT_EQ(ui->messages(), QStringList{"Invalid Pasword !"});
    // With the row now holding the master password, the typed text passes the row's check and is
    // also the master password. Full rights then win over the row, whose HIDEWAGE is still T, so
    // the right becomes N.
    exec("UPDATE PASS SET PASSWORD = :PW WHERE ID = 'MASTER'", {{"PW", logintest::masterPassword()}});
    ASSERT_TRUE(login({{"MASTER", logintest::masterPassword()}}));
    EXPECT_EQ(rights.HideWageRight, "N");
    EXPECT_TRUE(rights.HideWageFilter.isEmpty());
}

TEST_F(FormLoginTest, BothMenusDeniedKeepsTheDialogOpen)
{
    addUser("DENIED", "pw");
    grant("DENIED", "PayHistory1", false);
    grant("DENIED", "Processitem", false);
    addUser("HALF", "pw");
    grant("HALF", "PayHistory1", false);
    // Only a user denied both menus is turned away. HALF, denied just PayHistory1, gets in further
    // down.
    EXPECT_FALSE(login({{"DENIED", "pw"}}));
    EXPECT_EQ(ui->messages(), QStringList{"Sorry, You do not have the access right to run the IRAS program!"});
    EXPECT_EQ(clicksLeftOpen, 1);
    EXPECT_TRUE(login({{"HALF", "pw"}}));
}

TEST_F(FormLoginTest, ClosingOtherwiseGrantsNothing)
{
    TFormLogin form(settings());
    ui->onDialog([](QDialog& d) {
        auto& f = static_cast<TFormLogin&>(d);
        f.EditUser->setText("CLERK");
        f.EditPwd->setText(logintest::demoUserPassword("CLERK"));
        // Id and password are both right, but the dialog is closed without a click on the login
        // button, so nothing has been checked and nothing may be granted.
        f.reject();
        return f.result();
    });
    EXPECT_FALSE(form.Execute(companyCode()));
    EXPECT_TRUE(form.Rights.UserId.isEmpty());
    EXPECT_FALSE(form.FormCloseQuery() && form.LoginOk);
}

TEST_F(FormLoginTest, EncipheredPasswordsWithCryptograph)
{
    // Takes effect because each login() reads the settings anew, so the method can change between
    // two logins of the same test.
    cipher = "Cryptograph";
    // The demo's clerk and master with enciphered passwords.
    exec("UPDATE PASS SET PASSWORD = :PW WHERE ID = 'CLERK'", {{"PW", encipher("s3cret")}});
    // The master password is kept in PAYPARA1 rather than in a PASS row, so it has to be
    // enciphered separately.
    exec("UPDATE PAYPARA1 SET MASTER = :M", {{"M", encipher("mast3r")}});
    EXPECT_TRUE(login({{"CLERK", "s3cret"}}));
    EXPECT_TRUE(login({{"MASTER", "mast3r"}}));
    EXPECT_EQ(rights.HideWageRight, "N");
    // The stored text itself is not the password.
    EXPECT_FALSE(login({{"CLERK", encipher("s3cret")}}));
    // The method name in lower case is another name. The stored text is then compared as it
    // stands, and "s3cret" no longer equals it.
    cipher = "cryptograph";
    EXPECT_FALSE(login({{"CLERK", "s3cret"}}));
}

TEST_F(FormLoginTest, MalformedEncipheredPasswordNeverLogsIn)
{
    cipher = "Cryptograph";
    addUser("BAD1", encipher("abc") + "Q");  // a stray character left over
    addUser("BAD2", "ab*d");                  // a character outside the alphabet
    // "abc" is what the text stands for without the added Q, so skipping the left-over character
    // would wrongly let this in.
    EXPECT_FALSE(login({{"BAD1", "abc"}}));
    // The empty password is tried because a failed decipherment that yields an empty text would
    // match it.
    EXPECT_FALSE(login({{"BAD2", ""}, {"BAD2", "x"}}));
}

TEST_F(FormLoginTest, MalformedStoredPasswordsNeverLogAnyoneIn)
{
    struct Case {
        QString cipher;
        QVariant stored;  // of the user's PASS row, and of PAYPARA1.MASTER in the MASTER round
        QStringList typed;
    };
    // Where a stored text exists it is also typed exactly as it stands, so falling back to a plain
    // comparison would show up. The blank attempts catch a stored value that is reduced to nothing
    // before comparing.
    const std::vector<Case> cases = {
        {"", QVariant(), {"", " "}},
        {"", "   ", {"   ", ""}},
        {"Cryptograph", QVariant(), {"", "x"}},
        {"Cryptograph", QString::fromUtf8("ab\u20acd"), {"ab\u20acd", "x"}},
        {"Cryptograph", "    ", {"    ", ""}},
    };
    int n = 0;
    for (const Case& c : cases) {
        cipher = c.cipher;
        const QString id = QStringLiteral("BAD%1").arg(++n);
        // The value is bound as a variant, so an empty QVariant reaches PASSWORD as NULL rather
        // than as an empty string.
        exec("INSERT INTO PASS (ID, PASSWORD, HIDEWAGE) VALUES (:ID, :PW, 'N')", {{"ID", id}, {"PW", c.stored}});
        exec("UPDATE PAYPARA1 SET MASTER = :M", {{"M", c.stored}});
        // The same stored value is tried by both ways in: through the user's PASS row and through
        // the master password in PAYPARA1.
        for (const QString& who : {id, QStringLiteral("MASTER")}) {
            SCOPED_TRACE((who + " " + c.cipher + " [" + c.stored.toString() + "]").toStdString());
            std::vector<Attempt> attempts;
            // Each case types two passwords, below the three failures that log out, so both of
            // them really reach the check.
            for (const QString& t : c.typed)
                attempts.push_back({who, t});
            EXPECT_FALSE(login(attempts));
            EXPECT_TRUE(rights.UserId.isEmpty());
        }
    }
}

TEST_F(FormLoginTest, StoredPasswordMatchesTable)
{
    struct Case {
        QString method, stored, typed;
        bool match;
    };
    // An empty stored text matches nothing, not even an empty typed one. An unknown method such as
    // "other" compares as plain text, so there the enciphered text itself is what must be typed.
    const std::vector<Case> cases = {
        {"", "abc", "abc", true},    {"", "abc", "ABC", false}, {"", "", "", false},
        {"Cryptograph", encipher("pw"), "pw", true},            {"Cryptograph", "", "", false},
        {"other", encipher("pw"), encipher("pw"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredPasswordMatches(c.method, c.stored, c.typed, notices), c.match)
            << c.method.toStdString() << " " << c.stored.toStdString();
    // A mismatch is an ordinary answer here, not something to report: none of the cases may leave
    // a notice.
    EXPECT_TRUE(notices.empty());
}

// Repeats the dialog's login with a domain set, which makes the directory judge the password while
// PASS still supplies the rights.
class DirectoryLoginTest : public FormLoginTest {
protected:
    void SetUp() override
    {
        FormLoginTest::SetUp();
        domain = "corp.example";
        // The factory is shared by the whole process. The one it replaces is kept so that TearDown
        // can put it back and later tests do not meet the fake.
        previous = setDirectoryClientFactory([] { return std::make_unique<FakeDirectory>(); });
    }
    void TearDown() override
    {
        setDirectoryClientFactory(previous);
        FormLoginTest::TearDown();
    }
    DirectoryClientFactory previous;
};

TEST_F(DirectoryLoginTest, DirectoryPasswordLogsInThePayrollUser)
{
    addUser("JTAN", "payroll-pw-ignored", "T");
    FakeDirectory::accounts["JTAN@corp.example"] = "ad-pw";
    // The password in PASS is refused and the directory's is accepted. Both attempts reach the
    // directory, hence two binds, each with the domain added to the id.
    ASSERT_TRUE(login({{"JTAN", "payroll-pw-ignored"}, {"JTAN", "ad-pw"}}));
    EXPECT_EQ(rights.UserId, "JTAN");
    // The right still comes from the PASS row, which addUser filled with T.
    EXPECT_EQ(rights.HideWageRight, "T");
    EXPECT_EQ(ui->messages(), QStringList{"200. Login failed"});
    EXPECT_EQ(FakeDirectory::binds, (QStringList{"JTAN@corp.example", "JTAN@corp.example"}));
}

TEST_F(DirectoryLoginTest, BlankPasswordIsRefusedWithoutCountingOrAsking)
{
    addUser("JTAN", "x");
    FakeDirectory::accounts["JTAN@corp.example"] = "ad-pw";
    // Were blanks counted as failures, the third would log out and the last two attempts would
    // never be typed.
    EXPECT_TRUE(login({{"JTAN", ""}, {"JTAN", ""}, {"JTAN", ""}, {"JTAN", "bad"}, {"JTAN", "ad-pw"}}));
    EXPECT_EQ(ui->messages(), (QStringList{"Invalid blank password!", "Invalid blank password!",
                                           "Invalid blank password!", "200. Login failed"}));
    // Five attempts but two binds: the three blanks are turned away before the directory is asked.
    // Many servers accept a bind with an empty password as an anonymous one.
    EXPECT_EQ(FakeDirectory::binds.size(), 2);
}

TEST_F(DirectoryLoginTest, UnreachableServerSaysSo)
{
    // The outcome is then Unreachable whatever the password, and the dialog must tell it apart
    // from a refused login by another message.
    FakeDirectory::unreachable = true;
    EXPECT_FALSE(login({{"JTAN", "a"}}));
    EXPECT_EQ(ui->messages(), QStringList{"400. Unable to perform LDAP login!"});
}

TEST_F(DirectoryLoginTest, AcceptedByDirectoryButNoPayrollUserStaysOpen)
{
    FakeDirectory::accounts["GHOST@corp.example"] = "ad-pw";
    // The directory accepts the password, but there is no PASS row to take rights from, so the
    // click fails and the dialog stays open.
    EXPECT_FALSE(login({{"GHOST", "ad-pw"}}));
    EXPECT_EQ(ui->messages(), QStringList{"Invalid Password!"});
    EXPECT_EQ(clicksLeftOpen, 1);
}

TEST_F(DirectoryLoginTest, MasterPasswordStillGivesFullRights)
{
    // The directory has to accept MASTER first. Full rights follow because the accepted text is
    // also the master password.
    FakeDirectory::accounts["MASTER@corp.example"] = logintest::masterPassword();
    ASSERT_TRUE(login({{"MASTER", logintest::masterPassword()}}));
    EXPECT_EQ(rights.UserId, "MASTER");
    EXPECT_EQ(rights.HideWageRight, "N");
}

} // namespace

// The print date as the officer types it before logging on: a click on the day of today's date, the
// whole date typed, and the login takes it; a two-digit year or a date that cannot be is refused in
// words, with Return staying in the dialog and the date as it was.
TEST_F(FormLoginTest, ThePrintDateIsTheDateTypedWhereverItsBoxWasClicked)
{
    auto form = std::make_unique<TFormLogin>(settings());
    QStringList refusals;
    QDate beforeLogin;
    ui->onDialog([&](QDialog& d) {
        auto& f = static_cast<TFormLogin&>(d);
        // Keys sent through the window reach the focused box only while the window is shown and
        // active, so this comes before any typing.
        EXPECT_TRUE(testing_support::ShowActive(f));
        dataui::DateBox& box = *f.DatePrint;
        EXPECT_EQ(box.text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        const auto typeInto = [&](const QString& text) { testing_support::TypeAtTheStartThroughWindow(f, box, text); };
        typeInto(QStringLiteral("01/12/2022"));
        // Tab leaves the box, which makes it take the text as a date before the wrong ones are
        // tried.
        testing_support::PressKeyThroughWindow(f, Qt::Key_Tab);
        EXPECT_EQ(box.text(), QStringLiteral("01/12/2022"));
        for (const char* typed : {"01/12/22", "32/12/2022"}) {
            typeInto(QString::fromLatin1(typed));
            testing_support::PressReturnThroughWindow(f);
            EXPECT_TRUE(f.isVisible()) << typed << ": a refused date logs nobody on";
            EXPECT_EQ(box.text(), QStringLiteral("01/12/2022")) << typed;
        }
        // Saved before the login, so the comparison below covers the two refusals and nothing that
        // comes later.
        refusals = ui->messages();
        beforeLogin = f.printDate();
        // Only the password is filled in; the login rests on the user id the dialog starts with.
        f.EditPwd->setText(logintest::masterPassword());
        // A day of one digit is accepted as long as the year has four: this is read as 2 December
        // 2022.
        typeInto(QStringLiteral("2/12/2022"));
        // Return in the date box takes the date and logs on.
        testing_support::PressReturnThroughWindow(f);
        return f.result();
    });
    EXPECT_TRUE(form->Execute(companyCode()));
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("'01/12/22' is not a valid date."), QStringLiteral("'32/12/2022' is not a valid date.")}));
    EXPECT_EQ(beforeLogin, QDate(2022, 12, 1));
    EXPECT_EQ(form->printDate(), QDate(2022, 12, 2));
}

// A date typed while the print date's calendar is open (F4) is the date typed, read whole by the box's
// rule, and Return logs on with it; or it is refused in words with the box's date kept. The calendar's
// own keys move in it and Return takes the day shown. Never a date of the desktop's format that nobody
// typed.
TEST_F(FormLoginTest, ADateTypedIntoTheOpenCalendarIsTheDateTypedOrNone)
{
    // shown is the box's text after Return, whether the date was taken or refused. A null refusal
    // means that no message is expected.
    struct Case {
        std::vector<int> keys;  // pressed once the calendar is open, before the text
        const char* typed;
        const char* shown;
        bool logsOn;
        const char* refusal;
    };
    // Each case starts at 01/12/2022. In the second, Right moves the calendar but the typed text
    // wins and is shown as 04/01/2023. In the last nothing is typed: Page Up goes to 1 November
    // and Right to the 2nd, and Return takes that day without logging on.
    const std::array<Case, 5> cases{{
        {{}, "15/03/2022", "15/03/2022", true, nullptr},
        {{Qt::Key_Right}, "4/1/2023", "04/01/2023", true, nullptr},
        {{}, "15/13/2022", "01/12/2022", false, "'15/13/2022' is not a valid date."},
        {{}, "15/03/22", "01/12/2022", false, "'15/03/22' is not a valid date."},
        {{Qt::Key_PageUp, Qt::Key_Right}, "", "02/11/2022", false, nullptr},
    }};
    for (const Case& c : cases) {
        auto form = std::make_unique<TFormLogin>(settings());
        // The guard collects messages over all the cases, so only those added after this point
        // belong to the current one.
        const qsizetype before = ui->messages().size();
        QString shown;
        ui->onDialog([&](QDialog& d) {
            auto& f = static_cast<TFormLogin&>(d);
            EXPECT_TRUE(testing_support::ShowActive(f));
            f.EditPwd->setText(logintest::masterPassword());
            dataui::DateBox& box = *f.DatePrint;
            // A fixed date to start from, which is also the one the refused cases must still show
            // at the end.
            box.setDate(QDate(2022, 12, 1));
            testing_support::ClickThroughWindow(f, box);
            testing_support::PressKeyThroughWindow(f, Qt::Key_F4);
            EXPECT_TRUE(box.calendar()->isVisible()) << c.typed;
            for (int key : c.keys)
                testing_support::PressKeyThroughWindow(f, key);
            testing_support::TypeThroughWindow(f, QString::fromLatin1(c.typed));
            testing_support::PressReturnThroughWindow(f);
            EXPECT_FALSE(box.calendar()->isVisible()) << c.typed;
            shown = box.text();
            // After a refusal, or a day merely picked in the calendar, the dialog is still open
            // and has no result of its own, so the handler ends it as rejected.
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
        EXPECT_EQ(form->Execute(companyCode()), c.logsOn) << c.typed;
        EXPECT_EQ(shown.toStdString(), c.shown) << c.typed;
        if (c.logsOn) {
            EXPECT_EQ(form->printDate(), QDate::fromString(QString::fromLatin1(c.shown), QStringLiteral("dd/MM/yyyy"))) << c.typed;
        }
        EXPECT_EQ(ui->messages().mid(before).join('|').toStdString(), c.refusal ? c.refusal : "") << c.typed;
    }
}

// The calendar keeps to the days a date box reads back, and hands the box no other.
TEST_F(FormLoginTest, ThePrintDateCalendarHandsTheBoxNoDayItCannotShowAgain)
{
    auto form = std::make_unique<TFormLogin>(settings());
    ui->onDialog([&](QDialog& d) {
        auto& f = static_cast<TFormLogin&>(d);
        EXPECT_TRUE(testing_support::ShowActive(f));
        dataui::DateBox& box = *f.DatePrint;
        box.setDate(QDate(2022, 12, 1));
        EXPECT_EQ(box.calendar()->minimumDate(), QDate(1, 1, 1));
        EXPECT_EQ(box.calendar()->maximumDate(), QDate(9999, 12, 31));
        testing_support::ClickThroughWindow(f, box);
        testing_support::PressKeyThroughWindow(f, Qt::Key_F4);
        // Sent by hand, the signal gets round the calendar's own limits, so this checks that the
        // box itself turns such a day down and keeps its date.
        emit box.calendar()->activated(QDate(-4714, 11, 25));
        EXPECT_EQ(box.text(), QStringLiteral("01/12/2022"));
        EXPECT_EQ(box.date(), QDate(2022, 12, 1));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(form->Execute(companyCode()));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("'25/11/-4714' is not a valid date.")});
}
