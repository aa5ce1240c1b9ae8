#pragma once
// Rows held in memory: built by hand (tests, computed listings) or read from a query, which is how a
// layout's query pipeline is fed (the query runs with bound parameters, the rows are copied here).
#include "DataSource.h"

#include <QHash>
#include <QVariantMap>
#include <vector>

class QSqlQuery;

namespace report {

class MemoryDataSource : public DataSource {
public:
    MemoryDataSource() = default;
    explicit MemoryDataSource(const QStringList& fields);

    void setFields(const QStringList& fields);
    // Appends a row; values are taken in field order, missing ones are null.
    void addRow(const QVariantList& values);
    // Appends a row by field name; unknown names are added as fields.
    void addRow(const QVariantMap& values);
    void clear();
    // Replaces the rows by those of an active query, from its current position on; false with the
    // query's error when it is not active.
    bool loadFromQuery(QSqlQuery& query, QString* error = nullptr);

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    QStringList fieldNames() const override { return fields_; }
    QVariant valueAt(int row, const QString& field) const override;
    void setValue(int row, const QString& field, const QVariant& value);

private:
    int indexOf(const QString& field) const;
    int addField(const QString& field);

    QStringList fields_;
    QHash<QString, int> index_;
    std::vector<QVariantList> rows_;
};

} // namespace report
