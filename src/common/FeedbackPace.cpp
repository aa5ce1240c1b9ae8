/*
 * Answers whether an interval has passed since a time the caller keeps, and moves that time on
 * when it has. Only the clock lives in the object, so separate activities can share it.
 */
#include "FeedbackPace.h"

#include <QElapsedTimer>

namespace {

qint64 SteadyMilliseconds()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

FeedbackPace::FeedbackPace(Clock clock)
{
    SetClock(std::move(clock));
}

void FeedbackPace::SetClock(Clock clock)
{
    clock_ = clock ? std::move(clock) : Clock(SteadyMilliseconds);
}

bool FeedbackPace::Due(qint64& last) const
{
    const qint64 now = clock_();
    if (now - last < IntervalMs)
        return false;
    last = now;
    return true;
}
