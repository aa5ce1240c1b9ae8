#pragma once
// An editor's "&Save" of several records at once: what the user typed into each record being edited
// is stored in one transaction with the rows that go with them, all or nothing, and a refusal says by
// its code whether another user's work stood in the way.
#include "common/RunResult.h"
#include "platform/db/Table.h"

#include <QList>
#include <QVariantMap>
#include <functional>

namespace db {
class Connection;
class RecordSet;
}

namespace maintenance {

struct [[nodiscard]] RecordsSaveResult : RunResult {
    // Another user's change, deletion or new record refused the save; None when it was refused for
    // another reason (a check, the database), or not at all. Message holds the text for the user.
    db::Table::Refusal Refusal = db::Table::Refusal::None;
};

// The current record's values by upper-case column name (the edit buffer while editing).
QVariantMap RecordValues(const db::RecordSet& set);

// Stores the records of `sets` that are being edited, in their order, then runs `alongside` (when
// given) inside the same transaction, and commits. On a failure everything is rolled back and each
// record is shown again with what was typed, still to be stored, over what is stored now: except
// that after another user changed a record, or made one meanwhile, the records are left as that
// user left them, so that the next save cannot write over the other user's.
RecordsSaveResult SaveRecords(db::Connection& connection, const QList<db::RecordSet*>& sets,
                              const std::function<RunResult()>& alongside = {});

} // namespace maintenance
