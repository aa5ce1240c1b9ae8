#pragma once
// How often a window's run feedback does what costs: lets window messages run, moves its bar, lays
// out its list or repaints its text. At most once an interval of its clock, so that a run of many
// thousand employees spends its time on them, not on the windows; what waits meanwhile goes on at
// the next time.
#include <QtGlobal>
#include <functional>
#include <limits>

class FeedbackPace {
public:
    // Milliseconds from any fixed point.
    using Clock = std::function<qint64()>;
    // The interval; tests that follow a run through its windows step by step set it to 0.
    static inline qint64 IntervalMs = 50;
    // A time before any clock's first reading: what was never done is due.
    static constexpr qint64 Never = std::numeric_limits<qint64>::min() / 2;

    // A steady clock when none is given.
    explicit FeedbackPace(Clock clock = {});
    void SetClock(Clock clock);
    qint64 Now() const { return clock_(); }
    // True when an interval has gone by since `last`, which then becomes now.
    bool Due(qint64& last) const;

private:
    Clock clock_;
};
