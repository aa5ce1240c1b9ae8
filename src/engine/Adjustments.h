#pragma once
// The IR8A adjustments a generation run applies after the records are computed: an original or
// amendment run replaces the computed amounts by the summed adjustments of its batch; a final-record
// run rebuilds a record from all of the employee's adjustments, or adds the amendments to it.
#include "Generation.h"
#include "Ir8aRecord.h"

#include <QString>
#include <optional>

class TDataModule3;

enum class AdjustmentRule {
    Replace,  // the adjustment pass of an original or amendment run
    Add,      // the final-record pass
};

// The adjustment amounts (columns of IR8A_ADJ, held under the same names) set on the record column by
// column: R is RoundAmount, F RoundFundAmount. `existing` says whether the record was computed
// before (a replaced record then takes PROFIT as PROFIT_AFTER_2003). Add marks the record "R".
void ApplyAdjustmentColumns(Ir8aRecord& record, const Ir8aRecord& adjustment, AdjustmentRule rule, bool existing,
                            bool roundDown, bool noRoundFund);

// The adjustment pass over the sums of the user's selected employees' adjustments of the run's
// batch (and revision, when above 0; in multi-company mode of the run's company). An amendment
// run's records are all marked "R".
bool ApplyAdjustments(TDataModule3& dm, const std::optional<EmployeeRange>& range, QString* error);

// The final-record pass over every record of the run, and over the user's selected employees with
// original adjustment rows but no record: an employee with an original adjustment gets the record
// rebuilt from all adjustments of the type, any other the amendment sums added.
bool ApplyFinalAdjustments(TDataModule3& dm, const std::optional<EmployeeRange>& range, QString* error);

// The run's adjustment passes in their order: the final pass when a final record was asked for, the
// adjustment pass when the post passes run.
bool ApplyRunAdjustments(TDataModule3& dm, const std::optional<EmployeeRange>& range, QString* error);
