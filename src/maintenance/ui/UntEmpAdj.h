#pragma once
// "IR8A Record": one IR8A_ADJ row of an employee, new or the list's current row, with its amounts
// filled from the employee's computed record or shown as submitted through the API.
#include "platform/dataui/CloseUpCombo.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/WorkingContext.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RunFeedback;

namespace db {
class Connection;
class RecordSet;
}
namespace dataui {
class DbEdit;
}

class TUntEmpAdj : public QDialog {
    Q_OBJECT
public:
    TUntEmpAdj(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TUntEmpAdj() override;

    // Set by the opener: the employee of the row, or the new-row marker.
    QString RequestedEmpNo;
    QString RequestedEmpName;

    QLabel* LabelNote;
    dataui::CloseUpCombo* wdblkpcmbdlgCode;
    QPushButton* EmployeeLookupButton;
    QLineEdit* EditName;
    QComboBox* wwCbTYPE;
    QComboBox* wwCbBATCH_IND;
    QLabel* LabelCompany;
    QComboBox* cbbCOMPANY_CODE;
    QTabWidget* PageControl1;
    QMap<QString, dataui::DbEdit*> amountEdits;  // by column
    QPushButton* btnAddRecord;
    QPushButton* btnIRAS;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QPushButton* btnClose;
    db::RecordSet* QueryAdj;

    // The list's "&Edit": the row of this key, the choices set from it and disabled, the two
    // buttons hidden. False (after the message) when the row cannot be read.
    bool PrepareEdit(const QString& empNo, const QString& empName, const QString& yearType, const QString& batch,
                     int revision, const QString& company);
    // The employee list and the boxes; false (after the message) when the list cannot be read.
    bool PrepareForm();
    // The employee box closed on an employee.
    void EmployeeChosen(const QString& empNo);
    void wdblkpcmbdlgCodeCustomDlg();
    void btnAddRecordClick();
    void btnIRASClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnCloseClick();

    QString BatchIndicator() const;
    QString YearType() const;
    QString CurrentEmployee() const;
    // The generation's progress and stop question go here (the shell's window by default).
    void setRunFeedback(RunFeedback* feedback) { feedback_ = feedback; }

private:
    bool isNew() const;
    void setAmountsEnabled(bool enabled);
    void updateButtons();
    void setRowFilter(const QString& condition, const QVariantMap& binds);
    // The saved row's BATCH_IND, TYPE, Revision and COMPANY_CODE, for showing it after the save.
    QVariantMap savedRowKey() const;
    bool reopenSavedRow(QVariantMap key);
    // The employee's newest row of the batch and year type, after another user made it first.
    bool showNewestRecord();
    void putAmounts(const QVariantMap& values);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    ShellRunFeedback shellFeedback_;
    RunFeedback* feedback_;
    bool locked_ = false;  // submitted or nothing to populate: no amounts, no "&Save"
};
