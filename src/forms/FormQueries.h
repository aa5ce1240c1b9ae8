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

namespace forms {

// "AND COLUMN in (:P0, :P1)" with one bound placeholder per value; nothing for no values.
void AddSelectedCodes(db::Query& query, const QString& column, const QStringList& values,
                      const QString& prefix);
// The codes ticked in the dialog's EMPLOYEE, DEPARTMENT and COST CENTRE grids, in that order.
void AddGridSelections(db::Query& query, const FormRunOptions& options);

} // namespace forms
