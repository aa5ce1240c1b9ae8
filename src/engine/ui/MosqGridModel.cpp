#include "MosqGridModel.h"

#include "engine/MosqGridStore.h"

MosqGridModel::MosqGridModel(db::Connection& connection, QObject* parent) : QAbstractTableModel(parent), conn_(connection)
{
}

bool MosqGridModel::reload(const QString& year)
{
    beginResetModel();
    const bool ok = LoadMosqGridRows(conn_, year, rows_, &error_);
    endResetModel();
    return ok;
}

bool MosqGridModel::removeRowAt(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (!DeleteMosqGridRow(conn_, rows_[static_cast<std::size_t>(row)], &error_))
        return false;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

int MosqGridModel::findEmpNo(const QString& prefix) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].fund.EMP_NO.startsWith(prefix, Qt::CaseInsensitive))
            return static_cast<int>(i);
    return -1;
}

int MosqGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MosqGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant MosqGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MosqGridRow& r = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() >= ColMosq && index.column() <= ColTotal ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                       : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ColEmpNo:
        return r.fund.EMP_NO;
    case ColEmpName:
        return r.EMP_NAME;
    case ColMosq:
        return r.fund.CODE1_AMT.toString(2);
    case ColMendaki:
        return r.fund.CODE2_AMT.toString(2);
    case ColTotal:
        return r.fund.TOTAL_AMT.toString(2);
    case ColAdjust:
        return r.fund.ADJUST ? QStringLiteral("T") : QString();
    default:
        return {};
    }
}

QVariant MosqGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[] = {"EMPLOYEE CODE", "EMP_NAME", "MOSQ", "MENDAKI", "TOTAL", "Overwrite?"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

Qt::ItemFlags MosqGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The total is what the payroll deducted; only its division and the mark are the user's.
    if (index.column() == ColMosq || index.column() == ColMendaki || index.column() == ColAdjust)
        f |= Qt::ItemIsEditable;
    return f;
}

bool MosqGridModel::applyEdit(MosqGridRow& row, int column, const QString& text)
{
    if (column == ColAdjust) {
        const QString mark = text.trimmed().toUpper();
        if (mark != QLatin1String("T") && mark != QLatin1String("F") && !mark.isEmpty()) {
            error_ = QStringLiteral("Overwrite? takes T or nothing.");
            return false;
        }
        row.fund.ADJUST = mark == QLatin1String("T");
        return true;
    }
    QString why;
    const std::optional<Currency> amount = Currency::parse(text, &why);
    if (!amount) {
        error_ = QStringLiteral("\"%1\" is not a valid amount.").arg(text.trimmed());
        return false;
    }
    const bool ok = column == ColMosq ? SetMosqPart(row, *amount, &why) : SetMendakiPart(row, *amount, &why);
    if (!ok)
        error_ = why;
    return ok;
}

bool MosqGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    MosqGridRow& stored = rows_[static_cast<std::size_t>(index.row())];
    MosqGridRow edited = stored;
    if (!applyEdit(edited, index.column(), value.toString())) {
        emit editRefused(error_);
        return false;
    }
    // Leaving a cell as it was is no overwrite.
    if (edited.fund.CODE1_AMT == stored.fund.CODE1_AMT && edited.fund.CODE2_AMT == stored.fund.CODE2_AMT &&
        (index.column() != ColAdjust || edited.fund.ADJUST == stored.fund.ADJUST))
        return true;
    if (!SaveMosqGridRow(conn_, edited, &error_)) {
        emit editRefused(error_);
        return false;
    }
    stored = edited;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}
