/*
 * Collects steps, progress text and message lines and hands them to target_ in larger portions.
 * StepProgressBy decides when a portion is due; flushText, flushLines and passSteps each empty one
 * kind of waiting data, and Flush runs them in that order. Calls that show something to the user
 * empty the text and lines first, so the target's display is up to date by then. target_ is only a
 * reference and must outlive this object, since the destructor still writes to it.
 */
#include "BoundedRunFeedback.h"

BoundedRunFeedback::BoundedRunFeedback(RunFeedback& target, int minimumSteps, Clock clock)
    : target_(target), minimumSteps_(std::max(minimumSteps, 1)), clock_(std::move(clock)),
      intervalMs_(FeedbackPace::IntervalMs)
{
    lastPassed_ = lastText_ = clock_.Now();
}

BoundedRunFeedback::~BoundedRunFeedback()
{
    // Steps still waiting are dropped here, because a destructor could not return the target's
    // answer to them.
    flushText();
    flushLines();
}

void BoundedRunFeedback::BeginProgress(int maximum, const QString& text)
{
    flushLines();
    waitingSteps_ = 0;
    textWaits_ = false;
    target_.BeginProgress(maximum, text);
    lastPassed_ = clock_.Now();
}

void BoundedRunFeedback::SetProgressText(const QString& text)
{
    waitingText_ = text;
    textWaits_ = true;
    if (clock_.Now() - lastText_ >= intervalMs_)
        flushText();
}

bool BoundedRunFeedback::StepProgress()
{
    return StepProgressBy(1);
}

bool BoundedRunFeedback::StepProgressBy(int count)
{
    waitingSteps_ += count;
    // After a notice, question or wait only the steps go on; waiting text and lines stay for the
    // next flush.
    if (stepDue_ && waitingSteps_ > 0)
        return passSteps();
    // Both limits must be met: with minimumSteps_ 50, 49 waiting steps stay however much time has
    // passed.
    if (waitingSteps_ < minimumSteps_ || clock_.Now() - lastPassed_ < intervalMs_)
        return true;
    return Flush();
}

bool BoundedRunFeedback::Flush()
{
    flushText();
    flushLines();
    return passSteps();
}

bool BoundedRunFeedback::passSteps()
{
    const int steps = waitingSteps_;
    waitingSteps_ = 0;
    stepDue_ = false;
    const bool goOn = steps <= 0 || target_.StepProgressBy(steps);
    // Read after the target returns, so time spent inside it does not count towards the next
    // interval.
    lastPassed_ = clock_.Now();
    return goOn;
}

void BoundedRunFeedback::EndProgress()
{
    // The bar closes: steps that wait would only move it for nobody to see.
    waitingSteps_ = 0;
    textWaits_ = false;
    flushLines();
    target_.EndProgress();
}

void BoundedRunFeedback::ClearMessages()
{
    // Waiting lines are discarded, not passed on, as the target's list is emptied anyway.
    waitingLines_.clear();
    target_.ClearMessages();
}

void BoundedRunFeedback::AddMessage(const QString& line)
{
    waitingLines_ << line;
}

void BoundedRunFeedback::AddMessages(const QStringList& lines)
{
    waitingLines_ << lines;
}

void BoundedRunFeedback::ShowMessages(const QString& title)
{
    flushText();
    flushLines();
    target_.ShowMessages(title);
}

QStringList BoundedRunFeedback::Messages() const
{
    return target_.Messages() + waitingLines_;
}

void BoundedRunFeedback::ShowNotice(Notice kind, const QString& text)
{
    flushText();
    flushLines();
    target_.ShowNotice(kind, text);
    stepDue_ = true;
}

bool BoundedRunFeedback::AskYesNo(const QString& question)
{
    flushText();
    flushLines();
    const bool yes = target_.AskYesNo(question);
    stepDue_ = true;
    return yes;
}

void BoundedRunFeedback::RunWaiting(const std::function<void()>& work)
{
    target_.RunWaiting(work);
    stepDue_ = true;
}

void BoundedRunFeedback::Pause(int milliseconds)
{
    target_.Pause(milliseconds);
    if (milliseconds > 0)
        stepDue_ = true;
}

void BoundedRunFeedback::flushText()
{
    if (!textWaits_)
        return;
    textWaits_ = false;
    target_.SetProgressText(waitingText_);
    lastText_ = clock_.Now();
}

void BoundedRunFeedback::flushLines()
{
    if (waitingLines_.isEmpty())
        return;
    const QStringList lines = std::move(waitingLines_);
    // A moved-from list has unspecified content, so it is emptied explicitly.
    waitingLines_.clear();
    if (lines.size() == 1)
        target_.AddMessage(lines.front());
    else
        target_.AddMessages(lines);
}
