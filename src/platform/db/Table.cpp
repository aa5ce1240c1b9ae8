/*
 * Holds the rows of one table, or of a range of it, in memory and edits them one at a time. open()
 * reads the column names, resolves the key columns and lets load() run one SELECT; cursor moves
 * and searches then work on rows_ without asking the database. edit() or append() fills buffer_,
 * setValue() changes it, and post() writes the flagged columns and loads again, so that rows_
 * follows what is stored. Each entry of rows_ starts with the row identity, so column i of fields_
 * and buffer_ is at i + 1 there.
 */
#include "platform/db/Table.h"

#include "platform/db/Admin.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace db {

namespace {

// Doubling an inner quote keeps the name one identifier: A"B becomes "A""B".
QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Only blanks at the end go; leading blanks and tabs still count in a comparison.
QString rightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

// The comparison of findKey and locate: an empty value matches NULL and blank, numbers compare as
// numbers, texts without trailing blanks.
bool matches(const QVariant& rowValue, const QVariant& wanted, bool caseInsensitive, bool partial)
{
    // The same conversion as in setValue(), so a wanted value is compared in the form in which an
    // edit would store it.
    const QVariant w = toSqlValue(wanted);
    if (w.isNull())
        return rowValue.isNull() || rightTrimmed(rowValue.toString()).isEmpty();
    // Must come before the number comparison: a NULL of a number type converts to 0 and would
    // match a wanted 0.
    if (rowValue.isNull())
        return false;
    // One number is enough to compare as numbers: stored text "007" matches a wanted 7. When
    // either side does not convert, the texts are compared instead. A partial match does not apply
    // to numbers, so 12 is not found by "1".
    if (isNumeric(w) || isNumeric(rowValue)) {
        bool ok1 = false, ok2 = false;
        const double a = rowValue.toDouble(&ok1);
        const double b = w.toDouble(&ok2);
        if (ok1 && ok2)
            return a == b;
    }
    const QString a = rightTrimmed(rowValue.toString());
    const QString b = rightTrimmed(w.toString());
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return partial ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
}

} // namespace

Table::Table(Connection& connection, const QString& tableName) : conn_(&connection)
{
    setTableName(tableName);
}

// Closes first, so that the rows of the former table are not read under the new name. The index,
// range and filter settings stay for the next open().
void Table::setTableName(const QString& name)
{
    close();
    table_ = normaliseTableName(name);
}

// An index name and a list of key columns exclude each other, so each setter clears the other. The
// key columns are worked out in open(), so a change on an open table waits until it is opened
// again.
void Table::setIndexName(const QString& indexName)
{
    indexName_ = indexName.trimmed();
    indexFields_.clear();
}

void Table::setIndexFields(const QString& fields)
{
    indexFields_ = fields.trimmed();
    indexName_.clear();
}

void Table::setPassword(const QString& password) { password_ = password; }

// The values belong to the key columns from the first one on. The two lists may differ in length,
// and an empty one leaves its side of the range open.
void Table::setRange(const QVariantList& start, const QVariantList& end)
{
    rangeStart_ = start;
    rangeEnd_ = end;
}

void Table::cancelRange()
{
    rangeStart_.clear();
    rangeEnd_.clear();
}

// The condition goes into the WHERE clause of load() as SQL text. Its parameters must not be named
// like KOVRA_RS0 or KOVRA_RE0, which the range uses.
void Table::setFilter(const QString& condition, const QVariantMap& binds)
{
    filter_ = condition;
    filterBinds_ = binds;
}

void Table::clearFilter()
{
    filter_.clear();
    filterBinds_.clear();
}

