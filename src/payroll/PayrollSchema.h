#pragma once
// The payroll application's tables that this program reads, kept as data: one entry per table with
// its columns (declared with the database layer's type words), the uniqueness the payroll relies on
// and its indexes. The demo builder creates companies from it; tests and later work extend it.
// The program's own tables and the columns its schema upgrade adds are not here.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace payroll {

struct ColumnDef {
    QString name;
    QString type;  // "CHAR(12)", "CURDOUBLE", "DOUBLE", "INTEGER", "LOGICAL", "DATE", "TIME", ...
};

struct IndexDef {
    QString name;        // logical index name
    QString expression;  // column list "A;B;C"
    bool unique = false;
    // Columns of a unique index where an empty value (NULL or '') counts as one value, as the
    // payroll's own database counted it; SQLite would take every NULL as different.
    QStringList emptyAsValue = {};
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList uniqueKey;  // empty: none
    std::vector<IndexDef> indexes;

    const ColumnDef* column(const QString& columnName) const;  // case-insensitive
    QStringList columnNames() const;
};

// Every payroll table of a company database.
const std::vector<TableDef>& payrollTables();
// E_IRAS as the payroll application creates it in a free-table company (the program creates it
// itself in a data dictionary).
const TableDef& freeTableEIras();
// The table of that name (case-insensitive, ".ADT" ignored), or null.
const TableDef* findPayrollTable(const QString& name);

// "CREATE TABLE ..." for the definition, names quoted.
QString createTableSql(const TableDef& table);
// "CREATE [UNIQUE] INDEX ..." for one of its indexes, under the layer's physical index name.
QString createIndexSql(const TableDef& table, const IndexDef& index);
// Creates the table and its indexes on a connection with schema rights. False with `error`.
bool createTable(db::Connection& conn, const TableDef& table, QString* error = nullptr);

} // namespace payroll
