#pragma once
// The one entry of the tax-record generation: every caller (form dialogs, file generators, the API
// console, the record editors, the pay-history run) creates the modules, hands in its options and
// reads the result, the user's IR8AR rows and the Appendix 8A rows. Progress, the stop question and
// the message list go only through the RunFeedback.
#include "common/RunResult.h"

#include <QString>
#include <optional>

class GenerationModules;
class RunFeedback;

struct EmployeeRange {
    QString first;  // employee numbers, compared as keys
    QString last;
};

struct GenerationOptions {
    // Payroll periods of the pay totals; empty: the income year's first and last period.
    QString Period1;
    QString Period2;
    // "O" original, "A" amendment, "Z" final record, or empty for callers that produce no submission.
    QString Batch;
    int Revision = 0;
    bool ExcludeIR21 = true;
    bool RoundDown = true;
    bool NoRoundFund = false;
    bool GlobalZero = false;
    bool RunPostPasses = true;
    bool FormE = false;
    bool MedisaveMode = false;
    // Only these employees (the IR8A form dialog's range, or the one employee of an editor).
    std::optional<EmployeeRange> Employees;
};

struct [[nodiscard]] GenerationResult : RunResult {
    int OriginalCount = 0;
    int AmendmentCount = 0;
    int AdjustmentAsOriginalCount = 0;
    qint16 IR21Count = 0;
    // Negative pay items were logged: an interactive caller shows the negative-amount report when it
    // frees the modules.
    bool NegativeItemsLogged = false;
};

// Runs the generation on modules whose creation succeeded, with the options set on the generation
// module. The whole run is one transaction: it waits for another user's write (up to the
// connection's busy timeout, past which it ends with a "database is busy" error), and a setup
// problem (listed in full before the first employee), a failing statement or a stop confirmed at
// "Terminate processing ?" rolls everything back, so the user's IR8AR rows and the Appendix 8A rows
// are either the complete new set or the previous one; the result then says Error or Cancelled.
GenerationResult RunGeneration(GenerationModules& modules, const GenerationOptions& options, RunFeedback& feedback);

// The run itself, in its order: diagnostic log, pay totals and tables, the user's employees (only
// `range` when given), the first employee loop, the next-year loop, the closing of bonus and CPF,
// the merge, adjustment and totals passes, the message list shown when it holds lines.
GenerationResult RunIR8AGeneration(GenerationModules& modules, const std::optional<EmployeeRange>& range,
                                   RunFeedback& feedback);
