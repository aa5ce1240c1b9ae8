#pragma once
// "Progress Indicator": the small window that runs the income-tax format files for the generator
// dialog and shows their progress. It is the run's feedback (label, bar, Cancel with its question),
// owns the run's modules for its lifetime and ends with the error listing or the completion message.
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/ui/ProgressIndicator.h"

class TFormGenIRASTxt : public TProgressIndicator {
    Q_OBJECT
public:
    // Runs the creation: the flags reset, the data module and the generation modules, the year
    // check, every IRAS_ADDR postal code blanked and the user's ERRORLOG rows deleted.
    TFormGenIRASTxt(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr,
                   RunFeedback* runMessages = nullptr);
    ~TFormGenIRASTxt() override;

    void FormCreate();
    // The whole run; the window keeps the result for the dialog. The error listing is printed on the
    // paper the caller names (the main window's paper).
    const IncomeTaxRunResult& GenerateIncomeTaxFiles(IncomeTaxRunOptions options);
    const IncomeTaxRunResult& Result() const { return result_; }

private:
    IncomeTaxRunResult result_;
};

extern TFormGenIRASTxt* FormGenIRASTxt;

inline const QString CompletedProcessMessage = QStringLiteral("-- COMPLETED PROCESS --");
