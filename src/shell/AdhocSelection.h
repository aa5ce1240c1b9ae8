#pragma once
// "Adhoc Query": the user highlights rows of one list (employees, names, identity numbers or the
// codes of one code table) and makes those employees, or all but those, the current selection
// without storing a query. The condition is built from a known column phrase and quoted literals.
#include "platform/db/Query.h"
#include "shell/Notices.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace shell {

struct AdhocField {
    QString caption;  // as the "Query Field" list shows it
    QString value;    // EMP_NO, EMP_NAME, DEP, ...
};

// The "Query Field" entries in list order; the first, "Employee#", is chosen on opening.
const std::vector<AdhocField>& AdhocFields();

struct AdhocGridColumn {
    int width;
    QString title;
};

// The titles and widths of the list's two columns for a field (the tick column follows them).
std::vector<AdhocGridColumn> AdhocGridColumns(const QString& field);

// Sets the list statement of the field on `query` (Code1, Code2), binds it and opens it.
bool OpenAdhocList(db::Query& query, const QString& field, const WorkingContext& context);

// " COALESCE(EMPSERV.DEPARTMENT, '') in (" and the like; empty for a field that selects no column.
QString AdhocColumnPhrase(const QString& field);

// joiner + column phrase + the values quoted and joined by "," + ")". Empty when the field has no
// column phrase or no value is given.
QString AdhocCondition(const QString& field, const QStringList& values, bool exclude);

struct AdhocOutcome {
    bool applied = false;
    QString statusText;  // status panel 3
    Notices notices;     // why it was not applied
};

// "Use Query" for the highlighted values: QueryName "AD-HOC", SelectionFilter := the condition alone,
// and the condition stored in the user's ADHOC row. Nothing changes without values; a value holding a
// control character or a failed write gives its message and leaves the working context as it was.
AdhocOutcome ApplyAdhocSelection(db::Connection& conn, WorkingContext& context, const QString& field,
                                 const QStringList& values, bool exclude);

// The user's stored ad-hoc condition (empty when there is none).
QString StoredAdhocCondition(db::Connection& conn, const QString& userId);

} // namespace shell
