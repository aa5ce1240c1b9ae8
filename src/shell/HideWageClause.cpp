#include "shell/HideWageClause.h"

namespace shell {

QString HideWageClause(const QString& hideWageRight, const QString& negatedQuery)
{
    const QString right = hideWageRight.trimmed().toUpper();
    // Empty flags are NULL in the database; they must not hide the employee.
    if (right == QLatin1String("T"))
        return QStringLiteral("and (COALESCE(EMPLOYEE.HIDE_WAGE, '') <> 'T' ) ");
    if (right == QLatin1String("Q"))
        return negatedQuery;
    return {};
}

QString NegateHideWageQuery(const QString& condition)
{
    if (condition.trimmed().isEmpty())
        return {};
    const int brackets = static_cast<int>(condition.left(6).count(QLatin1Char('(')));
    // The fallback is a truth value: a server compares no truth value with a number.
    return QStringLiteral("AND NOT COALESCE(") + QString(brackets, QLatin1Char('(')) + QLatin1Char(' ')
           + condition.mid(6) + QStringLiteral(", FALSE) ");
}

} // namespace shell
