/*
 * Runs the commands that change or use the current employee selection, linking their dialogs to
 * the working context and reporting database errors to the user.
 */
#include "shell/main/SelectionCommands.h"

#include "platform/ui/Ui.h"
#include "shell/core/LookupDialog.h"
#include "shell/core/SelectedEmployees.h"
#include "shell/main/FormACQuery.h"

QString RecountEmpSize(db::Connection& conn, const shell::WorkingContext& context)
{
    int count = 0;
    QString error;
    // A failed count shows its error and still gives a text, built from whatever count holds.
    if (!shell::CountSelectedEmployees(conn, context, &count, &error))
        ui::showError(error);
    return shell::EmpSizeText(count);
}

SelectionCommandResult RunAdhocQuery(db::Connection& conn, shell::WorkingContext& context)
{
    SelectionCommandResult result;
    TFormACQuery form(conn, context);
    ui::execDialog(form);
    // With any other Tag the result goes back as it was constructed.
    if (form.Tag != 99)
        return result;
    result.selectionChanged = true;
    result.statusQuery = form.StatusText;
    // Recounts after the dialog, which works on the same context and can change its filters.
    result.statusEmpSize = RecountEmpSize(conn, context);
    return result;
}

void RunQuickSearchByNric(db::Connection& conn, const shell::WorkingContext& context)
{
    db::Query query(conn);
    if (!shell::OpenNricSearch(query, context)) {
        ui::showError(query.lastError());
        return;
    }
    shell::LookupDialog dialog(QStringLiteral("Quick Search By NRIC"));
    dialog.load(query);
    ui::execDialog(dialog);
}
