/*
 * QuitSignals: a termination signal sent to the process becomes one quit request on the main
 * thread instead of ending the process.
 */
#include "../qt_application.h"

#include "app/shell/quit_signals.h"

#include <gtest/gtest.h>

#include <csignal>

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
