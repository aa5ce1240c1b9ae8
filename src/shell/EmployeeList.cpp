/*
 * Collects the numbers of the user's employees and turns them into a bound IN condition for
 * another statement. BuildEmployeeInList uses the query only to fetch the numbers; the caller adds
 * the condition and its binds together.
 */
#include "shell/EmployeeList.h"

#include "platform/db/Dialect.h"
#include "shell/UserEmployees.h"

#include <QStringList>

namespace shell {

bool SelectUserEmployeeNumbers(db::Query& query, bool excludeIr21, const WorkingContext& context, QStringList& numbers,
                               Notices& notices)
{
    query.clear();
    query.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
    AppendUserEmployees(query, context, {true, false},
                        excludeIr21 ? QStringLiteral("INNER JOIN EMPMISC ON EMPMISC.EMP_NO = EMPLOYEE.EMP_NO") : QString());
    // Added after AppendUserEmployees because it continues that WHERE clause. The NULL test is
    // needed since NULL <> 'T' is not true in SQL.
    if (excludeIr21)
        query.addLine(QStringLiteral("AND (EMPMISC.IR21 <> 'T' OR EMPMISC.IR21 IS NULL) "));
    if (!query.open()) {
        notices.Error(query.lastError() + QStringLiteral(" SQL : ") + query.sql());
        return false;
    }
    // Numbers are added to what the list already holds; it is not cleared here.
    for (bool on = query.first(); on && !query.eof(); on = query.next())
        numbers << query.asString(QStringLiteral("EMP_NO"));
    query.close();
    return true;
}

bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition, QVariantMap& binds,
                         const WorkingContext& context, Notices& notices)
{
    condition.clear();
    QStringList numbers;
    if (!SelectUserEmployeeNumbers(query, excludeIr21, context, numbers, notices))
        return false;
    // Nobody found is a success with an empty condition. The caller must check for that, because
    // adding the empty text would restrict nothing.
    if (numbers.isEmpty())
        return true;
    QVariantList values;
    for (const QString& n : numbers)
        values << n;
    condition = QStringLiteral("AND EMPLOYEE.EMP_NO IN(") + db::inList(query.connection(), QStringLiteral("EMP"), values, binds)
                + QLatin1Char(')');
    return true;
}

} // namespace shell
