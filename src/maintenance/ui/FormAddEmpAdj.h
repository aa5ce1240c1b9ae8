#pragma once
// "Adjustment Employee Record": the year's IR8A adjustment rows of the user's employees, their
// deletion, the template download, the two workbook imports and the adjustment editor for a new row
// or the current one.
#include "maintenance/ui/ImportListWindow.h"

namespace maintenance {
enum class AdjustmentBatch;
}

class TFormAddEmpAdj : public ImportListWindow {
    Q_OBJECT
public:
    TFormAddEmpAdj(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormAddEmpAdj() override;

    QPushButton* BitBtnImportAmendment;
    QPushButton* BitBtnImportOriginal;

    void BitBtnNewClick() override;
    void BitBtnEditClick() override;
    void BitBtnDeleteClick() override;
    void BitBtnImportAmendmentClick();
    void BitBtnImportOriginalClick();

protected:
    bool OpenListQuery(db::Query& query) override;

private:
    void importWorkbook(maintenance::AdjustmentBatch batch);
};

// The global instance while the list is shown (the adjustment editor reads it).
extern TFormAddEmpAdj* FormAddEmpAdj;

// The main window's "IR8A Adjustment  Record": the list, shown modally.
void RunAdjustmentList(db::Connection& connection, const shell::WorkingContext& context);
