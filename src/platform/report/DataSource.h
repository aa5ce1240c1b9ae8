#pragma once
// Rows of named fields that a layout reads: the main source drives the detail band, secondary sources
// are read at their current row, which handlers may move. Field names are matched case-insensitively,
// as the queries behind the layouts spell them either way.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class DataSource {
public:
    virtual ~DataSource() = default;

    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Value of a field in a row; an invalid QVariant for an unknown field or row.
    virtual QVariant valueAt(int row, const QString& field) const = 0;

    bool hasField(const QString& field) const;
    bool isEmpty() const { return rowCount() == 0; }

    int currentRow() const { return current_; }
    // Moves to a row; a row past either end leaves the source at its end (eof).
    void setCurrentRow(int row);
    bool first();
    bool next();
    bool eof() const { return current_ < 0 || current_ >= rowCount(); }
    // Moves to the first row whose field equals the value; false (and eof) when there is none.
    bool locate(const QString& field, const QVariant& value);

    // The current row's value; invalid at eof.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }

private:
    int current_ = 0;
};

} // namespace report
