#pragma once
// The rules of the IR8A adjustment editor that need no window: the amounts taken over from a
// computed or submitted record, the employee's record accepted through the API, the computed record
// of one employee, and the revision with which a new row is stored.
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class RunFeedback;

namespace db {
class Connection;
class Query;
}

namespace maintenance {

// The employee number with which the list asks for a new row.
inline const QString NewAdjustmentMarker = QStringLiteral("New@@");

// The 23 amount columns of the editor's page, in the page's order.
QStringList AdjustmentAmountColumns();

// "B" (a further amendment) is stored as "A"; the other indicators as they are.
QString StoredBatch(const QString& indicator);

// The values to put into the adjustment row from a computed (IR8AR) or submitted (IRASAPI_DTL) row:
// GRATUITYAMT leaves compensation for loss of office (GRATUITY2) out, PROFIT_AFTER_2003 is the
// source's PROFIT, and NSPAMT only when asked.
QVariantMap AdjustmentCopy(const std::function<QVariant(const QString&)>& source, bool withNsp);

// The editor's employee list: the user's employees under the working context's filters that were
// paid in the income year (or never), or only `empNo` when given; columns EMP_NO, EMP_NAME,
// LAST_PAYMENT_DATE, TERMINATION_DATE, HIRED_DATE.
void PrepareAdjustmentEmployeeQuery(db::Query& query, const shell::WorkingContext& context, const QString& empNo = {});

// Companies in which the employee has pay history in the income year.
QStringList AdjustmentCompanies(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                QString* error);

struct [[nodiscard]] AmountsResult : RunResult {
    std::optional<QVariantMap> Amounts;  // nothing when there is no such record
    bool NegativeItemsLogged = false;    // the generation logged negative pay items for its report
};

// The first row of the employee's record of this batch indicator and year type that IRAS accepted
// through the API (in multi-company mode of the selected company), as adjustment values without
// NSPAMT.
AmountsResult LoadIRASAPISubmittedOrginalRecord(db::Connection& connection, const shell::WorkingContext& context,
                                                const QString& empNo, const QString& yearType, const QString& indicator);

// Runs the generation for the one employee (no merge and adjustment passes, no round-down, fund
// amounts unrounded, revision 1, the batch as stored) and returns the adjustment values of its
// current-year record, NSPAMT included; nothing when the run gave the employee no record. The user's
// IR8AR rows are deleted afterwards whatever the run's end. An engine that cannot be created, a
// cancelled or failed run give its message and no amounts.
AmountsResult PopulateFromGeneration(db::Connection& connection, const shell::WorkingContext& context,
                                     const QString& empNo, const QString& storedBatch, RunFeedback& feedback);

// The rows that are one employee's adjustment record of a stored batch and year type (in
// multi-company mode of the selected company): the editor's new row is stored only while no other
// user has made one of them since the editor began it.
struct AdjustmentRecordRows {
    QString Condition;
    QVariantMap Binds;
};
AdjustmentRecordRows AdjustmentRecordKey(const shell::WorkingContext& context, const QString& empNo,
                                         const QString& storedBatch, const QString& yearType);

struct [[nodiscard]] NewAdjustmentRevision : RunResult {
    // Set: store the row with this revision and Recordid 0, and show the saved revision afterwards.
    std::optional<int> Revision;
};

// The revision of a new row about to be stored (`inserting`: not stored yet). An original is
// refused when the employee's original was submitted through the API.
NewAdjustmentRevision DecideNewAdjustmentRevision(db::Connection& connection, const shell::WorkingContext& context,
                                                  const QString& empNo, const QString& storedBatch, bool inserting);

} // namespace maintenance
