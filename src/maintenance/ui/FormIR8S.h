#pragma once
// "IR8S FORM": one employee's monthly IR8S rows and refund rows of the year, with the rows created
// from the payroll, the excess from the CPF ceiling module and a walk through the employee list.
#include "maintenance/Ir8sRecords.h"
#include "platform/ui/ClosingDialog.h"
#include "shell/WorkingContext.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class RunFeedback;

namespace db {
class Connection;
class RecordSet;
}
namespace dataui {
class RecordGrid;
}

class TFormIR8S : public ui::ClosingDialog {
    Q_OBJECT
public:
    // `feedback` stands in for the shell's windows of the CPF module's run (tests record it).
    TFormIR8S(db::Connection& connection, const shell::WorkingContext& context, RunFeedback* feedback = nullptr,
              QWidget* parent = nullptr);
    ~TFormIR8S() override;

    // Both grids for the number in the code box; only an employee of the list has rows shown.
    void LoadEmployeeRows();
    // A number typed or chosen in the code box; a name typed in the name box.
    void ChooseCode(const QString& empNo);
    void ChooseName(const QString& name);

    void BitBtnNewClick();
    void BitBtnDeleteClick();
    bool BitBtnSaveClick();
    void BitBtnCancelClick();
    void BitBtnGetExcessClick();
    void Navigate(int step);  // -2 first, -1 prior, 1 next, 2 last

    QString CurrentCode() const;
    const QList<maintenance::Ir8sEmployee>& Employees() const { return employees_; }
    db::RecordSet* Ir8sRows() const { return ir8s_; }
    db::RecordSet* RefundRows() const { return refund_; }
    QComboBox* EditCode = nullptr;
    QComboBox* EditName = nullptr;
    QTabWidget* PageControl1 = nullptr;
    dataui::RecordGrid* GridIr8s = nullptr;
    dataui::RecordGrid* GridRefund = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildList();
    int listIndexOf(const QString& empNo) const;
    bool postBoth();

    db::Connection& conn_;
    shell::WorkingContext context_;
    RunFeedback* feedback_;
    QList<maintenance::Ir8sEmployee> employees_;
    int current_ = -1;
    QString loaded_;  // the number whose rows the grids show
    db::RecordSet* ir8s_ = nullptr;
    db::RecordSet* refund_ = nullptr;
    QSize designedSize_;
    bool shownOnce_ = false;
};

// The main window's "Modify IR8S ".
void RunIr8sEditor(db::Connection& connection, const shell::WorkingContext& context);
