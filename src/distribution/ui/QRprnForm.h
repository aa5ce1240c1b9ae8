#pragma once
// "Reports  Parameter": the pay-history report's period range (at most twelve months), employee range
// and print options. A run rebuilds the user's P_HIST1 lines through the pay-history data module and
// prints them with the report form, or writes the PDFs when "Generate" is shown.
#include "distribution/PayHistoryOptions.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class RunFeedback;
class TDataModuleEmp;
class TQRFormEmpYTD1;

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TQRprnForm : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the dialog owns the employee data module until it is destroyed. `paperName` is the
    // main window's GetPaperName for the portrait layout.
    TQRprnForm(db::Connection& connection, shell::WorkingContext& context, RunFeedback& feedback,
               const QString& paperName, QWidget* parent = nullptr);
    ~TQRprnForm() override;

    // FormShow: the period lists and texts, the employee lists with the first and last employee, the
    // pay cycle "Full Month". False (the message shown) when the employee list cannot be read.
    bool FormShow();
    void PreviewClick();
    void btnGenerateClick();
    void ExitClick();
    void SpeedButton2Click();
    void RadioGroupCycleClick(int index);
    // The checks in their order; the run when they pass. False when a check refused the range.
    bool CheckPayHistoryParameters();
    // The lines of the range, then the print (or the PDFs); a failure is shown with its text.
    bool RunPayHistoryReport();

    // The dialog's settings as a run takes them.
    PayHistoryOptions Options() const;

    QString CycleSelection = QStringLiteral("F");
    bool ArchiveMode = false;
    QString ArchiveReportName;
    QString ArchiveFolder;
    QString ArchiveFileTemplate;
    // The last "Generate" run wrote its PDFs to the end: not refused, stopped or failed.
    bool PdfsGenerated = false;

    QComboBox* wwDBLookupComboPrd1 = nullptr;
    QComboBox* wwDBLookupComboPrd2 = nullptr;
    QGroupBox* RadioGroupCycle = nullptr;
    QList<QRadioButton*> CycleItems;
    QCheckBox* SpecBox = nullptr;
    QCheckBox* BonusBox = nullptr;
    QComboBox* wwDBLookupComboEmp1 = nullptr;
    QComboBox* wwDBLookupComboEmp2 = nullptr;
    QCheckBox* CheckBoxPgBrkDept = nullptr;
    QCheckBox* CheckBoxSort = nullptr;
    QCheckBox* BoxNonPayroll = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* wwDBComboBox1 = nullptr;
    QCheckBox* chkSection = nullptr;
    QCheckBox* CheckBoxZero = nullptr;
    QPushButton* Preview = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* Exit = nullptr;
    QToolButton* SpeedButton2 = nullptr;

    // Archive mode: no exit button and no close button; Esc and the window's close still cancel it.
    void SetArchiveMode(const QString& reportName, const QString& folder, const QString& fileTemplate);

public slots:
    void reject() override;

private:
    void runFromButton();
    QString printerName() const;

    db::Connection& conn_;
    shell::WorkingContext& context_;
    RunFeedback& feedback_;
    QString paperName_;
    std::unique_ptr<TDataModuleEmp> module_;
    bool running_ = false;
};

extern TQRprnForm* QRprnForm;

// "Pay History Report By Employee": the dialog as designed, shown modally and freed.
void RunPayHistoryReportByEmployee(db::Connection& connection, shell::WorkingContext& context,
                                   const QString& paperName);
// "E - Pay History": the generation with default options (a stop or error ends the command with its
// message), then the dialog with "Generate" for the E_IRAS PDFs; rows without employee are removed
// afterwards, also after an error. Without `feedback` the shell's progress and message windows.
void RunEPayHistory(db::Connection& connection, shell::WorkingContext& context, const QString& paperName,
                    RunFeedback* feedback = nullptr);
// "Company Checking Report": the year's pay records against the career history, written to
// C:\TEMP\CHECKING_RPT.xlsx and opened; an error is shown and nothing is opened.
void RunCompanyCheckingReport(db::Connection& connection, const shell::WorkingContext& context);
