#pragma once
// The stored-selection operations behind the query generator window: header codes, copying and
// deleting a selection, the check that its condition runs, and making it the current selection.
// Conditions come only from the selection engine's validated pieces.
#include "platform/db/Connection.h"
#include "shell/Notices.h"
#include "shell/WorkingContext.h"

#include <QString>

namespace shell {

// The message refusing a code a new header may not take, or empty when the code is allowed.
QString NewQueryCodeRefusal(const QString& code);

// Deletes the lines of the code that have neither a value nor a field number nor a field.
bool DeleteEmptyQueryLines(db::Connection& conn, const QString& code);

// Clean-up (unless `cleanUp` is false), then the code's condition test-run over the user's
// employees. A refused or rejected condition gives its message in `notices` (the database's +
// " Invalid Query String Found ! " + the statement).
bool CheckQuery(db::Connection& conn, const WorkingContext& context, const QString& code, Notices& notices,
                bool cleanUp = true);

// "&Save As": the answer cut to 8 characters and upper-cased; a code a new query may not take is
// refused with its message, "Duplicated Query Code!" when the code exists; otherwise the header and
// every line are copied under it in one transaction. Returns the new code, empty when nothing was
// copied (the refusal or the database's error in `notices`).
QString SaveQueryAs(db::Connection& conn, const QString& code, const QString& answer, Notices& notices);

// "&Delete ": every line of the code and its header, in one transaction; a failure's error in `notices`.
bool DeleteQuery(db::Connection& conn, const QString& code, Notices& notices);

// "Use Query": QueryName (with " (AR)" under an access filter), SelectionFilter := the condition +
// CompanyFilter, QueryDescription. Returns status panel 3 ("Query: " + QueryName), empty when the
// condition was refused (the context is then unchanged; the refusal in `notices`).
QString UseQuery(db::Connection& conn, WorkingContext& context, const QString& code, const QString& description,
                 Notices& notices);

} // namespace shell
