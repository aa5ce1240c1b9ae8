/*
 * Builds the employee query line by line and binds its values along the way. The select line and
 * the user's employees come first, and the range, grid choices, record type and sort order are
 * appended after them. Those conditions start with AND, so they depend on a condition already
 * being open. Codes and range limits travel as bound values, whereas column names, prefixes and
 * the sort clause become part of the SQL text.
 */
#include "FormQueries.h"

#include "platform/db/Query.h"
#include "shell/UserEmployees.h"

#include <iterator>

namespace forms {

// Two values with prefix DEP give "in (:DEP0, :DEP1)". Numbering restarts at 0 on each call, so
// calls on one query need different prefixes. No values means no condition, as an empty list would
// not be valid SQL in many databases.
void AddSelectedCodes(db::Query& q, const QString& column, const QStringList& values, const QString& prefix) {
    if (values.isEmpty())
        return;
    QStringList marks;
    for (int i = 0; i < values.size(); ++i) {
        marks << QLatin1Char(':') + prefix + QString::number(i);
        q.bind(prefix + QString::number(i), values[i]);
    }
    q.addLine(QStringLiteral("AND ") + column + QStringLiteral(" in (") + marks.join(QStringLiteral(", ")) +
              QStringLiteral(") "));
}

// The lists are joined by AND: an employee must match each grid that has ticks.
void AddGridSelections(db::Query& q, const FormRunOptions& options) {
    AddSelectedCodes(q, QStringLiteral("EMPLOYEE.EMP_NO"), options.SelectedEmployees, QStringLiteral("EMP"));
    AddSelectedCodes(q, QStringLiteral("EMPLOYEE.DEPARTMENT_CODE"), options.SelectedDepartments,
                     QStringLiteral("DEP"));
    AddSelectedCodes(q, QStringLiteral("EMPLOYEE.COST_CENTRE_CODE"), options.SelectedCostCentres,
                     QStringLiteral("CST"));
}

QString EmployeeSortClause(int index) {
    static const char* const clauses[] = {"order by employee.emp_no",
                                          "order by employee.emp_name",
                                          "order by employee.department_code,employee.emp_name",
                                          "order by employee.category_code,employee.emp_name",
                                          "order by employee.new_ic",
                                          "order by employee.INCOME_TAX_AC_NO",
                                          "order by employee.cost_centre_code,employee.emp_name",
                                          "order by employee.section_code,employee.emp_name"};
    // The position in the table is the dialog's sort index, so reordering entries changes what a
    // choice means. Index 2 sorts by department, then name; -1 and 8 give an empty string, which
    // adds no order line.
    return index >= 0 && index < int(std::size(clauses)) ? QString::fromLatin1(clauses[index]) : QString();
}

void BuildIr8aEmployeeQuery(db::Query& q, const shell::WorkingContext& context, const FormRunOptions& options,
                            const Ir8aEmployeeQuery& parts) {
    q.addLine(QStringLiteral("SELECT ") + parts.columns);
    shell::AppendUserEmployees(q, context, {true, false},
                               QStringLiteral("INNER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("AND (IR8AR.USERID=:USERID)"));
    // Both ends are included; a first number above the second selects nobody.
    q.addLine(QStringLiteral("AND (EMPLOYEE.EMP_NO >=:EMPNO1 AND EMPLOYEE.EMP_NO <=:EMPNO2)"));
    q.bind(QStringLiteral("EMPNO1"), options.EmpNo1);
    q.bind(QStringLiteral("EMPNO2"), options.EmpNo2);
    if (parts.gridSelections)
        AddGridSelections(q, options);
    // The supplementary choice wins when both boxes are ticked and visible. When the form does not
    // offer it, its tick is ignored and chkIR8A decides; with neither in force, the type is not
    // restricted.
    if (parts.supplementOnlyChoice && options.CheckBoxSuppOnly.TickedAndVisible())
        q.addLine(QStringLiteral(" AND ( IR8AR.TYPE = 'L'  )"));
    else if (options.chkIR8A.TickedAndVisible())
        q.addLine(QStringLiteral(" AND ( IR8AR.TYPE = 'C'  ) "));
    if (!parts.order.isEmpty())
        q.addLine(parts.order);
}

} // namespace forms
