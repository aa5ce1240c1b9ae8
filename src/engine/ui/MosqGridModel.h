#pragma once
// The rows of the MOSQ overwrite grid as a table model. An edit of a part is checked, recomputes the
// other part, marks the row as the user's and is written at once; a refused or failed edit leaves the
// row as it was and says why through editRefused, never with a box of its own: the edit is being
// saved by the grid's editor at that moment, and a modal box would run events under it.
#include "engine/MosqGridRow.h"

#include <QAbstractTableModel>
#include <vector>

namespace db {
class Connection;
}

class MosqGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColEmpNo, ColEmpName, ColMosq, ColMendaki, ColTotal, ColAdjust, ColumnCount };

    MosqGridModel(db::Connection& connection, QObject* parent = nullptr);

    // Rereads the year's rows; false with lastError() (the grid is then empty).
    bool reload(const QString& year);
    const std::vector<MosqGridRow>& rows() const { return rows_; }
    // Deletes the row from CONTR_FUND and the grid; false with lastError().
    bool removeRowAt(int row);
    // The first row whose employee number starts with the text (case-insensitive), or -1.
    int findEmpNo(const QString& prefix) const;
    QString lastError() const { return error_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // An edit was refused or could not be stored; the message is also lastError().
    void editRefused(const QString& message);

private:
    bool applyEdit(MosqGridRow& row, int column, const QString& text);

    db::Connection& conn_;
    std::vector<MosqGridRow> rows_;
    QString error_;
};
