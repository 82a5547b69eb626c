/*
 * The bounded poll that every wait of a verification run uses: a fixed number of rounds at a
 * fixed step, sleeping only in a round whose condition fails, then one final test. The clock is
 * injectable so tests count the sleeps without waiting for them.
 */
#pragma once

#include "app/tasks/task.h"

#include <chrono>
#include <functional>

namespace app {

// How a wait pauses: by default sleepFor (task_sleeps.h).
using WaitSleep = std::function<Task<>(std::chrono::milliseconds)>;

struct BoundedWait {
    int rounds = 0;
    std::chrono::milliseconds step{0};
};

// Tests `condition` once in each of the rounds and sleeps one step after each failed test;
// every round is counted, so a condition that holds costs no sleep. Answers a last test of
// the condition after the rounds: the wait itself never fails, its caller decides.
Task<bool> waitBounded(BoundedWait wait, std::function<bool()> condition, WaitSleep sleep = {});

} // namespace app
