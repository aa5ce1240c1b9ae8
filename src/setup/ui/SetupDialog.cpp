/*
 * Gives the setup windows a closing veto, grid keys and row-by-row storing. A derived window
 * registers its grid with watchGridKeys and its store callback with storeRowsOnRowChange; a row
 * change then stores the row being left, and storeCurrentRow stores the one still being edited.
 * While movingWithinRow_ is set, cell moves made here do not store.
 */
#include "setup/ui/SetupDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTableWidget>

void SetupDialog::watchGridKeys(QWidget* grid)
{
    grid_ = grid;
    grid->installEventFilter(this);
}

bool SetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F4) {
            gridDeleteKey();
            return true;
        }
        if (key == Qt::Key_Insert) {
            gridInsertKey();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SetupDialog::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SetupDialog::storeRowsOnRowChange(QTableWidget* grid, std::function<bool(int)> store)
{
    storeRow_ = std::move(store);
    connect(grid, &QTableWidget::currentCellChanged, this, [this, grid](int row, int, int previous, int previousColumn) {
        if (movingWithinRow_ || previous < 0 || previous == row || storeRow_(previous))
            return;
        // Going back to the refused row is itself a row change; the flag keeps it from storing
        // again.
        movingWithinRow_ = true;
        grid->setCurrentCell(previous, previousColumn);
        movingWithinRow_ = false;
    });
}

bool SetupDialog::storeCurrentRow(QTableWidget* grid)
{
    const int row = grid->currentRow();
    if (row < 0)
        return true;
    // Moving to another cell of the row commits an open editor without storing.
    const int column = grid->currentColumn();
    // From column 2 the detour is 0 and back, from column 0 it is 1 and back.
    movingWithinRow_ = true;
    grid->setCurrentCell(row, column == 0 ? 1 : 0);
    grid->setCurrentCell(row, column);
    movingWithinRow_ = false;
    return storeRow_ ? storeRow_(row) : true;
}
