#pragma once
// "IRAS Generator - Income Tax Format": the output names, batch, fund and supplement choice of the
// income-tax format files; Generate checks and corrects the employees' master data, then runs the
// generator window. The API console drives the same dialog, hidden, once per batch.
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/ui/GeneratorDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFormIRMenu : public GeneratorDialog {
    Q_OBJECT
public:
    // Runs FormCreate; the form becomes FormIRMenu.
    TFormIRMenu(db::Connection& connection, shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormIRMenu() override;

    // The supplement box from the year's parameter row, the output folder made, the default names.
    void FormCreate();
    void LoadBatchList();
    int GetSelectedRevision() const;
    // Sets the hidden batch combo and returns its letter.
    QString GetSelectedBatchInd();
    // One API batch of the console, without checks or messages; EditIR8AB gets the first chunk's name.
    IncomeTaxRunResult RunForApiBatch(const QString& kind);

    // The options of a run of `kind` from the dialog's controls.
    IncomeTaxRunOptions RunOptions(const QString& kind) const;
    // The outcome of the last Generate that reached the generator.
    const IncomeTaxRunResult& LastRun() const { return lastRun_; }

    bool ApiMode = false;
    // The API console's message list, which every batch's lines join.
    RunFeedback* ApiMessages = nullptr;
    int ApiBatchNo = 0;
    int ApiRevision = 0;

    QLineEdit* edt8S = nullptr;
    QLineEdit* edt8a = nullptr;
    QLineEdit* edtSUPP = nullptr;
    QLabel* LabelIR8AB = nullptr;
    QLabel* lblIR8ASUP = nullptr;
    QLabel* lblIR8A = nullptr;
    QLabel* lblIR8S = nullptr;
    QLabel* lblAP8A = nullptr;
    QLabel* lblIR8AB = nullptr;
    QPushButton* BitBtnClose = nullptr;

protected:
    void RunGenerator() override;

private:
    IncomeTaxRunResult lastRun_;
};

extern TFormIRMenu* FormIRMenu;

// The main window's "Income Tax Format": the dialog on the company connection, modal, then freed.
void RunIncomeTaxFormat(db::Connection& connection, shell::WorkingContext& context);
