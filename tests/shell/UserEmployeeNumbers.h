#pragma once
// The employees a statement over the user's employees selects, as the shell's tests compare them.
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace shelltest {

// The employee numbers a statement over the user's employees selects, sorted.
inline QStringList userEmployees(db::Connection& conn, const shell::WorkingContext& context,
                          shell::UserEmployeeFilters filters = {})
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context, filters);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " SQL: " << q.sql().toStdString();
    QStringList out;
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        out << q.asString(QStringLiteral("EMP_NO"));
    out.sort();
    return out;
}

} // namespace shelltest
