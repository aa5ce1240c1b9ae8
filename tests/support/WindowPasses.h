#pragma once
// The pace of the windows' run feedback seen by tests: a clock they move by hand, a scope in which
// every step of a run through the windows is a pass (for tests that act at an exact step), and a
// count of the event passes a run makes.
#include "common/FeedbackPace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace testing_support {

// Milliseconds that move only when the test says so.
struct HandClock {
    qint64 now = 0;
    FeedbackPace::Clock Clock()
    {
        return [this] { return now; };
    }
    void Tick() { now += FeedbackPace::IntervalMs; }
};

// While it lives, window messages run, the bar moves and the list grows at every step.
class EveryStepAPass {
public:
    EveryStepAPass() : saved_(FeedbackPace::IntervalMs) { FeedbackPace::IntervalMs = 0; }
    ~EveryStepAPass() { FeedbackPace::IntervalMs = saved_; }
    EveryStepAPass(const EveryStepAPass&) = delete;
    EveryStepAPass& operator=(const EveryStepAPass&) = delete;

private:
    qint64 saved_;
};

// Counts the passes that deliver posted events: each delivery posts the next event, which only the
// following pass delivers.
class EventPasses : public QObject {
public:
    EventPasses() { Post(); }
    int Count() const { return count_; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++count_;
        Post();
        return true;
    }

private:
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    int count_ = 0;
};

} // namespace testing_support
