/*
 * Runs the pick of a stored selection from start to finish: reads the list, shows it in a
 * LookupDialog, hands the chosen code and description to ApplyQuerySelection and reports the
 * result. Each early exit returns a default outcome.
 */
#include "shell/ui/QuerySelectionDialog.h"

#include "platform/ui/QtUi.h"
#include "shell/ui/LookupDialog.h"

namespace shell {

QuerySelectionOutcome QueryClick(db::Connection& conn, WorkingContext& context)
{
    db::Query headers(conn);
    headers.setSql(QStringLiteral("SELECT CODE, DESCRIPTION FROM QUERYHD ORDER BY CODE"));
    if (!headers.open()) {
        ui::showError(headers.lastError());
        return {};
    }
    // Cleared after the list has opened but before the dialog shows: a failed read keeps the old
    // filters, while Cancel leaves them empty.
    context.QueryFilter.clear();
    context.SelectionFilter.clear();
    LookupDialog dialog(QStringLiteral("Query Selection"));
    dialog.load(headers, {{QStringLiteral("CODE"), 8, QStringLiteral("CODE")},
                          {QStringLiteral("DESCRIPTION"), 30, QStringLiteral("DESCRIPTION")}});
    if (ui::execDialog(dialog) != QDialog::Accepted)
        return {};
    const QString code = dialog.text(QStringLiteral("CODE")).trimmed();
    // The code is empty when the list had no rows to highlight, so OK then acts like Cancel.
    if (code.isEmpty())
        return {};
    QuerySelectionOutcome outcome =
        ApplyQuerySelection(conn, context, code, dialog.text(QStringLiteral("DESCRIPTION")).trimmed());
    if (!outcome.error.isEmpty())
        ui::showError(outcome.error);
    if (!outcome.sqlNotice.isEmpty())
        ui::showMessage(outcome.sqlNotice);
    return outcome;
}

} // namespace shell
