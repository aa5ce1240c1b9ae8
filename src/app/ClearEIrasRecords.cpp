#include "app/ClearEIrasRecords.h"

#include "platform/db/Db.h"
#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/DbHelpers.h"
#include "shell/EmployeeList.h"

bool DeleteEIrasRecords(db::Connection& conn, const shell::WorkingContext& context)
{
    db::Query employees(conn);
    QStringList numbers;
    if (!shell::SelectUserEmployeeNumbers(employees, false, context, numbers))
        return false;

    QVariantMap binds{{QStringLiteral("YEAR"), context.IncomeYear}};
    QString sql = context.SelectedCompany.isEmpty()
                      ? QStringLiteral("delete from E_IRAS WHERE [YEAR]=:YEAR AND (COMPANY_CODE = '' OR COMPANY_CODE IS NULL) ")
                      : QStringLiteral("delete from E_IRAS WHERE [YEAR]=:YEAR AND COMPANY_CODE = :COMPANY_CODE ");
    if (!context.SelectedCompany.isEmpty())
        binds.insert(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    if (!numbers.isEmpty()) {
        QVariantList values;
        for (const QString& n : numbers)
            values << n;
        sql += QStringLiteral(" AND EMPNO IN (") + db::inListPlaceholders(QStringLiteral("EMP"), values, binds) +
               QLatin1Char(')');
    }
    db::Query remove(conn);
    return shell::ExecSqlWithParams(remove, sql, shell::SqlExecute, binds);
}

void ClearAllEIrasRecords(db::Connection& conn, const shell::WorkingContext& context)
{
    if (ui::ask(QString::fromLatin1(ClearEIrasQuestion), ui::Buttons::OkCancel, ui::Answer::Cancel,
                ui::Icon::Question, QString::fromLatin1(ClearEIrasCaption)) != ui::Answer::Ok)
        return;
    if (DeleteEIrasRecords(conn, context))
        ui::showMessage(QStringLiteral("Success"));
}
