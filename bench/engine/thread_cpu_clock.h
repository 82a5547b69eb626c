/*
 * The calling thread's processor time as a std::chrono clock. The side-by-side and latency
 * benchmarks time with it rather than the wall clock, so that other work on a shared machine
 * (preemption, migrations) does not land in one engine's figure and not in the other's.
 */
#pragma once

#include <chrono>
#include <ctime>

struct thread_cpu_clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<thread_cpu_clock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept
    {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(rep(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};
