#pragma once
// What the income-tax and the gateway generator dialogs share: the five output names, the options,
// batch and fund under "File Detail", the creation that fills them, the batch list of every show,
// and a Generate that checks the employees' master data, then hides the dialog while the dialog's
// own run window writes the files.
#include "submission/IncomeTaxPreparation.h"
#include "submission/IncomeTaxRun.h"
#include "submission/ui/Form5.h"

#include <QDialog>
#include <initializer_list>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class GeneratorDialog : public QDialog, public OutputNameTarget {
    Q_OBJECT
public:
    // The batch list, reloaded on every show with "Original" chosen.
    void FormShow();
    // "...": the path selection in the dialog's mode rewrites the five names.
    void Button3Click();
    // Generate: the checks, then the run of the dialog's run window.
    void BitBtn2Click();

    void SetOutputNames(const OutputNames& names) override;
    // True once after a Generate that hid the dialog during a modal show of ExecUntilClosed, which
    // then shows it again; a dialog shown otherwise comes back at the end of the Generate itself.
    bool TakeReopen();
    // Shows the dialog modally until it is closed: a Generate hides the dialog while its run window
    // writes, which ends a modal show, and the next one brings the dialog back.
    void ExecUntilClosed();

    ::EmployeeInList EmployeeInList;
    // The IR8A header's date; today when null.
    QDate RunDate;
    // The paper of the error listing.
    QString PaperName;

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* EditIR8AB = nullptr;
    QCheckBox* chkIR21 = nullptr;
    QCheckBox* CheckBoxIr8a = nullptr;
    QCheckBox* chkZero = nullptr;
    QComboBox* wwDBComboBoxBATCHDisplay = nullptr;
    // Hidden: "Original" stored "O", "Amendment" stored "A"; the run reads the letter from it.
    QComboBox* wwDBComboBoxBATCH = nullptr;
    // "CPF " and "Designated Pension/Provident Fund".
    QComboBox* wwDBComboBoxCPF = nullptr;
    QLabel* lblAmendment = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    // The texts that tell the two dialogs apart; empty stop messages keep the grids' own.
    struct Texts {
        QString Title;
        QString ExcludeIr21;
        QString PathMode;
        QString FinStopMessage;
        QString GenderStopMessage;
    };

    GeneratorDialog(db::Connection& connection, shell::WorkingContext& context, Texts texts, QWidget* parent);

    // Lays the controls out under "File Detail": the names, chkIR21, CheckBoxIr8a, `extraBoxes`, chkZero,
    // the batch and fund, `counts`, lblAmendment; `buttons` at the bottom right. Returns the group.
    QGroupBox* LayOut(std::initializer_list<QWidget*> extraBoxes, std::initializer_list<QLabel*> counts,
                      std::initializer_list<QPushButton*> buttons);
    // Creation: the IR8AB name shown, the supplement box from the year's parameter row, `folder` made,
    // `names` filled and a batch chosen, so that a dialog driven without being shown has one.
    void FillAtCreation(const QString& folder, const OutputNames& names);
    void LoadBatches();
    // 1 for "Original", else the amendment's revision.
    int ChosenRevision() const;
    // Sets the hidden letter list and returns its letter: "O" for "Original", else "A".
    QString ChooseBatchLetter();
    // The run's options that both dialogs read from their controls alike.
    IncomeTaxRunOptions OptionsFromControls() const;
    // A run's count texts into their labels; an empty text leaves its label as it was.
    static void ShowCounts(std::initializer_list<std::pair<QLabel*, QString>> counts);
    void ShowAmendmentCount(int count);
    // Writes the files in the dialog's run window while the dialog is hidden.
    virtual void RunGenerator() = 0;

    void showEvent(QShowEvent* event) override;

    db::Connection& conn_;
    shell::WorkingContext& context_;
    // Named by each dialog on its own.
    QLineEdit* ir8sName_ = nullptr;
    QLineEdit* app8aName_ = nullptr;
    QLineEdit* supplementName_ = nullptr;
    QLabel* app8bLabel_ = nullptr;

private:
    Texts texts_;
    bool reopen_ = false;
    // While ExecUntilClosed shows the dialog modally.
    bool modalShow_ = false;
};

// Fills a batch combo from the batch list, "Original" chosen.
void FillBatchList(QComboBox& combo, db::Connection& connection, const shell::WorkingContext& context);

// The checks of a Generate before anything is written: the user's employee list into `employees`,
// the nationality mapping and, for a non-empty list, the four fix-up grids (the FIN and gender grids
// stopping with `finMessage` and `genderMessage` when given). True when the run may go on.
bool CheckEmployeeData(db::Connection& connection, const shell::WorkingContext& context, bool excludeIr21,
                       EmployeeInList& employees, const QString& finMessage = {}, const QString& genderMessage = {});
// The nationality check of a Generate: unmapped codes open the mapping dialog; codes still unmapped
// afterwards stop with their message. True when every code is mapped.
bool CheckNationalityMapping(db::Connection& connection);
// One fix-up grid over the employees: shown when it has rows, which then stop the run with the
// grid's message. True when it had none.
bool RunFixupGrid(db::Connection& connection, const FixupGrid& grid, const EmployeeInList& employees,
                  const shell::WorkingContext& context);
