#pragma once
// The read-only grids of the cancellation windows: whole rows selected, two-line bold titles,
// widths in characters.
#include "shell/ui/LookupDialog.h"

#include <QVariantMap>
#include <vector>

class QTableWidget;
class QWidget;

QTableWidget* NewRecordTable(QWidget* parent = nullptr);
// One line per row; a title's "\n" breaks it. Amounts show two decimals.
void FillRecordTable(QTableWidget& table, const std::vector<QVariantMap>& rows,
                     const std::vector<shell::LookupColumn>& columns);
// The row's value of the field, its name compared without case.
QVariant RecordValue(const QVariantMap& row, const QString& field);
