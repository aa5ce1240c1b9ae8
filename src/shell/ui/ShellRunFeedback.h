#pragma once
// The run feedback of the program's own windows: the shared progress window (TFormMsg) and the
// message-list window (TFormInit). Window messages run, the bar moves, the text is repainted and lines
// reach the list at most once an interval of its pace; steps and lines counted meanwhile go on then,
// so the bar ends where it would and the list holds every line in order. A stop the officer has
// confirmed is seen at the very next step.
#include "common/FeedbackPace.h"
#include "common/RunFeedback.h"

class QWidget;

class ShellRunFeedback : public RunFeedback {
public:
    // When the run shows its list: at its end (the generation, most runs), or at every step while it
    // goes on, the caller then ending it with FinishMessages (Period Initialize).
    enum class ListShown { AtEnd, DuringRun };
    explicit ShellRunFeedback(ListShown shown = ListShown::AtEnd) : shown_(shown) {}
    void SetClock(FeedbackPace::Clock clock) { pace_.SetClock(std::move(clock)); }

    // Shows the progress window, modal while the run goes on; while it shows, a new text at the pace.
    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    // Lets window messages run (Esc asks "Terminate processing ?") and advances the bar, when due.
    [[nodiscard]] bool StepProgress() override;
    [[nodiscard]] bool StepProgressBy(int count) override;
    void EndProgress() override;

    // Empties the message-list window, so lines of an earlier run never reappear.
    void ClearMessages() override;
    void AddMessage(const QString& line) override;
    void AddMessages(const QStringList& lines) override;
    // Shows the message-list window modally when it holds lines, over the window the user works in
    // at that moment, so that it can be read and closed before anything else opens; a non-empty
    // title becomes its caption.
    void ShowMessages(const QString& title) override;
    QStringList Messages() const override;
    // Ends a DuringRun list: shown modally, when it holds lines, so that it is read and closed before
    // whatever the caller opens next; a window of its own, never the one shown during the run hidden
    // and shown again.
    void FinishMessages();

private:
    void ShowList(const QString& title, bool modal);
    // Puts a new list window of `owner`, holding the caption and lines, in the place of the global one.
    static void RenewList(QWidget* owner);
    void MoveBar();
    void ShowText();
    void AppendLines();

    const ListShown shown_;
    QStringList lines_;
    FeedbackPace pace_;
    qint64 lastPass_ = FeedbackPace::Never;
    qint64 lastText_ = FeedbackPace::Never;
    qint64 lastLines_ = FeedbackPace::Never;
    int waitingSteps_ = 0;
    QString waitingText_;
    bool textWaits_ = false;
    QStringList waitingLines_;
};
