#include "FormQueries.h"

#include "platform/db/Query.h"
#include "platform/report/MemoryDataSource.h"

namespace forms {

QVariantMap ReadFirstRow(db::Connection& connection, const QString& sql, const QVariantMap& binds) {
    db::Query q(connection);
    q.setSql(sql);
    q.bindAll(binds);
    QVariantMap row;
    if (!q.open() || q.eof())
        return row;
    for (const QString& field : q.fieldNames())
        row.insert(field.toUpper(), q.value(field));
    return row;
}

RunResult LoadRows(db::Query& q, report::MemoryDataSource& into) {
    into.clear();
    if (!q.open())
        return RunResult::Failure(q.lastError());
    QStringList fields;
    for (const QString& f : q.fieldNames())
        fields << f.toUpper();
    into.setFields(fields);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        QVariantList values;
        for (int i = 0; i < fields.size(); ++i)
            values << q.value(i);
        into.addRow(values);
    }
    into.first();
    return RunResult::Success();
}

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
