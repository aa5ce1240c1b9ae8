#pragma once
// "Progress Indicator": the small window that runs the income-tax format files for the generator
// dialog and shows their progress. It is the run's feedback (label, bar, Cancel with its question),
// owns the run's modules for its lifetime and ends with the error listing or the completion message.
#include "common/RunFeedback.h"
#include "platform/report/Report.h"
#include "shell/ShellRunFeedback.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormGenIRASTxt : public QDialog, public RunFeedback {
    Q_OBJECT
public:
    // Runs the creation: the flags reset, the data module and the generation modules, the year
    // check, every IRAS_ADDR postal code blanked and the user's ERRORLOG rows deleted.
    TFormGenIRASTxt(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormGenIRASTxt() override;

    void FormCreate();
    // The whole run; the window keeps the result for the dialog. The error listing is printed on the
    // paper the caller names (the main window's paper).
    const IncomeTaxRunResult& GenerateIncomeTaxFiles(IncomeTaxRunOptions options);
    const IncomeTaxRunResult& Result() const { return result_; }
    // "&Close" closes the window; "&Cancel" sets Cancelled.
    void Button1Click();
    // The error listing of the user's ERRORLOG rows: built over the rows as they are now.
    report::Layout& ErrorListing();

    // RunFeedback: the label, the bar and the cancel question, once per employee.
    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    [[nodiscard]] bool StepProgress() override;
    void EndProgress() override;
    void ClearMessages() override;
    void AddMessage(const QString& line) override;
    void ShowMessages(const QString& title) override;
    QStringList Messages() const override;

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    bool Cancelled = false;
    QString PaperName;
    // A failure of the creation's statements, which the run then reports.
    QString CreationError;

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
    ShellRunFeedback messages_;
    std::unique_ptr<TDataModule4> dataModule4_;
    std::unique_ptr<GenerationModules> modules_;
    std::unique_ptr<IncomeTaxErrorLog> log_;
    IncomeTaxRunResult result_;
    report::MemoryDataSource logRows_;
    report::Layout ppReport1;
};

extern TFormGenIRASTxt* FormGenIRASTxt;

inline const QString CompletedProcessMessage = QStringLiteral("-- COMPLETED PROCESS --");
