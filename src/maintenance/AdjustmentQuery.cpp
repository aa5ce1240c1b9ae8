/*
 * Fills the adjustment page's row with the amounts generated for one employee and posts it.
 * RunAdjustmentQuery generates first, so a failed or empty generation leaves the record set
 * untouched. It then adds a row if there is none, copies the amounts, applies the page's choices
 * and posts.
 */
#include "maintenance/AdjustmentQuery.h"

#include "maintenance/AdjustmentEditor.h"
#include "platform/db/RecordSet.h"

namespace maintenance {

namespace {

// The page copies what the generation's record holds of these; LIPD and NSPAMT are not on it.
const char* const QueriedColumns[] = {
    "GROSSWAGE", "BONUS",     "ENTERAMT",  "TRANSAMT",  "OTHERAMT",  "FUNDAMT", "MOSQ",
    "COMMISSIONAMT", "VALUEINKIND", "VARIANCE", "PENSIONAMT", "DIRECTORFEE", "GRATUITY1", "GRATUITY2",
    "GRATUITY3", "GRATUITY4", "GRATUITY5", "GRATUITYAMT", "PROFIT", "PROFIT_BEFORE_2003", "PROFIT_AFTER_2003",
    "CPFEE",     "TOTAL",
};

} // namespace

// Type "C" and batch "A" are only starting values; ApplyAdjustmentPageChoices can replace them
// while the row is still being inserted.
void FillNewAdjustmentRow(db::RecordSet& rows, const QString& empNo, const shell::WorkingContext& context)
{
    rows.setValue(QStringLiteral("EMPCODE"), empNo);
    rows.setValue(QStringLiteral("IRYEAR"), context.IncomeYear);
    rows.setValue(QStringLiteral("TYPE"), QStringLiteral("C"));
    rows.setValue(QStringLiteral("BATCH_IND"), QStringLiteral("A"));
}

void ApplyAdjustmentPageChoices(db::RecordSet& rows, const AdjustmentPageChoices& choices)
{
    // Type and batch are part of the key by which an adjustment is found, so a row already stored
    // keeps its own.
    if (rows.state() != db::RecordSet::State::Insert)
        return;
    rows.setValue(QStringLiteral("TYPE"), choices.Type);
    rows.setValue(QStringLiteral("BATCH_IND"), choices.Batch);
}

RunResult RunAdjustmentQuery(db::Connection& connection, const shell::WorkingContext& context, db::RecordSet& rows,
                             const QString& empNo, const AdjustmentPageChoices& choices, RunFeedback& feedback)
{
    // The IR8A form dialog that runs the generation is never shown, so it keeps its preset batch,
    // "Original", whatever the page's row is.
    const AmountsResult generated = PopulateFromGeneration(connection, context, empNo, QStringLiteral("O"), feedback);
    if (!generated.IsOk() || !generated.Amounts)
        return {generated.Status, generated.Message, generated.Lines};
    // A row the page is already inserting is used as it is; a second append would start another
    // one.
    const bool added = rows.recordCount() == 0 && rows.state() != db::RecordSet::State::Insert;
    if (added) {
        if (!rows.append())
            return RunResult::Failure(rows.lastError());
        FillNewAdjustmentRow(rows, empNo, context);
    }
    for (const char* column : QueriedColumns) {
        if (!rows.setValue(QLatin1String(column), generated.Amounts->value(QLatin1String(column)))) {
            const QString error = rows.lastError();
            // Only a row appended by this call is taken back; one that was there before stays with
            // the values set so far. The error is copied first because cancel() works on the same
            // record set.
            if (added)
                rows.cancel();
            return RunResult::Failure(error);
        }
    }
    // Must follow the append, whose preset batch "A" would otherwise stand in place of the page's
    // choice.
    ApplyAdjustmentPageChoices(rows, choices);
    if (!rows.post()) {
        const QString error = rows.lastError();
        rows.cancel();
        return RunResult::Failure(error);
    }
    RunResult result;
    result.Lines = generated.Lines;
    return result;
}

} // namespace maintenance
