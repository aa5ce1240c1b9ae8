#include "maintenance/RecordSave.h"

#include "platform/db/RecordSet.h"
#include "platform/db/Transaction.h"

namespace maintenance {

QVariantMap RecordValues(const db::RecordSet& set)
{
    QVariantMap values;
    for (const QString& field : set.fieldNames())
        values.insert(field.toUpper(), set.value(field));
    return values;
}

namespace {

struct Pending {
    db::RecordSet* set;
    bool inserting;
    QVariantMap values;
    QVariantMap read;  // the stored row the edit started from (empty for a new record)
};

// After a failure of the save's own (a lock, a check, the database) a record that was not stored still
// holds what was typed over the row as it was read when the user began, and stays so: read again,
// another user's change or record made meanwhile would count as read and the next save would write
// over it or make the record twice. Every other record is read again, with what was typed put back
// (a value the user did not change stays as it is stored now); a new record put back is the one the
// user began, so that a record another user made since still refuses it.
void putBackTyped(const QList<Pending>& pending, const db::RecordSet* refused, db::Table::Refusal refusal)
{
    using Refusal = db::Table::Refusal;
    for (const Pending& p : pending) {
        if (refusal == Refusal::None && p.set->isEditing())
            continue;
        p.set->refresh();
        const bool othersRecord = refusal == Refusal::MadeByAnotherUser || (p.set == refused && refusal == Refusal::ChangedByAnotherUser);
        if (othersRecord || !(p.inserting ? p.set->append(db::Table::Begun::Earlier) : p.set->edit()))
            continue;
        for (auto it = p.values.cbegin(); it != p.values.cend(); ++it) {
            if (!p.inserting && it.value() == p.read.value(it.key()))
                continue;
            if (p.set->value(it.key()) != it.value())
                p.set->setValue(it.key(), it.value());
        }
    }
}

} // namespace

RecordsSaveResult SaveRecords(db::Connection& connection, const QList<db::RecordSet*>& sets, const std::function<RunResult()>& alongside)
{
    QList<Pending> pending;
    for (db::RecordSet* set : sets) {
        if (!set->isEditing())
            continue;
        Pending p{set, set->state() == db::RecordSet::State::Insert, RecordValues(*set), {}};
        if (!p.inserting)
            for (const QString& field : set->fieldNames())
                p.read.insert(field.toUpper(), set->table().valueAt(set->recNo(), field));
        pending.append(std::move(p));
    }

    const QString notStored = QStringLiteral("The record was not stored.");
    RecordsSaveResult result;
    const auto fail = [&](const QString& message) {
        result.Status = RunStatus::Error;
        result.Message = message.isEmpty() ? notStored : message;
    };
    const db::RecordSet* refused = nullptr;
    {
        db::Transaction transaction(connection);
        if (!transaction.isOpen())
            fail(connection.lastError());
        for (const Pending& p : pending) {
            if (!result.IsOk())
                break;
            if (!p.set->post()) {
                fail(p.set->lastError());
                refused = p.set;
                result.Refusal = p.set->lastRefusal();
            }
        }
        if (result.IsOk() && alongside) {
            const RunResult done = alongside();
            if (!done.IsOk())
                fail(done.Message);
        }
        if (result.IsOk() && !transaction.commit())
            fail(connection.lastError());
    }
    if (!result.IsOk())
        putBackTyped(pending, refused, result.Refusal);
    return result;
}

} // namespace maintenance
