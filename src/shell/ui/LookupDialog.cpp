/*
 * Lets the user pick one row of a query. load() copies the rows into two parallel stores, the grid
 * for the displayed columns and rows_ for the values of all fields, and the readers use the grid's
 * current row as an index into rows_. That works only while both hold the same rows in the same
 * order, so anything that sorts, adds or removes grid rows must do the same to rows_.
 */
#include "shell/ui/LookupDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

// Field names match without regard to case; the first match wins and -1 means there is none.
int fieldIndex(const QStringList& fields, const QString& field)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

LookupDialog::LookupDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableWidget(0, 0, this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { accept(); });
}

void LookupDialog::load(db::Query& query, std::vector<LookupColumn> columns,
                        const std::function<bool(const db::Query&)>& keep)
{
    fields_ = query.fieldNames();
    // `columns` is the function's own copy, so it can be filled in here: each field gets a width
    // of 12 characters and its own name as title.
    if (columns.empty())
        for (const QString& f : fields_)
            columns.push_back({f, 12, f});
    rows_.clear();
    // QTableWidget::clear() removes items and headers but keeps the dimensions, so the rows are
    // dropped separately before the new ones are added.
    Grid->clear();
    Grid->setRowCount(0);
    Grid->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    const int charWidth = QFontMetrics(Grid->font()).averageCharWidth();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        titles << columns[c].title;
        // Widths arrive in characters: with an average character of 7 pixels, a width of 8 gives 8
        // * 7 + 12 = 68 pixels.
        Grid->setColumnWidth(c, columns[c].width * charWidth + 12);
    }
    Grid->setHorizontalHeaderLabels(titles);
    for (bool on = query.first(); on && !query.eof(); on = query.next()) {
        // A rejected row enters neither store, so grid row numbers can differ from positions in
        // the query but still match rows_.
        if (keep && !keep(query))
            continue;
        QVariantList row;
        for (int i = 0; i < fields_.size(); ++i)
            row << query.value(i);
        const int r = Grid->rowCount();
        Grid->insertRow(r);
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            Grid->setItem(r, c, new QTableWidgetItem(query.asString(columns[c].field).trimmed()));
        rows_.push_back(row);
    }
    // With a row highlighted from the start, OK pressed at once returns the first row.
    if (!rows_.empty())
        Grid->selectRow(0);
}

int LookupDialog::rowCount() const { return static_cast<int>(rows_.size()); }

bool LookupDialog::selectWhere(const QString& field, const QString& value)
{
    const int i = fieldIndex(fields_, field);
    if (i < 0)
        return false;
    // The stored text is trimmed but `value` is not, and case counts: a stored "AB " matches "AB"
    // but not "ab" or "AB ".
    for (int r = 0; r < rowCount(); ++r)
        if (rows_[r].at(i).toString().trimmed() == value)
            return selectRow(r);
    return false;
}

bool LookupDialog::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    Grid->selectRow(row);
    Grid->setCurrentCell(row, 0);
    return true;
}

QVariant LookupDialog::value(const QString& field) const
{
    const int row = Grid->currentRow();
    const int i = fieldIndex(fields_, field);
    // No current row and an unknown field both give an invalid QVariant, which text() turns into
    // an empty string.
    if (row < 0 || row >= rowCount() || i < 0)
        return {};
    return rows_[row].at(i);
}

QString LookupDialog::text(const QString& field) const { return value(field).toString().trimmed(); }

QPushButton* LookupDialog::addButton(const QString& caption)
{
    // The action role triggers neither accepted nor rejected; the caller connects the button's own
    // clicked signal. The button box owns the button.
    QPushButton* button = buttons_->addButton(caption, QDialogButtonBox::ActionRole);
    return button;
}

} // namespace shell
