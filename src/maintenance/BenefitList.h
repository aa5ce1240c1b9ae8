#pragma once
// The benefits-in-kind list: one line per employee with an Appendix 8A record (IRDX8A, first
// address) of the income year and document, and the deletion of marked records that were not
// submitted through the API.
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
class Query;
}

namespace maintenance {

// The user's employees with a first-address record of the year and document ("O" or "A"), ordered
// by employee; the record's company, revision, submission date and Recordid with them.
bool OpenBenefitList(db::Query& query, const shell::WorkingContext& context, const QString& document);

struct BenefitListKey {
    QString empNo;
    QString company;  // the record's; looked at in multi-company mode only
    int revision = 1;
};

// Every row or none, in one transaction: both addresses of each record go, and for an amendment the
// value in kind of its unsubmitted adjustment row is set back to 0. Error with
// "Fail to delete the records as one of it had been submitted to IRAS API." when a row has no
// unsubmitted record; nothing is deleted then.
RunResult DeleteBenefitRecords(db::Connection& connection, const shell::WorkingContext& context, const QString& document,
                               const QList<BenefitListKey>& rows);

} // namespace maintenance
