#pragma once
// The login dialog: checks the password of the support account, the directory or the payroll's
// PASS table (and for MASTER the master password of PAYPARA1), and on a good login hands out the
// user's id, rights and employee filters. Rights are given only on a successful login.
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "shell/ADLogonUtil.h"
#include "shell/AccessRightUtil.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
namespace dataui {
class DateBox;
}

// What a good login puts into the working context.
struct LoginRights {
    QString UserId;
    QString HideWageRight;
    QString ViewDataRight;
    QString ApiRight;
    QString AccessFilter;
    QString SelectionFilter;  // always cleared by a login
    QString HideWageFilter;
};

struct LoginSettings {
    db::Connection* company = nullptr;
    QString consolidatedDatabase;  // connect path; empty: rights come from the company database
    QString adDomain;              // not empty: the directory checks the password
    QString cipherMethod;          // "Cryptograph" or empty
    // The working context whose income year picks the PAYPARA1 row of the master password.
    const shell::WorkingContext* context = nullptr;
};

class TFormLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(LoginSettings settings, QWidget* parent = nullptr);
    ~TFormLogin() override;

    // LoginCompanyCode := code; shows the dialog modally; the result is LoginOk.
    bool Execute(const QString& companyCode);

    void FormCreate();
    void FormShow();
    void BitBtn1Click();  // "&Login"
    void BitBtn2Click();  // "&Logout"
    // Decides whether the dialog may close; sets LoginOk and Rights.
    bool FormCloseQuery();
    void EditUserClick();
    void EditPwdClick();

    QDate printDate() const;

    QLineEdit* EditUser = nullptr;
    QLineEdit* EditPwd = nullptr;
    dataui::DateBox* DatePrint = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QString LoginCompanyCode;
    int LoginAttempts = 1;
    bool LoginOk = false;
    QString LogoutFlag;
    LoginRights Rights;  // valid only while LoginOk

    std::unique_ptr<TACCESSRIGHT_UTIL> RightsChecker;
    std::unique_ptr<TADLogonUtil> LogonUtil;
    // The user's work rows and the employees; opened at creation.
    std::unique_ptr<db::Table> TableEmpServ;
    std::unique_ptr<db::Table> TableEmployee;

    const LoginSettings& settings() const { return settings_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the dialog when FormCloseQuery allows it.
    void tryClose();
    bool passwordCheck(const QString& id, const QString& password, bool* counts);
    std::optional<QString> masterPassword() const;
    bool isMasterLogin(const QString& id, const QString& password) const;
    bool payrollRights(const QString& id, LoginRights& rights);

    LoginSettings settings_;
    bool passwordAccepted_ = false;  // the last Login click passed the password check
    bool supportVerified_ = false;   // ... as the support account
    bool closing_ = false;
};

// The dialog of the current logon; null outside one.
extern TFormLogin* FormLogin;

// The logon's refresh of the user's work rows (RefreshUserEmpServ) under the progress window, once
// the login dialog exists; a failure's message is shown. False when nothing was refreshed.
bool RefreshLoginWorkRows(db::Connection& conn, const QString& userId, int processYear);
