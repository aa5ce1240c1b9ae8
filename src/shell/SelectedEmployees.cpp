#include "shell/SelectedEmployees.h"

#include "shell/EmpServRows.h"

namespace shell {

bool CountSelectedEmployees(db::Connection& conn, const WorkingContext& context, int* count, QString* error)
{
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO,EMPLOYEE.TERMINATION_DATE,"));
    q.addLine(QStringLiteral("EMPLOYEE.PAY_GROUP,EMPLOYEE.HIRED_DATE,EMPLOYEE.LAST_PAYMENT_DATE"));
    q.addLine(QStringLiteral("FROM EMPLOYEE,EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND "));
    q.addLine(QStringLiteral("EMPSERV.USERID =:USERID"));
    q.addLine(context.AccessFilter);
    q.addLine(context.SelectionFilter);
    q.bind(QStringLiteral("USERID"), context.UserId);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    int n = 0;
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        if (EmployedInYear(q.asDate(QStringLiteral("LAST_PAYMENT_DATE")), q.asDate(QStringLiteral("HIRED_DATE")),
                           context.YearStart, context.YearEnd))
            ++n;
    *count = n;
    return true;
}

QString EmpSizeText(int count) { return QStringLiteral("Emp Size : ") + QString::number(count); }

bool OpenNricSearch(db::Query& query, const WorkingContext& context)
{
    query.setSql(QStringLiteral("SELECT NEW_IC,EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME,PAY_GROUP,HIRED_DATE,TERMINATION_DATE,"
                                "LAST_PAYMENT_DATE FROM EMPLOYEE,EMPSERV "));
    query.addLine(QStringLiteral("where EMPSERV.EMP_NO=EMPLOYEE.EMP_NO AND EMPSERV.USERID =:USERID"));
    query.addLine(context.AccessFilter);
    query.addLine(context.SelectionFilter);
    query.addLine(QStringLiteral("order by EMPLOYEE.NEW_IC"));
    query.bind(QStringLiteral("USERID"), context.UserId);
    return query.open();
}

} // namespace shell
