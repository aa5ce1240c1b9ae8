#pragma once
// Provisioning and schema administration: new company databases, users and table rights, the
// catalog of tables, columns and indexes, and changes to a table's columns and indexes. Schema
// changes need the ADSSYS user on a dictionary connection (the authorizer refuses them to PENDRA8).
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace db {

// Creates a new company database file for the connect path (see Connection) with the layer's tables:
// _kovra_meta (kind), _ads_users with ADSSYS and PENDRA8 and salted hashes of their passwords
// (dictionary kind; the passwords are ignored for free tables), _ads_grants, _ads_table_props and
// _ads_encrypted. Creates the folder; refuses an existing file.
bool createCompanyDatabase(const QString& connectPath, Kind kind, const QString& adminPassword,
                           const QString& payrollUserPassword, QString* error = nullptr);

// Changes the stored password of a dictionary user (ADSSYS only).
bool setUserPassword(Connection& conn, const QString& user, const QString& password, QString* error = nullptr);

// The five rights a grant gives on a table. Inherit is stored and never checked.
struct TableRights {
    bool select = true;
    bool update = true;
    bool insert = true;
    bool remove = true;
    bool inherit = true;
};
// Writes the rights of `grantee` on the table into _ads_grants (replacing the old ones).
bool GrantTableRights(Connection& conn, const QString& table, TableRights rights = {},
                      const QString& grantee = QString::fromLatin1(PayrollUser), QString* error = nullptr);

// Marks a free table encrypted: queries and tables on it then need its password. `securityTable`
// selects the security-table password; by default PASS and PASSTBL use it.
bool markEncrypted(Connection& conn, const QString& table, std::optional<bool> securityTable = std::nullopt,
                   QString* error = nullptr);
bool unmarkEncrypted(Connection& conn, const QString& table, QString* error = nullptr);

// Field types of the schema's field codes (the upgrade's column lists) and of the declared column types.
enum class FieldType { String, Currency, Double, Integer, AutoInc, Logical, Date, Time, TimeStamp, Blob, Memo, Unknown };

// The declared type of an AddField code: "C"/"IC"/"AS" -> "CHAR(n)", "$" -> "CURDOUBLE",
// "Z" -> "DOUBLE", "I"/"AI" -> "INTEGER", "L" -> "LOGICAL", "D" -> "DATE", "T" -> "TIME",
// "TS" -> "TIMESTAMP", "B" -> "BLOB", "+" -> "INTEGER PRIMARY KEY AUTOINCREMENT", "M"/"MEMO" ->
// "MEMO TEXT". Empty for an unknown code. `size` is the char length (codes C, IC, AS).
QString declaredTypeForCode(const QString& code, int size = 0);
FieldType fieldTypeForCode(const QString& code);

struct ColumnInfo {
    QString name;
    QString declaredType;  // as declared, upper case
    FieldType type = FieldType::Unknown;
    int dataSize = 0;      // in the schema's units: CHAR(n) n, CURDOUBLE/DOUBLE/TIMESTAMP 8, ...
    bool notNull = false;
    QVariant defaultValue;
    bool primaryKey = false;
};
FieldType fieldTypeForDeclared(const QString& declaredType, bool autoIncrement = false);
int dataSizeForDeclared(const QString& declaredType);

struct IndexInfo {
    QString name;          // logical name ("CODE"); the physical name when it has no table prefix
    QString physicalName;  // "<TABLE>__CODE"
    QStringList columns;
    bool unique = false;
    QString origin;        // "c" created by CREATE INDEX, "u" a UNIQUE constraint, "pk" the primary key
    QString expression() const { return columns.join(';'); }
};

// The catalog: tables, columns and indexes.
bool tableExists(Connection& conn, const QString& table);
QStringList tables(Connection& conn);  // user tables, without the layer's own and sqlite_ ones
std::vector<ColumnInfo> columns(Connection& conn, const QString& table);
// The names alone, in the table's order: for the reads that only ask which columns there are. Empty
// for a table that does not exist; empty with `error` set when the catalog cannot be read.
QStringList columnNames(Connection& conn, const QString& table, QString* error = nullptr);
std::optional<ColumnInfo> column(Connection& conn, const QString& table, const QString& columnName);
bool hasColumn(Connection& conn, const QString& table, const QString& columnName);
std::vector<IndexInfo> indexes(Connection& conn, const QString& table);
QString physicalIndexName(const QString& table, const QString& indexName);

// Creates an index: `expression` is a column list "A;B;C". An index of that name is
// replaced; other indexes stay.
bool createIndex(Connection& conn, const QString& table, const QString& indexName, const QString& expression,
                 bool unique = false, QString* error = nullptr);
bool dropIndex(Connection& conn, const QString& table, const QString& indexName, QString* error = nullptr);

// ALTER TABLE ... ADD COLUMN with the declared type of the code ("+" rebuilds the table).
bool addColumn(Connection& conn, const QString& table, const QString& columnName, const QString& code,
               int size = 0, QString* error = nullptr);
// Changes a column's declared type by rebuilding the table inside one immediate transaction: new
// table, rows copied with CAST, old dropped, new renamed, indexes and triggers again. Data, table
// constraints and indexes are kept; on error nothing changes.
bool changeColumnType(Connection& conn, const QString& table, const QString& columnName, const QString& code,
                      int size = 0, QString* error = nullptr);

// The version of the database engine behind the connection, as the engine reports it ("3.40.1").
QString engineVersion(Connection& conn);
// A limit on the rows a statement returns: SQLite has none, so this is a harmless no-op, always true.
bool setStatementLimit(Connection& conn, int limit);
// A table property: a row in _ads_table_props (table, property) -> value, option, fail table.
bool modifyTableProperty(Connection& conn, const QString& table, const QString& property, const QString& value,
                         const QString& option = {}, const QString& failTable = {}, QString* error = nullptr);
QString tableProperty(Connection& conn, const QString& table, const QString& property);

} // namespace db