// Works in a fixed order: columns, key columns, range check, rows. Key names are checked against
// the columns, and the range against the keys. Every failure leaves the table Inactive with the
// reason in error_.
bool Table::open()
{
    close();
    error_.clear();
    if (table_.isEmpty()) {
        error_ = QStringLiteral("No table name was given.");
        return false;
    }
    // Kept apart from the empty list, so that a catalog that cannot be read is not reported as a
    // table that does not exist.
    QString catalogError;
    fields_ = columnNames(*conn_, table_, &catalogError);
    if (!catalogError.isEmpty()) {
        error_ = catalogError;
        return false;
    }
    if (fields_.isEmpty()) {
        error_ = QStringLiteral("The table %1 does not exist.").arg(table_);
        return false;
    }

    keys_.clear();
    if (!indexName_.isEmpty()) {
        // For the table PAY and the index name "code" this gives PAY__CODE. The comparison ignores
        // case because a server stores plain names in lower case.
        const QString physical = table_ + QStringLiteral("__") + indexName_.toUpper();
        for (const IndexInfo& index : indexes(*conn_, table_))
            if (index.physicalName.compare(physical, Qt::CaseInsensitive) == 0)
                keys_ = index.columns;
        if (keys_.isEmpty()) {
            error_ = QStringLiteral("The index %1 of the table %2 does not exist.").arg(indexName_, table_);
            fields_.clear();
            return false;
        }
    } else if (!indexFields_.isEmpty()) {
        for (const QString& f : indexFields_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (fieldIndex(f.trimmed()) < 0) {
                error_ = QStringLiteral("The table %1 has no column %2.").arg(table_, f.trimmed());
                fields_.clear();
                return false;
            }
            // Takes the spelling of the catalog, not the caller's, since the name is quoted in the
            // SQL later.
            keys_ << fields_[fieldIndex(f.trimmed())];
        }
    }
    // load() takes keys_[i] for each range value, so a longer list would read past the end of
    // keys_.
    if (rangeStart_.size() > keys_.size() || rangeEnd_.size() > keys_.size()) {
        error_ = QStringLiteral("The range of the table %1 has more values than its key columns.").arg(table_);
        fields_.clear();
        return false;
    }
    state_ = State::Browse;
    if (!load(-1, 0)) {
        state_ = State::Inactive;
        fields_.clear();
        return false;
    }
    return true;
}

