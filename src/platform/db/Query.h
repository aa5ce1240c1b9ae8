#pragma once
// An SQL query over a Connection: SQL as lines, named parameters (":NAME", case-insensitive, bound by
// value), open (a select, whose rows are read at once) or exec (a statement), and a cursor over the
// rows.
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
struct sqlite3_stmt;
struct pg_result;

namespace db {

// The current row of a read through Query::readEach: its values by column, typed, without a
// variant per value where the caller asks for a number or a text.
class Row {
public:
    enum class Type { Null, Integer, Real, Text, Blob };
    int count() const;
    Type type(int column) const;
    bool isNull(int column) const { return type(column) == Type::Null; }
    // The conversions of the value() variant: NULL gives 0 and "".
    qint64 toInt64(int column) const;
    double toDouble(int column) const;
    QString toString(int column) const;
    // The text of toString as UTF-8, valid until the next row; for comparing without a copy.
    QByteArrayView toUtf8(int column) const;
    QDate toDate(int column) const;  // as Query::asDate
    // The value as Query::value gives it after open().
    QVariant value(int column) const;
    // For a column whose type() is Real or Integer: its value without asking the type again.
    double real(int column) const;
    qint64 integer(int column) const;

private:
    friend class Query;
    // The statement's column type, or SQLITE_NULL outside the columns: one call into SQLite.
    int nativeType(int column) const;
    // A server's value of the column as its text form, when the column holds text or a double
    // precision number; null otherwise (read through Qt Sql's variant).
    const char* serverText(int column, unsigned type, int* length = nullptr) const;
    int serverColumn(int column) const { return hidden_ >= 0 && column >= hidden_ ? column + 1 : column; }
    sqlite3_stmt* statement_ = nullptr;
    int columns_ = 0;  // of the statement, read once: rows are read column by column in tight loops
    const QVariantList* values_ = nullptr;
    // A server's result, read in place: no variant is made of a value the caller does not read.
    const QSqlQuery* serverQuery_ = nullptr;
    const pg_result* serverResult_ = nullptr;
    int serverRow_ = 0;
    int hidden_ = -1;  // the layer's identity column, left out of the row
    mutable QByteArray utf8_;  // toUtf8 of a value that is not stored as text
};

class Query {
public:
    explicit Query(Connection& connection);

    Connection& connection() const { return *conn_; }

    // The SQL text, line by line. Changing it closes the query first.
    void setSql(const QString& sql);
    void addLine(const QString& line);
    void clear();  // SQL, parameters and table passwords
    QString sql() const;
    QStringList lines() const { return lines_; }

    // Binds ":NAME" (the colon optional). Empty text and null dates bind as NULL.
    void bind(const QString& name, const QVariant& value);
    void bindAll(const QVariantMap& values);
    void clearBinds();
    // The values of all placeholders at once, in the order they stand in the text (a name that
    // stands twice takes two values), in place of the values bound by name: for a statement of
    // thousands of placeholders, such as a batch of rows, a lookup by name for each costs more than
    // the write.
    void bindInOrder(QVariantList values);
    // The ":NAME" placeholders of the SQL, in order of first appearance, upper case, without colon.
    QStringList parameterNames() const;

    // Free-table kind: the statement may read or write an encrypted table only when it is given the
    // right password. The layer gives it by the installed rule (tablePasswordRule()); a password set
    // here takes the rule's place for that table. Ignored on a dictionary connection.
    void setTablePassword(const QString& table, const QString& password);

    // A statement run many times with new values (a loop of writes) stays prepared between runs of
    // the same text instead of being compiled again. Such a query must not outlive its connection's
    // session; changing the SQL text drops the prepared statement.
    void setKeepPrepared(bool keep);

    // Runs a select and reads its rows; positioned on the first row. False with lastError().
    // open() and exec() run exactly one statement: a text with a second statement after ";" is
    // refused before anything runs.
    bool open();
    // Runs a select and hands its rows over one at a time: while `row` runs the query stands on that
    // row (value(), asString(), ...), and no row is kept after it, so a read of many rows that the
    // caller turns into its own structure is not held twice. `row` returning false ends the read.
    // False with lastError() when the statement fails.
    bool openEach(const std::function<bool()>& row);
    // As openEach, each row handed over as a Row, for the long reads that turn many rows into their
    // own structures. A dictionary connection reads through SQLite's own statement interface; the
    // free-table kind keeps Qt Sql's path, which its table-password gate was built on. Both give the
    // same values; fieldNames() names the columns.
    bool readEach(const std::function<bool(const Row&)>& row);
    // Runs a statement.
    bool exec();
    void close();
    bool isActive() const { return active_; }
    QString lastError() const { return error_; }

    // Cursor.
    bool first();
    bool last();
    bool next();   // true while on a row
    bool prior();
    bool eof() const;
    bool bof() const;
    int recordCount() const { return static_cast<int>(rows_.size()); }
    int recNo() const { return pos_; }  // 0-based, -1 when empty
    bool seek(int row);

    // Field access on the current row; names are case-insensitive. A missing field or no row gives
    // an invalid QVariant; hasField tells them apart.
    QStringList fieldNames() const { return fields_; }
    bool hasField(const QString& field) const;
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    bool isNull(const QString& field) const;
    QString asString(const QString& field) const;  // NULL gives ""
    int asInt(const QString& field) const;
    qint64 asInt64(const QString& field) const;
    double asDouble(const QString& field) const;
    bool asBool(const QString& field) const;       // 1, "T", "Y", "TRUE" are true
    QDate asDate(const QString& field) const;      // from "YYYY-MM-DD"; null when NULL/invalid
    QDateTime asDateTime(const QString& field) const;

    // Rows changed by the last exec().
    int rowsAffected() const { return rowsAffected_; }
    // The row identity (db::rowId) of the row inserted by the last exec().
    QVariant lastInsertId() const { return lastInsertId_; }

private:
    bool run(bool select, const std::function<bool()>* each = nullptr);
    struct Parsed;
    // The text parsed into its one statement, every parameter given a value; null with lastError().
    const Parsed* parsedToRun();
    bool readNative(const std::function<bool(const Row&)>& row);
    // The row that readEach hands over from a server's result; the rows are not kept as variants.
    Row* serverRow_ = nullptr;
    void dropPrepared();
    int fieldIndex(const QString& field) const;
    const QVariant& boundValue(const QStringList& params, int i) const;

    Connection* conn_;
    QStringList lines_;
    QVariantMap binds_;  // upper-case name -> value
    std::optional<QVariantList> inOrder_;  // bindInOrder's values, in place of binds_
    QMap<QString, QString> passwords_;  // normalised table -> password
    QStringList fields_;
    std::vector<QVariantList> rows_;
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool active_ = false;
    int rowsAffected_ = 0;
    QVariant lastInsertId_;
    QString error_;
    // The statement kept by setKeepPrepared; a copy of the query prepares its own.
    struct Prepared {
        Prepared() = default;
        Prepared(const Prepared&) {}
        Prepared& operator=(const Prepared&)
        {
            statement.reset();
            text.clear();
            return *this;
        }
        std::shared_ptr<QSqlQuery> statement;
        QString text;
    };
    bool keepPrepared_ = false;
    Prepared prepared_;
    std::shared_ptr<const Parsed> parsed_;  // the text last run and its statements
};

} // namespace db
