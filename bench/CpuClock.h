#pragma once
// The process's CPU seconds. On a machine shared with other work a run's wall time stretches with
// the load; its CPU time far less, so the benchmarks print both.
#include <ctime>

inline double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