// Replaces rows_ and puts the cursor on the row with the identity keepRowid, or, when that is -1
// or no longer there, on fallbackPos moved into the valid positions. When the query fails, the
// former rows and the cursor stay as they were. The state and the edit buffer are left to the
// caller.
bool Table::load(qint64 keepRowid, int fallbackPos)
{
    Query q(*conn_);
    q.setTablePassword(table_, password_);
    // The identity comes first and the table's columns follow, in the order in which fields_ must
    // list them.
    q.addLine(QStringLiteral("SELECT ") + rowId(*conn_) + QStringLiteral(" AS kovra_rowid, * FROM ") + quoted(table_));
    QStringList where;
    // Builds both sides of a row comparison and binds the values on the way: two start values give
    // (A,B) and (:KOVRA_RS0,:KOVRA_RS1). Such a comparison goes column by column, so from a start
    // of (2,5) the rows (2,7) and (3,1) pass and (2,4) does not.
    auto rowValue = [&](const QVariantList& values, const QString& prefix) {
        QStringList cols, params;
        for (int i = 0; i < values.size(); ++i) {
            cols << quoted(keys_[i]);
            params << QStringLiteral(":%1%2").arg(prefix).arg(i);
            q.bind(QStringLiteral("%1%2").arg(prefix).arg(i), values[i]);
        }
        return std::make_pair(QLatin1Char('(') + cols.join(QLatin1Char(',')) + QLatin1Char(')'),
                              QLatin1Char('(') + params.join(QLatin1Char(',')) + QLatin1Char(')'));
    };
    if (!rangeStart_.isEmpty()) {
        const auto [cols, params] = rowValue(rangeStart_, QStringLiteral("KOVRA_RS"));
        where << cols + QStringLiteral(" >= ") + params;
    }
    // With fewer values than key columns only the leading ones are compared: an end of (2) admits
    // every row whose first key is 2, whatever the second holds.
    if (!rangeEnd_.isEmpty()) {
        const auto [cols, params] = rowValue(rangeEnd_, QStringLiteral("KOVRA_RE"));
        where << cols + QStringLiteral(" <= ") + params;
    }
    // The parentheses around the filter keep an OR in it from undoing the range conditions joined
    // by AND.
    if (!filter_.trimmed().isEmpty()) {
        where << QLatin1Char('(') + filter_ + QLatin1Char(')');
        q.bindAll(filterBinds_);
    }
    if (!where.isEmpty())
        q.addLine(QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")));
    QStringList order;
    for (const QString& k : keys_)
        order << quoted(k);
    order << insertionOrder(*conn_);
    q.addLine(QStringLiteral("ORDER BY ") + order.join(QLatin1Char(',')));
    if (!q.open()) {
        error_ = q.lastError();
        return false;
    }
    rows_.clear();
    for (q.first(); !q.eof(); q.next()) {
        QVariantList row;
        // Runs to fields_.size() inclusive, because the identity takes one place more.
        for (int i = 0; i <= fields_.size(); ++i)
            row << q.value(i);
        rows_.push_back(std::move(row));
    }
    const int n = static_cast<int>(rows_.size());
    pos_ = -1;
    for (int i = 0; keepRowid >= 0 && i < n; ++i)
        if (rows_[static_cast<std::size_t>(i)][0].toLongLong() == keepRowid)
            pos_ = i;
    // After the last of five rows is deleted, position 4 becomes 3, the new last row. An empty
    // result keeps pos_ at -1.
    if (pos_ < 0 && n > 0)
        pos_ = std::clamp(fallbackPos, 0, n - 1);
    bof_ = pos_ <= 0;
    // Set only for an empty result, so a loop that runs until eof() can start straight after
    // open().
    eof_ = n == 0;
    return true;
}

// Forgets the rows, the keys and an edit in progress, but keeps the settings (order, range,
// filter, password, record key) for the next open().
void Table::close()
{
    fields_.clear();
    rows_.clear();
    keys_.clear();
    buffer_.clear();
    changed_.clear();
    pos_ = -1;
    eof_ = bof_ = true;
    state_ = State::Inactive;
}

bool Table::refresh()
{
    if (state_ == State::Inactive)
        return open();
    cancel();
    // The identity is read from the old rows before load() replaces them. An edit in progress has
    // been dropped by then.
    return load(currentRowid(), pos_);
}

bool Table::onRow() const { return pos_ >= 0 && pos_ < static_cast<int>(rows_.size()); }
// The -1 tells load() that there is no row to keep.
qint64 Table::currentRowid() const { return onRow() ? rows_[static_cast<std::size_t>(pos_)][0].toLongLong() : -1; }

bool Table::first()
{
    cancel();
    pos_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    return !rows_.empty();
}

// Sets eof_ at once, whereas next() arriving on the last row leaves it false until it is called
// again.
bool Table::last()
{
    cancel();
    pos_ = static_cast<int>(rows_.size()) - 1;
    bof_ = rows_.empty();
    eof_ = true;
    return !rows_.empty();
}

// On the last row the cursor stays there and only eof_ changes: with three rows, a call at
// position 2 returns false and value() still reads that row. An edit is dropped even when there is
// no further row.
bool Table::next()
{
    cancel();
    if (pos_ + 1 < static_cast<int>(rows_.size())) {
        ++pos_;
        bof_ = eof_ = false;
        return true;
    }
    eof_ = true;
    return false;
}

// The mirror of next(): reaching position 0 leaves bof_ false, and only one more call sets it.
bool Table::prior()
{
    cancel();
    if (pos_ > 0) {
        --pos_;
        bof_ = eof_ = false;
        return true;
    }
    bof_ = true;
    return false;
}

bool Table::seek(int row)
{
    // Checked before cancel(), so a position out of range leaves an edit in progress alone.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return false;
    cancel();
    pos_ = row;
    bof_ = row == 0;
    eof_ = false;
    return true;
}

// An unknown field and a stored NULL both come back as a null value; hasField() tells them apart.
QVariant Table::valueAt(int row, const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0 || row < 0 || row >= static_cast<int>(rows_.size()))
        return QVariant();
    return rows_[static_cast<std::size_t>(row)][i + 1];
}

qint64 Table::rowidAt(int row) const
{
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)][0].toLongLong() : 0;
}

bool Table::eof() const { return eof_; }
bool Table::bof() const { return bof_; }

// Looks through rows_ from the top, so it finds only rows within the range and filter last loaded.
// With the keys A and B, the single value 3 finds the first row where A is 3. When nothing
// matches, the cursor stays but an edit in progress has been dropped.
bool Table::findKey(const QVariantList& values)
{
    error_.clear();
    if (state_ == State::Inactive) {
        error_ = QStringLiteral("The table %1 is not open.").arg(table_);
        return false;
    }
    // An empty list would match the first row, and a longer one would read past keys_.
    if (values.size() > keys_.size() || values.isEmpty()) {
        error_ = QStringLiteral("FindKey on the table %1 needs between 1 and %2 key values.").arg(table_).arg(keys_.size());
        return false;
    }
    cancel();
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        bool all = true;
        for (int k = 0; k < values.size() && all; ++k)
            all = matches(rows_[static_cast<std::size_t>(r)][fieldIndex(keys_[k]) + 1], values[k], false, false);
        if (all) {
            pos_ = r;
            bof_ = r == 0;
            eof_ = false;
            return true;
        }
    }
    return false;
}

