#include "shell/EmployeeList.h"

#include "platform/db/Db.h"
#include "platform/ui/Ui.h"
#include "shell/SqlText.h"

#include <QStringList>

namespace shell {

bool SelectUserEmployeeNumbers(db::Query& query, bool excludeIr21, const WorkingContext& context, QStringList& numbers)
{
    query.clear();
    query.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE INNER JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO "));
    if (excludeIr21)
        query.addLine(QStringLiteral("INNER JOIN EMPMISC ON EMPMISC.EMP_NO = EMPLOYEE.EMP_NO "));
    query.addLine(QStringLiteral("WHERE EMPSERV.USERID = :USERID "));
    if (excludeIr21)
        query.addLine(QStringLiteral("AND (EMPMISC.IR21 <> 'T' OR EMPMISC.IR21 IS NULL) "));
    query.addLine(context.AccessFilter);
    query.addLine(context.SelectionFilter);
    query.bind(QStringLiteral("USERID"), context.UserId);
    if (!query.open()) {
        ui::showError(query.lastError() + QStringLiteral(" SQL : ") + query.sql());
        return false;
    }
    for (bool on = query.first(); on && !query.eof(); on = query.next())
        numbers << query.asString(QStringLiteral("EMP_NO"));
    query.close();
    return true;
}

namespace {

// The user's employee numbers as the list of an IN condition, made by `listOf`; an empty condition
// when there are none. False after the error message when the employees cannot be read.
template <typename ListOf>
bool BuildInCondition(db::Query& query, bool excludeIr21, const WorkingContext& context, QString& condition,
                      ListOf listOf)
{
    condition.clear();
    QStringList numbers;
    if (!SelectUserEmployeeNumbers(query, excludeIr21, context, numbers))
        return false;
    if (!numbers.isEmpty())
        condition = QStringLiteral("AND EMPLOYEE.EMP_NO IN(") + listOf(numbers) + QLatin1Char(')');
    return true;
}

} // namespace

bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition, const WorkingContext& context)
{
    return BuildInCondition(query, excludeIr21, context, condition, [](const QStringList& numbers) {
        QStringList quoted;
        for (const QString& n : numbers)
            quoted << QuoteSqlText(n);
        return quoted.join(QStringLiteral(" , "));
    });
}

bool BuildEmployeeInList(db::Query& query, bool excludeIr21, QString& condition)
{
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
    return BuildInCondition(query, excludeIr21, context, condition, [&binds](const QStringList& numbers) {
        QVariantList values;
        for (const QString& n : numbers)
            values << n;
        return db::inListPlaceholders(QStringLiteral("EMP"), values, binds);
    });
}

} // namespace shell
