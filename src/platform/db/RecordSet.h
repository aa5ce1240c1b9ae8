#pragma once
// The editing side of a table for the editors' forms and grids: browse, edit and insert over a
// db::Table (a "live" query over one table is the table with a bound filter), with the hooks through
// which a form fills defaults, refuses a row or a typed value, and read-only fields.
//
// Moving to another row first stores a pending edit; when that fails the record stays where it was,
// in edit with the typed values, and lastError() says why. Nothing here shows a message: the controls
// and the grid of platform/dataui do.
#include "platform/db/Table.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <map>

namespace db {

class RecordSet : public QObject {
    Q_OBJECT
public:
    using State = Table::State;
    // Fills the defaults of a new record (setValue works on read-only fields here).
    using NewRecordHook = std::function<void(RecordSet&)>;
    // Runs before a store; a non-empty text refuses it. It may change the row with setValue.
    using BeforePostHook = std::function<QString(RecordSet&)>;
    // Runs before a typed value is taken; a non-empty text refuses the value.
    using FieldCheck = std::function<QString(RecordSet&, const QVariant& value)>;
    // Gives the value of a control that is being typed into: false when it refuses its text (the
    // control has said why), which stops the store.
    using PendingInput = std::function<bool()>;
    // Stores or deletes the current row in place of the table's own statement, for rows whose store
    // writes more than the row; false refuses, with the reason in *why (left empty when the hook has
    // said why itself).
    using WriteHook = std::function<bool(RecordSet&, QString* why)>;

    RecordSet(Connection& connection, const QString& tableName, QObject* parent = nullptr);

    // The table itself, for its order, range and filter before open().
    Table& table() { return table_; }
    const Table& table() const { return table_; }

    bool open();
    void close();
    // Rereads the rows, staying on the current one when it is still there; a pending edit is dropped.
    bool refresh();
    bool isOpen() const { return table_.isOpen(); }
    State state() const { return table_.state(); }
    bool isEditing() const { return state() == State::Edit || state() == State::Insert; }
    QString lastError() const { return error_; }
    // Why the last store was refused because of another user (the table's code); None otherwise.
    Table::Refusal lastRefusal() const { return table_.lastRefusal(); }

    int recordCount() const { return table_.recordCount(); }
    int recNo() const { return table_.recNo(); }
    bool eof() const { return table_.eof(); }
    // Moves store a pending edit first; false when that store failed (the record stays in edit) or
    // there is no such row.
    bool seek(int row);
    bool first();
    bool next();
    bool prior();
    bool last();
    // The first row whose fields match (see db::Table::locate); stores a pending edit first.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});

    QStringList fieldNames() const { return table_.fieldNames(); }
    bool hasField(const QString& field) const { return table_.hasField(field); }
    // The current row's value (the edit buffer while editing).
    QVariant value(const QString& field) const { return table_.value(field); }
    QString asString(const QString& field) const { return table_.asString(field); }
    // Any row's stored value; the current row while editing gives its buffer, and so does the row
    // after the last while inserting (where a grid shows the new record).
    QVariant valueAt(int row, const QString& field) const;

    // Puts the current row in edit (a record set without rows starts an insert, as typing into an
    // empty form does).
    bool edit();
    // A new record after the rows, with the new-record hook's defaults; Begun::Earlier for one whose
    // store failed, put back (see Table::append).
    bool append(Table::Begun begun = Table::Begun::Now);
    // Sets a value, putting the record in edit first. Refused, with lastError(), on a read-only field
    // or when the field's check refuses the value; the buffer keeps its earlier value then.
    bool setValue(const QString& field, const QVariant& value);
    // Takes the values being typed, runs the before-post hook and stores the row. On a refusal or a
    // database error the record stays in edit with the typed values and lastError() holds the text
    // (empty when a control refused what was typed into it and has already said why).
    bool post();
    // Stores a pending edit; true when there was none.
    bool postPending();
    void cancel();
    // Deletes the current row (an insert in progress is only dropped).
    bool remove();

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    void setFieldReadOnly(const QString& field, bool readOnly = true);
    bool isFieldReadOnly(const QString& field) const;

    void setNewRecordHook(NewRecordHook hook) { newRecord_ = std::move(hook); }
    void setBeforePostHook(BeforePostHook hook) { beforePost_ = std::move(hook); }
    void setFieldCheck(const QString& field, FieldCheck check);
    // Text values outside Latin-1 or holding a control character (a line break, a tab) are refused,
    // naming the field: for records that feed the tax formats' files, which carry printable Latin-1
    // only.
    void setLatin1Only(bool on = true) { latin1Only_ = on; }
    // Fields that reach no file (remarks) keep their line breaks; Latin-1 still holds for them.
    void setControlCharactersAllowed(const QStringList& fields);
    // After a hook's store or deletion the rows are read again; a stored row stays current, found by
    // the order's key fields.
    void setStoreHook(WriteHook hook) { store_ = std::move(hook); }
    void setRemoveHook(WriteHook hook) { remove_ = std::move(hook); }

    // Controls register what they hold while typing, so that a store takes it first.
    int addPendingInput(PendingInput input);
    void removePendingInput(int id);

signals:
    // The rows were read again, or a row was added or removed.
    void rowsChanged();
    // The current row moved or its values changed (also after a store or a cancel).
    void currentChanged();
    void stateChanged();
    void valueChanged(const QString& field);

private:
    bool storeAndMove(const std::function<bool()>& move);
    bool storeThroughHook();
    void emitReloaded();
    bool takePendingInput();
    void setError(const QString& error) { error_ = error; }

    Table table_;
    QString error_;
    bool readOnly_ = false;
    bool latin1Only_ = false;
    QSet<QString> controlAllowed_;  // upper-cased
    bool trusted_ = false;  // inside a hook: read-only fields and checks do not apply
    QSet<QString> readOnlyFields_;
    QHash<QString, FieldCheck> checks_;
    NewRecordHook newRecord_;
    BeforePostHook beforePost_;
    WriteHook store_;
    WriteHook remove_;
    std::map<int, PendingInput> pending_;
    int nextPendingId_ = 1;
};

} // namespace db
