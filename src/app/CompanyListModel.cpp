/*
 * Holds the company list in memory and serves it to Qt views as a flat, read-only table. Loading
 * and clearing replace all rows inside a model reset, so row numbers from the find methods hold
 * only until the next load or clear.
 */
#include "CompanyListModel.h"

#include "platform/db/Query.h"

CompanyListModel::CompanyListModel(QObject* parent) : QAbstractTableModel(parent) {}

bool CompanyListModel::load(db::Connection& connection, QString* error)
{
    // Rows gather here first, so the model changes only inside the reset. If the query does not
    // open, this stays empty and still replaces the old rows.
    std::vector<CompanyRow> rows;
    db::Query query(connection);
    query.setSql(QStringLiteral("SELECT COMPANY_CODE, COMPANY_NAME, TOTAL_STAFF FROM MCOMPANY ORDER BY COMPANY_CODE"));
    const bool ok = query.open();
    if (ok) {
        for (query.first(); !query.eof(); query.next())
            rows.push_back({query.asString("COMPANY_CODE"), query.asString("COMPANY_NAME"),
                            static_cast<qint32>(query.asInt("TOTAL_STAFF"))});
    } else if (error) {
        *error = query.lastError();
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return ok;
}

void CompanyListModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int CompanyListModel::findCodePrefix(const QString& prefix) const
{
    // The first match in list order wins: with codes AB1, AC1, AC2 the prefix "ac" gives 1.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].code.startsWith(prefix, Qt::CaseInsensitive))
            return static_cast<int>(i);
    return -1;
}

int CompanyListModel::findCode(const QString& code) const
{
    // Without this, an empty code would match a row stored with an empty code.
    if (code.isEmpty())
        return -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].code == code)
            return static_cast<int>(i);
    return -1;
}

int CompanyListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent must report 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CompanyListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CompanyListModel::data(const QModelIndex& index, int role) const
{
    // With three rows, row 3 yields an empty value instead of reading past the vector.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const CompanyRow& row = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case CodeColumn: return row.code;
        case NameColumn: return row.name;
        // Handed over as a number, not as text.
        case StaffColumn: return row.totalStaff;
        default: break;
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == StaffColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CompanyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles keep Qt's defaults, so rows are numbered from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CodeColumn: return QStringLiteral("Code");
    case NameColumn: return QStringLiteral("Company Name");
    case StaffColumn: return QStringLiteral("Staff No");
    default: break;
    }
    return {};
}
