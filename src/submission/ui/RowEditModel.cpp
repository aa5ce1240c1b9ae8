/*
 * Holds a query's rows in memory for a Qt view and lets one row at a time carry unsaved changes.
 * An edit writes into the row and records the field in changes_, while editing_ names the row
 * those changes belong to; post and cancel both end the edit by clearing the two together. Row
 * values, read-only names and look-ups are keyed by upper-cased field name, so new code has to
 * upper-case a name before it touches them.
 */
#include "submission/ui/RowEditModel.h"

RowEditModel::RowEditModel(SaveRow save, QObject* parent) : QAbstractTableModel(parent), save_(std::move(save)) {}

void RowEditModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void RowEditModel::setReadOnly(const QStringList& fields)
{
    readOnly_.clear();
    for (const QString& f : fields)
        readOnly_.insert(f.toUpper());
}

void RowEditModel::load(db::Query& query)
{
    // A pending edit is dropped here, not saved, so a caller that wants to keep it has to post
    // before reloading.
    beginResetModel();
    rows_.clear();
    changes_.clear();
    editing_ = -1;
    const QStringList fields = query.fieldNames();
    // An inactive or empty query skips the loop and leaves a grid without rows.
    for (bool row = query.isActive() && query.first() && !query.eof(); row; row = query.next()) {
        Row r;
        for (const QString& f : fields)
            r.values.insert(f.toUpper(), query.value(f));
        r.original = r.values;
        rows_.push_back(std::move(r));
    }
    endResetModel();
}

bool RowEditModel::post()
{
    if (editing_ < 0)
        return true;
    // This reference points into rows_, so the save callback must not reload the model while it
    // runs.
    Row& row = rows_[static_cast<std::size_t>(editing_)];
    // The callback works on a copy: if it refuses after altering values, the row still shows what
    // the user typed.
    QVariantMap stored = row.values;
    QString error;
    if (!save_(stored, changes_, &error)) {
        error_ = error;
        return false;
    }
    error_.clear();
    row.values = stored;
    row.original = stored;
    // The edit is closed before the signal goes out, so a slot that asks isEditing() sees the
    // finished state. The whole row is announced because the save may have rewritten fields the
    // user did not touch.
    const int done = editing_;
    editing_ = -1;
    changes_.clear();
    emit dataChanged(index(done, 0), index(done, columnCount() - 1));
    return true;
}

void RowEditModel::cancel()
{
    if (editing_ < 0)
        return;
    Row& row = rows_[static_cast<std::size_t>(editing_)];
    // The original is the row as loaded or as last posted, so cancelling does not undo earlier
    // saves.
    row.values = row.original;
    const int done = editing_;
    editing_ = -1;
    changes_.clear();
    emit dataChanged(index(done, 0), index(done, columnCount() - 1));
}

QVariant RowEditModel::value(int row, const QString& field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return rows_[static_cast<std::size_t>(row)].values.value(field.toUpper());
}

int RowEditModel::columnOf(const QString& field) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowEditModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowEditModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RowEditModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const GridColumn& c = columns_[index.column()];
    const QVariant v = value(index.row(), c.Field);
    // Editors get the stored code, not the display word, and a null arrives as an empty string so
    // that the variant still has a text type.
    if (role == Qt::EditRole)
        return v.isNull() ? QVariant(QString()) : v;
    if (role != Qt::DisplayRole)
        return {};
    const QString text = v.toString();
    if (c.Editor == GridEditor::Gender)
        return text == QLatin1String("F") ? QStringLiteral("FEMALE") : text == QLatin1String("M") ? QStringLiteral("MALE") : text;
    return text;
}

QVariant RowEditModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return columns_[section].Title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowEditModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < columnCount() && !isReadOnly(columns_[index.column()].Field))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RowEditModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An invalid index has no editable flag, so it is turned away here before it is used to reach
    // a column or row.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (editing_ >= 0 && editing_ != index.row() && !post())
        return false;
    const GridColumn& c = columns_[index.column()];
    Row& row = rows_[static_cast<std::size_t>(index.row())];
    const QString text = value.toString();
    // The comparison is on text, so a null and an empty entry count as equal, and leaving an
    // editor unchanged does not put the row in edit. It is made against the current value, not the
    // original: changing A to B and back to A still leaves A in changes_.
    if (row.values.value(c.Field.toUpper()).toString() == text)
        return true;
    row.values.insert(c.Field.toUpper(), text);
    // The row keeps the text under the displayed field, but the save sees it under the column's
    // Stored name when there is one.
    changes_.insert(c.Stored.isEmpty() ? c.Field.toUpper() : c.Stored.toUpper(), text);
    editing_ = index.row();
    emit dataChanged(index, index);
    return true;
}
