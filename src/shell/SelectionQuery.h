#pragma once
// Stored employee selections turned into SQL conditions. A selection is a header in QUERYHD and
// numbered lines in QUERY; users' access queries (PQUERY) and hide-wage queries (CQUERY) use the
// same lines under the user id. The conditions are appended as text to employee queries over
// EMPLOYEE joined with EMPSERV, so they are built only from validated pieces: every field is a
// column of those tables, every operator one of the known ones, brackets balance, numbers are
// number literals and texts safely quoted literals. A stored line that breaks this is refused with
// a message naming it, and nothing is selected from it.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QString>

namespace shell {

struct SqlFragment {
    QString sql;
    QString error;  // set when the selection was refused; sql is then empty
    bool ok() const { return error.isEmpty(); }
};

// The checks every stored line passes before it becomes SQL text, for other builders of conditions:
// an operator of the selection editor ("%" is Like); a STATUS or STATUS2 text of only `bracket` and
// blanks; a column of EMPLOYEE or EMPSERV (the upper-case names of `table`'s columns).
bool IsSelectionOperator(const QString& op);
bool IsPlainBracketText(const QString& text, QChar bracket);
QStringList SelectionColumns(db::Connection& conn, const QString& table);

// "ALL" and the period selections "ACTIVE", "TERM", "HIRE", "CONF".
bool IsReservedSelectionCode(const QString& code);

// The condition of a period selection from the pay groups' dates of `period` (YYYYMM): the earliest
// start and the latest end of every pay group with a row for the period (30/12/1899 when none).
SqlFragment PeriodCondition(db::Connection& conn, const QString& code, const QString& period);

// The condition of one code: empty for "ALL"; a period condition for the period codes (period of
// the context's EditPeriod); " and (" + the lines' conditions + ")"; or a single blank when the
// code has no usable lines. `lines` is an open query over QUERY, PQUERY or CQUERY rows ordered by
// CODE, ID; only the rows of the code are used.
SqlFragment QueryToSql(db::Query& lines, const QString& code, const WorkingContext& context);

// Reads the lines of the code from QUERY, PQUERY or CQUERY and builds its condition.
SqlFragment StoredQueryToSql(db::Connection& conn, const QString& lineTable, const QString& code,
                             const WorkingContext& context);

// The user's access filter from the user's own PQUERY lines, also for a user whose id is a reserved
// selection code (empty when the user has no usable lines).
SqlFragment AccessQueryFilter(db::Connection& conn, const QString& userId);

// The HideWageFilter of a right (HideWageClause): for "Q" the negated condition of the user's own
// CQUERY lines (no lines: no condition).
SqlFragment HideWageQueryFilter(db::Connection& conn, const QString& hideWageRight, const QString& userId);

struct [[nodiscard]] QuerySelectionOutcome {
    bool applied = false;
    QString statusText;  // status panel 3: "Query : <code>", with " (AR)" under an access filter
    QString error;       // why a stored selection was refused, for the caller to show
    QString sqlNotice;   // "SQL : <condition>" for the verified support login, for the caller to show
};

// Steps 2 and 4-7 of "Query Selection" for a chosen stored selection: QueryFilter and
// SelectionFilter (with CompanyFilter in multi-company mode), QueryName and QueryDescription. A
// refused selection leaves both filters empty (all employees) and says why in `error`. The caller
// recounts the employees.
QuerySelectionOutcome ApplyQuerySelection(db::Connection& conn, WorkingContext& context, const QString& code,
                                          const QString& description);

} // namespace shell
