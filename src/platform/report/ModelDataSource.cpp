/*
 * Presents a Qt item model as records and fields, asking the model anew at each call. The QPointer
 * turns null when the model is destroyed, and the source then has no rows or fields.
 */
#include "ModelDataSource.h"

#include <QRegularExpression>

namespace report {

ModelDataSource::ModelDataSource(QAbstractItemModel* model) : model_(model)
{
    if (model_) {
        // Models such as QSqlQueryModel load rows in blocks, and rowCount covers just those
        // loaded.
        while (model_->canFetchMore(QModelIndex()))
            model_->fetchMore(QModelIndex());
    }
    setCurrentRow(0);
}

int ModelDataSource::rowCount() const { return model_ ? model_->rowCount() : 0; }

QStringList ModelDataSource::fieldNames() const
{
    QStringList names;
    if (!model_)
        return names;
    for (int c = 0; c < model_->columnCount(); ++c)
        names << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return names;
}

int ModelDataSource::column(const QString& field) const
{
    // The name is escaped and anchored, so "Sum" finds "SUM" but not "Sum2".
    return static_cast<int>(fieldNames().indexOf(QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(field)),
        QRegularExpression::CaseInsensitiveOption)));
}

QVariant ModelDataSource::valueAt(int row, const QString& field) const
{
    const int c = column(field);
    if (!model_ || c < 0 || row < 0 || row >= model_->rowCount())
        return QVariant();
    return model_->data(model_->index(row, c), Qt::EditRole);
}

} // namespace report
