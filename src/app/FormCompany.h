#pragma once
// The company picker: the program's first and main window. It reads KOVRA.ini, lists the companies
// with their staff totals, chooses the work folder, and owns the two database connections of the run.
#include "platform/db/Connection.h"
#include "shell/Connections.h"
#include "app/CompanyListModel.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
enum class Engine;
}

// The file's modification date as "DD/MM/YYYY"; empty when the file does not exist.
QString GetFileDateText(const QString& path);
// "Qt SQL <version> (SQLite <version>)", or PostgreSQL and its version for companies on a server: the
// database client's version for the caption.
QString databaseClientVersionText(db::Engine engine);

class TFormCompany : public QWidget {
    Q_OBJECT
public:
    explicit TFormCompany(QWidget* parent = nullptr);
    ~TFormCompany() override;

    // The set-up: runs at creation and again at every activation of the picker. The list is read
    // afresh and stays on the company chosen before while it is still listed.
    void FormCreate();
    // Reads KOVRA.ini into the program-wide values and configures both connections; returns [PATH] DIR.
    QString ReadIniSettings();
    // TotalStaff and the staff panel from the whole list; leaves the list on its first row.
    void SumTotalStaff();

    void BitBtn3Click();       // "Logon"
    void wwDBGrid1DblClick();  // same as "Logon"
    // F10 re-indexes the highlighted company; true when the key was handled.
    bool wwDBGrid1KeyDown(int key);
    void BitBtn4Click();  // "Exit": ends the program
    void FormClose();
    // Esc, Page Up and Page Down; true when the key was handled.
    bool FormKeyDown(int key);
    // Every time AdsConnection1 connects: the server's statement limit, errors ignored.
    void AdsConnection1AfterConnect();
    // The incremental search box on COMPANY_CODE.
    void wwIncrementalSearch1Change(const QString& text);

    // The highlighted company row (-1 when the list is empty) and its code.
    int currentRow() const;
    void setCurrentRow(int row);
    QString currentCompanyCode() const;
    // The connect path of a company database as the INI's DICTIONARY and the data folder say.
    static QString companyDbPathFor(const QString& companyCode);
    // Why the company's database may not be used (SERVERTYPE "REMOTE" and a file, a code that names no
    // server database); empty when it may.
    QString companyLocationRefusal(const QString& companyCode) const;
    // True while a logon or a re-index runs; the picker is disabled meanwhile.
    bool busy() const { return busy_; }

    // Connections (the run's two named connections, which the picker drives) and components.
    db::Connection& AdsConnection1 = ::AdsConnection1();  // the chosen company's database
    db::Connection& AdsConnection2 = ::AdsConnection2();  // the company list
    CompanyListModel* TableMCompany = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QLabel* LabelTotalStaff = nullptr;
    QLabel* PanelTotalStaff = nullptr;
    QLineEdit* wwIncrementalSearch1 = nullptr;
    QPushButton* BitBtn3 = nullptr;  // "Logon"
    QPushButton* BitBtn4 = nullptr;  // "Exit"

    // Program-wide values kept by the picker.
    QString TempFolder;            // "C:\TEMP" or "C:\KOVRATMP"; map it with paths::mapWindowsPath
    QString CipherName;            // "Cryptograph" once the INI switched the cipher on
    QString TaxAgent = QStringLiteral("false");
    QString ProxySetting;
    QString AdDomain;              // not empty: the login checks the directory password
    QString ConsolidatedDatabase;  // connect path of the consolidated access-rights database
    bool SqlLimit = false;
    QString SqlBuffer;
    quint16 ProcessYear = 2022;
    // Switched on by the INI and kept for the rest of the run: only companies on a server are used.
    bool RemoteServerOnly = false;
    bool TcpIp = false;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildWindow();
    // False when the list cannot be opened; the list is then empty and the message shown.
    bool openCompanyList();
    void chooseWorkFolder();
    void onActivated();
    // Every message of the set-up goes through here, so the activation that follows the closing of
    // our own box does not run the set-up again.
    void report(const QString& text, bool error = true);
    // The logon sequence and the re-index: their single entry points.
    void runLogon();
    void runReindex();

    // Disables the picker for a logon or re-index, whose "System Update" steps let events run, so
    // that no click starts a second one inside it; false when one is already running.
    bool beginBusy();
    void endBusy();

    bool busy_ = false;
    bool inSetup_ = false;
    bool setupRaisedMessage_ = false;
    bool centred_ = false;
    bool exposureReported_ = false;
    QString searchTyped_;
};

// The one picker of the run; null before it is created and after it is freed.
extern TFormCompany* FormCompany;
