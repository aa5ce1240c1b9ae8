#pragma once
// The run feedback of the program's own windows: the shared progress window (TFormMsg) and the
// message-list window (TFormInit).
#include "common/RunFeedback.h"

class ShellRunFeedback : public RunFeedback {
public:
    // When the run shows its list: at its end (the generation, most runs), or at every step while it
    // goes on, the caller then ending it with FinishMessages (Period Initialize).
    enum class ListShown { AtEnd, DuringRun };
    explicit ShellRunFeedback(ListShown shown = ListShown::AtEnd) : shown_(shown) {}

    // Shows the progress window, modal while the run goes on.
    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    // Lets window messages run (Esc asks "Terminate processing ?") and advances the bar.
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
    // whatever the caller opens next.
    void FinishMessages();

private:
    void ShowList(const QString& title, bool modal);

    const ListShown shown_;
    QStringList lines_;
};
