#pragma once
// "Mail E - IRAS": the user's employees with stored documents of the income year, chosen for mailing,
// with the e-mail profile, mail passwords, previews and the window's own settings file.
#include "distribution/EmailList.h"
#include "distribution/MailRun.h"
#include "distribution/MailSettings.h"
#include "distribution/MapiSession.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTemporaryDir;
class RunFeedback;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// The grid query's rows under the grid's columns.
class EmailGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        int width;
        QString title;
    };
    using QAbstractTableModel::QAbstractTableModel;
    void reset(const distribution::EmailGrid& grid);
    const std::vector<Column>& columns() const { return columns_; }
    const distribution::EmailGrid& grid() const { return grid_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    distribution::EmailGrid grid_;
    std::vector<Column> columns_;
};

class TFormEmail : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the file type, the period panel.
    TFormEmail(db::Connection& connection, shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormEmail() override;

    void FormShow();
    void ShowProtocolTabs();
    void LoadEmailGrid(const QString& orderField);
    // Closing: memo and settings files written, preview files removed.
    void FormClose();

    void Exit1Click();
    void UserProfile1Click();
    void Preview1Click();
    void MailPassword1Click();
    void GeneratePasswordforallemployees1Click();
    void mxXPButton9Click();   // Select All by query, first variant
    void btn1Click();          // Select All by query, second variant
    void mxXPButton10Click();  // clears the selection
    void SelectAll1Click();    // selects every grid row
    void BitBtn1Click();       // Refresh Query
    void Button1Click();       // Email Report
    // Send Document and Send Password of the "SMTP" tab.
    void mpSendBySmtpClick();
    void mpPasswordBySMTP1Click();
    // The e-mail report of the user's employees marked sent, under plbltitle.
    void PrintEmailReport();
    // Send Document and Send Password of the "MS Exchange" tab, and its logon and logoff.
    void mpSendByExchangeClick();
    void mpPasswordByExchangeServer1Click();
    void mpLogintoExchangeServer1Click();
    void mpLogoffExchangeServer1Click();
    void wwDBGrid1TitleButtonClick(const QString& fieldName);
    void wwDBGrid1MouseDown(Qt::MouseButton button, const QPoint& position);
    void wwDBGrid1IButtonClick();
    void SMTPServer1Click();
    void UserName1Click();
    void UserEmail1Click();
    void TemporaryDirectory1Click();
    void PayslipFileType1Click();
    void EditMailMessage1Click();
    void User1Click();
    void AutomaticDetect1Click(int protocol);
    void Edit2Exit();

    // Employee numbers of the selected grid rows, in grid order.
    QStringList selectedEmployees() const;
    // The current grid row (-1 when none) and moving it.
    int currentRow() const;
    void setCurrentRow(int row);
    EmailGridModel& model() const { return *model_; }

    void done(int result) override;

    distribution::MailSettings Settings;
    QString QueryCondition;
    QStringList MailMemo;
    QStringList PreviewFiles;
    bool PasswordEditMode = false;
    QStringList SentList;
    bool PasswordMode = false;
    QString plbltitle = QStringLiteral("IRAS Email Report");
    // The pause after each mail (tests set 0) and certificates trusted instead of the system's (tests).
    int MailPauseMilliseconds = 1000;
    QString MailCaFile;
    // The main window's handle, handed to the mail library and the logon.
    quintptr MainWindowHandle = 0;
    QPoint LastPopupPosition;
    // The second Select All and the SMTP runs (progress, stop) report through this; the shell's
    // progress window when unset.
    RunFeedback* Feedback = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QPushButton* mxBtnSendBySMTP = nullptr;
    QPushButton* mxBtnPasswordBySMTP = nullptr;
    QPushButton* mxBtnSendByExchange = nullptr;
    QPushButton* mxBtnPasswordByExchange = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QPushButton* wwDBGrid1IButton = nullptr;
    QComboBox* wwDBLookupComboDlg1 = nullptr;
    QComboBox* wwDBComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* StatusPanels[4] = {};
    QMenu* PopupMenu1 = nullptr;
    QAction* IrasBySmtp1 = nullptr;
    QAction* PasswordBySmtp1 = nullptr;
    QAction* IrasByExchange1 = nullptr;
    QAction* PasswordByExchange1 = nullptr;
    QAction* LoginToExchange1 = nullptr;
    QAction* LogoffExchange1 = nullptr;
    QAction* IrasByLotus1 = nullptr;
    QAction* PasswordByLotus1 = nullptr;
    QAction* AutomaticDetect1 = nullptr;
    QAction* VendorIndependentMessaging1 = nullptr;
    QAction* LotusNotesApi1 = nullptr;
    std::vector<QAction*> HiddenItems;

private:
    void buildMenus(class QMenuBar* bar);
    void selectEmployees(const QStringList& numbers, Qt::CaseSensitivity cs);
    bool selectionCondition(QString* condition);
    void markProtocolItem();
    std::vector<distribution::EmailGridRow> selectedRows() const;
    // A sending run holds every command of the window disabled.
    void setRunning(bool running);
    // The SMTP run over the rows; an error that left it, else empty.
    QString runSmtp(const std::vector<distribution::EmailGridRow>& rows);
    void fillRunChoices(distribution::MailRunChoices& choices) const;
    void runExchange(bool passwordMode);
    void showMapiStep(const distribution::MapiStep& step);
    bool gridOpen_ = false;
    bool running_ = false;
    QStringList selectionOrder_;
    std::vector<QPointer<QObject>> disabledForRun_;

    db::Connection& conn_;
    shell::WorkingContext& context_;
    EmailGridModel* model_ = nullptr;
    std::unique_ptr<QTemporaryDir> previewFolder_;
    bool shown_ = false;
    bool closed_ = false;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFormEmail* FormEmail;

// The main window's "Mail E - IRAS": the window shown modally as FormEmail, freed and cleared.
void MailIRAS1Click(db::Connection& connection, shell::WorkingContext& context);
