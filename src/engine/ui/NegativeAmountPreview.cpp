/*
 * Loads the negative pay item report for the context's user and previews it, or shows the load
 * error; without logged items it returns before touching the database.
 */
#include "engine/ui/NegativeAmountPreview.h"

#include "engine/NegativeAmountReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"

void OfferNegativeAmountReport(db::Connection& conn, const shell::WorkingContext& context, bool negativeItemsLogged)
{
    if (!negativeItemsLogged)
        return;
    NegativeAmountReport negative;
    QString error;
    if (negative.Load(conn, context.UserId, context.CompanyName, &error))
        report::preview(negative.ppReportRPT);
    else
        ui::showError(error);
}
