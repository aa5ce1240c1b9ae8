/*
 * Shows code and description pairs in a two-column grid and lets the user pick one. The caller
 * fills it with addRow, may highlight a code with selectCode, runs the dialog and then reads the
 * selected texts. Those come from the grid's current row, which stays set after Cancel, so the
 * dialog's result has to be checked first.
 */
#include "shell/core/QueryLookupDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace shell {

QueryLookupDialog::QueryLookupDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Query Selection"));
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableWidget(0, 2, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("CODE"), QStringLiteral("DESCRIPTION")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    const int charWidth = QFontMetrics(Grid->font()).averageCharWidth();
    // Widths follow the font: at 7 pixels a character, eight characters and the margin make 68.
    Grid->setColumnWidth(0, 8 * charWidth + 12);
    Grid->setColumnWidth(1, 30 * charWidth + 12);
    layout->addWidget(Grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The cell's position is not needed, as the first click of the pair has already made its row
    // current.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { accept(); });
}

void QueryLookupDialog::addRow(const QString& code, const QString& description)
{
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    Grid->setItem(row, 0, new QTableWidgetItem(code));
    Grid->setItem(row, 1, new QTableWidgetItem(description));
    // Highlights the first row added, so that OK has a choice as soon as the grid holds anything.
    if (row == 0)
        Grid->selectRow(0);
}

int QueryLookupDialog::rowCount() const { return Grid->rowCount(); }

// The match is exact and respects case; the first equal code wins, and without one the highlight
// stays where it was.
bool QueryLookupDialog::selectCode(const QString& code)
{
    for (int row = 0; row < Grid->rowCount(); ++row) {
        if (Grid->item(row, 0)->text() == code) {
            Grid->selectRow(row);
            return true;
        }
    }
    return false;
}

QString QueryLookupDialog::selectedCode() const
{
    // The current row is -1 when there is none, as in an empty grid; the result is then empty.
    const int row = Grid->currentRow();
    return row >= 0 ? Grid->item(row, 0)->text() : QString();
}

QString QueryLookupDialog::selectedDescription() const
{
    const int row = Grid->currentRow();
    return row >= 0 ? Grid->item(row, 1)->text() : QString();
}

} // namespace shell
