#include "FormQueries.h"

#include "platform/db/Query.h"

namespace forms {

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

void AddGridSelections(db::Query& q, const FormRunOptions& options) {
    AddSelectedCodes(q, QStringLiteral("EMPLOYEE.EMP_NO"), options.SelectedEmployees, QStringLiteral("EMP"));
    AddSelectedCodes(q, QStringLiteral("EMPLOYEE.DEPARTMENT_CODE"), options.SelectedDepartments,
                     QStringLiteral("DEP"));
    AddSelectedCodes(q, QStringLiteral("EMPLOYEE.COST_CENTRE_CODE"), options.SelectedCostCentres,
                     QStringLiteral("CST"));
}

} // namespace forms
