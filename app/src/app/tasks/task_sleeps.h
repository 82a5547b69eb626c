/*
 * The pauses of a main-thread task: a sleep on the monotonic clock and a one-shot yield to the
 * event loop. Neither fails; whatever ends a sleep early counts as the sleep having completed.
 */
#pragma once

#include "app/tasks/task.h"

#include <chrono>

namespace app {

// Resumes after `duration` on the monotonic clock, with a precise timer (no tolerance); the
// event loop goes on meanwhile.
Task<> sleepFor(std::chrono::milliseconds duration);

// Resumes at the event loop's next turn, after the events already queued.
Task<> yieldOnce();

} // namespace app
