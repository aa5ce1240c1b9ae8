#pragma once
// A run's feedback passed on to another one a bounded number of times: steps, the latest progress
// text and message lines wait until at least `minimumSteps` steps and the windows' interval
// (FeedbackPace::IntervalMs when the feedback is made) have gone by since the last time, then go on
// as one step of that many and one batch of lines, in their order. A window then lets its messages run and lays its list out a few times a second, not once
// per record. A progress text goes on at most once an interval, the latest one. Begin, end, clear
// and show pass on at once, the waiting lines first; so do notices and questions. A wait or a pause
// (of more than 0 ms) passes on to the target, and the step after it passes on at once: the
// target's messages have run meanwhile, and a stop the user confirmed then is seen before the run
// goes on.
#include "common/FeedbackPace.h"
#include "common/RunFeedback.h"

class BoundedRunFeedback : public RunFeedback {
public:
    // A steady clock when none is given.
    using Clock = FeedbackPace::Clock;

    explicit BoundedRunFeedback(RunFeedback& target, int minimumSteps = 1, Clock clock = {});
    ~BoundedRunFeedback() override;
    BoundedRunFeedback(const BoundedRunFeedback&) = delete;
    BoundedRunFeedback& operator=(const BoundedRunFeedback&) = delete;

    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    // False when the step passed on was answered with a stop; the steps that wait say go on.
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

    // Passes on what waits: the text, the lines and the steps.
    [[nodiscard]] bool Flush();

private:
    void flushText();
    void flushLines();
    [[nodiscard]] bool passSteps();

    RunFeedback& target_;
    int minimumSteps_;
    FeedbackPace clock_;
    qint64 intervalMs_;
    qint64 lastPassed_ = 0;
    qint64 lastText_ = 0;
    int waitingSteps_ = 0;
    QString waitingText_;
    bool textWaits_ = false;
    QStringList waitingLines_;
    bool stepDue_ = false;  // the target's messages ran since the last step passed on
};
