#pragma once
// The rows of one table over a Connection for record editing: an order (index or key columns),
// findKey, locate, a range or filter, a cursor, and edit/append/post, rows addressed by their row
// identity (Dialect.h). The rows of the current range are read at open() and after every post or remove.
#include "platform/db/Connection.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

class Query;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // the row's value starts with the given text
};

class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using LocateOptions = db::LocateOptions;

    Table(Connection& connection, const QString& tableName = {});

    // Normalised: "PAYPARA1.adt", "paypara1" and "PAYPARA1" are one table.
    void setTableName(const QString& name);
    QString tableName() const { return table_; }

    // Order by a logical index of the table ("CODE" -> physical "<TABLE>__CODE") or by columns given
    // as "A;B;C", insertion order breaking ties. findKey and setRange work on these columns. Else: insertion order.
    void setIndexName(const QString& indexName);
    void setIndexFields(const QString& fields);
    QStringList keyFields() const { return keys_; }

    // Free-table kind: a password in place of the layer's rule for an encrypted table; before open().
    void setPassword(const QString& password);

    // Range on the leading key columns (inclusive), and/or a filter condition with bound values.
    // Both take effect at the next open() or refresh().
    void setRange(const QVariantList& start, const QVariantList& end);
    void cancelRange();
    void setFilter(const QString& condition, const QVariantMap& binds = {});
    void clearFilter();

    bool open();
    void close();
    bool refresh();  // rereads the range, staying on the current row when it is still there
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    QString lastError() const { return error_; }

    bool first();
    bool last();
    bool next();
    bool prior();
    bool eof() const;
    bool bof() const;
    int recordCount() const { return static_cast<int>(rows_.size()); }
    int recNo() const { return pos_; }  // 0-based, -1 when empty
    // Moves to a row by position (an edit in progress is dropped, as by the other moves).
    bool seek(int row);
    // A stored value of any row without moving; the current row's edit buffer is not looked at.
    QVariant valueAt(int row, const QString& field) const;
    // The row's identity (db::rowId), for writers that address it themselves; 0 when there is none.
    qint64 rowidAt(int row) const;

    // Exact match on the leading key columns; moves to the first matching row.
    bool findKey(const QVariantList& values);
    // "A;B" with one value per field.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});

    QStringList fieldNames() const { return fields_; }
    bool hasField(const QString& field) const;
    QVariant value(const QString& field) const;  // the buffer while editing or inserting
    QString asString(const QString& field) const;
    double asDouble(const QString& field) const;
    int asInt(const QString& field) const;
    QDate asDate(const QString& field) const;

    // Editing. setValue() outside edit/insert fails. post() writes the row with a bound UPDATE or
    // INSERT; on error the row stays in edit/insert with lastError(). An edit is stored only while
    // the row still holds every value that was read (other users, the payroll application and the
    // engine write these tables too, without a version column): otherwise post() refuses with
    // kChangedByAnotherUser, drops the edit and reloads the rows.
    //
    // A record made once: with a record key, append() notes which rows of the key are there, and
    // post() of that new row, in one transaction under the company's write lock (the caller's when
    // one is open), refuses with kMadeByAnotherUser when the key holds a row more, drops the new row
    // and reloads the rows. Before append().
    void setRecordKey(const QString& condition, const QVariantMap& binds);
    bool edit();
    // Begun::Earlier puts back a new row whose store failed (a lock, a check): the key's rows noted
    // when the user first began it still count as the ones there, so that a record another user
    // made meanwhile refuses the next post() as it would have refused the first.
    enum class Begun { Now, Earlier };
    bool append(Begun begun = Begun::Now);
    bool setValue(const QString& field, const QVariant& value);
    bool post();
    void cancel();
    bool remove();  // deletes the current row

    // Why the last post() was refused because of another user; None for every other outcome.
    enum class Refusal { None, ChangedByAnotherUser, DeletedByAnotherUser, MadeByAnotherUser };
    Refusal lastRefusal() const { return refusal_; }

    static inline const QString kChangedByAnotherUser =
        QStringLiteral("Another user changed this record after it was read. It has been reloaded; please enter your changes again.");
    static inline const QString kDeletedByAnotherUser = QStringLiteral("The record was deleted by another user.");
    static inline const QString kMadeByAnotherUser =
        QStringLiteral("Another user has made a record for this employee after you began; it has been reloaded.");

private:
    bool load(qint64 keepRowid, int fallbackPos);
    bool writeRow();
    // The row identities the record key selects now; false with error_ when they cannot be read.
    bool readKeyRows(QSet<qint64>* rows);
    // Appends to an UPDATE of the current row the condition that each column still holds the value
    // read, written in plain SQL with bound values.
    void appendReadValuesCondition(Query& q) const;
    int fieldIndex(const QString& field) const;
    bool onRow() const;
    qint64 currentRowid() const;

    Connection* conn_;
    QString table_;
    QString indexName_;
    QString indexFields_;
    QStringList keys_;
    QString password_;
    QVariantList rangeStart_, rangeEnd_;
    QString filter_;
    QVariantMap filterBinds_;
    QStringList fields_;               // the table's columns
    std::vector<QVariantList> rows_;   // row identity first, then the columns
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    QVariantList buffer_;  // the edit or insert buffer (columns only)
    std::vector<bool> changed_;
    State state_ = State::Inactive;
    QString error_;
    Refusal refusal_ = Refusal::None;
    QString recordKey_;
    QVariantMap recordKeyBinds_;
    QSet<qint64> keyRowsAtAppend_;
    bool keyRowsNoted_ = false;  // keyRowsAtAppend_ holds the rows of the current record key
};

} // namespace db
