#pragma once
// The report steps of the IR8A form dialog's runs, by step: each report form registers its entries,
// and a run looks its step up here. Tests build a factory of their own with doubles.
#include "FormModes.h"
#include "FormRunOptions.h"
#include "common/RunResult.h"

#include <functional>
#include <map>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;
class PdfRunDiagnostics;

struct ReportStepInput {
    db::Connection& connection;
    const shell::WorkingContext& context;
    const FormRunOptions& options;
    RunFeedback& feedback;
    PdfRunDiagnostics* diagnostics = nullptr; // the support account's windows of the PDF runs
};

struct [[nodiscard]] ReportStepResult : RunResult {
    int Documents = 0; // pages or PDFs the step produced
    QString ExcelFile; // a workbook the step wrote, for the caller to open with the spreadsheet program

    static ReportStepResult From(const RunResult& r, int documents = 0) {
        ReportStepResult out;
        static_cast<RunResult&>(out) = r;
        out.Documents = documents;
        return out;
    }
};

using ReportStepFunction = std::function<ReportStepResult(const ReportStepInput&)>;

class ReportStepFactory {
public:
    // `modes`, when given, names the report modes the step serves so far (a step shared by several
    // layouts whose other layouts are not built yet).
    void Register(ReportStep step, ReportStepFunction function, std::function<bool(int mode)> modes = {});
    bool Has(ReportStep step) const;
    // The step is registered and serves the mode.
    bool Supports(ReportStep step, int mode) const;
    // Runs the step; an Error when nothing is registered for it.
    ReportStepResult Run(ReportStep step, const ReportStepInput& input) const;

    // The program's factory, holding every report form built so far.
    static ReportStepFactory& Default();

private:
    std::map<ReportStep, ReportStepFunction> steps_;
    std::map<ReportStep, std::function<bool(int)>> modes_;
};
