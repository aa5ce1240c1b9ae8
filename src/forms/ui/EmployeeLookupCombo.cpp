/*
 * Builds an editable combo box whose drop-down is a two-column table; the rows are left to the
 * caller, who may rely on the model being a QStandardItemModel.
 */
#include "EmployeeLookupCombo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

QComboBox* NewEmployeeLookupCombo(const QString& objectName, const QStringList& headings) {
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* model = new QStandardItemModel(0, 2, combo);
    auto* view = new QTableView;
    if (headings.isEmpty())
        view->horizontalHeader()->hide();
    else
        model->setHorizontalHeaderLabels(headings);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    combo->setModel(model);
    combo->setView(view);
    combo->setModelColumn(0);
    const int charWidth = view->fontMetrics().averageCharWidth();
    // Column widths are set after setView has given the table its model, as a header without
    // columns ignores them. At 6 pixels a character they are 80 and 248, and the minimum width is
    // 336.
    view->setColumnWidth(0, 12 * charWidth + 8);
    view->setColumnWidth(1, 40 * charWidth + 8);
    view->setMinimumWidth(52 * charWidth + 24);
    return combo;
}
