/*
 * Offers one list at a time in a grid: changing the field reloads the rows, highlighting them
 * records the order of picking, and the accept button passes the values in that order to the
 * shell's selection routine. Grid row numbers tie the parts together, because highlightOrder_
 * holds row indexes and must be emptied whenever the rows are replaced. The dialog closes as
 * accepted only after the selection was applied; otherwise it stays open with its highlights.
 */
#include "app/FormACQuery.h"

#include "platform/ui/Ui.h"
#include "shell/AdhocSelection.h"
#include "shell/ui/ShowNotices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormACQuery::TFormACQuery(db::Connection& conn, shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), list_(conn), context_(context)
{
    setWindowTitle(QStringLiteral("Adhoc Query"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Query Field"), this));
    ComboField = new QComboBox(this);
    for (const shell::AdhocField& f : shell::AdhocFields())
        ComboField->addItem(f.caption, f.value);
    top->addWidget(ComboField);
    top->addWidget(new QLabel(QStringLiteral("Search"), this));
    EditSearch = new QLineEdit(this);
    top->addWidget(EditSearch, 1);
    layout->addLayout(top);
    Grid = new QTableWidget(0, 3, this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::MultiSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);
    auto* bottom = new QHBoxLayout;
    CheckExclusion = new QCheckBox(QStringLiteral("Apply Exclusion?"), this);
    bottom->addWidget(CheckExclusion);
    bottom->addStretch();
    ButtonUseQuery = new QPushButton(QStringLiteral("Use Query"), this);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    bottom->addWidget(ButtonUseQuery);
    bottom->addWidget(ButtonClose);
    layout->addLayout(bottom);

    // Connected after the combo was filled, so that adding the entries does not load lists one
    // after another.
    connect(ComboField, &QComboBox::currentIndexChanged, this, [this](int) { FieldChange(); });
    connect(EditSearch, &QLineEdit::textEdited, this, &TFormACQuery::SearchChange);
    connect(ButtonUseQuery, &QPushButton::clicked, this, &TFormACQuery::UseQueryClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormACQuery::CloseClick);
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Dropped rows go first, then new ones are appended. An index arrives for every
                // column of a row, so only column 0 is counted. Picking rows 4, 1 and 6 gives 4,
                // 1, 6; dropping row 1 and picking it again gives 4, 6, 1.
                for (const QModelIndex& i : deselected.indexes())
                    highlightOrder_.removeAll(i.row());
                for (const QModelIndex& i : selected.indexes())
                    if (i.column() == 0 && !highlightOrder_.contains(i.row()))
                        highlightOrder_ << i.row();
            });
    // A filled combo already stands on entry 0, so this sends no signal and the first list has to
    // be loaded by the explicit call.
    ComboField->setCurrentIndex(0);
    FieldChange();
}

QString TFormACQuery::fieldValue() const { return ComboField->currentData().toString(); }

bool TFormACQuery::FieldChange()
{
    const QString field = fieldValue();
    Grid->clearSelection();
    highlightOrder_.clear();
    Grid->setRowCount(0);
    // The next lines read entries 0 and 1 without a test, so each field must have at least two
    // columns.
    const std::vector<shell::AdhocGridColumn> columns = shell::AdhocGridColumns(field);
    const int charWidth = QFontMetrics(Grid->font()).averageCharWidth();
    Grid->setHorizontalHeaderLabels({columns[0].title, columns[1].title, QStringLiteral("Selected")});
    Grid->setColumnWidth(0, columns[0].width * charWidth + 12);
    Grid->setColumnWidth(1, columns[1].width * charWidth + 12);
    Grid->setColumnWidth(2, 10 * charWidth + 12);
    if (!shell::OpenAdhocList(list_, field, context_)) {
        ui::showError(list_.lastError());
        return false;
    }
    // The rows must exist before setItem can fill them. Every cell gets an item, even the blank
    // third one, because the search and highlightedValues use the items of columns 0 and 1 without
    // a null check.
    Grid->setRowCount(list_.recordCount());
    int row = 0;
    for (bool on = list_.first(); on && !list_.eof(); on = list_.next(), ++row) {
        Grid->setItem(row, 0, new QTableWidgetItem(list_.asString(QStringLiteral("Code1")).trimmed()));
        Grid->setItem(row, 1, new QTableWidgetItem(list_.asString(QStringLiteral("Code2")).trimmed()));
        Grid->setItem(row, 2, new QTableWidgetItem());
    }
    return true;
}

void TFormACQuery::SearchChange(const QString& text)
{
    for (int row = 0; row < Grid->rowCount(); ++row) {
        // The comparison is case-sensitive, and an empty text matches the first row.
        if (Grid->item(row, 0)->text().startsWith(text)) {
            // NoUpdate moves the current cell without touching the highlighted rows, so searching
            // never changes what will be selected.
            Grid->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
            Grid->scrollToItem(Grid->item(row, 0));
            return;
        }
    }
}

void TFormACQuery::highlightRow(int row)
{
    if (row < 0 || row >= Grid->rowCount())
        return;
    // Going through the selection model fires selectionChanged, which records the row in
    // highlightOrder_ just as a mouse click does.
    Grid->selectionModel()->select(Grid->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList TFormACQuery::highlightedValues() const
{
    // A name list carries the employee number in its second column.
    const int column = fieldValue() == QLatin1String("EMP_NAME") ? 1 : 0;
    QStringList values;
    for (int row : highlightOrder_)
        values << Grid->item(row, column)->text();
    return values;
}

void TFormACQuery::UseQueryClick()
{
    const QStringList values = highlightedValues();
    if (values.isEmpty())
        return;
    shell::AdhocOutcome outcome =
        shell::ApplyAdhocSelection(list_.connection(), context_, fieldValue(), values, CheckExclusion->isChecked());
    // Shown before the outcome is tested, so that the notices of a refused selection are seen too.
    shell::ShowNotices(outcome.notices);
    if (!outcome.applied)
        return;
    // Both results are set before accept(), which ends the dialog and lets the caller read them.
    StatusText = outcome.statusText;
    Tag = 99;
    accept();
}

void TFormACQuery::CloseClick() { reject(); }
