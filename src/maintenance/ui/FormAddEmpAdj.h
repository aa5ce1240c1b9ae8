#pragma once
// "Adjustment Employee Record": the year's IR8A adjustment rows of the user's employees, their
// deletion, the template download, the two workbook imports and the adjustment editor for a new row
// or the current one.
#include "shell/WorkingContext.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Connection;
}
namespace dataui {
class GridSearch;
class QueryGridModel;
}
namespace maintenance {
enum class AdjustmentBatch;
}

class TFormAddEmpAdj : public QDialog {
    Q_OBJECT
public:
    TFormAddEmpAdj(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormAddEmpAdj() override;

    QTableView* wwDBGrid1;
    dataui::QueryGridModel* list;
    QComboBox* cboSearch;
    QLineEdit* EditSearch;
    QPushButton* BitBtnNew;
    QPushButton* BitBtnEdit;
    QPushButton* BitBtnDelete;
    QPushButton* BitBtnDownload;
    QComboBox* cboFileType;
    QPushButton* BitBtnImportAmendment;
    QPushButton* BitBtnImportOriginal;
    QPushButton* BitBtnClose;

    // Reads the rows again, keeping the current position.
    void OpenList();
    void BitBtnNewClick();
    void BitBtnEditClick();
    void BitBtnDeleteClick();
    void BitBtnDownloadClick();
    void BitBtnImportAmendmentClick();
    void BitBtnImportOriginalClick();

private:
    void importWorkbook(maintenance::AdjustmentBatch batch);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
};

// The global instance while the list is shown (the adjustment editor reads it).
extern TFormAddEmpAdj* FormAddEmpAdj;

// The main window's "IR8A Adjustment  Record": the list, shown modally.
void RunAdjustmentList(db::Connection& connection, const shell::WorkingContext& context);
