#pragma once
// Period Initialize ("Period Initialize"): the year's CPF recalculation with its checking report of
// the MEMO rows. Shown modally by the main window, or driven unseen before the IR8A report and after
// the IRAS parameters are saved.
#include "platform/report/Report.h"
#include "setup/PeriodInitialize.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace db {
class Connection;
}

class TFormPrdInit : public QDialog {
    Q_OBJECT
public:
    TFormPrdInit(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormPrdInit() override;

    // Run period and cycle; the run sets its own for each step, so they only record the caller's start.
    QString Period;
    QString Cycle;

    QLabel* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBoxClear;
    QCheckBox* CheckBoxExclude;
    QCheckBox* CheckBoxCPFMax;
    report::Layout ppReport1;

    void FormCreate();
    void FormShow();
    // Checks the year's PAYPARA1 row, reads the payroll tables and unticks the voluntary clearing.
    void PrepareYear();
    bool OpenPayrollTables();
    // The run; true when it finished and was committed. Its problems are shown here.
    bool BitBtn1Click();
    // F10: the three boxes; F11: the bonus records emptied after a confirmation.
    void FormKeyDown(int key);
    bool isRunning() const { return running_; }
    // The checking report of the given MEMO texts, previewed.
    void PrintCheckingReport(const QStringList& memo);

    setup::PeriodInitializeResult lastResult;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildReport();

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    QString year_;
    QString openError_;
    bool running_ = false;
    report::MemoryDataSource memoRows_;
};

extern TFormPrdInit* FormPrdInit;

// "3.) Recalculate CPF *": Period Initialize shown modally, both windows freed afterwards.
void ShowPeriodInitialize(db::Connection& connection, const shell::WorkingContext& context);
// Period Initialize run without being shown; true when the run succeeded.
bool RunPeriodInitializeUnseen(db::Connection& connection, const shell::WorkingContext& context);
// "Do you want to RECALCULATE CPF ?" and, on Yes, the unseen run; true when it ran and succeeded.
bool AskAndRecalculateCpf(db::Connection& connection, const shell::WorkingContext& context);
// The recalculation offer on the year's first IR8APARA row of the company: asked when its
// RECALCULATE_CPF column exists and is not true; after a successful run the flag is stored.
void OfferRecalculateCpf(db::Connection& connection, const shell::WorkingContext& context);
