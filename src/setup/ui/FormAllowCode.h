#pragma once
// The tax line setup ("Allowance / Deduction Code Maintenance"): the year's allowance and deduction
// codes with their IR8A item and Appendix 8A column; codes are added, changed and deleted here, each
// store or deletion committed on its own.
#include "setup/AllowanceCodes.h"

#include "setup/ui/SetupDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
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
    void setCell(int row, Column column, const QString& value);
    int currentRow() const;
    void setCurrentRow(int row);
    int rowOf(const QString& code) const;
    bool isRed(int row) const;
    bool isReadOnly() const { return readOnly_; }
    bool isInserting() const { return inserting_; }

    QTableWidget* Grid;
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
    void fillRow(int row, const setup::AllowanceRow& values);
    setup::AllowanceRow editedRow(int row) const;
    bool rowEdited(int row) const;
    void paintRow(int row);
    void rowChanged(int row, int previous);
    bool StoreCurrentAt(int row);

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    setup::AllowanceCodeStore store_;
    ui::FrozenColumns* frozen_ = nullptr;
    std::vector<setup::AllowanceRow> rows_;
    QStringList usedCodes_;
    QString order_ = QStringLiteral("ALLOW_CODE");
    bool readOnly_ = false;
    bool inserting_ = false;
    bool loading_ = false;
};

extern TFormAllowCode* FormAllowCode;

// The "2.) Tax Line Setup" window: created, shown modally and freed.
void RunTaxLineSetup(db::Connection& connection, const shell::WorkingContext& context);
