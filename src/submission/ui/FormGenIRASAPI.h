#pragma once
// "Generate IRAS API": the window of the API batch preparation. It owns the data modules of the
// preparation for its lifetime, is the preparation's feedback (label, bar, Cancel with its
// question) and ends with its status text.
#include "common/RunFeedback.h"
#include "shell/ShellRunFeedback.h"
#include "submission/ApiBatchPlan.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class GenerationModules;
class TDataModule4;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormGenIRASAPI : public QDialog, public RunFeedback {
    Q_OBJECT
public:
    // Runs FormCreate; the form becomes FormGenIRASAPI.
    TFormGenIRASAPI(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormGenIRASAPI() override;

    // The data modules, the year warning, the postal codes blanked and the user's error log cleared.
    void FormCreate();
    [[nodiscard]] ApiPlanResult PrepareBatches(const QString& kind);
    // "&Cancel" asks for a stop at the next employee; "&Close" closes the window.
    void Button1Click();

    QString PlanBatchInd = QStringLiteral("O");
    bool PlanExcludeIR21 = true;
    int PlanRevision = 1;
    bool CancelRequested = false;
    QString CreationError;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;

    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    [[nodiscard]] bool StepProgress() override;
    void EndProgress() override;
    void ClearMessages() override;
    void AddMessage(const QString& line) override;
    void ShowMessages(const QString& title) override;
    QStringList Messages() const override;

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
    ShellRunFeedback messages_;
    std::unique_ptr<TDataModule4> dataModule4_;
    std::unique_ptr<GenerationModules> modules_;
};

extern TFormGenIRASAPI* FormGenIRASAPI;
