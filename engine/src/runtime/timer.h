/*
 * The engine's global timer set: work due at a time on the tick clock (platform/clock.h), such
 * as blinking and the visual bell. Timers run only from the tick runner (runtime/tick.h);
 * expiring a context makes its pending timers vanish without running.
 */
#pragma once

#include <cstdint>

using timer_fn_t = void (*)(void *ctx, uint64_t due);

/* Schedules fn(ctx, due) for ticks milliseconds from now (at least 1); returns the due time.
 * A timer equal to a pending one in function, context and due time is not added twice. */
uint64_t schedule_timer(int ticks, timer_fn_t fn, void *ctx);

/* Runs every due timer. True with the earliest pending due time in *next, false when none is
 * left. The clock is read here; the argument is not used. */
bool run_timers(uint64_t ignored_now, uint64_t *next);

/* Drops every pending timer of ctx, lazily as each reaches the front. */
void expire_timer_context(void *ctx);
