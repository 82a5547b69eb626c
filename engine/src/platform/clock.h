/*
 * The engine's clocks: a monotonic millisecond tick count for the timers and the bell, and the
 * local calendar time for session-log headers and file names. Tests may replace either source.
 */
#pragma once

#include <cstdint>
#include <ctime>

uint64_t getticks();
struct tm ltime();

/* Replacement sources for tests; a null pointer restores the system's clock. */
using tick_source = uint64_t (*)();
using time_source = time_t (*)();
void set_tick_source(tick_source source);
void set_time_source(time_source source);
