#pragma once
// The process's CPU seconds, and the best of several timed runs. On a machine shared with other work
// a run's wall time stretches with the load; its CPU time far less, so the benchmarks print both,
// and the fastest of a few runs is the figure least disturbed by that load.
#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <utility>
#include <limits>

inline double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Timing {
    double wall = std::numeric_limits<double>::max();
    double cpu = std::numeric_limits<double>::max();
};

// One timed run of `run`; false when `run` failed.
template <typename Run>
bool TimeRun(Run& run, Timing& best, Timing* first)
{
    QElapsedTimer clock;
    const double cpu = CpuSeconds();
    clock.start();
    const bool ok = run();
    const Timing t{clock.nsecsElapsed() / 1e9, CpuSeconds() - cpu};
    if (first && first->cpu == std::numeric_limits<double>::max())
        *first = t;
    best.wall = std::min(best.wall, t.wall);
    best.cpu = std::min(best.cpu, t.cpu);
    return ok;
}

// Runs `bare` and `measured` by turns `runs` times, so that both meet the machine's load alike; the
// fastest times of each, and `measured`'s first run in `first`. A run returns false to stop (an
// error); then the times are those of the runs made.
template <typename Bare, typename Measured>
std::pair<Timing, Timing> BestOfEach(int runs, Bare bare, Measured measured, Timing* first = nullptr)
{
    std::pair<Timing, Timing> best;
    for (int i = 0; i < runs; ++i)
        if (!TimeRun(bare, best.first, nullptr) || !TimeRun(measured, best.second, first))
            break;
    return best;
}
