#pragma once
// The closing and grid keys that the setup windows share: closing (the close button, Esc, the
// window's frame) asks FormCloseQuery first; F4 and Insert in the watched grid delete and add.
#include "platform/ui/ClosingDialog.h"

#include <functional>

class QTableWidget;

class SetupDialog : public ui::ClosingDialog {
    Q_OBJECT
public:
    using ui::ClosingDialog::ClosingDialog;

    // True when the window may close.
    virtual bool FormCloseQuery() = 0;

protected:
    void watchGridKeys(QWidget* grid);
    // A grid whose edited row is stored when another row becomes current: `store` stores the row
    // or refuses it (false), and a refused row stays current.
    void storeRowsOnRowChange(QTableWidget* grid, std::function<bool(int row)> store);
    // Commits an editor still open in the grid's current row to its cell, then stores that row.
    bool storeCurrentRow(QTableWidget* grid);
    virtual void gridDeleteKey() = 0;
    virtual void gridInsertKey() = 0;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* grid_ = nullptr;
    bool movingWithinRow_ = false;
    std::function<bool(int)> storeRow_;
};
