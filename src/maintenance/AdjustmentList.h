#pragma once
// The adjustments list "Adjustment Employee Record": the year's IR8A_ADJ rows of the user's
// employees, and the deletion of marked rows that were neither submitted nor tied to a benefits
// amendment.
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
class Query;
}

namespace maintenance {

// In multi-company mode the condition on the selected company (bound as Company_Code); empty and
// null codes are one key. Empty in single-company mode.
QString AdjustmentCompanyCondition(const shell::WorkingContext& context);

// In multi-company mode only the selected company's rows.
bool OpenAdjustmentList(db::Query& query, const shell::WorkingContext& context);

struct AdjustmentKey {
    QString empNo;
    QString batch;  // "O" or "A"
    int revision = 1;
};

// Every row or none, in one transaction. Error with the refusal's text when a row was submitted
// through the API or an amendment has an unsubmitted benefits amendment; nothing is deleted then.
RunResult DeleteAdjustments(db::Connection& connection, const shell::WorkingContext& context, const QList<AdjustmentKey>& rows);

} // namespace maintenance