// The same search as findKey(), but over any columns and with no need of an order. The options
// apply to every field given.
bool Table::locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    error_.clear();
    if (state_ == State::Inactive) {
        error_ = QStringLiteral("The table %1 is not open.").arg(table_);
        return false;
    }
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size()) {
        error_ = QStringLiteral("Locate on the table %1 needs one value per field.").arg(table_);
        return false;
    }
    // All names are resolved before the search, so an unknown one fails without touching the
    // cursor or an edit. The positions kept are those in rows_, hence the 1 added.
    QList<int> cols;
    for (const QString& n : names) {
        const int i = fieldIndex(n.trimmed());
        if (i < 0) {
            error_ = QStringLiteral("The table %1 has no column %2.").arg(table_, n.trimmed());
            return false;
        }
        cols << i + 1;
    }
    cancel();
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        bool all = true;
        for (int k = 0; k < cols.size() && all; ++k)
            all = matches(rows_[static_cast<std::size_t>(r)][cols[k]], values[k], options.caseInsensitive,
                          options.partialKey);
        if (all) {
            pos_ = r;
            bof_ = r == 0;
            eof_ = false;
            return true;
        }
    }
    return false;
}

int Table::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Table::hasField(const QString& field) const { return fieldIndex(field) >= 0; }

QVariant Table::value(const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        return QVariant();
    // While inserting, the cursor still stands on an older row, so the buffer must be asked first.
    // It holds no identity, so the index is i here and i + 1 below.
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_[i];
    return onRow() ? rows_[static_cast<std::size_t>(pos_)][i + 1] : QVariant();
}

QString Table::asString(const QString& field) const { return value(field).toString(); }
// NULL and text that is no number both give 0; use value() where the difference matters.
double Table::asDouble(const QString& field) const { return value(field).toDouble(); }
int Table::asInt(const QString& field) const { return value(field).toInt(); }

