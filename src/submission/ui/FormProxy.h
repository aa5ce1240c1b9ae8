#pragma once
// "Proxy server Configuration ": the proxy user, password and address of the payroll's PAYPARA row.
// The edits are read-only until "Edit"; only "Save" writes, and only when the password and its
// confirmation agree; a pending edit is dropped when the dialog closes.
#include <QDialog>

class QLineEdit;
class QPushButton;
namespace db {
class Connection;
class RecordSet;
}
namespace dataui {
class DbEdit;
}

class TFormProxy : public QDialog {
    Q_OBJECT
public:
    explicit TFormProxy(db::Connection& connection, QWidget* parent = nullptr);
    ~TFormProxy() override;

    // The control states for the row's state.
    void DataSource1DataChange();
    // "Edit": the row in edit, the password copied into the confirmation.
    void SpeedButton1Click();
    // "Save": refuses a confirmation that differs, else stores the row.
    void SpeedButtonSaveClick();

    void done(int result) override;

    db::RecordSet* AdsTablePara = nullptr;
    dataui::DbEdit* EditUid = nullptr;
    dataui::DbEdit* EditPwd = nullptr;
    dataui::DbEdit* EditAddress = nullptr;
    QLineEdit* Confirm_Pwd = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButtonSave = nullptr;
    QPushButton* BitBtnClose = nullptr;
};

extern TFormProxy* FormProxy;

inline const QString ProxyPasswordMismatchMessage = QStringLiteral("Password and confirm password is not consistent!");
