/*
 * Reads the numbers of the logged-in user's employees and turns them into an IN condition for
 * other statements. SelectUserEmployeeNumbers runs the query; the list builders differ only in
 * writing the numbers as quoted literals or as bound placeholders. The caller's query object is
 * reused for the reading, so its earlier statement is lost.
 */
#include "shell/core/EmployeeList.h"

#include "platform/db/Db.h"
#include "platform/ui/Ui.h"
#include "shell/core/FreeTablePassword.h"
#include "shell/core/SqlText.h"

#include <QStringList>

namespace shell {

bool SelectUserEmployeeNumbers(db::Query& query, bool excludeIr21, const WorkingContext& context, QStringList& numbers)
{
    query.clear();
    query.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE INNER JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO "));
    // Being an inner join, this also drops employees who have no EMPMISC row.
    if (excludeIr21)
        query.addLine(QStringLiteral("INNER JOIN EMPMISC ON EMPMISC.EMP_NO = EMPLOYEE.EMP_NO "));
    query.addLine(QStringLiteral("WHERE EMPSERV.USERID = :USERID "));
    // In SQL a NULL compared with 'T' is not true, so employees without a mark need the IS NULL
    // test to stay in.
    if (excludeIr21)
        query.addLine(QStringLiteral("AND (EMPMISC.IR21 <> 'T' OR EMPMISC.IR21 IS NULL) "));
    // Both filters follow a WHERE clause as plain text, so one that is not blank has to begin with
    // AND.
    query.addLine(context.AccessFilter);
    query.addLine(context.SelectionFilter);
    // The passwords must be on the query before it opens. EMPMISC is named even when it is not
    // joined.
    ApplyFreeTablePasswords(query, {QStringLiteral("EMPLOYEE"), QStringLiteral("EMPSERV"), QStringLiteral("EMPMISC")});
    query.bind(QStringLiteral("USERID"), context.UserId);
    if (!query.open()) {
        ui::showError(query.lastError() + QStringLiteral(" SQL : ") + query.sql());
        return false;
    }
    // Appends without clearing the list or removing repeats; the callers here pass a fresh list.
    for (bool on = query.first(); on && !query.eof(); on = query.next())
        numbers << query.asString(QStringLiteral("EMP_NO"));
    query.close();
    return true;
}

bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition, const WorkingContext& context)
{
    condition.clear();
    QStringList numbers;
    if (!SelectUserEmployeeNumbers(query, excludeIr21, context, numbers))
        return false;
    // True with an empty condition means that the query ran and found nobody, while false means
    // that it failed.
    if (numbers.isEmpty())
        return true;
    QStringList quoted;
    for (const QString& n : numbers)
        quoted << QuoteSqlText(n);
    // Numbers 001 and 002 give AND EMPLOYEE.EMP_NO IN('001' , '002').
    condition = QStringLiteral("AND EMPLOYEE.EMP_NO IN(") + quoted.join(QStringLiteral(" , ")) + QLatin1Char(')');
    return true;
}

bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition)
{
    // Falls back on the current context, for callers that have none to pass.
    const WorkingContext* context = WorkingContext::current();
    if (!context) {
        condition.clear();
        ui::showError(QStringLiteral("There is no working context: nobody is logged in."));
        return false;
    }
    return BuildEmployeeInList(query, excludeIr21, condition, *context);
}

bool BuildEmployeeInListBound(db::Query& query, bool excludeIr21, QString& condition, QVariantMap& binds,
                              const WorkingContext& context)
{
    condition.clear();
    QStringList numbers;
    if (!SelectUserEmployeeNumbers(query, excludeIr21, context, numbers))
        return false;
    if (numbers.isEmpty())
        return true;
    QVariantList values;
    for (const QString& n : numbers)
        values << n;
    // The values go into binds under names that start from EMP; the caller has to bind them to the
    // statement that takes the condition.
    condition = QStringLiteral("AND EMPLOYEE.EMP_NO IN(") + db::inListPlaceholders(QStringLiteral("EMP"), values, binds) +
                QLatin1Char(')');
    return true;
}

} // namespace shell
