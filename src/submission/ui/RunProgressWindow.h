#pragma once
// The small window a generator shows while its run writes, in place of the shared progress window:
// a label, a Cancel button that asks for a stop at the next step, and a bar. It is the run's
// feedback and owns the run's modules for its lifetime; the modules' own messages go to the
// message-list window. The bar moves and window messages run at most once an interval of its pace;
// a Cancel already pressed is asked about at the very next step. Shown, it is application-modal: the
// dialog that starts a run hides itself and the main window is modal, so a window of its own level
// would take no input; above them, its Cancel is the one live control while the run goes.
#include "common/FeedbackPace.h"
#include "common/RunFeedback.h"
#include "shell/ui/ShellRunFeedback.h"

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

class RunProgressWindow : public QDialog, public RunFeedback {
    Q_OBJECT
public:
    // With `runMessages`, the run's lines go to the message list of a larger run that holds this one
    // (one list for every batch of an API preparation): this window then neither clears nor shows it.
    RunProgressWindow(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr,
                      RunFeedback* runMessages = nullptr);
    ~RunProgressWindow() override;

    // "&Close" closes the window; "&Cancel" asks for a stop.
    void Button1Click();
    // Esc and the window's close: the window stays while its run goes, which only Cancel stops.
    void reject() override;
    // The clock of the window's pace and of its message list's.
    void SetClock(const FeedbackPace::Clock& clock);

    // RunFeedback: the label, the bar and the cancel question.
    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    [[nodiscard]] bool StepProgress() override;
    [[nodiscard]] bool StepProgressBy(int count) override;
    void EndProgress() override;
    void ClearMessages() override;
    void AddMessage(const QString& line) override;
    void AddMessages(const QStringList& lines) override;
    void ShowMessages(const QString& title) override;
    QStringList Messages() const override;

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // A failure of the creation's statements, which the run then reports.
    QString CreationError;

protected:
    // The flag the Cancel button sets and a declined cancel question clears.
    virtual bool& CancelFlag() = 0;
    // The flag cleared, the data module and the generation modules, the year check ("DataBase Year
    // not defined !", the run goes on), every IRAS_ADDR postal code blanked and the user's ERRORLOG
    // rows deleted.
    void CreateModules();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    ShellRunFeedback messages_;
    RunFeedback* sharedMessages_;
    std::unique_ptr<TDataModule4> dataModule4_;
    std::unique_ptr<GenerationModules> modules_;

private:
    void MoveBar();

    FeedbackPace pace_;
    qint64 lastPass_ = FeedbackPace::Never;
    int waitingSteps_ = 0;
};
