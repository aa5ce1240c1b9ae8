#pragma once
// "IRAS Generator - Crimson Logic Format": the gateway files' names, batch, fund and options. Generate
// checks and corrects the employees' master data as the income-tax dialog does, then hides the
// dialog while the run window writes the files.
#include "gateway/GenerateCrimsonLogicFiles.h"
#include "submission/ui/GeneratorDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline const QString GatewayFinStopMessage =
    QStringLiteral("Please setup the Fin Number are updated to continue the IRAS submission!");
inline const QString GatewayGenderStopMessage = QStringLiteral("Please fill in gender to continue the IRAS submission!");

class TFormGenerate : public GeneratorDialog {
    Q_OBJECT
public:
    // Runs FormCreate; the dialog becomes FormGenerate.
    TFormGenerate(db::Connection& connection, shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormGenerate() override;

    // The Appendix 8B name shown, the supplement box from the year's parameter row, the output folder
    // made and the default names.
    void FormCreate();
    void LoadBatchChoices();
    // Sets the hidden letter list and returns its letter: "O" for "Original", else "A".
    QString SelectedBatchLetter();
    // 1 for "Original", else the amendment's revision.
    int SelectedRevision() const;

    // The run's options from the dialog's controls.
    IncomeTaxRunOptions RunOptions() const;
    // The fund box's text when its second choice is taken, else empty.
    QString FundName() const;
    // The outcome of the last Generate that reached the run.
    const gateway::CrimsonLogicRunResult& LastRun() const { return lastRun_; }

    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* EditSupplement = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* CheckBoxResident = nullptr;
    QLabel* LabelIR8A = nullptr;
    QLabel* LabelCountIR8S = nullptr;
    QLabel* LabelCountAP8A = nullptr;
    QLabel* LabelCountIR8AB = nullptr;
    QLabel* LabelIR8ASUP = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void RunGenerator() override;

private:
    gateway::CrimsonLogicRunResult lastRun_;
};

extern TFormGenerate* FormGenerate;

// The main window's "Crimson Logic Format": the dialog on the company connection, modal, then freed;
// its error listing on `paperName`.
void RunCrimsonLogicFormat(db::Connection& connection, shell::WorkingContext& context, const QString& paperName);
