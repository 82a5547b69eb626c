/*
 * Monotonic milliseconds from CLOCK_MONOTONIC (wall clock if that cannot be read) and local
 * time through localtime_r, each with a replaceable source so timer and log tests run on a
 * fixed clock.
 */
#include "platform/clock.h"

#include <sys/time.h>

#include "base/memory.h"

namespace {

uint64_t system_ticks()
{
    struct timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0)
        return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return uint64_t(tv.tv_sec) * 1000 + uint64_t(tv.tv_usec) / 1000;
}

time_t system_time() { return time(nullptr); }

tick_source current_ticks = system_ticks;
time_source current_time = system_time;

}  // namespace

uint64_t getticks() { return current_ticks(); }

struct tm ltime()
{
    const time_t t = current_time();
    kx_assert(t != ((time_t)-1));
    struct tm result;
    localtime_r(&t, &result);
    return result;
}

void set_tick_source(tick_source source) { current_ticks = source ? source : system_ticks; }

void set_time_source(time_source source) { current_time = source ? source : system_time; }
