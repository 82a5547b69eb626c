/*
 * The one task type of the application: a coroutine on the Qt main thread (QCoro), and
 * startNow, which starts one at once so the caller can await it later. The sleeps and the
 * bounded wait that every verification scenario uses sit beside it (task_sleeps.h, bounded_wait.h).
 */
#pragma once

#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

namespace app {

// A task runs eagerly up to its first suspension when it is called; awaiting it later gives its
// result, also when it finished before. Dropping an unfinished task lets it run on, detached.
template <typename T = void>
using Task = QCoro::Task<T>;

// Runs the coroutine `start` now and hands back its task to await later. `start` (a lambda with
// captures, say) lives in this task's frame, so its captures outlast the caller's statement,
// which a coroutine lambda called in place does not guarantee.
template <typename Start>
requires std::is_invocable_v<Start>
auto startNow(Start start) -> std::invoke_result_t<Start>
{
    using Result = typename std::invoke_result_t<Start>::value_type;
    if constexpr (std::is_void_v<Result>)
        co_await start();
    else
        co_return co_await start();
}

} // namespace app
