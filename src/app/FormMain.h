#pragma once
// The main window: the hub of a logon's work with one company. It owns the working context of the
// run, shows the user, employee count, selection and registration number in its status bar, and
// offers the commands of TMainCommands.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QDialog>
#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStatusBar;
class TMainCommands;
struct SelectionCommandResult;

// "A4" for paper size 9, "Letter" for 1, "Letter 8 1/2 x 11 in" for anything else.
QString PaperNameForCode(int paperCode);

// The machine's printers as the main window reads them: their names in the system's order with each
// one's default page size, and the default printer's page size (nothing without a default printer).
struct PrinterSetup {
    struct Printer {
        QString name;
        QPageSize::PageSizeId pageSize = QPageSize::Letter;
    };
    std::vector<Printer> printers;
    std::optional<QPageSize::PageSizeId> defaultPageSize;

    static PrinterSetup system();
};

// The printer name of a printer index: "Default" below 0, empty for a printer that has gone.
QString PrinterNameFor(const PrinterSetup& setup, int printerIndex);
// The paper name of the chosen printer (the default one below 0) from its default page size; a
// printer that has gone, or no default printer, has no device settings and gives code 0's name.
QString PaperNameFor(const PrinterSetup& setup, int printerIndex);

class TFormMain : public QDialog {
    Q_OBJECT
public:
    explicit TFormMain(db::Connection& connection, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Runs once, at creation.
    void FormCreate();
    // Runs at every logon before the window is shown.
    void FormShow();
    // FormShow, then the modal run unless the show asked the window to close.
    int Execute(const QDate& printDate);
    // Ends the modal run (or keeps the coming one from starting) with Cancel.
    void requestClose();
    bool closeRequested() const { return closeRequested_; }

    void CountUserEmployees();
    bool EmployedInYear(const db::Query& employee) const;
    void SetCoReg(const QString& coReg);
    QString GetPrinterName() const;
    QString GetPaperName() const;

    // The Parameters command: the IRAS parameter setup, then the contact check that may end the window.
    void ParametersCommand();
    // "3.) Recalculate CPF *": Period Initialize shown modally.
    void SpeedButton4Click();
    // Before the IR8A report: the CPF recalculation offer while the year's flag is not set.
    void CheckRecalculateCpf();
    // "Query Selection": a cancelled or refused choice keeps the previous selection and its text.
    void QuerySelectionCommand();
    // Shows what a selection command changed: status texts, the employee count and the caption.
    void ApplySelectionResult(const SelectionCommandResult& result);

    // The status bar's four panels, left to right.
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    int employeeCount() const { return employeeCount_; }

    shell::WorkingContext Context;
    db::Connection& connection() const { return conn_; }
    TMainCommands& commands() const { return *commands_; }
    QStatusBar* StatusBar1 = nullptr;

private:
    // The first IR8APARA row of the income year (or of the year and registration number); false when none.
    bool parameterRow(bool withCoReg, bool* contactsEmpty);
    bool readCompanyYear(QString* company);
    void customerSwitches();

    db::Connection& conn_;
    std::unique_ptr<TMainCommands> commands_;
    QLabel* panels_[4] = {};
    int employeeCount_ = 0;
    bool closeRequested_ = false;
    bool running_ = false;
};

// The one main window of the run; created by the first logon.
extern TFormMain* FormMain;
