#pragma once
// "IR8A Form Dialog": the one dialog that starts every IR8A-family print, E-form PDF run and archive
// export of the income year. A caller sets the report mode and its control settings (PrepareFormMenu),
// shows it or calls Button1Click directly; each action regenerates the user's records for the range
// and hands a snapshot of the settings (FormRunOptions) to the mode's report step.
#include "forms/FormDialogRun.h"
#include "forms/FormRunOptions.h"
#include "forms/ReportStepFactory.h"

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class RunFeedback;
class TDataModuleEmp;

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TQrFormMenu : public QDialog {
    Q_OBJECT
public:
    // Creates the employee data module and opens the code queries; `feedback` (the shell's windows
    // when null) carries the progress of the module's creation and of every run.
    TQrFormMenu(db::Connection& connection, const shell::WorkingContext& context,
                RunFeedback* feedback = nullptr, QWidget* parent = nullptr);
    // Deletes the user's IR8AR rows and frees the employee data module.
    ~TQrFormMenu() override;

    // Run fields.
    qint16 ReportMode = 0;
    QString ActionCode;
    QString ArchiveReportName;
    QString ArchiveFolder;
    QString ArchiveFileTemplate;
    // The main window's GetPaperName and GetPrinterName, handed to the report forms.
    QString PaperName = QStringLiteral("Letter 8 1/2 x 11 in");
    QString PrinterName = QStringLiteral("Default");
    // The report steps the runs use (the program's factory unless a test gives another).
    const ReportStepFactory* Factory = &ReportStepFactory::Default();
    // The generation of the runs (the engine's unless a test gives a double).
    GenerationRunner Generator;

    // Handlers and operations, public so callers and tests drive them without real input.
    void FormShow();
    void ResetSelection();
    void RebuildEmployeeLookup();
    void FillBatchCombo();
    QString SelectedBatchValue() const;
    QString SelectedBatchIndicator() const;
    int SelectedRevision() const;
    // Picks the batch entry of this value ("O", "Z" or a revision); false when there is none.
    bool SelectBatchValue(const QString& value);
    // The dispatch of Print, Preview and Generate (and of the archive runs, which call it directly).
    void Button1Click();
    // The hidden text path: the raw IR8A job and its viewer, without a generation.
    void Button2Click();
    // The hidden "Residence Value Report": the range check, the generation, the report's preview.
    void btn1Click();
    // The settings a run hands to its report step.
    FormRunOptions RunOptions() const;
    // F10 shows the customised-layout and department switches.
    void FormKeyDown(int key);
    void CheckBox1Click();
    void CheckBoxRoundClick();
    void ExcelSwitchClick();
    void BrowseExcelClick();
    void SearchDepartment(const QString& text);
    void SearchCostCentre(const QString& text);
    void SearchEmployee(const QString& text);
    // Ticks or clears a grid row's "Selected" cell (EMPLOYEE, DEPARTMENT or COST CENTRE page).
    static void SetSelected(QStandardItemModel& grid, const QString& code, bool selected);

    // The last run's outcome (tests and callers read it).
    const FormRunResult& LastRun() const { return lastRun_; }
    bool Running() const { return running_; }

    QTabWidget* PageControl1;
    QLabel* LabelSort;
    QComboBox* wwDBComboBox1;
    QLabel* LabelEmp;
    QComboBox* wwDBLookupComboEmp1;
    QLabel* LabelTo;
    QComboBox* wwDBLookupComboEmp2;

    QGroupBox* GroupPrint;
    QCheckBox* CheckBox1;
    QCheckBox* chkIR8A;
    QCheckBox* CheckBoxSuppOnly;
    QCheckBox* CheckBoxIR8E;
    QCheckBox* CheckBoxEmp;
    QCheckBox* CheckBoxPostal;
    QCheckBox* chkDept;
    QCheckBox* chkCustomEA;
    QCheckBox* chkYRS;
    QCheckBox* CheckBoxDos;
    QCheckBox* chkStatement;

    QGroupBox* GroupGeneration;
    QCheckBox* CheckBoxRound;
    QCheckBox* chkRound;
    QLabel* Label7;
    QCheckBox* chkZero;
    QCheckBox* chkIR21;
    QLabel* LabelBatch;
    QComboBox* cbbBATCH;
    QLabel* LabelFundName;
    QComboBox* wwDBComboBoxCPF;
    QCheckBox* chkExportExcel;
    QLabel* LabelIRAS;
    QLineEdit* edtIRAS;
    QPushButton* btnBrowse;
    QCheckBox* CheckBoxGrossWage;

    QGroupBox* GroupCount;
    QLabel* lblLBL_IR8A;
    QLabel* lblLBL_IR8A_ADJ;
    QLabel* lblLBL_IR8A_A;
    QLabel* lblLBL_IR8IR21;

    QPushButton* Preview;
    QPushButton* Button1;
    QPushButton* btnPDF;
    QPushButton* BitBtn1;
    QPushButton* btn1;
    QPushButton* Button2;

    QTableView* wwDBGrid1;
    QLineEdit* edtEmployee;
    QTableView* wwDBGridDEP;
    QLineEdit* edtDepartment;
    QTableView* wwDBGridCST;
    QLineEdit* edtCostCentre;
    QStandardItemModel* EmployeeRows;
    QStandardItemModel* DepartmentRows;
    QStandardItemModel* CostCentreRows;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void loadCodes(QStandardItemModel& model, const QString& category);
    void showError(const QString& message);
    void writeCounters(const GenerationResult& generation);
    QStringList selectedCodes(const QStandardItemModel& model) const;
    void locate(QTableView& grid, QStandardItemModel& model, const QString& text);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    std::unique_ptr<RunFeedback> ownFeedback_;
    RunFeedback* feedback_;
    std::unique_ptr<TDataModuleEmp> dataModuleEmp_;
    FormRunResult lastRun_;
    bool shown_ = false;
    bool running_ = false;
};

// The dialog while it exists.
extern TQrFormMenu* QrFormMenu;

// The caller's settings of a report mode before the dialog is shown or dispatched: ReportMode, the
// caption and the controls of the mode's command (the main window's commands and the archive runs).
void PrepareFormMenu(TQrFormMenu& dialog, int mode);
