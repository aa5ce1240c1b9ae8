#pragma once
// "Employee Voluntary Contribution Setup": the current employee's voluntary CPF rates (EMPVOL, in
// percent) of the 24 periods of the income year and the next, edited month by month and seeded from
// the employee record's standing rates ("Add" for one employee, "&Add All" for every employee with a
// standing rate). An edited row is stored on moving to another row, another employee and on closing.
#include "setup/VoluntaryCpfSetup.h"
#include "setup/ui/SetupDialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;
class TDataModuleEmp;

namespace db {
class Connection;
}

class TFormVol : public SetupDialog {
    Q_OBJECT
public:
    enum Column { ColPeriod = 0, ColEe = 1, ColEr = 2 };

    // Creates the employee data module (freed with the window).
    TFormVol(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormVol() override;

    // The employee list and the first employee's rows; false (and the message shown) on an error.
    bool FormCreate();
    bool FormCloseQuery() override;

    // Navigation buttons.
    void First();
    void Prior();
    void Next();
    void Last();
    // Entering "Employee #" (by number) or "Name" (by name) rebuilds the list.
    void EnterLookup(bool byName);
    // Choosing an employee in either look-up.
    void ChooseEmployee(const QString& empNo);
    void ContributorsClicked();

    void Add();
    void Delete();
    void AddAll();

    QString currentEmployee() const;
    QStringList listedEmployees() const;
    // The grid: periods and rate texts ("2.00").
    int rowCount() const;
    QString cell(int row, Column column) const;
    void setCell(int row, Column column, const QString& text);
    void setCurrentRow(int row);
    // Stores the grid row when edited; false when refused (shown, the row stays edited).
    bool StoreRow(int row);

    QComboBox* EmpNoLookup;
    QComboBox* NameLookup;
    QCheckBox* ContributorsBox;
    QTableWidget* Grid;
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;
    QPushButton* AddButton;
    QPushButton* DeleteButton;
    QPushButton* AddAllButton;
    QPushButton* CloseButton;

protected:
    void gridDeleteKey() override {}
    void gridInsertKey() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    bool loadList(const setup::VoluntaryEmployeeQuery& how);
    void ShowEmployee();
    bool storePending();
    void moveTo(int index);

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    std::unique_ptr<TDataModuleEmp> module_;
    std::vector<setup::VoluntaryEmployee> employees_;
    std::vector<setup::PeriodVoluntaryRates> rates_;
    int index_ = -1;
    bool loading_ = false;
};

extern TFormVol* FormVol;

// The "Singaporean" command: created into its global, shown modally and freed.
void RunVoluntarySetup(db::Connection& connection, const shell::WorkingContext& context);
