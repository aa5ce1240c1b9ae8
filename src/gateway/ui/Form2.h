#pragma once
// The gateway run's "Progress Indicator": created for one Generate of the Crimson Logic dialog, it
// owns the run's modules, drives the gateway run as its feedback and ends with the error listing,
// the error or the completion message.
#include "gateway/GenerateCrimsonLogicFiles.h"
#include "submission/ui/ProgressIndicator.h"

class TForm2 : public TProgressIndicator {
    Q_OBJECT
public:
    // Runs FormCreate; the window becomes Form2.
    TForm2(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TForm2() override;

    // The run's creation (TProgressIndicator::CreateRun).
    void FormCreate();
    // The run with the options' files; `fundName` is the fund box's text when not its first choice.
    const gateway::CrimsonLogicRunResult& GenerateCrimsonLogicFiles(IncomeTaxRunOptions options, const QString& fundName);
    const gateway::CrimsonLogicRunResult& Result() const { return result_; }

    // The amendment revision chosen in the dialog; 1 for "Original".
    int Revision = 0;
private:
    gateway::CrimsonLogicRunResult result_;
};

extern TForm2* Form2;
