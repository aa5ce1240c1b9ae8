#pragma once
// What the e-mail window shows of a sending run: the run's progress text on its status bar and, when
// the run has one, the progress window with its bar and stop; the run's boxes and questions; each
// mail handed to the server on a thread of its own while the window goes on painting; the pause
// after a mail with the window's messages running. The bar, the texts and the window's messages pass
// a few times a second, not once an employee; a stop confirmed while a mail was on its way is seen
// at the step that follows that mail.
#include "common/BoundedRunFeedback.h"

class QLabel;

namespace mailwindow {

// The window's side, unbounded: every call reaches the widgets.
class StatusAndProgress : public RunFeedback {
public:
    StatusAndProgress(QLabel& status, RunFeedback* progress) : status_(status), progress_(progress) {}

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
    void ShowNotice(Notice kind, const QString& text) override;
    [[nodiscard]] bool AskYesNo(const QString& question) override;
    void RunWaiting(const std::function<void()>& work) override;
    void Pause(int milliseconds) override;

private:
    QLabel& status_;
    RunFeedback* progress_;
    QStringList lines_;  // the list of a run without a progress window
};

// Holds the window's side ahead of the bounded feedback that passes calls to it.
struct Side {
    StatusAndProgress Window;
};

} // namespace mailwindow

class MailWindowFeedback : private mailwindow::Side, public BoundedRunFeedback {
public:
    // With `progress` (the shell's progress window, or a test's recorder), its bar begins over
    // `employees` and ends with this object; without, the run has no bar and no stop.
    MailWindowFeedback(QLabel& status, RunFeedback* progress, int employees = 0);
    // The last progress text reaches the status bar before the bar closes.
    ~MailWindowFeedback() override;
    MailWindowFeedback(const MailWindowFeedback&) = delete;
    MailWindowFeedback& operator=(const MailWindowFeedback&) = delete;

private:
    bool hasProgress_;
};
