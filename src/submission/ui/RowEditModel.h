#pragma once
// The rows of a live grid: read once from a query, edited in place, and saved row by row. An edit
// puts its row in edit mode; the row is saved (posted) when the grid leaves it or its window closes,
// or dropped (cancelled). A save the database refuses keeps the row in edit, with the reason.
#include "platform/db/Query.h"
#include "submission/IncomeTaxPreparation.h"

#include <QAbstractTableModel>
#include <QSet>
#include <functional>
#include <vector>

class RowEditModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Saves one row's changes; may rewrite the row's values to what was stored. False with *error.
    using SaveRow = std::function<bool(QVariantMap& row, const QVariantMap& changes, QString* error)>;

    RowEditModel(SaveRow save, QObject* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    void setReadOnly(const QStringList& fields);
    bool isReadOnly(const QString& field) const { return readOnly_.contains(field.toUpper()); }
    // Every row of the opened query (its fields by name, upper case).
    void load(db::Query& query);

    // The row being edited, or -1.
    int editingRow() const { return editing_; }
    bool isEditing() const { return editing_ >= 0; }
    // Saves the row being edited; true when there was none. False keeps it in edit with lastError().
    bool post();
    // Drops the pending edit.
    void cancel();
    QString lastError() const { return error_; }
    QVariant value(int row, const QString& field) const;
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of another row first posts the row in edit; a refused post refuses the edit.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Row {
        QVariantMap values;
        QVariantMap original;
    };
    SaveRow save_;
    QList<GridColumn> columns_;
    QSet<QString> readOnly_;
    std::vector<Row> rows_;
    QVariantMap changes_;
    int editing_ = -1;
    QString error_;
};
