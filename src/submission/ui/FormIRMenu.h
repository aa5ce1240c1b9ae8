#pragma once
// "IRAS Generator - Income Tax Format": the output names, batch, fund and supplement choice of the
// income-tax format files; Generate checks and corrects the employees' master data, then runs the
// generator window. The API console drives the same dialog, hidden, once per batch.
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxPreparation.h"
#include "submission/ui/Form5.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormIRMenu : public QDialog, public OutputNameTarget {
    Q_OBJECT
public:
    // Runs FormCreate; the form becomes FormIRMenu.
    TFormIRMenu(db::Connection& connection, shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormIRMenu() override;

    // The supplement box from the year's parameter row, the output folder made, the default names.
    void FormCreate();
    void FormShow();
    void LoadBatchList();
    int GetSelectedRevision() const;
    // Sets the hidden batch combo and returns its letter.
    QString GetSelectedBatchInd();
    // "...": the path selection rewrites the five names.
    void Button3Click();
    // Generate: the checks, then the run of the generator window.
    void BitBtn2Click();
    // One API batch of the console, without checks or messages; EditIR8AB gets the first chunk's name.
    IncomeTaxRunResult RunForApiBatch(const QString& kind);

    void SetOutputNames(const OutputNames& names) override;
    // The options of a run of `kind` from the dialog's controls.
    IncomeTaxRunOptions RunOptions(const QString& kind) const;
    // The outcome of the last Generate that reached the generator.
    const IncomeTaxRunResult& LastRun() const { return lastRun_; }
    // True once after a Generate that hid the dialog while it was shown: a modal caller shows it again.
    bool TakeReopen();

    ::EmployeeInList EmployeeInList;
    bool ApiMode = false;
    int ApiBatchNo = 0;
    int ApiRevision = 0;
    // The IR8A header's date; today when null.
    QDate RunDate;
    // The paper of the error listing.
    QString PaperName;

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* edt8S = nullptr;
    QLineEdit* edt8a = nullptr;
    QLineEdit* edtSUPP = nullptr;
    QLineEdit* EditIR8AB = nullptr;
    QLabel* LabelIR8AB = nullptr;
    QCheckBox* chkIR21 = nullptr;
    QCheckBox* CheckBoxIr8a = nullptr;
    QCheckBox* chkZero = nullptr;
    QComboBox* wwDBComboBoxBATCHDisplay = nullptr;
    QComboBox* wwDBComboBoxBATCH = nullptr;
    QComboBox* wwDBComboBoxCPF = nullptr;
    QLabel* lblIR8ASUP = nullptr;
    QLabel* lblIR8A = nullptr;
    QLabel* lblIR8S = nullptr;
    QLabel* lblAP8A = nullptr;
    QLabel* lblIR8AB = nullptr;
    QLabel* lblAmendment = nullptr;
    QPushButton* BitBtnClose = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunGenerator();

    db::Connection& conn_;
    shell::WorkingContext& context_;
    IncomeTaxRunResult lastRun_;
    bool reopen_ = false;
};

extern TFormIRMenu* FormIRMenu;

// Fills a batch combo from the batch list, "Original" chosen.
void FillBatchList(QComboBox& combo, db::Connection& connection, const shell::WorkingContext& context);
// A generator dialog's hidden letter list: "Original" stored "O", "Amendment" stored "A".
QComboBox* NewBatchLetterList();
// The fund choice: "CPF " and "Designated Pension/Provident Fund".
QComboBox* NewFundList();
// The letter of the batch chosen in `display` ("O" for "Original", else "A"), also set in `letters`.
QString SelectBatchLetter(const QComboBox& display, QComboBox& letters);
// Shows a generator dialog modally until it is closed: a Generate hides the dialog while its run
// window writes, which ends a modal show, and `takeReopen` then says to show it again.
void ExecGeneratorDialog(QDialog& dialog, const std::function<bool()>& takeReopen);

// The checks of a Generate before anything is written: the user's employee list into `employees`,
// the nationality mapping and, for a non-empty list, the four fix-up grids (the FIN and gender grids
// stopping with `finMessage` and `genderMessage` when given). True when the run may go on.
bool CheckEmployeeData(db::Connection& connection, const shell::WorkingContext& context, bool excludeIr21,
                       EmployeeInList& employees, const QString& finMessage = {}, const QString& genderMessage = {});
// A generator dialog's Generate before its run: the checks above, then the listed employees without
// a six-character postal code marked with a foreign address (their count said). True when the run
// may go on; a database error of the mark is shown and ends the click.
bool CheckAndMarkEmployees(db::Connection& connection, const shell::WorkingContext& context, bool excludeIr21,
                           EmployeeInList& employees, const QString& finMessage = {},
                           const QString& genderMessage = {});

// A generator dialog's supplement box from the year's IR8APARA row: enabled and ticked exactly when
// PAID_1997_1998 is "T"; without the row it keeps its state.
void LoadSupplementChoice(QCheckBox& box, db::Connection& connection, const shell::WorkingContext& context);
// Makes a generator dialog's output folder; one that cannot be made is named in a message.
void MakeOutputFolder(const QString& folder);

// The nationality check of a Generate: unmapped codes open the mapping dialog; codes still unmapped
// afterwards stop with their message. True when every code is mapped.
bool CheckNationalityMapping(db::Connection& connection);
// One fix-up grid over the employees: shown when it has rows, which then stop the run with the
// grid's message. True when it had none.
bool RunFixupGrid(db::Connection& connection, const FixupGrid& grid, const EmployeeInList& employees,
                  const shell::WorkingContext& context);

// The main window's "Income Tax Format": the dialog on the company connection, modal, then freed.
void RunIncomeTaxFormat(db::Connection& connection, shell::WorkingContext& context);
