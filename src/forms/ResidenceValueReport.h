#pragma once
// "Residence Value Report": the generation's text log of the residence values (IRASDIAGNOSTIC, in
// SEQID order) after a generation with the dialog's standard options, previewed at 100 %.
#include "FormDialogRun.h"
#include "FormRunOptions.h"
#include "common/RunResult.h"
#include "platform/report/Report.h"

class ResidenceValueReport {
public:
    ResidenceValueReport();
    ResidenceValueReport(const ResidenceValueReport&) = delete;
    ResidenceValueReport& operator=(const ResidenceValueReport&) = delete;

    // The log's lines, in SEQID order.
    RunResult Open(db::Connection& connection);

    report::Layout ppReport1;

private:
    report::MemoryDataSource rows_;
};

// PrintResidenceValueReport: the generation of the range (no mode switches, counts not shown), then
// the report's preview; a failed generation ends it with the engine's message.
RunResult PrintResidenceValueReport(db::Connection& connection, const shell::WorkingContext& context,
                                    const FormRunOptions& options, const GenerationRunner& generate,
                                    RunFeedback& feedback);
