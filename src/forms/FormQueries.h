#pragma once
// The dialog's grid choices as bound IN-lists, for the report forms' employee queries (with the rows
// they read through FormQueryRows).
#include "FormQueryRows.h"
#include "FormRunOptions.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Query;
}
namespace shell {
class WorkingContext;
}

namespace forms {

// "AND COLUMN in (:P0, :P1)" with one bound placeholder per value; nothing for no values.
void AddSelectedCodes(db::Query& query, const QString& column, const QStringList& values,
                      const QString& prefix);
// The codes ticked in the dialog's EMPLOYEE, DEPARTMENT and COST CENTRE grids, in that order.
void AddGridSelections(db::Query& query, const FormRunOptions& options);

// The dialog's eight sort orders ("order by employee.emp_no", ...); empty for any other index.
QString EmployeeSortClause(int index);

// What differs between the IR8A report forms' employee queries.
struct Ir8aEmployeeQuery {
    QString columns;
    bool gridSelections = true;        // the dialog's grid choices apply
    bool supplementOnlyChoice = true;  // "supplementary only" is offered before "IR8A only"
    QString order;                     // the sort clause; empty for none
};
// The user's employees with their IR8AR rows: the columns, the user's work rows joined to IR8AR, the
// dialog's employee range, its grid choices, the record type ticked and the order.
void BuildIr8aEmployeeQuery(db::Query& query, const shell::WorkingContext& context, const FormRunOptions& options,
                            const Ir8aEmployeeQuery& parts);

} // namespace forms
