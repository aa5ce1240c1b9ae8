#pragma once
// "Progress Indicator": the small window a file-generator dialog shows while its run writes, in
// place of the shared progress window. It owns the run's modules for its lifetime, is the run's
// feedback (label, bar, Cancel with its question) and prints the "IRASLINE ERROR LISTING" of the
// user's ERRORLOG rows.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "platform/report/Report.h"
#include "shell/ShellRunFeedback.h"
#include "submission/IncomeTaxErrorLog.h"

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

class TProgressIndicator : public QDialog, public RunFeedback {
    Q_OBJECT
public:
    TProgressIndicator(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TProgressIndicator() override;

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
    // The paper of the error listing (the main window's paper).
    QString PaperName;
    // A failure of the creation's statements, which the run then reports.
    QString CreationError;

signals:
    // Every text the label shows, in order.
    void progressTextChanged(const QString& text);

protected:
    // The creation of a run: the flags reset, the data module and the generation modules, the year
    // check ("DataBase Year not defined !", the run goes on), every IRAS_ADDR postal code blanked and
    // the user's ERRORLOG rows deleted.
    void CreateRun();
    // The outcome of a run the creation's failure keeps from starting.
    template <typename Result>
    Result CreationFailure() const
    {
        Result result;
        result.Status = RunStatus::Error;
        result.Message = CreationError;
        result.FinalLabel = CreationError;
        return result;
    }
    // The run is over: its last text, the button turned to "&Close", the window hidden.
    void EndRun(const QString& finalLabel);
    // Previews the error listing.
    void PreviewErrorListing();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    // The feedback of the modules the window creates (their own messages and progress).
    ShellRunFeedback messages_;
    std::unique_ptr<TDataModule4> dataModule4_;
    std::unique_ptr<GenerationModules> modules_;
    std::unique_ptr<IncomeTaxErrorLog> log_;

private:
    report::MemoryDataSource logRows_;
    report::Layout ppReport1;
};
