#pragma once
// "Progress Indicator": the small window a file-generator dialog shows while its run writes, in
// place of the shared progress window. It owns the run's modules for its lifetime, is the run's
// feedback (label, bar, Cancel with its question) and prints the "IRASLINE ERROR LISTING" of the
// user's ERRORLOG rows.
#include "common/RunResult.h"
#include "platform/report/Report.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/ui/RunProgressWindow.h"

class TProgressIndicator : public RunProgressWindow {
    Q_OBJECT
public:
    TProgressIndicator(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr,
                      RunFeedback* runMessages = nullptr);
    ~TProgressIndicator() override;

    // The error listing of the user's ERRORLOG rows: built over the rows as they are now.
    report::Layout& ErrorListing();

    // The label's text, told to progressTextChanged too.
    void SetProgressText(const QString& text) override;

    // Set by "&Cancel": a stop is asked for at the next employee.
    bool Cancelled = false;
    // The paper of the error listing (the main window's paper).
    QString PaperName;

signals:
    // Every text the label shows, in order.
    void progressTextChanged(const QString& text);

protected:
    bool& CancelFlag() override { return Cancelled; }
    // The creation of a run: the error log and the modules (CreateModules).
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

    std::unique_ptr<IncomeTaxErrorLog> log_;

private:
    report::MemoryDataSource logRows_;
    report::Layout ppReport1;
};
