/*
 * Runs the login dialog and works out the rights of the user who gets in. Execute resets the state
 * and shows the dialog; BitBtn1Click has passwordCheck test the password, and tryClose then asks
 * FormCloseQuery to fill Rights and LoginOk. Logout, Escape and the window's close request take
 * the same way out with LogoutFlag set to "T". Passwords are looked up through LogonUtil, on the
 * rights database when that is connected and on the company database otherwise.
 */
#include "shell/ui/FormLogin.h"

#include "common/PasswordCipher.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/StoredSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/dataui/DateBox.h"
#include "platform/ui/QtUi.h"
#include "shell/DbHelpers.h"
#include "shell/EmpServRows.h"
#include "shell/LoginTables.h"
#include "shell/SelectionQuery.h"
#include "shell/WorkingContext.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/ui/ShowNotices.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The constructor does not set this pointer; RefreshLoginWorkRows only tests it.
TFormLogin* FormLogin = nullptr;

namespace {

// Starts with "and" because it is added behind an existing WHERE. The IS NULL part keeps rows
// without a branch, which the <> test alone would drop.
const QString BranchClause = QStringLiteral(" and (branch_code<>'SECOND' OR branch_code IS NULL) ");

// Upper-cases what is typed, as the payroll's ids are upper case.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // QLineEdit takes over the changed text, so letters turn into capitals while typing; no input
    // is refused.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

bool clientSwitchOn(db::Connection& conn)
{
    db::Query q(conn);
    return shell::GetCustomParameter(q, QStringLiteral("CUSTOMID1"), QStringLiteral("VELMORA")).trimmed() ==
           QLatin1String("VELMORA");
}

} // namespace

