/*
 * The engine step: timers first, so that a timer's repaint callback runs in the same step, then
 * at most max_callbacks_per_tick callbacks, so that self-requeueing work (a long paste sent one
 * piece per callback) cannot hold the main thread.
 */
#include "runtime/tick.h"

#include "platform/clock.h"
#include "runtime/callback.h"
#include "runtime/timer.h"

bool run_engine_tick()
{
    uint64_t next;
    run_timers(getticks(), &next);
    int ran = 0;
    while (ran < max_callbacks_per_tick && toplevel_callback_pending() && run_toplevel_callbacks())
        ran++;
    return ran == max_callbacks_per_tick;
}
