#pragma once
// The rows of the company list shown in the picker's grid: code, name and staff number, in
// COMPANY_CODE order.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace db {
class Connection;
}

struct CompanyRow {
    QString code;
    QString name;
    qint32 totalStaff = 0;
};

class CompanyListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CodeColumn, NameColumn, StaffColumn, ColumnCount };

    explicit CompanyListModel(QObject* parent = nullptr);

    // Reads MCOMPANY from the connected company list. On failure the list is left empty and the
    // database's message is returned in `error`.
    bool load(db::Connection& connection, QString* error);
    void clear();

    const std::vector<CompanyRow>& rows() const { return rows_; }
    // First row whose code starts with `prefix`, ignoring case; -1 when none does.
    int findCodePrefix(const QString& prefix) const;
    // The row of exactly `code`; -1 when the list does not hold it (or `code` is empty).
    int findCode(const QString& code) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<CompanyRow> rows_;
};
