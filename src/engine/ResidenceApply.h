#pragma once
// The residence values of one employee's Appendix 8A rows as a generation run takes them: computed
// and written back into the rows when the payroll parameters say so, otherwise read as stored, and
// added to the benefits in kind of the employee's income-year record.
#include "Appendix8AStore.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Connection;
}
struct Ir8aRecord;
class RunFeedback;
class TDataModule3;

struct ResidenceOptions {
    bool computeResidence = true;  // PAYPARA.COMPUTE_RESIDENCE "T"
    int daysInYear = 365;
    bool finalRun = false;         // a final-record run also counts the amendment main row's contributions
};

struct ResidenceRow;
// The residence columns of an IRDX8A row.
ResidenceRow ResidenceRowOf(const Appendix8ARow& row);

// COMPUTE_RESIDENCE of the first PAYPARA row is "T".
bool ReadComputeResidence(db::Connection& conn, bool* compute, QString* error);

// Adds the residence value of each of the employee's rows of the store's document (rows shared by
// nobody are left out) to the record's VALUEINKIND; a computed value is written back with OVERWRITE
// off, a row whose OVERWRITE is ticked keeps the value the user entered. When the main row holds a
// residence value, TOTAL is rebuilt from the record and the main row's contributions. Rows that
// cannot be valued are reported in `messages`; false only when a statement fails.
bool ApplyResidenceValues(db::Connection& conn, Appendix8AStore& store, Ir8aRecord& record,
                          const ResidenceOptions& options, QStringList& messages, QString* error);

// The run's options: COMPUTE_RESIDENCE read once, the year's days and the final-record flag of `dm`.
bool ReadRunResidenceOptions(TDataModule3& dm, ResidenceOptions& options, QString* error);

// The run's call for one employee on the employee's TYPE "C" record, with the messages going to the
// run's message list.
bool ApplyEmployeeResidence(TDataModule3& dm, Appendix8AStore& store, const ResidenceOptions& options,
                            Ir8aRecord& record, RunFeedback& feedback, QString* error);
