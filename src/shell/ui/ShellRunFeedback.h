#pragma once
// The run feedback of the program's own windows: the shared progress window (TFormMsg) and the
// message-list window (TFormInit).
#include "common/RunFeedback.h"

#include <QPointer>

class QWidget;

class ShellRunFeedback : public RunFeedback {
public:
    // The window active when the run's feedback is made is the one that started the run.
    ShellRunFeedback();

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
    // Shows the message-list window when it holds lines, over the window that started the run, so
    // that it can be read and closed while that window is modal; a non-empty title becomes its caption.
    void ShowMessages(const QString& title) override;
    QStringList Messages() const override;

private:
    QPointer<QWidget> owner_;
    QStringList lines_;
};
