#pragma once
// "IRAS Generator - Crimson Logic Format": the gateway files' names, batch, fund and options. Generate
// checks and corrects the employees' master data as the income-tax dialog does, then hides the
// dialog while the run window writes the files.
#include "gateway/GenerateCrimsonLogicFiles.h"
#include "submission/IncomeTaxPreparation.h"
#include "submission/ui/Form5.h"

#include <QDialog>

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

inline const QString GatewayFinStopMessage =
    QStringLiteral("Please setup the Fin Number are updated to continue the IRAS submission!");
inline const QString GatewayGenderStopMessage = QStringLiteral("Please fill in gender to continue the IRAS submission!");

class TFormGenerate : public QDialog, public OutputNameTarget {
    Q_OBJECT
public:
    // Runs FormCreate; the dialog becomes FormGenerate.
    TFormGenerate(db::Connection& connection, shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormGenerate() override;

    // The Appendix 8B name shown, the supplement box from the year's parameter row, the output folder
    // made and the default names.
    void FormCreate();
    void FormShow();
    void LoadBatchChoices();
    // Sets the hidden letter list and returns its letter: "O" for "Original", else "A".
    QString SelectedBatchLetter();
    // 1 for "Original", else the amendment's revision.
    int SelectedRevision() const;
    // "...": the path selection in its "CRIMSON" mode rewrites the five names.
    void Button3Click();
    // Generate: the checks, then the run in the progress window.
    void BitBtn2Click();

    void SetOutputNames(const OutputNames& names) override;
    // The run's options from the dialog's controls.
    IncomeTaxRunOptions RunOptions() const;
    // The fund box's text when its second choice is taken, else empty.
    QString FundName() const;
    // The outcome of the last Generate that reached the run.
    const gateway::CrimsonLogicRunResult& LastRun() const { return lastRun_; }
    // True once after a Generate that hid the dialog while it was shown: a modal caller shows it again.
    bool TakeReopen();

    ::EmployeeInList EmployeeInList;
    // The IR8A header's date; today when null.
    QDate RunDate;
    // The paper of the error listing.
    QString PaperName;

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* EditSupplement = nullptr;
    QLineEdit* EditIR8AB = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* chkIR21 = nullptr;
    QCheckBox* CheckBoxIr8a = nullptr;
    QCheckBox* CheckBoxResident = nullptr;
    QCheckBox* chkZero = nullptr;
    QComboBox* wwDBComboBoxBATCHDisplay = nullptr;
    QComboBox* wwDBComboBoxBATCH = nullptr;
    QComboBox* wwDBComboBoxCPF = nullptr;
    QLabel* LabelIR8A = nullptr;
    QLabel* LabelCountIR8S = nullptr;
    QLabel* LabelCountAP8A = nullptr;
    QLabel* LabelCountIR8AB = nullptr;
    QLabel* LabelIR8ASUP = nullptr;
    QLabel* lblAmendment = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunGenerator();

    db::Connection& conn_;
    shell::WorkingContext& context_;
    gateway::CrimsonLogicRunResult lastRun_;
    bool reopen_ = false;
};

extern TFormGenerate* FormGenerate;

// The main window's "Crimson Logic Format": the dialog on the company connection, modal, then freed;
// its error listing on `paperName`.
void RunCrimsonLogicFormat(db::Connection& connection, shell::WorkingContext& context, const QString& paperName);
