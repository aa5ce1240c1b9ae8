/*
 * Keeps rows as value lists parallel to the field list, with an index from lower-case name to
 * column. The shared rule is that a row is as long as the field list: a new field pads the
 * existing rows, and an added row is cut or padded to fit.
 */
#include "MemoryDataSource.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace report {

MemoryDataSource::MemoryDataSource(const QStringList& fields) { setFields(fields); }

void MemoryDataSource::setFields(const QStringList& fields)
{
    fields_.clear();
    index_.clear();
    // Old rows go before the fields are added, or addField would pad them.
    rows_.clear();
    for (const QString& f : fields)
        addField(f);
    setCurrentRow(0);
}

int MemoryDataSource::addField(const QString& field)
{
    // Case is ignored, so "Total" followed by "TOTAL" yields the same column.
    const int existing = indexOf(field);
    if (existing >= 0)
        return existing;
    fields_ << field;
    index_.insert(field.toLower(), static_cast<int>(fields_.size()) - 1);
    for (auto& row : rows_)
        row.append(QVariant());
    return static_cast<int>(fields_.size()) - 1;
}

int MemoryDataSource::indexOf(const QString& field) const { return index_.value(field.toLower(), -1); }

void MemoryDataSource::addRow(const QVariantList& values)
{
    // With three fields, five values lose the last two, and a single value is followed by two
    // nulls.
    QVariantList row = values.mid(0, fields_.size());
    while (row.size() < fields_.size())
        row.append(QVariant());
    rows_.push_back(row);
    if (rows_.size() == 1)
        setCurrentRow(0);
}

void MemoryDataSource::addRow(const QVariantMap& values)
{
    // New fields come first, so that each indexOf below finds a column.
    for (auto it = values.begin(); it != values.end(); ++it)
        addField(it.key());
    QVariantList row;
    for (int i = 0; i < fields_.size(); ++i)
        row.append(QVariant());
    for (auto it = values.begin(); it != values.end(); ++it)
        row[indexOf(it.key())] = it.value();
    addRow(row);
}

void MemoryDataSource::clear()
{
    rows_.clear();
    setCurrentRow(0);
}

bool MemoryDataSource::loadFromQuery(QSqlQuery& query, QString* error)
{
    // Leaving here keeps the present fields and rows untouched.
    if (!query.isActive() || !query.isSelect()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    const QSqlRecord rec = query.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    setFields(fields);
    // A query standing before its first record is moved onto it; one already on a record is read
    // from there. An empty result counts as success, with fields but no rows.
    if (query.at() < 0 && !query.next()) {
        setCurrentRow(0);
        return true;
    }
    do {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row.append(query.value(i));
        rows_.push_back(row);
    } while (query.next());
    setCurrentRow(0);
    return true;
}

QVariant MemoryDataSource::valueAt(int row, const QString& field) const
{
    const int col = indexOf(field);
    if (col < 0 || row < 0 || row >= rowCount())
        return QVariant();
    return rows_[static_cast<size_t>(row)][col];
}

void MemoryDataSource::setValue(int row, const QString& field, const QVariant& value)
{
    const int col = addField(field);
    if (row >= 0 && row < rowCount())
        rows_[static_cast<size_t>(row)][col] = value;
}

} // namespace report
