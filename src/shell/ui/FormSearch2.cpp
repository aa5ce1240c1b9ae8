/*
 * Searches a caller's base statement by one column and holds the result twice, in an open query
 * and in a grid filled from it. The row number ties the two together: the value handed back is
 * read from the query at the grid's current row, so both must keep the same order. The base
 * statement and the columns have to be set before the dialog is shown, because the first show
 * fills the column list and searches at once.
 */
#include "shell/ui/FormSearch2.h"

#include "platform/ui/QtUi.h"
#include "shell/Connections.h"
#include "shell/SearchDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormSearch2::TFormSearch2(db::Connection& conn, QWidget* parent) : QDialog(parent), query_(conn)
{
    setWindowTitle(QStringLiteral("Search Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search By "), this));
    ComboSearchBy = new QComboBox(this);
    top->addWidget(ComboSearchBy);
    top->addWidget(new QLabel(QStringLiteral("Search Text (Wildcard)"), this));
    EditSearchText = new QLineEdit(this);
    top->addWidget(EditSearchText, 1);
    ButtonSearch = new QPushButton(QStringLiteral("Search"), this);
    top->addWidget(ButtonSearch);
    layout->addLayout(top);
    Grid = new QTableWidget(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    ButtonOk = new QPushButton(QStringLiteral("&OK"), this);
    bottom->addWidget(ButtonOk);
    layout->addLayout(bottom);
    connect(ButtonSearch, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(EditSearchText, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { GridDoubleClick(row); });
}

TFormSearch2::~TFormSearch2() = default;

void TFormSearch2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show sets the dialog up; a later show event keeps the column, text and rows
    // the user already has.
    if (!shown_)
        FormShow();
}

void TFormSearch2::FormShow()
{
    shown_ = true;
    ComboSearchBy->clear();
    ComboSearchBy->addItems(columns_);
    if (!columns_.isEmpty())
        ComboSearchBy->setCurrentIndex(0);
    SearchClick();
    EditSearchText->setFocus();
}

bool TFormSearch2::SearchClick()
{
    const QString column = ComboSearchBy->currentText();
    if (!shell::SetSearchStatement(query_, baseSql_, column, columns_, EditSearchText->text()))
        return false;
    if (!query_.open()) {
        ui::showError(query_.lastError());
        // Rows of the previous search must not stay on view once the query behind them has failed
        // to open.
        Grid->setRowCount(0);
        return false;
    }
    const QStringList fields = query_.fieldNames();
    Grid->clear();
    Grid->setColumnCount(static_cast<int>(fields.size()));
    Grid->setHorizontalHeaderLabels(fields);
    Grid->setRowCount(query_.recordCount());
    int row = 0;
    // Grid row n is filled from the n-th record, and currentValue relies on this when it seeks.
    for (bool on = query_.first(); on && !query_.eof(); on = query_.next(), ++row)
        for (int c = 0; c < fields.size(); ++c)
            Grid->setItem(row, c, new QTableWidgetItem(query_.asString(fields.at(c)).trimmed()));
    // The loop leaves the query past its last record, so it goes back to the one matching the row
    // selected below.
    query_.first();
    if (row > 0)
        Grid->selectRow(0);
    return true;
}

void TFormSearch2::GridDoubleClick(int row)
{
    if (setCurrentRow(row))
        accept();
}

QString TFormSearch2::currentValue(const QString& column) const
{
    if (!query_.isActive() || query_.recordCount() == 0 || !query_.hasField(column))
        return {};
    // Without a current cell the grid reports -1, and row 0 is used instead.
    const int row = Grid->currentRow() >= 0 ? Grid->currentRow() : 0;
    if (!query_.seek(row))
        return {};
    return query_.asString(column).trimmed();
}

int TFormSearch2::resultCount() const { return query_.isActive() ? query_.recordCount() : 0; }

bool TFormSearch2::setCurrentRow(int row)
{
    if (row < 0 || row >= resultCount())
        return false;
    Grid->selectRow(row);
    // currentValue reads the current row and not the selection, so the current cell is set too.
    Grid->setCurrentCell(row, 0);
    return true;
}

namespace shell {

bool ShowSearchDialog(const QString& baseSql, const QString& resultColumn, const QStringList& columns, QString& value,
                      const QStringList&, const QStringList&)
{
    value.clear();
    TFormSearch2 form(AdsConnection1());
    form.setBaseSql(baseSql);
    form.setSearchColumns(columns);
    const bool ok = ui::execDialog(form) == QDialog::Accepted;
    // Read even after a cancel, while the dialog still holds its query: value may then carry a row
    // the user never confirmed, and only the returned flag tells the difference.
    value = form.currentValue(resultColumn);
    return ok;
}

} // namespace shell
