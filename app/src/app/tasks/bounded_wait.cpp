/*
 * waitBounded (bounded_wait.h).
 */
#include "app/tasks/bounded_wait.h"

#include "app/tasks/task_sleeps.h"

namespace app {

Task<bool> waitBounded(BoundedWait wait, std::function<bool()> condition, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    for (int round = 0; round < wait.rounds; ++round) {
        if (!condition())
            co_await sleep(wait.step);
    }
    co_return condition();
}

} // namespace app
