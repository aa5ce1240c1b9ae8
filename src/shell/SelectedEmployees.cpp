/*
 * Runs the two queries over the user's selected employees, one counted and one listed. Both write
 * only a select list and leave the rest of the statement to AppendUserEmployees with the same
 * options, so they draw on the same rows. The count alone also applies the income-year test, so
 * the search can list more people than the count shows.
 */
#include "shell/SelectedEmployees.h"

#include "shell/EmpServRows.h"
#include "shell/UserEmployees.h"

namespace shell {

bool CountSelectedEmployees(db::Connection& conn, const WorkingContext& context, int* count, QString* error)
{
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO,EMPLOYEE.TERMINATION_DATE,"));
    q.addLine(QStringLiteral("EMPLOYEE.PAY_GROUP,EMPLOYEE.HIRED_DATE,EMPLOYEE.LAST_PAYMENT_DATE"));
    AppendUserEmployees(q, context, {true, false});
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // Counted in a local and stored at the end, so a failed open leaves the caller's *count as it
    // was.
    int n = 0;
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        if (EmployedInYear(q.asDate(QStringLiteral("LAST_PAYMENT_DATE")), q.asDate(QStringLiteral("HIRED_DATE")),
                           context.YearStart(), context.YearEnd()))
            ++n;
    *count = n;
    return true;
}

QString EmpSizeText(int count) { return QStringLiteral("Emp Size : ") + QString::number(count); }

bool OpenNricSearch(db::Query& query, const WorkingContext& context)
{
    query.setSql(QStringLiteral("SELECT NEW_IC,EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME,PAY_GROUP,HIRED_DATE,TERMINATION_DATE,"
                                "LAST_PAYMENT_DATE"));
    AppendUserEmployees(query, context, {true, false});
    query.addLine(QStringLiteral("order by EMPLOYEE.NEW_IC"));
    return query.open();
}

} // namespace shell
