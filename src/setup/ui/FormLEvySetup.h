#pragma once
// "Employee Fund Class": per employee, the actual CPF fund class (EMPLOYEE.CATEGORY) that the CPF
// recalculation applies in place of the paid class. A changed row is stored on moving to another
// row and on closing; a class outside the year's list is refused with "Invalid Class Code !" and
// the row stays in editing.
#include "setup/VoluntaryCpfSetup.h"

#include "setup/ui/SetupDialog.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace db {
class Connection;
}

class TFormLEvySetup : public SetupDialog {
    Q_OBJECT
public:
    enum Column { ColEmpNo = 0, ColName = 1, ColFund = 2, ColCategory = 3 };

    TFormLEvySetup(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormLEvySetup() override;

    // Opens the class list and the employee list; false (and the driver's message shown) when either
    // cannot be read.
    bool FormCreate();
    // True when the window may close: an open edit is stored first.
    bool FormCloseQuery() override;

    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    QString cell(int row, Column column) const;
    // Types a class into the row's lookup, as the user would.
    void setCategory(int row, const QString& category);
    int rowOf(const QString& empNo) const;
    // The lookup's classes, "CLASS" and "DESC".
    const std::vector<setup::FundClass>& classes() const { return classes_; }
    // Stores the row's class when it was changed; false when refused (shown, the row stays edited).
    bool StoreRow(int row);
    void SearchChanged(const QString& text);

    QLineEdit* SearchEdit;
    QTableWidget* Grid;
    QPushButton* CloseButton;

protected:
    // The grid neither adds nor deletes rows.
    void gridDeleteKey() override {}
    void gridInsertKey() override {}

private:
    void build();
    bool rowEdited(int row) const;

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    std::vector<setup::FundClassEmployee> employees_;
    std::vector<setup::FundClass> classes_;
    bool loading_ = false;
};

extern TFormLEvySetup* FormLEvySetup;

// The "PR" command: created into its global, shown modally and freed.
void RunFundClassSetup(db::Connection& connection, const shell::WorkingContext& context);
