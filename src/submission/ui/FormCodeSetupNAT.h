#pragma once
// The employee fix-up grid: a window its caller sets up for one kind of missing master data (caption,
// note, columns with their editors, query) and shows when employees need correcting. A row is saved
// to EMPLOYEE when the grid leaves it; closing with an unsaved edit asks whether to save it.
#include "submission/IncomeTaxPreparation.h"

#include <QDialog>

class QLabel;
class QTableView;
class RowEditGrid;
class RowEditModel;
namespace db {
class Connection;
}

class TFormCodeSetupNAT : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate; the form becomes FormCodeSetupNAT.
    explicit TFormCodeSetupNAT(db::Connection& connection, QWidget* parent = nullptr);
    ~TFormCodeSetupNAT() override;

    // Reads the 'NAT' codes of the look-up editor; a failure is shown.
    void FormCreate();
    // Caption, note, columns, editors and read-only fields of one grid.
    void Configure(const FixupGrid& grid);
    // Runs the grid's query over the employees and fills the grid. False with *error.
    bool OpenQuery(const FixupGrid& grid, const EmployeeInList& employees, const shell::WorkingContext& context,
                   QString* error);
    // The rows of the query as it was opened; corrections do not remove rows.
    int RowCount() const;
    // An unsaved edit asks "Save changes ?": Yes saves it (a refusal keeps the window open), No drops it.
    bool FormCloseQuery();

    RowEditModel& model() const { return *model_; }
    RowEditGrid& grid() const { return *grid_; }
    bool genderVisible() const { return genderVisible_; }
    bool lookupBound() const { return lookupBound_; }

    QTableView* wwDBGrid1 = nullptr;
    QLabel* Label1 = nullptr;

    void done(int result) override;

private:
    db::Connection& conn_;
    RowEditModel* model_ = nullptr;
    RowEditGrid* grid_ = nullptr;
    bool genderVisible_ = true;
    bool lookupBound_ = true;
};

extern TFormCodeSetupNAT* FormCodeSetupNAT;
