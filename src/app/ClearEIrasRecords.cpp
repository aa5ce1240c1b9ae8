/*
 * Deletes the stored E-IRAS rows of one income year and company for the employees a user has
 * selected, behind a confirmation. The command asks first, runs the deletion, shows the notices it
 * gathered and then words the outcome. The selection is read twice: once as a list, to learn
 * whether it is empty, and again as a subquery inside the delete itself.
 */
#include "app/ClearEIrasRecords.h"

#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/DbHelpers.h"
#include "shell/EmployeeList.h"
#include "shell/FreeTablePassword.h"
#include "shell/UserEmployees.h"
#include "shell/ui/ShowNotices.h"

ClearEIrasOutcome DeleteEIrasRecords(db::Connection& conn, const shell::WorkingContext& context,
                                     shell::Notices& notices)
{
    // Counted first: with nobody selected the deletion must not lose its employee condition.
    db::Query employees(conn);
    QStringList numbers;
    if (!shell::SelectUserEmployeeNumbers(employees, false, context, numbers, notices))
        return ClearEIrasOutcome::Failed;
    if (numbers.isEmpty())
        return ClearEIrasOutcome::NobodySelected;

    db::Query remove(conn);
    // A missing company may be stored as an empty string or as NULL, and = '' does not match NULL,
    // so both are tested.
    remove.addLine(context.SelectedCompany.isEmpty()
                       ? QStringLiteral("delete from E_IRAS WHERE [YEAR]=:YEAR AND (COMPANY_CODE = '' OR COMPANY_CODE IS NULL) ")
                       : QStringLiteral("delete from E_IRAS WHERE [YEAR]=:YEAR AND COMPANY_CODE = :COMPANY_CODE "));
    // The parenthesis stays open here: the appended text must continue this select list, and the
    // last line closes it.
    remove.addLine(QStringLiteral("AND EMPNO IN (SELECT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(remove, context, {true, false});
    remove.addLine(QStringLiteral(")"));
    QVariantMap binds{{QStringLiteral("YEAR"), context.IncomeYear}};
    // Bound under the same condition that put :COMPANY_CODE into the statement; the two must
    // change together.
    if (!context.SelectedCompany.isEmpty())
        binds.insert(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    return shell::ExecSqlWithParams(remove, remove.sql(), shell::SqlExecute, binds, context.WorkFolder, notices)
               ? ClearEIrasOutcome::Deleted
               : ClearEIrasOutcome::Failed;
}

void ClearAllEIrasRecords(db::Connection& conn, const shell::WorkingContext& context)
{
    if (ui::ask(QString::fromLatin1(ClearEIrasQuestion), ui::Buttons::OkCancel, ui::Answer::Cancel,
                ui::Icon::Question, QString::fromLatin1(ClearEIrasCaption)) != ui::Answer::Ok)
        return;
    shell::Notices notices;
    const ClearEIrasOutcome outcome = DeleteEIrasRecords(conn, context, notices);
    shell::ShowNotices(notices);
    switch (outcome) {
    case ClearEIrasOutcome::Deleted:
        ui::showMessage(QStringLiteral("Success"));
        break;
    case ClearEIrasOutcome::NobodySelected:
        ui::showMessage(QString::fromLatin1(ClearEIrasNobodyText));
        break;
    // No message here, as the notices were shown above.
    case ClearEIrasOutcome::Failed:
        break;
    }
}
