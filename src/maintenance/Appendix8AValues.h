#pragma once
// The values the benefits editor derives on an Appendix 8A record, through the engine's own
// functions so that the editor and a generation count the same.
#include "common/Currency.h"
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

namespace db {
class Connection;
class PreparedQueries;
}

namespace maintenance {

// "Calculate" and "&Save" on one address's record (columns by their IRDX8A names): RESIDENCE_VALUE,
// and FURNITURE_VALUE when the employer's annual value is shared out; a furniture-rent record keeps
// its stored furniture value. Nothing changes while the address's "Overwrite?" is ticked.
void RecomputeResidence(QVariantMap& record, bool overwrite, int daysInYear);

// The value in kind a generation counts for an amendment's records (the first address first) as
// they stand after "&Save" recomputed them: the first record's benefits (and HOME_LEAVE_PASSAGE when
// the table has the column), each record's furniture items, and the residence value of each record
// that has sharers.
Currency ComputeValueInKindTotal(const QList<QVariantMap>& records, bool hasHomeLeaveColumn);

// Writes the total into the amendment adjustment row of the employee and revision (in
// multi-company mode of the company), adding the row when there is none. A row submitted through
// the API is never changed: the save is refused. The caller holds the transaction.
RunResult PostValueInKindAdjustment(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                    int revision, const QString& company, Currency total);

struct [[nodiscard]] BenefitRevision : RunResult {
    int RecordRevision = 1;  // the editor's revision: it keys the records and the adjustment row
    int RowRevision = 1;     // the new record's own Revision: 1 for an original document
};

// The revision of a new benefits record of the document ("O" or "A"): from the employee's
// IR8A_ADJ rows of that batch (in multi-company mode of the company), 1 when there are none, their
// highest revision while it is unsubmitted, else the one after it.
BenefitRevision NewBenefitRevision(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                   const QString& document, const QString& company);
BenefitRevision NewBenefitRevision(db::PreparedQueries& queries, const shell::WorkingContext& context, const QString& empNo,
                                   const QString& document, const QString& company);

// The facts of the revision rule over an employee's rows of the batch.
struct BenefitRevisionFacts {
    qint64 Rows = 0;
    int Highest = 0;  // the highest revision; 0 when no row has one
    qint64 OpenAtHighest = 0;  // unsubmitted rows of the highest revision
};

// Every employee's facts of one batch, read at once: a run over many employees that changes no
// IR8A_ADJ row asks Revision instead of NewBenefitRevision, with the same answer.
struct [[nodiscard]] BenefitRevisions : RunResult {
    QString Document;
    bool MultiCompany = false;
    QHash<QString, BenefitRevisionFacts> Facts;  // by employee and, in multi-company mode, company
    BenefitRevision Revision(const QString& empNo, const QString& company) const;
};
BenefitRevisions ReadBenefitRevisions(db::Connection& connection, const shell::WorkingContext& context, const QString& document);

} // namespace maintenance