TFormLogin::TFormLogin(LoginSettings settings, QWidget* parent) : QDialog(parent), settings_(std::move(settings))
{
    setWindowTitle(QStringLiteral("Login Dialog"));
    // CustomizeWindowHint turns off the default title bar buttons, and only the title is asked for
    // again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    EditUser = new QLineEdit(QStringLiteral("MASTER"), this);
    EditUser->setValidator(new UpperCaseValidator(EditUser));
    EditPwd = new QLineEdit(this);
    EditPwd->setEchoMode(QLineEdit::Password);
    DatePrint = new dataui::DateBox(this);
    BitBtn1 = new QPushButton(QStringLiteral("&Login"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Logout"), this);
    BitBtn1->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ID :"), EditUser);
    form->addRow(QStringLiteral("Password : "), EditPwd);
    form->addRow(QStringLiteral("Print Date :"), DatePrint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    EditUser->installEventFilter(this);
    EditPwd->installEventFilter(this);

    // Comes last because FormCreate already uses DatePrint.
    FormCreate();
}

TFormLogin::~TFormLogin()
{
    // The work tables first: they read through the connections the checkers may own.
    TableEmpServ.reset();
    // The logon helper goes before the rights checker, since it may work on a connection that the
    // checker gave it.
    TableEmployee.reset();
    LogonUtil.reset();
    RightsChecker.reset();
}

void TFormLogin::FormCreate()
{
    // The company connection must not be null, though it may still be unconnected.
    db::Connection& company = *settings_.company;
    RightsChecker = std::make_unique<TACCESSRIGHT_UTIL>(company, settings_.consolidatedDatabase);
    shell::ShowNotices(RightsChecker->TakeNotices());
    // Built after the rights checker, whose connection it uses when the rights database could be
    // reached.
    LogonUtil = std::make_unique<TADLogonUtil>(RightsChecker->RightsConnected ? RightsChecker->AdsConn() : company);
    DatePrint->setDate(QDate::currentDate());

    TableEmpServ = std::make_unique<db::Table>(company, QStringLiteral("EMPSERV.ADT"));
    TableEmpServ->setIndexFields(QStringLiteral("EMP_NO;USERID"));
    TableEmployee = std::make_unique<db::Table>(company, QStringLiteral("EMPLOYEE.ADT"));
    TableEmployee->setIndexFields(QStringLiteral("EMP_NO"));
    // Without a connection the tables stay closed. A table that fails to open is reported, but the
    // dialog is still built.
    if (company.isConnected()) {
        if (!TableEmpServ->open())
            ui::showError(TableEmpServ->lastError());
        if (!TableEmployee->open())
            ui::showError(TableEmployee->lastError());
    }
}

void TFormLogin::FormShow()
{
    EditPwd->clear();
    // Counting starts at 1 and rises before each check, so the limit test in BitBtn1Click lets
    // three failures through to logout.
    LoginAttempts = 1;
    DatePrint->setDate(QDate::currentDate());
    passwordAccepted_ = false;
    supportVerified_ = false;
    closing_ = false;
}

// Clears the outcome of an earlier login before showing the dialog, so the dialog can be run
// again. LogoutFlag and Rights hold the details afterwards.
bool TFormLogin::Execute(const QString& companyCode)
{
    LoginCompanyCode = companyCode;
    LogoutFlag.clear();
    LoginOk = false;
    Rights = {};
    FormShow();
    ui::execDialog(*this);
    return LoginOk;
}

QDate TFormLogin::printDate() const { return DatePrint->date(); }

void TFormLogin::EditUserClick() { EditUser->selectAll(); }
void TFormLogin::EditPwdClick() { EditPwd->selectAll(); }

// Nothing comes back when the query fails or the income year has no row; an empty stored password
// is returned as it is and matches nothing later.
std::optional<QString> TFormLogin::masterPassword() const
{
    db::Query q(*settings_.company);
    q.setSql(QStringLiteral("SELECT MASTER FROM PAYPARA1 WHERE YEAR=:YEAR"));
    q.bind(QStringLiteral("YEAR"), settings_.context ? settings_.context->IncomeYear : QString());
    if (!q.open() || q.eof())
        return std::nullopt;
    return q.asString(QStringLiteral("MASTER"));
}

// Expects an id already trimmed and in upper case, as both callers prepare it. The password is
// checked against the stored one of the income year.
bool TFormLogin::isMasterLogin(const QString& id, const QString& password) const
{
    if (id != QLatin1String("MASTER"))
        return false;
    const auto master = masterPassword();
    if (!master)
        return false;
    shell::Notices notices;
    const bool matches = StoredPasswordMatches(settings_.cipherMethod, *master, password, notices);
    shell::ShowNotices(notices);
    return matches;
}

// Tries the sources in a fixed order: the support account, then the directory domain if one is
// set, then the user's stored row, and last the master password. With a domain set, its answer is
// final and the later two are not asked. The flag counts turns false only when LdapLogin itself
// returns false, so that such a try costs the user nothing.
bool TFormLogin::passwordCheck(const QString& id, const QString& password, bool* counts)
{
    *counts = true;
    // The support account exists only when its password is configured.
    if (id == login::supportAccountName() && PrivateSettings::value(PrivateSettings::SupportPasswordHex)) {
        shell::Notices notices;
        const auto support = GetSuperUserPassword(notices);
        shell::ShowNotices(notices);
        // A wrong support password does not end the check; the id goes on to the ordinary sources
        // below.
        if (support && !support->isEmpty() && password == *support) {
            supportVerified_ = true;
            return true;
        }
    }
    if (!settings_.adDomain.isEmpty()) {
        QString result;
        if (!LogonUtil->LdapLogin(settings_.adDomain, id, result, password)) {
            ui::showError(result);
            *counts = false;
            return false;
        }
        // The return value alone does not mean success: the result text must also be exactly this
        // one, and any other text is shown as the reason.
        if (result == QLatin1String("100. Login successful"))
            return true;
        ui::showError(result);
        return false;
    }
    const bool located = LogonUtil->LocateUser(false, LoginCompanyCode, id);
    shell::ShowNotices(LogonUtil->TakeNotices());
    // A user with a row is judged by that row alone. The master password below is reached only by
    // an id without one.
    if (located) {
        shell::Notices notices;
        const bool matches = StoredPasswordMatches(
            settings_.cipherMethod, LogonUtil->passValue(QStringLiteral("PASSWORD")).toString(), password, notices);
        shell::ShowNotices(notices);
        if (matches)
            return true;
        ui::showError(QStringLiteral("Invalid Pasword !"));
        return false;
    }
    if (isMasterLogin(id, password))
        return true;
    ui::showError(QStringLiteral("Invalid UserId/Password!"));
    return false;
}

void TFormLogin::BitBtn1Click()
{
    // A print date still being typed is taken first (Alt+L leaves the focus in its box); a refused
    // one is no attempt.
    if (!DatePrint->take())
        return;
    // From 1 this goes to 2, 3 and 4 over three failed tries, and 4 is what passes the limit of 3
    // below.
    ++LoginAttempts;
    // Forgets the previous try, as its password may have been accepted while the rights were then
    // refused and the dialog stayed open.
    passwordAccepted_ = false;
    supportVerified_ = false;
    const QString id = EditUser->text().trimmed().toUpper();
    bool counts = true;
    if (passwordCheck(id, EditPwd->text(), &counts)) {
        passwordAccepted_ = true;
        tryClose();
        return;
    }
    if (!counts) {
        // Takes back the increment, so that a try which does not count leaves the total unchanged.
        --LoginAttempts;
        return;
    }
    if (LoginAttempts > 3) {
        LogoutFlag = QStringLiteral("T");
        tryClose();
    }
}

void TFormLogin::BitBtn2Click()
{
    // With this flag FormCloseQuery agrees at once and clears any rights.
    LogoutFlag = QStringLiteral("T");
    tryClose();
}

// QDialog calls this for Escape, which therefore counts as a logout instead of just hiding the
// dialog.
void TFormLogin::reject() { BitBtn2Click(); }

bool TFormLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Selects on release rather than on press, since the press places the cursor and would undo
    // the selection. The event still goes on to the field.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == EditUser)
            EditUserClick();
        else if (watched == EditPwd)
            EditPwdClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormLogin::closeEvent(QCloseEvent* event)
{
    // Only tryClose sets closing_. Any other close request is held back and turned into a logout,
    // so that the flags are set before the dialog goes.
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    BitBtn2Click();
}

// The common way out. FormCloseQuery has to run first, because it sets the LoginOk from which the
// dialog's result is taken.
void TFormLogin::tryClose()
{
    if (!FormCloseQuery())
        return;
    closing_ = true;
    done(LoginOk ? QDialog::Accepted : QDialog::Rejected);
}

// Fills the rights of an ordinary user. False means that a reason has been shown and the dialog
// stays open; the caller then drops the half-filled r.
bool TFormLogin::payrollRights(const QString& id, LoginRights& r)
{
    db::Connection& conn = LogonUtil->connection();
    // Looked up here even after a password check, because a directory login does not locate the
    // row from which the values below are read.
    const bool located = LogonUtil->LocateUser(RightsChecker->RightsConnected, LoginCompanyCode, id);
    shell::ShowNotices(LogonUtil->TakeNotices());
    if (!located) {
        ui::showError(QStringLiteral("Invalid Password!"));
        EditPwd->setFocus();
        return false;
    }
    // From here on the id as found is used, not the one typed.
    r.UserId = LogonUtil->FoundUserId;

    // Refused only when both menus have a row and both rows deny.
    int denied = 0;
    for (const char* menu : {"PayHistory1", "Processitem"}) {
        db::Query q(conn);
        q.setSql(QStringLiteral("select * from PASSTBL WHERE ID=:ID AND MENU=:MENU"));
        q.bind(QStringLiteral("ID"), r.UserId);
        q.bind(QStringLiteral("MENU"), QString::fromLatin1(menu));
        if (!q.open()) {
            ui::showError(q.lastError());
            return false;
        }
        // A menu without a row does not count as denied: one denying row and one missing row give
        // 1, and the login goes on.
        if (!q.eof() && !q.asBool(QStringLiteral("ACCESS")))
            ++denied;
    }
    if (denied == 2) {
        ui::showError(QStringLiteral("Sorry, You do not have the access right to run the IRAS program!"));
        return false;
    }

    r.HideWageRight = LogonUtil->passValue(QStringLiteral("HIDEWAGE")).toString().trimmed();
    r.ViewDataRight = LogonUtil->passValue(QStringLiteral("VIEWDATA")).toString().trimmed();
    // Tables without this column are allowed for; ApiRight then keeps the "F" that the caller has
    // set.
    if (LogonUtil->passHasColumn(QStringLiteral("IRAS_API")))
        r.ApiRight = LogonUtil->passValue(QStringLiteral("IRAS_API")).toString().trimmed();

    if (clientSwitchOn(*settings_.company))
        r.AccessFilter += BranchClause;

    r.SelectionFilter.clear();
    // The same functions that the selection tests check; a refused query keeps the dialog open.
    if (LogonUtil->passValue(QStringLiteral("QUERY")).toString().trimmed() == QLatin1String("T")) {
        const shell::SqlFragment access = shell::AccessQueryFilter(conn, r.UserId);
        if (!access.ok()) {
            ui::showError(access.error);
            return false;
        }
        r.AccessFilter = access.sql;
    }
    // Needs the HideWageRight read above, which decides the condition.
    const shell::SqlFragment hide = shell::HideWageQueryFilter(conn, r.HideWageRight, r.UserId);
    if (!hide.ok()) {
        ui::showError(hide.error);
        return false;
    }
    r.HideWageFilter = hide.sql;
    return true;
}

// Settles the outcome of the dialog and says whether it may close. It refuses only when the
// password was accepted but payrollRights fails; the user can then try again or log out.
bool TFormLogin::FormCloseQuery()
{
    // Any way of closing other than a good login is a logout.
    if (LogoutFlag == QLatin1String("T") || !passwordAccepted_) {
        LogoutFlag = QStringLiteral("T");
        LoginOk = false;
        Rights = {};
        return true;
    }
    const QString id = EditUser->text().trimmed().toUpper();
    LoginRights r;
    r.ApiRight = QStringLiteral("F");
    // The id is compared again, so that the verification applies to the name now in the field.
    const bool support = supportVerified_ && id == login::supportAccountName();
    // The master password is tested anew, because passwordCheck may have accepted the id MASTER
    // through the directory or a stored row. Without a match here, MASTER gets the rights of an
    // ordinary user.
    if (support || isMasterLogin(id, EditPwd->text())) {
        r.HideWageRight = QStringLiteral("N");
        r.ViewDataRight = QStringLiteral("N");
        r.UserId = id;
        // Only the master account gains this right, and only where the PASS table has the column;
        // the support account keeps "F".
        if (!support && db::hasColumn(*settings_.company, QStringLiteral("PASS"), QStringLiteral("IRAS_API")))
            r.ApiRight = QStringLiteral("T");
        if (clientSwitchOn(*settings_.company)) {
            r.AccessFilter += BranchClause;
            ui::showMessage(QStringLiteral("Query : ") + r.AccessFilter);
        }
        Rights = r;
        LoginOk = true;
        login::setSupportLoginVerified(support);
        return true;
    }
    LoginOk = false;
    if (!payrollRights(id, r))
        return false;
    Rights = r;
    LoginOk = true;
    // Resets the mark that an earlier support login may have left.
    login::setSupportLoginVerified(false);
    return true;
}

// Rebuilds the user's work rows for the given year, passing progress and messages to the shared
// windows. FormLogin must exist, although nothing is read from it.
bool RefreshLoginWorkRows(db::Connection& conn, const QString& userId, int processYear)
{
    if (!FormLogin) {
        ui::showError(QStringLiteral("Application Error: Create Form Login"));
        return false;
    }
    ShellRunFeedback feedback;
    const RunResult result = RefreshUserEmpServ(conn, userId, processYear, feedback);
    if (!result.IsOk())
        ui::showError(result.Message);
    return result.IsOk();
}
