#pragma once
// Any item model as a data source: its columns are the fields (named by their horizontal headers),
// its rows the records; a QSqlQueryModel is read to its end first.
#include "DataSource.h"

#include <QPointer>
#include <QAbstractItemModel>

namespace report {

class ModelDataSource : public DataSource {
public:
    explicit ModelDataSource(QAbstractItemModel* model);

    int rowCount() const override;
    QStringList fieldNames() const override;
    QVariant valueAt(int row, const QString& field) const override;

private:
    int column(const QString& field) const;

    QPointer<QAbstractItemModel> model_;
};

} // namespace report
