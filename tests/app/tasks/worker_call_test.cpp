/*
 * onWorkerThread: the call runs off the main thread while the event loop goes on, and the task
 * resumes on the main thread with the call's value, or with its exception.
 */
#include "app/tasks/worker_call.h"

#include "../qt_application.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

namespace {

class WorkerCallTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
};

TEST_F(WorkerCallTest, TheCallRunsElsewhereAndTheTaskResumesOnTheMainThread)
{
    std::atomic<bool> release = false;
    QThread *callThread = nullptr;
    QThread *resumedOn = nullptr;
    bool timerFired = false;
    auto work = [&]() -> app::Task<std::string> {
        app::Task<std::string> call = app::onWorkerThread([&] {
            callThread = QThread::currentThread();
            while (!release)
                QThread::msleep(1);
            return std::string("answer");
        });
        std::string result = co_await call;
        resumedOn = QThread::currentThread();
        co_return result;
    };
    app::Task<std::string> task = work();
    // The main thread is free while the call blocks: a timer fires, then the call may end.
    QTimer::singleShot(0, [&] {
        timerFired = true;
        release = true;
    });
    ASSERT_TRUE(app_test::waitUntil([&] { return task.isReady(); }, 10s));
    EXPECT_TRUE(timerFired);
    EXPECT_NE(callThread, QThread::currentThread());
    EXPECT_EQ(resumedOn, QThread::currentThread());
    EXPECT_EQ(QCoro::waitFor(task), "answer");
}

TEST_F(WorkerCallTest, AnExceptionReachesTheAwaitingTask)
{
    bool voidCallRan = false;
    auto work = [&]() -> app::Task<std::string> {
        app::Task<> plain = app::onWorkerThread([&] { voidCallRan = true; });
        co_await plain;
        app::Task<int> failing = app::onWorkerThread([]() -> int { throw std::runtime_error("refused"); });
        try {
            co_await failing;
        } catch (const std::runtime_error &error) {
            co_return error.what();
        }
        co_return "no exception";
    };
    app::Task<std::string> task = work();
    ASSERT_TRUE(app_test::waitUntil([&] { return task.isReady(); }, 10s));
    EXPECT_TRUE(voidCallRan);
    EXPECT_EQ(QCoro::waitFor(task), "refused");
}

} // namespace
