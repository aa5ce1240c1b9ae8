#pragma once
// "Bonus Record": the bonus and voluntary-contribution columns of one employee's YTDEMPL rows of the
// year, edited in place.
#include "platform/ui/ClosingDialog.h"
#include "shell/WorkingContext.h"

class QLineEdit;
class QPushButton;

namespace db {
class Connection;
class RecordSet;
}
namespace dataui {
class RecordGrid;
}

class TFormBonus1 : public ui::ClosingDialog {
    Q_OBJECT
public:
    TFormBonus1(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormBonus1() override;

    // The "Lookup" dialog over the user's employees; its choice reopens the grid.
    void EmployeeLookupClick();
    // The grid for that employee and the year.
    void ChooseEmployee(const QString& empNo);

    db::RecordSet* Rows() const { return rows_; }
    QLineEdit* EditEmployee = nullptr;
    QPushButton* BtnLookup = nullptr;
    dataui::RecordGrid* wwDBGrid1 = nullptr;
    QPushButton* BitBtnClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    db::Connection& conn_;
    shell::WorkingContext context_;
    db::RecordSet* rows_ = nullptr;
};

// The main window's hidden "Modify Bonus Record".
void RunBonusRecord(db::Connection& connection, const shell::WorkingContext& context);
