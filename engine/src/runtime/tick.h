/*
 * One step of the engine's own work for every terminal at once: the due timers, then a bounded
 * run of queued callbacks (runtime/timer.h, runtime/callback.h). The bridge's kx_terminal_tick
 * is this function.
 */
#pragma once

/* The most callbacks one step runs; the rest wait for the next step. */
constexpr int max_callbacks_per_tick = 64;

/* True when the step stopped at the callback bound. */
bool run_engine_tick();
