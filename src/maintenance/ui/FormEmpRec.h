#pragma once
// "Additional Employee record": one employee's Appendix 8A records (IRDX8A) of the income year, the
// first address with the additional IR8A answers and the benefits, and a second address; saving
// recomputes the residence values, checks both records and, for an amendment, writes the value in
// kind into the amendment adjustment row.
#include "maintenance/BenefitRecords.h"
#include "platform/dataui/CloseUpCombo.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/WorkingContext.h"

#include <QDialog>
#include <QList>
#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class RunFeedback;

namespace db {
class Connection;
class RecordSet;
}
namespace dataui {
class DbChoice;
class DbCheckBox;
class DbEdit;
class DbLookupCombo;
class FieldLink;
}

class TFormEmpRec : public QDialog {
    Q_OBJECT
public:
    TFormEmpRec(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormEmpRec() override;

    // Set by the creator before showing.
    QString RequestedEmpNo = maintenance::NewBenefitMarker;
    QString RequestedEmpName;
    QString RecordCompanyCode;
    QString DocumentType = QStringLiteral("O");
    int RecordRevision = 1;
    // Kept by the form.
    QString CurrentEmpNo;
    QString RecordYear;
    quint16 DaysInYear = 365;

    // One housing page ("Address1" or "Address2") over its record.
    struct AddressPage {
        maintenance::BenefitAddress which = maintenance::BenefitAddress::First;
        db::RecordSet* record = nullptr;
        QWidget* page = nullptr;
        QCheckBox* AddressBox = nullptr;
        dataui::DbCheckBox* OverwriteBox = nullptr;
        dataui::DbEdit* AnnualValueEdit = nullptr;
        dataui::DbEdit* LandlordRentEdit = nullptr;
        dataui::DbEdit* FurnitureValueEdit = nullptr;
        dataui::DbEdit* ResidenceEdit = nullptr;
        dataui::DbChoice* FurnitureType = nullptr;
        QPushButton* CalculateButton = nullptr;
        QPushButton* ClearButton = nullptr;
    };

    dataui::CloseUpCombo* wwDBLookupComboEmp;  // the employee lookup
    QLineEdit* EditName;
    QLabel* LabelCompany;
    dataui::DbLookupCombo* wwDBLookupComboCompany;
    QTabWidget* PageControl1;
    QTabWidget* PageControlHousing;
    AddressPage Address1;
    AddressPage Address2;
    dataui::DbEdit* HomeLeavePassageEdit = nullptr;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QPushButton* btnClose;
    db::RecordSet* wwTableAPDX8A;  // the first-address record
    db::RecordSet* AdsQryAPDX8A;   // the second-address record

    // The three pages whose tabs are never shown.
    QWidget* TabSheetValueInKind;  // "Value in Kind ": the housing fields of the first-address record again
    QWidget* TabSheetAdjustment;   // "IR8A Adjustment"
    QWidget* TabSheetHotel;        // untitled: hotel rates per person, benefit items, "&Import"
    db::RecordSet* AdsQueryAdj;     // the employee's IR8A_ADJ rows of the income year
    db::RecordSet* wwTableIR8AREC;  // the record's benefit items (REC_ID "O")
    QComboBox* EmployeeList;        // the hidden employee list: the user's employees paid in the year
    QComboBox* wwCbTYPE;            // "Current Year" C, "Last Year" L
    QComboBox* wwCbBATCH_IND;       // "Original" O, "Amendment" A
    QPushButton* btnQuery;
    QPushButton* btnImport;
    QMap<QString, QLineEdit*> HotelRateEdits;  // RATEG20, RATE8TO20, RATE3TO7, RATE3
    QLineEdit* ItemRateEdit;                   // the RATE of the current benefit item's code

    // What showing does for New and Edit (called by the entry points; tests call it without showing).
    // False (after the message) when the records cannot be read.
    bool FormShow();
    // The lookup over all the user's employees; false (after the message) when it cannot be read.
    bool ReloadEmployeeLookup();
    bool OpenEmployeeRecords(const QString& empNo, const QString& year, int revision, const QString& company,
                             const QString& document);
    // An employee picked in the lookup (New).
    void EmployeeChosen(const QString& empNo);
    void AddressClick(AddressPage& page, bool ticked);
    void CalculateClick(AddressPage& page);
    void ClearClick(AddressPage& page);
    // True when everything was stored (the form then closes).
    bool btnSaveClick();
    void btnCancelClick();
    void btnCloseClick();
    // "&Query" of the "IR8A Adjustment" page.
    void btnQueryClick();
    // An item of the "&Import" menu: "BenInKind", "BenInKind2" or "Fitting".
    void RunValueInKindImport(const QString& kind);
    // The generation's and the imports' progress go here (the shell's window by default).
    void setRunFeedback(RunFeedback* feedback) { feedback_ = feedback; }
    // Enables or disables every data control of the visible pages, the company box and "&Save".
    void EnableFieldControl(bool enabled);
    bool IsLocked() const { return locked_; }
    // The employee the lookup holds.
    const maintenance::BenefitEmployee* LookupEmployee() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isNew() const { return RequestedEmpNo == maintenance::NewBenefitMarker; }
    QWidget* buildAdditionalPage();
    QWidget* buildAddressPage(AddressPage& page);
    QWidget* buildHotelPage();
    QWidget* buildOthersPage();
    QWidget* buildRemarksPage();
    QWidget* buildMiscPage();
    QWidget* buildValueInKindPage();
    QWidget* buildAdjustmentPage();
    QWidget* buildHotelRatesPage();
    // The adjustment rows, benefit items and hidden list position of the employee.
    void openEmployeeRows(const QString& empNo);
    void showItemRate();
    // Bound controls of the first-address record, remembered for the lock and the save.
    dataui::DbEdit* amountEdit(db::RecordSet* set, const QString& column, QWidget* parent);
    template <class Control>
    Control* track(Control* control);
    void setRecordsEditable(bool editable);
    void updateOverwriteEdits(AddressPage& page);
    void updateDependentControls();
    void annualValueTyped(AddressPage& page, const QString& text);
    // The typed values of every control taken into the records; false when one was refused.
    bool commitTyped();
    // The recomputations and checks of one record being saved; false (after the error) on a refusal.
    bool prepareRecord(AddressPage& page, const maintenance::BenefitEmployee* employee);
    void newRecordValues(db::RecordSet& set, maintenance::BenefitAddress which);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    ShellRunFeedback shellFeedback_;
    RunFeedback* feedback_;
    QMap<QString, QVariant> itemRates_;  // by CODE
    maintenance::BenefitEmployees lookup_;
    QList<QWidget*> dataControls_;
    QList<dataui::FieldLink*> links_;
    QWidget* employeePanel_ = nullptr;
    QLabel* incBorneErLabel_ = nullptr;
    dataui::DbEdit* incBorneEr_ = nullptr;
    QLabel* incBorneEeLabel_ = nullptr;
    dataui::DbEdit* incBorneEe_ = nullptr;
    QList<QWidget*> voluntaryControls_;
    QList<QWidget*> varianceControls_;
    dataui::DbEdit* exemptIncome_ = nullptr;
    dataui::DbChoice* overseaPosting_ = nullptr;
    bool hasHomeLeaveColumn_ = false;
    bool locked_ = false;
    bool address1RentLocked_ = false;  // "Clear" on Address1 keeps two edits disabled
};

// The list's "&New": shows the editor for a new record of the document; returns the employee the
// form had picked (empty when none), for the list to move to.
QString ShowEmpRecForNew(db::Connection& connection, const shell::WorkingContext& context, const QString& document,
                         QWidget* parent = nullptr);

// The list's "&Edit" of its current row.
struct EmpRecEditRow {
    QString EmpNo;
    QString EmpName;
    QString CompanyCode;
    QString Document;  // the list's document
    int Revision = 1;
};
void ShowEmpRecForEdit(db::Connection& connection, const shell::WorkingContext& context, const EmpRecEditRow& row,
                       QWidget* parent = nullptr);

// The instance while one is shown.
extern TFormEmpRec* FormEmpRec;
