/*
 * Appends the shared FROM and WHERE part of statements over one user's employees, with the filters
 * taken from the working context.
 */
#include "shell/UserEmployees.h"

namespace shell {

void AppendUserEmployees(db::Query& query, const WorkingContext& context, UserEmployeeFilters filters,
                         const QString& joins)
{
    QString from = QStringLiteral("FROM EMPLOYEE INNER JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO");
    if (!joins.trimmed().isEmpty())
        from += QLatin1Char(' ') + joins.trimmed();
    query.addLine(from);
    query.addLine(QStringLiteral("WHERE EMPSERV.USERID = :USERID"));
    // A filter that is switched off becomes an empty text, which the loop below skips just like a
    // blank one.
    const QString parts[] = {context.AccessFilter, filters.selection ? context.SelectionFilter : QString(),
                             filters.hideWage ? context.HideWageFilter : QString()};
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            query.addLine(part);
    // The filters go in as text, but the user id is bound to the placeholder added above.
    query.bind(QStringLiteral("USERID"), context.UserId);
}

} // namespace shell
