/*
 * QuitSignals: a termination signal sent to the process becomes one quit request on the main
 * thread instead of ending the process; a child forked but not yet running its program dies of
 * the signal and asks nothing.
 */
#include "../qt_application.h"

#include "app/shell/quit_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(QuitSignals, ATerminationSignalAsksToQuit)
{
    app_test::ensureApplication();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        app::QuitSignals termination;
        int requests = 0;
        QObject::connect(&termination, &app::QuitSignals::quitRequested, [&] { ++requests; });
        ASSERT_EQ(raise(signal), 0);
        EXPECT_TRUE(app_test::waitUntil([&] { return requests == 1; }, 2s)) << signal;
    }
}

TEST(QuitSignals, AForkedChildDiesOfTheSignalWithoutAskingTheApplication)
{
    app_test::ensureApplication();
    app::QuitSignals termination;
    int requests = 0;
    QObject::connect(&termination, &app::QuitSignals::quitRequested, [&] { ++requests; });
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a session's child stopped between fork and exec.
            raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
    }
    app_test::drainEventQueue();
    EXPECT_EQ(requests, 0);
}
