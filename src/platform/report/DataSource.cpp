/*
 * Keeps a cursor over the rows a subclass supplies; a move ends on an existing row or on
 * rowCount(), which eof() reports as the end.
 */
#include "DataSource.h"

namespace report {

bool DataSource::hasField(const QString& field) const
{
    return fieldNames().contains(field, Qt::CaseInsensitive);
}

void DataSource::setCurrentRow(int row)
{
    current_ = row < 0 || row >= rowCount() ? rowCount() : row;
}

bool DataSource::first()
{
    setCurrentRow(0);
    return !eof();
}

bool DataSource::next()
{
    if (!eof())
        setCurrentRow(current_ + 1);
    return !eof();
}

bool DataSource::locate(const QString& field, const QVariant& value)
{
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        const QVariant v = valueAt(r, field);
        // Comparing texts lets the number 5 match "5"; the isValid() test keeps an unknown field
        // from matching an empty text.
        if (v == value || (v.isValid() && v.toString() == value.toString())) {
            current_ = r;
            return true;
        }
    }
    current_ = rows;
    return false;
}

QVariant DataSource::value(const QString& field) const
{
    return eof() ? QVariant() : valueAt(current_, field);
}

} // namespace report
