#pragma once
// The tax line setup ("Allowance / Deduction Code Maintenance"): the year's allowance and deduction
// codes with their IR8A item and Appendix 8A column; codes are added, changed and deleted here, each
// store or deletion committed on its own with its audit rows. The row is stored when the cursor
// leaves it.
#include "setup/AllowanceCodes.h"

#include "setup/ui/SetupDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace dataui {
class RecordGrid;
class RecordGridModel;
}
namespace db {
class RecordSet;
}
namespace ui {
class FrozenColumns;
}

class TFormAllowCode : public SetupDialog {
    Q_OBJECT
public:
    enum Column { ColCode = 0, ColDesc = 1, ColTax = 2, ColBenefit = 3 };

    TFormAllowCode(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormAllowCode() override;

    void FormCreate();
    void FormShow();
    // True when the window may close.
    bool FormCloseQuery() override;

    void AddCode();      // Insert or a double click
    void DeleteCode();   // F4 or a right click
    // Stores the current row's edits; false when refused (the row stays in editing).
    bool StoreCurrent();
    void CancelCurrent();
    void SortedByChanged(int index);
    void SearchChanged(const QString& text);

    // The cell's value: the text of Code and Description, the stored value of TAX and Benefit In Kind.
    QString cell(int row, Column column) const;
    // Types a value into an editable cell; a cell the user may not change keeps its value.
    void setCell(int row, Column column, const QString& value);
    int currentRow() const;
    void setCurrentRow(int row);
    int rowOf(const QString& code) const;
    bool isRed(int row) const;
    bool isReadOnly() const { return readOnly_; }
    bool isInserting() const;

    dataui::RecordGrid* Grid;
    QLineEdit* SearchEdit;
    QLabel* SearchLabel;
    QComboBox* SortedBy;
    QSpinBox* FixedCol;  // the number of frozen grid columns
    QLabel* HintPanel;
    QPushButton* CloseButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void gridDeleteKey() override { DeleteCode(); }
    void gridInsertKey() override { AddCode(); }

private:
    void build();
    void reload(const QString& keepCode);
    // The stored row as the store takes it, and the same row with the values being typed.
    setup::AllowanceRow storedRow() const;
    setup::AllowanceRow editedRow() const;
    bool storeRow(QString* why);
    bool deleteRow(QString* why);

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    setup::AllowanceCodeStore store_;
    db::RecordSet* codes_ = nullptr;
    dataui::RecordGridModel* model_ = nullptr;
    ui::FrozenColumns* frozen_ = nullptr;
    QStringList usedCodes_;
    QString order_ = QStringLiteral("ALLOW_CODE");
    bool readOnly_ = false;
};

extern TFormAllowCode* FormAllowCode;

// The "2.) Tax Line Setup" window: created, shown modally and freed.
void RunTaxLineSetup(db::Connection& connection, const shell::WorkingContext& context);
