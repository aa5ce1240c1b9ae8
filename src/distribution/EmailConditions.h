#pragma once
// The e-mail window's conditions from a stored query (QUERYHD/QUERY): one for its employee list
// (Refresh Query) and one for its Select All commands. Each stored line passes the selection
// builder's checks first; a line that fails refuses the whole condition and nothing is selected.
#include "shell/SelectionQuery.h"

#include <QString>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

namespace distribution {

// One stored line as read from QUERY.
struct QueryLine {
    QString status;
    QString field;
    QString op;
    QString value;
    QString status2;
    QString relation;
    QString type;
};

// "Please correct Query expert formula. Error found in query selection : " + line break + condition.
QString QueryFormulaMessage(const QString& condition);

// The reserved codes "TERM", "HIRE", "CONF": the pay groups' date range of the context's EditPeriod.
shell::SqlFragment EmailPeriodCondition(db::Connection& conn, const QString& code, const shell::WorkingContext& context);

// The condition of Refresh Query: "  and   ( " + terms + " ) ", or a single blank for a code without lines.
shell::SqlFragment EmailQueryCondition(db::Connection& conn, const QString& code, const shell::WorkingContext& context);

// The condition of both Select All commands: " AND (" + terms + ")", or a single blank.
shell::SqlFragment SelectionQueryCondition(db::Connection& conn, const QString& code,
                                           const shell::WorkingContext& context);

// The date terms of one line of each converter; `error` is set when the line is refused.
QString EmailDateCondition(db::Connection& conn, const QueryLine& line, QString* error);
QString SelectionDateCondition(db::Connection& conn, const QueryLine& line, QString* error);

} // namespace distribution
