/*
 * Makes and fills grids whose rows are maps from field name to value. A new grid has neither
 * columns nor rows; filling gives it both and can be repeated on the same grid, as the old
 * contents are cleared first.
 */
#include "submission/ui/ApiRecordTable.h"

#include "common/Currency.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

QTableWidget* NewRecordTable(QWidget* parent)
{
    auto* table = new QTableWidget(0, 0, parent);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    QFont bold = table->horizontalHeader()->font();
    bold.setBold(true);
    table->horizontalHeader()->setFont(bold);
    return table;
}

QVariant RecordValue(const QVariantMap& row, const QString& field)
{
    // The map's own look-up minds the case, so the keys are walked one by one. Without a match the
    // invalid value returned becomes an empty cell.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

void FillRecordTable(QTableWidget& table, const std::vector<QVariantMap>& rows,
                     const std::vector<shell::LookupColumn>& columns)
{
    table.clear();
    table.setColumnCount(static_cast<int>(columns.size()));
    table.setRowCount(static_cast<int>(rows.size()));
    QStringList titles;
    const int charWidth = QFontMetrics(table.font()).averageCharWidth();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        titles << columns[c].title;
        // With an average character of 7 pixels, a width of 10 gives 10 * 7 + 12 = 82 pixels.
        table.setColumnWidth(c, columns[c].width * charWidth + 12);
    }
    table.setHorizontalHeaderLabels(titles);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const QVariant v = RecordValue(rows[r], columns[c].field);
            // The value's type decides, not the column: a Double 12.5 shows as 12.50, while an
            // integer 12 stays 12.
            const QString text = v.typeId() == QMetaType::Double ? Currency::fromVariant(v).toString(2) : v.toString().trimmed();
            table.setItem(r, c, new QTableWidgetItem(text));
        }
}