// Reads the first ten characters, so "2024-03-15 08:30:00" gives 15 March 2024. NULL or text in
// another form gives an invalid date.
QDate Table::asDate(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

bool Table::edit()
{
    error_.clear();
    // A second call keeps the values already entered.
    if (state_ == State::Edit || state_ == State::Insert)
        return true;
    if (state_ != State::Browse || !onRow()) {
        error_ = QStringLiteral("The table %1 has no current row to edit.").arg(table_);
        return false;
    }
    const QVariantList& row = rows_[static_cast<std::size_t>(pos_)];
    // A copy without the identity. The row in rows_ stays as it was read, and
    // appendReadValuesCondition() relies on that.
    buffer_ = row.mid(1);
    changed_.assign(static_cast<std::size_t>(fields_.size()), false);
    state_ = State::Edit;
    return true;
}

bool Table::append(Begun begun)
{
    error_.clear();
    if (state_ == State::Inactive) {
        error_ = QStringLiteral("The table %1 is not open.").arg(table_);
        return false;
    }
    cancel();
    // Suppose the key held row 7 when the user began and another user then adds row 9.
    // Begun::Earlier keeps the noted set {7}, so post() still sees 9 as new; reading again would
    // hide it.
    if (!recordKey_.isEmpty() && (begun == Begun::Now || !keyRowsNoted_)) {
        keyRowsNoted_ = readKeyRows(&keyRowsAtAppend_);
        if (!keyRowsNoted_)
            return false;
    }
    buffer_.clear();
    for (int i = 0; i < fields_.size(); ++i)
        buffer_ << QVariant();
    // Columns left unflagged are not named in the INSERT, so the table's own defaults apply to
    // them.
    changed_.assign(static_cast<std::size_t>(fields_.size()), false);
    state_ = State::Insert;
    return true;
}

bool Table::setValue(const QString& field, const QVariant& value)
{
    error_.clear();
    if (state_ != State::Edit && state_ != State::Insert) {
        error_ = QStringLiteral("The table %1 is not in edit or insert mode.").arg(table_);
        return false;
    }
    const int i = fieldIndex(field);
    if (i < 0) {
        error_ = QStringLiteral("The table %1 has no column %2.").arg(table_, field);
        return false;
    }
    buffer_[i] = toSqlValue(value);
    // Flagged even when the value equals the old one; writeRow() then writes the column all the
    // same.
    changed_[static_cast<std::size_t>(i)] = true;
    return true;
}

// Forgets the rows noted for the former key, so that even append(Begun::Earlier) reads those of
// the new one. An empty condition turns the check in post() off.
void Table::setRecordKey(const QString& condition, const QVariantMap& binds)
{
    recordKey_ = condition;
    recordKeyBinds_ = binds;
    keyRowsAtAppend_.clear();
    keyRowsNoted_ = false;
}

bool Table::readKeyRows(QSet<qint64>* rows)
{
    rows->clear();
    Query q(*conn_);
    q.setTablePassword(table_, password_);
    q.setSql(QStringLiteral("SELECT ") + rowId(*conn_) + QStringLiteral(" AS kovra_rowid FROM ") + quoted(table_) +
             QStringLiteral(" WHERE ") + recordKey_);
    q.bindAll(recordKeyBinds_);
    const bool read = q.readEach([rows](const Row& row) {
        rows->insert(row.toInt64(0));
        return true;
    });
    if (!read)
        error_ = q.lastError();
    return read;
}

// Outside an edit or insert there is nothing to write, and that counts as success. Only a new row
// with a record key needs the transaction here; other writes go straight to writeRow().
bool Table::post()
{
    error_.clear();
    refusal_ = Refusal::None;
    if (state_ != State::Edit && state_ != State::Insert)
        return true;
    if (state_ != State::Insert || recordKey_.isEmpty())
        return writeRow();
    // The look and the new row under one write lock: of two users who began the same record, the
    // second finds the first one's row.
    Transaction transaction(*conn_);
    if (!transaction.isOpen()) {
        error_ = conn_->lastError();
        return false;
    }
    QSet<qint64> now;
    // This and the later early returns leave the transaction uncommitted, and its destructor rolls
    // it back.
    if (!readKeyRows(&now))
        return false;
    // Only rows added since append() count: {7, 9} less {7} leaves 9 and refuses, while a noted
    // row deleted meanwhile leaves nothing and passes.
    if (!now.subtract(keyRowsAtAppend_).isEmpty()) {
        cancel();
        if (!load(-1, pos_))
            return false;
        error_ = kMadeByAnotherUser;
        refusal_ = Refusal::MadeByAnotherUser;
        return false;
    }
    if (!writeRow())
        return false;
    if (!transaction.commit()) {
        error_ = conn_->lastError();
        // Nothing was stored: the rows are shown as they are.
        if (!load(-1, pos_))
            error_ = conn_->lastError();
        return false;
    }
    return true;
}

// Writes only the flagged columns, then loads again and finds the row by its identity. When the
// statement itself fails, the state and buffer stay, so the user can correct the values and post
// again.
bool Table::writeRow()
{
    Query q(*conn_);
    q.setTablePassword(table_, password_);
    QStringList cols, params;
    for (int i = 0; i < fields_.size(); ++i) {
        if (!changed_[static_cast<std::size_t>(i)])
            continue;
        const QString p = QStringLiteral("KOVRA_V%1").arg(i);
        cols << quoted(fields_[i]);
        params << QLatin1Char(':') + p;
        q.bind(p, buffer_[i]);
    }
    qint64 rowid = currentRowid();
    if (state_ == State::Edit) {
        // An UPDATE needs at least one column in SET, so an edit without changes ends here without
        // a statement.
        if (cols.isEmpty()) {
            cancel();
            return true;
        }
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << cols[i] + QStringLiteral(" = ") + params[i];
        q.addLine(QStringLiteral("UPDATE ") + quoted(table_) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")));
        q.addLine(QStringLiteral("WHERE ") + rowId(*conn_) + QStringLiteral(" = :KOVRA_ROWID"));
        q.bind(QStringLiteral("KOVRA_ROWID"), rowid);
        appendReadValuesCondition(q);
    } else if (cols.isEmpty()) {
        // An INSERT with empty column and value lists is not accepted, hence the separate form for
        // a new row with no value set.
        q.addLine(QStringLiteral("INSERT INTO ") + quoted(table_) + QStringLiteral(" DEFAULT VALUES"));
    } else {
        q.addLine(QStringLiteral("INSERT INTO ") + quoted(table_) + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                  + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    if (!q.exec()) {
        error_ = q.lastError();
        return false;
    }
    // An update that found no row would otherwise drop the user's values without a word.
    if (state_ == State::Edit && q.rowsAffected() == 0) {
        // No row updated means either that the row is gone or that one of its columns no longer
        // holds the value read. Asking by identity alone tells the two apart.
        Query exists(*conn_);
        exists.setTablePassword(table_, password_);
        exists.setSql(QStringLiteral("SELECT 1 AS FOUND FROM ") + quoted(table_) + QStringLiteral(" WHERE ") + rowId(*conn_) + QStringLiteral(" = :KOVRA_ROWID"));
        exists.bind(QStringLiteral("KOVRA_ROWID"), rowid);
        if (!exists.open()) {
            error_ = exists.lastError();
            return false;
        }
        if (exists.recordCount() == 0) {
            error_ = kDeletedByAnotherUser;
            refusal_ = Refusal::DeletedByAnotherUser;
            return false;
        }
        // Stored, the edit would join values computed from the old row to another user's new ones.
        cancel();
        if (!load(rowid, pos_))
            return false;
        error_ = kChangedByAnotherUser;
        refusal_ = Refusal::ChangedByAnotherUser;
        return false;
    }
    // load() needs the new identity to put the cursor on the new row. A row outside the range or
    // filter is stored but not loaded, and the cursor then falls back to its old position.
    if (state_ == State::Insert)
        rowid = q.lastInsertId().toLongLong();
    // The row is written by now, so the edit ends even if the load below fails.
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
    return load(rowid, pos_);
}

// Covers every column, not just the changed ones. A row read with CODE 'A' and an empty NAME adds
// AND "CODE" = :KOVRA_O0 AND ("NAME" IS NULL OR "NAME" = ''). The cursor must still be on the row
// being edited, which holds because every move cancels the edit.
void Table::appendReadValuesCondition(Query& q) const
{
    const QVariantList& read = rows_[static_cast<std::size_t>(pos_)];
    for (int i = 0; i < fields_.size(); ++i) {
        const QVariant& value = read[i + 1];
        const QString column = quoted(fields_[i]);
        // Empty text binds as NULL, and the editors take NULL and empty text alike. The server
        // compares a number column with text only through a cast.
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
            const QString asText = conn_->isServer() ? QStringLiteral("CAST(%1 AS text)").arg(column) : column;
            q.addLine(QStringLiteral("AND (%1 IS NULL OR %2 = '')").arg(column, asText));
            continue;
        }
        // The value exactly as it was read (REAL amounts as their double, dates as their stored
        // text), so an unchanged row compares equal.
        const QString p = QStringLiteral("KOVRA_O%1").arg(i);
        q.addLine(QStringLiteral("AND %1 = :%2").arg(column, p));
        q.bind(p, value);
    }
}

// Leaves the cursor alone, so after a dropped new row value() reads the row it stood on before.
// The noted key rows stay as well, for append(Begun::Earlier).
void Table::cancel()
{
    if (state_ == State::Edit || state_ == State::Insert)
        state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
}

bool Table::remove()
{
    error_.clear();
    cancel();
    if (state_ != State::Browse || !onRow()) {
        error_ = QStringLiteral("The table %1 has no current row to delete.").arg(table_);
        return false;
    }
    Query q(*conn_);
    q.setTablePassword(table_, password_);
    q.setSql(QStringLiteral("DELETE FROM ") + quoted(table_) + QStringLiteral(" WHERE ") + rowId(*conn_) + QStringLiteral(" = :KOVRA_ROWID"));
    // The row is addressed by its identity alone; the values read are not compared as they are for
    // an edit.
    q.bind(QStringLiteral("KOVRA_ROWID"), currentRowid());
    if (!q.exec()) {
        error_ = q.lastError();
        return false;
    }
    // Keeps the position, so the row after the deleted one becomes the current row.
    return load(-1, pos_);
}

} // namespace db
