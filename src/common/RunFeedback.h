#pragma once
// What a long run (generation, file writers, imports, recalculation, PDF and mail runs) tells the
// user while it works: a progress bar with a text, the stop question, and a message list shown
// at the end; now and then a box the run needs read or answered before it goes on. The shell shows
// windows for it; tests and headless tools record or print it.
#include <QString>
#include <QStringList>
#include <functional>

class RunFeedback {
public:
    virtual ~RunFeedback() = default;

    // Starts (or restarts) the bar with its maximum and text.
    virtual void BeginProgress(int maximum, const QString& text) = 0;
    // Changes the text without touching the bar.
    virtual void SetProgressText(const QString& text) = 0;
    // Advances the bar by one; false when the user confirmed "Terminate processing ?" since the
    // last step, so the run stops at this point.
    [[nodiscard]] virtual bool StepProgress() = 0;
    // Advances the bar by `count` steps at once; a window lets its messages run once for all of
    // them. False as StepProgress.
    [[nodiscard]] virtual bool StepProgressBy(int count);
    virtual void EndProgress() = 0;

    // The run's message list: cleared when a run starts, lines added while it works, shown at the
    // end under the run's title when it holds any.
    virtual void ClearMessages() = 0;
    virtual void AddMessage(const QString& line) = 0;
    // Adds several lines in their order; a window lays its list out once for all of them.
    virtual void AddMessages(const QStringList& lines);
    virtual void ShowMessages(const QString& title) = 0;
    virtual QStringList Messages() const = 0;

    // A box the user closes before the run goes on. Without anyone to show it to (the default), its
    // text becomes a line of the message list.
    enum class Notice { Information, Error };
    virtual void ShowNotice(Notice kind, const QString& text);
    void Inform(const QString& text) { ShowNotice(Notice::Information, text); }
    void ShowError(const QString& text) { ShowNotice(Notice::Error, text); }
    // A question the run cannot go on without; true for Yes. Without anyone to ask (the default) the
    // answer is No: a headless run replaces nothing and gives up nothing it was not told to.
    [[nodiscard]] virtual bool AskYesNo(const QString& question);
    // Runs `work`, a part of the run that only waits on something outside the program (a server), and
    // returns once it has ended. A window runs it on a thread of its own and goes on painting and
    // answering meanwhile, so `work` must touch nothing that belongs to the caller's thread; the
    // default calls it right here.
    virtual void RunWaiting(const std::function<void()>& work);
    // Lets `milliseconds` go by between two parts of a run, a window handling its messages meanwhile.
    // The default returns at once: nobody watches a headless run.
    virtual void Pause(int milliseconds);
};

// Writes progress texts and messages to standard error; never asks to stop.
class ConsoleRunFeedback : public RunFeedback {
public:
    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    [[nodiscard]] bool StepProgress() override;
    void EndProgress() override;
    void ClearMessages() override;
    void AddMessage(const QString& line) override;
    void ShowMessages(const QString& title) override;
    QStringList Messages() const override;

private:
    QStringList lines_;
};

// Feeds nothing back; for callers that only want the result.
class SilentRunFeedback : public RunFeedback {
public:
    void BeginProgress(int, const QString&) override {}
    void SetProgressText(const QString&) override {}
    [[nodiscard]] bool StepProgress() override { return true; }
    void EndProgress() override {}
    void ClearMessages() override { lines_.clear(); }
    void AddMessage(const QString& line) override { lines_ << line; }
    void ShowMessages(const QString&) override {}
    QStringList Messages() const override { return lines_; }

private:
    QStringList lines_;
};
