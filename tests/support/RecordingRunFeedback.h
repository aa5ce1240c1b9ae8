#pragma once
// Records what a run tells the user, and answers from a script: the step whose number is in
// stopAtStep (1-based, counted over the whole run) reports that the user chose to stop, and the
// questions take the answers in turn (No once they run out).
#include "common/RunFeedback.h"

#include <deque>

class RecordingRunFeedback : public RunFeedback {
public:
    void BeginProgress(int maximum, const QString& text) override
    {
        lastMaximum = maximum;
        progressTexts << text;
        ++begun;
    }
    void SetProgressText(const QString& text) override { progressTexts << text; }
    [[nodiscard]] bool StepProgress() override { return StepProgressBy(1); }
    // A stop scripted for one of the steps shows at the pass that carries it, and at every later one.
    [[nodiscard]] bool StepProgressBy(int count) override
    {
        ++passes;
        steps += count;
        return stopAtStep <= 0 || steps < stopAtStep;
    }
    void EndProgress() override { ++ended; }
    void ClearMessages() override
    {
        lines.clear();
        ++cleared;
    }
    void AddMessage(const QString& line) override
    {
        lines << line;
        ++appends;
    }
    void AddMessages(const QStringList& more) override
    {
        lines << more;
        ++appends;
    }
    void ShowMessages(const QString& title) override
    {
        if (lines.isEmpty()) return;
        shownTitles << title;
        shownLines << lines;
    }
    QStringList Messages() const override { return lines; }
    void ShowNotice(Notice kind, const QString& text) override
    {
        notices << text;
        noticeKinds << kind;
    }
    [[nodiscard]] bool AskYesNo(const QString& question) override
    {
        questions << question;
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void RunWaiting(const std::function<void()>& work) override
    {
        ++waits;
        work();
    }
    void Pause(int milliseconds) override { pauses << milliseconds; }

    int stopAtStep = 0;
    int steps = 0;
    int passes = 0;   // StepProgress and StepProgressBy calls: the times a window lets its messages run
    int appends = 0;  // AddMessage and AddMessages calls: the times a window lays its list out
    int begun = 0;
    int ended = 0;
    int cleared = 0;
    int lastMaximum = 0;
    QStringList progressTexts;
    QStringList lines;
    QStringList shownTitles;
    QList<QStringList> shownLines;
    QStringList notices;
    QList<Notice> noticeKinds;
    QStringList questions;
    std::deque<bool> answers;
    int waits = 0;
    QList<int> pauses;
};
