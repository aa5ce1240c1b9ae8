#pragma once
// "USER PROFILE": the one e-mail profile row (EMAILPROFILE) of the company database, with the mail
// server, sender, subjects and the three body templates.
#include <QDialog>
#include <QVariantMap>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
namespace db {
class Connection;
}

class TfrmUserProfile : public QDialog {
    Q_OBJECT
public:
    enum class RowState { Closed, Browse, Edit, Insert };

    explicit TfrmUserProfile(db::Connection& connection, QWidget* parent = nullptr);

    // Opens the profile on its first row and shows the optional fields whose columns exist.
    void FormShow();
    void btnNewClick();
    void btnEditClick();
    void btnSaveClick();
    void btnDeleteClick();
    void btnCancelClick();
    // "..." : the chosen folder becomes DATAPATH of the row being edited.
    void btn1Click();
    // The "Login Required" box: stored and saved at once.
    void chkLoginRequiredClick();
    // An insert from the hidden grid page: only into an empty table, else cancelled silently.
    void GridInsertRecord();
    // The hidden grid page's "Delete Record" (F4): deletes the row without a question.
    void DeleteRecord1Click();
    // Closing: a row being edited is saved first; false (stay open) when that fails.
    bool FormCloseQuery();

    RowState state() const { return state_; }
    // The row as the controls show it.
    QVariantMap row() const;

    void done(int result) override;

    QLineEdit* edtUserId = nullptr;
    QLineEdit* edtIp = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtPwd = nullptr;
    QLineEdit* edtDataPath = nullptr;
    QPushButton* btn1 = nullptr;
    QRadioButton* rbExchange = nullptr;
    QRadioButton* rbLotus = nullptr;
    QRadioButton* rbSmtp = nullptr;
    QLineEdit* edtDesc1 = nullptr;
    QLineEdit* edtDesc2 = nullptr;
    QLineEdit* edtLotusFile = nullptr;
    QLineEdit* edtLotusPassword = nullptr;
    QLineEdit* edtLotusUser = nullptr;
    QLineEdit* edtLotusServer = nullptr;
    QLineEdit* edtPort = nullptr;
    QComboBox* cbSslMode = nullptr;
    QLineEdit* edtSslProtocal = nullptr;
    QLineEdit* edtClientEmail = nullptr;
    QLineEdit* edtTempFolder = nullptr;
    QCheckBox* chkLoginRequired = nullptr;
    QListWidget* lstFunctions = nullptr;
    QTabWidget* pgcMemo = nullptr;
    QPlainTextEdit* memIras = nullptr;
    QPlainTextEdit* memPassword = nullptr;
    QPlainTextEdit* memPasswordFile = nullptr;
    QTableView* grdAll = nullptr;
    QAction* DeleteRecord1 = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* BitBtn4 = nullptr;

private:
    struct Binding {
        QString column;
        QWidget* widget;
    };
    void load(const QVariantMap& values);
    bool reopen();
    bool post();  // false with the database message shown
    bool postQuietly(QString* error);
    void setState(RowState state);
    bool hasColumn(const QString& column) const;
    int rowCount(QString* error) const;
    void refreshGrid();

    db::Connection& conn_;
    std::vector<Binding> bindings_;
    QStringList columns_;
    QVariant rowId_;
    RowState state_ = RowState::Closed;
    QStandardItemModel* gridModel_ = nullptr;
    bool loading_ = false;
};
