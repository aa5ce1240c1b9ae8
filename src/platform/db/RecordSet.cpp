/*
 * Puts browsing, editing and inserting over a db::Table and tells listeners by signals what
 * changed. Values gather in the table's buffer through setValue(); post() takes text still being
 * typed, asks the before-post hook, then stores through the table or the store hook. Moves and
 * append() go through postPending() first, so a refused store stops them too. trusted_ is raised
 * around the hooks that fill, check or store a record, so that their own setValue() calls get past
 * read-only fields and field checks.
 */
#include "platform/db/RecordSet.h"

#include <algorithm>

namespace db {

namespace {

// Makes the common key of the field sets and checks: " amount " and "Amount" both become "AMOUNT".
QString upper(const QString& field)
{
    return field.trimmed().toUpper();
}

} // namespace

RecordSet::RecordSet(Connection& connection, const QString& tableName, QObject* parent)
    : QObject(parent), table_(connection, tableName)
{
}

void RecordSet::emitReloaded()
{
    emit rowsChanged();
    emit stateChanged();
    emit currentChanged();
}

bool RecordSet::open()
{
    error_.clear();
    const bool ok = table_.open();
    if (!ok)
        setError(table_.lastError());
    emitReloaded();
    return ok;
}

void RecordSet::close()
{
    table_.close();
    emitReloaded();
}

bool RecordSet::refresh()
{
    error_.clear();
    const bool ok = table_.refresh();
    if (!ok)
        setError(table_.lastError());
    emitReloaded();
    return ok;
}

bool RecordSet::storeAndMove(const std::function<bool()>& move)
{
    if (!postPending())
        return false;
    // Read after the store, which may itself move the row and has sent its own signals; a move
    // that ends on the same row emits nothing.
    const int before = table_.recNo();
    const bool moved = move();
    if (table_.recNo() != before)
        emit currentChanged();
    return moved;
}

bool RecordSet::seek(int row)
{
    return storeAndMove([&] { return table_.seek(row); });
}

bool RecordSet::first()
{
    return storeAndMove([&] { return table_.first(); });
}

bool RecordSet::next()
{
    return storeAndMove([&] { return table_.next(); });
}

bool RecordSet::prior()
{
    return storeAndMove([&] { return table_.prior(); });
}

bool RecordSet::last()
{
    return storeAndMove([&] { return table_.last(); });
}

bool RecordSet::locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    const bool found = storeAndMove([&] { return table_.locate(fields, values, options); });
    if (!found && !table_.lastError().isEmpty())
        setError(table_.lastError());
    return found;
}

QVariant RecordSet::valueAt(int row, const QString& field) const
{
    // Rows count from 0: with 3 stored rows and an insert in progress, rows 0 to 2 come from the
    // table and row 3 from the buffer.
    if ((row == table_.recNo() && state() == State::Edit) || (row == table_.recordCount() && state() == State::Insert))
        return table_.value(field);
    return table_.valueAt(row, field);
}

bool RecordSet::edit()
{
    error_.clear();
    if (isEditing())
        return true;
    if (readOnly_) {
        setError(QStringLiteral("The record cannot be changed."));
        return false;
    }
    if (table_.recordCount() == 0)
        return append();
    if (!table_.edit()) {
        setError(table_.lastError());
        return false;
    }
    emit stateChanged();
    return true;
}

bool RecordSet::append(Table::Begun begun)
{
    error_.clear();
    if (readOnly_) {
        setError(QStringLiteral("The record cannot be changed."));
        return false;
    }
    if (!postPending())
        return false;
    if (!table_.append(begun)) {
        setError(table_.lastError());
        return false;
    }
    if (newRecord_) {
        trusted_ = true;
        newRecord_(*this);
        trusted_ = false;
    }
    // Sent after the hook, so listeners find the defaults filled in. rowsChanged() waits until the
    // new record is stored or cancelled.
    emit stateChanged();
    emit currentChanged();
    return true;
}

void RecordSet::setControlCharactersAllowed(const QStringList& fields)
{
    for (const QString& field : fields)
        controlAllowed_.insert(upper(field));
}

