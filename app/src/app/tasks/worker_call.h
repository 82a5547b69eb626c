/*
 * onWorkerThread: a blocking call (a socket exchange, a child program's run) made on a thread of
 * its own while the awaiting main-thread task is suspended; the task resumes on the main thread,
 * through its event loop, with the call's result or its exception. The call must capture what it
 * needs by value: it touches nothing of the main thread's.
 */
#pragma once

#include "app/tasks/task.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace app {

namespace detail {

// The awaited step: the worker stores the outcome here, in the suspended task's frame, and only
// then queues the resumption, so the main thread reads it after the worker's last write.
template <typename Result, typename Call>
class WorkerCall {
public:
    explicit WorkerCall(Call call) : call_(std::move(call)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> task)
    {
        std::thread([this, task] {
            try {
                if constexpr (std::is_void_v<Result>)
                    call_();
                else
                    result_.emplace(call_());
            } catch (...) {
                error_ = std::current_exception();
            }
            // Without an application there is no main thread to resume on; the task stays
            // suspended, which only happens while the process ends.
            if (QCoreApplication *application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application, [task] { task.resume(); }, Qt::QueuedConnection);
        }).detach();
    }

    Result await_resume()
    {
        if (error_)
            std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*result_);
    }

private:
    using Stored = std::conditional_t<std::is_void_v<Result>, char, Result>;
    Call call_;
    std::optional<Stored> result_;
    std::exception_ptr error_;
};

} // namespace detail

// Runs `call` on a new thread and resumes the awaiting task on the main thread with what it
// returned or threw.
template <typename Call>
requires std::is_invocable_v<Call>
auto onWorkerThread(Call call) -> Task<std::invoke_result_t<Call>>
{
    using Result = std::invoke_result_t<Call>;
    // A named awaiter: gcc 12 destroys temporaries of a co_await operand twice.
    detail::WorkerCall<Result, Call> step(std::move(call));
    if constexpr (std::is_void_v<Result>)
        co_await step;
    else
        co_return co_await step;
}

} // namespace app
