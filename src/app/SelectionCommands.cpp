/*
 * Runs the dialogs that choose employees or a company and hands the caller the texts to display
 * afterwards. A command opens its dialog on the given connection and context, then fills a
 * SelectionCommandResult with what changed; fields it does not reach keep their defaults. Where
 * the employee selection may have changed, the count is taken afresh through RecountEmpSize(). The
 * NRIC search only displays rows and returns nothing.
 */
#include "app/SelectionCommands.h"

#include "platform/ui/QtUi.h"
#include "shell/CompanySelection.h"
#include "shell/ui/LookupDialog.h"
#include "shell/ui/ShowNotices.h"
#include "shell/SelectedEmployees.h"
#include "app/FormACQuery.h"
#include "app/FormQuery.h"

#include <QTableWidget>

// A failed count is shown but does not stop the caller: the size text is still built from n, which
// starts at 0.
QString RecountEmpSize(db::Connection& conn, const shell::WorkingContext& context, int* count)
{
    int n = 0;
    QString error;
    if (!shell::CountSelectedEmployees(conn, context, &n, &error))
        ui::showError(error);
    // count may be null when only the text is wanted.
    if (count)
        *count = n;
    return shell::EmpSizeText(n);
}

// A non-empty StatusText means that the selection changed. The count is taken either way, so
// statusEmpSize is filled even when no query was made.
SelectionCommandResult RunQueryGenerator(db::Connection& conn, shell::WorkingContext& context)
{
    SelectionCommandResult result;
    {
        // The inner block destroys the form before the recount starts.
        TFormQuery form(conn, context);
        form.FormShow();
        ui::execDialog(form);
        result.selectionChanged = !form.StatusText.isEmpty();
        result.statusQuery = form.StatusText;
    }
    result.statusEmpSize = RecountEmpSize(conn, context, &result.employeeCount);
    return result;
}

SelectionCommandResult RunAdhocQuery(db::Connection& conn, shell::WorkingContext& context)
{
    SelectionCommandResult result;
    TFormACQuery form(conn, context);
    ui::execDialog(form);
    // The form reports a completed query through Tag 99. With another value the result goes back
    // at its defaults, without a recount.
    if (form.Tag != 99)
        return result;
    result.selectionChanged = true;
    result.statusQuery = form.StatusText;
    result.statusEmpSize = RecountEmpSize(conn, context, &result.employeeCount);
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

namespace {

const QString ParameterNotDefined = QStringLiteral("IRAS Parameter not defined!. Please update the setup.");

} // namespace

// Repeats until the chosen company has its IRAS parameter or there is nothing more to ask. A round
// rereads PAYPARA2, applies the choice and checks the parameter; runParameters gives the user one
// chance per round to define it. The result lives outside the loop, so a failed read in a later
// round still returns what the earlier round applied.
SelectionCommandResult RunSelectCompany(db::Connection& conn, shell::WorkingContext& context,
                                        const std::function<void()>& runParameters)
{
    SelectionCommandResult result;
    if (!context.MultiCompany)
        return result;
    for (;;) {
        db::Query companies(conn);
        companies.setSql(QStringLiteral("SELECT CODE, COMPANY, CO_REG FROM PAYPARA2 ORDER BY CODE"));
        if (!companies.open()) {
            ui::showError(companies.lastError());
            return result;
        }
        shell::LookupDialog dialog(QStringLiteral("Select Company"));
        dialog.load(companies, {{QStringLiteral("CODE"), 8, QStringLiteral("CODE")},
                                {QStringLiteral("COMPANY"), 40, QStringLiteral("Company")}});
        std::optional<shell::PayCompanyRow> chosen;
        // currentRow() is -1 when no row is marked, as in an empty list; accepting then counts as
        // no choice, like Cancel.
        if (ui::execDialog(dialog) == QDialog::Accepted && dialog.Grid->currentRow() >= 0)
            chosen = shell::PayCompanyRow{dialog.text(QStringLiteral("CODE")), dialog.text(QStringLiteral("COMPANY")),
                                          dialog.text(QStringLiteral("CO_REG"))};
        // Called with an empty chosen too, so leaving the dialog is passed on as no choice and
        // still sets selectionChanged.
        shell::CompanySelectionOutcome outcome = shell::ApplyCompanySelection(conn, context, chosen);
        shell::ShowNotices(outcome.notices);
        result.selectionChanged = true;
        result.caption = outcome.caption;
        result.statusEmpSize = RecountEmpSize(conn, context, &result.employeeCount);
        result.statusCoReg = shell::SetCoReg(conn, context, outcome.rememberedCoReg);
        // Without a registration number there is no parameter to look up.
        if (outcome.rememberedCoReg.isEmpty())
            return result;
        shell::IrasParameterState state = shell::CheckIrasParameter(conn, context.IncomeYear, context.CoReg);
        if (state == shell::IrasParameterState::Defined)
            return result;
        ui::showMessage(ParameterNotDefined);
        if (runParameters)
            runParameters();
        // Only Missing starts another round; any other state ends the command.
        if (shell::CheckIrasParameter(conn, context.IncomeYear, context.CoReg) != shell::IrasParameterState::Missing)
            return result;
        ui::showMessage(QStringLiteral("IRAS parameter still not defined! Select other company to proceed? "));
    }
}

// Sets only the registration number text; no recount is made. Cancel, or no marked row, returns
// before SetCoReg() is reached.
SelectionCommandResult RunParameterCompanySelection(db::Connection& conn, shell::WorkingContext& context)
{
    SelectionCommandResult result;
    db::Query para(conn);
    para.setSql(QStringLiteral("SELECT * FROM IR8APARA WHERE \"YEAR\" = :YEAR ORDER BY \"YEAR\", CO_REG, COMPANY_CODE"));
    para.bind(QStringLiteral("YEAR"), context.IncomeYear);
    if (!para.open()) {
        ui::showError(para.lastError());
        return result;
    }
    shell::LookupDialog dialog(QStringLiteral("Parameter - Company Selection"));
    dialog.load(para, {{QStringLiteral("CO_REG"), 20, QStringLiteral("Co Registration No")},
                       {QStringLiteral("COMPANY"), 40, QStringLiteral("Company")}});
    if (ui::execDialog(dialog) != QDialog::Accepted || dialog.Grid->currentRow() < 0)
        return result;
    result.statusCoReg = shell::SetCoReg(conn, context, dialog.text(QStringLiteral("CO_REG")));
    return result;
}