bool RecordSet::setValue(const QString& field, const QVariant& value)
{
    error_.clear();
    if (!table_.hasField(field)) {
        setError(QStringLiteral("The table %1 has no column %2.").arg(table_.tableName(), field));
        return false;
    }
    // This refusal and the one for characters come before edit(), so a browsed record stays in
    // browse; a refusal by the field's check comes later and leaves it in edit.
    if (!trusted_ && isFieldReadOnly(field)) {
        setError(QStringLiteral("The field %1 cannot be changed.").arg(field));
        return false;
    }
    // Beyond Latin-1, or a control character (below 32, 127 to 159) that would split or shift a record.
    const bool controlAllowed = controlAllowed_.contains(upper(field));
    // Works on UTF-16 units: "é" (233) passes and "€" (8364) is refused, while a tab (9) passes
    // only in a field listed in controlAllowed_. Hooks are held to this too, as trusted_ is not
    // asked.
    const auto outsideLatin1 = [controlAllowed](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [controlAllowed](QChar c) {
            const char16_t u = c.unicode();
            return u > 0xFF || (!controlAllowed && (u < 32 || (u >= 127 && u <= 159)));
        });
    };
    if (latin1Only_ && value.typeId() == QMetaType::QString && outsideLatin1(value.toString())) {
        setError(QStringLiteral("The field %1 holds characters that the tax files cannot carry; please use Latin letters, digits and "
                                "signs only.").arg(field));
        return false;
    }
    if (!isEditing() && !edit())
        return false;
    if (!trusted_) {
        // With trusted_ up, the check may set this or other fields without starting the checks
        // again.
        if (const auto check = checks_.find(upper(field)); check != checks_.end() && *check) {
            trusted_ = true;
            const QString refusal = (*check)(*this, value);
            trusted_ = false;
            if (!refusal.isEmpty()) {
                setError(refusal);
                return false;
            }
        }
    }
    if (!table_.setValue(field, value)) {
        setError(table_.lastError());
        return false;
    }
    emit valueChanged(field);
    return true;
}

bool RecordSet::takePendingInput()
{
    // A copy: a control may go away while its input is taken.
    const auto inputs = pending_;
    // Runs in order of registration, as the map is sorted by rising id. An id removed since the
    // copy was made is skipped.
    for (const auto& [id, input] : inputs) {
        if (pending_.count(id) && input && !input())
            return false;
    }
    return true;
}

bool RecordSet::post()
{
    error_.clear();
    if (!isEditing())
        return true;
    if (!takePendingInput()) {
        error_.clear();  // the control has said why
        return false;
    }
    // Comes after the typed input, so the hook judges the complete record and can still change it.
    if (beforePost_) {
        trusted_ = true;
        const QString refusal = beforePost_(*this);
        trusted_ = false;
        if (!refusal.isEmpty()) {
            setError(refusal);
            return false;
        }
    }
    if (store_)
        return storeThroughHook();
    const bool inserting = state() == State::Insert;
    if (!table_.post()) {
        setError(table_.lastError());
        // A row another user changed was reloaded in place of the edit.
        if (!isEditing())
            emitReloaded();
        return false;
    }
    if (inserting)
        emit rowsChanged();
    emit stateChanged();
    emit currentChanged();
    return true;
}

bool RecordSet::storeThroughHook()
{
    trusted_ = true;
    QString why;
    const bool stored = store_(*this, &why);
    trusted_ = false;
    if (!stored) {
        setError(why);
        return false;
    }
    const QStringList keys = table_.keyFields();
    // Read after the hook, so key values it set count, and before cancel(), which drops the
    // buffer.
    QVariantList key;
    for (const QString& field : keys)
        key << table_.value(field);
    table_.cancel();
    bool ok = table_.refresh();
    // Two key fields are passed as "A;B", in the order of their values. The result is ignored: a
    // stored row that the filter now hides is no failure.
    if (ok && !keys.isEmpty())
        table_.locate(keys.join(QLatin1Char(';')), key);
    if (!ok)
        setError(table_.lastError());
    emitReloaded();
    return ok;
}

bool RecordSet::postPending()
{
    return !isEditing() || post();
}

void RecordSet::cancel()
{
    // error_ is left alone, so the reason for a refused post can still be read after cancelling.
    if (!isEditing())
        return;
    const bool inserting = state() == State::Insert;
    table_.cancel();
    if (inserting)
        emit rowsChanged();
    emit stateChanged();
    emit currentChanged();
}

bool RecordSet::remove()
{
    error_.clear();
    if (state() == State::Insert) {
        cancel();
        return true;
    }
    if (readOnly_) {
        setError(QStringLiteral("The record cannot be changed."));
        return false;
    }
    if (remove_) {
        // Ends a pending edit first, so the hook sees the stored row and not typed values; hence
        // the reload signals even when the hook refuses.
        table_.cancel();
        QString why;
        if (!remove_(*this, &why)) {
            setError(why);
            emitReloaded();
            return false;
        }
        const bool ok = table_.refresh();
        if (!ok)
            setError(table_.lastError());
        emitReloaded();
        return ok;
    }
    const bool ok = table_.remove();
    if (!ok)
        setError(table_.lastError());
    emitReloaded();
    return ok;
}

void RecordSet::setFieldReadOnly(const QString& field, bool readOnly)
{
    if (readOnly)
        readOnlyFields_.insert(upper(field));
    else
        readOnlyFields_.remove(upper(field));
}

bool RecordSet::isFieldReadOnly(const QString& field) const
{
    return readOnly_ || readOnlyFields_.contains(upper(field));
}

void RecordSet::setFieldCheck(const QString& field, FieldCheck check)
{
    checks_.insert(upper(field), std::move(check));
}

int RecordSet::addPendingInput(PendingInput input)
{
    // Ids rise from 1 and are not reused, so a late removal cannot hit another control's entry.
    const int id = nextPendingId_++;
    pending_[id] = std::move(input);
    return id;
}

void RecordSet::removePendingInput(int id)
{
    pending_.erase(id);
}

} // namespace db
