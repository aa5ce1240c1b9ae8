#pragma once
// "Generate IRAS API": the window of the API batch preparation. It owns the data modules of the
// preparation for its lifetime, is the preparation's feedback (label, bar, Cancel with its
// question) and ends with its status text.
#include "submission/ApiBatchPlan.h"
#include "submission/ui/RunProgressWindow.h"

class TFormGenIRASAPI : public RunProgressWindow {
    Q_OBJECT
public:
    // Runs FormCreate; the form becomes FormGenIRASAPI.
    TFormGenIRASAPI(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr,
                   RunFeedback* runMessages = nullptr);
    ~TFormGenIRASAPI() override;

    // The data modules, the year warning, the postal codes blanked and the user's error log cleared.
    void FormCreate();
    [[nodiscard]] ApiPlanResult PrepareBatches(const QString& kind);

    QString PlanBatchInd = QStringLiteral("O");
    bool PlanExcludeIR21 = true;
    int PlanRevision = 1;
    // Set by "&Cancel": a stop is asked for at the next employee.
    bool CancelRequested = false;

protected:
    bool& CancelFlag() override { return CancelRequested; }
};

extern TFormGenIRASAPI* FormGenIRASAPI;
