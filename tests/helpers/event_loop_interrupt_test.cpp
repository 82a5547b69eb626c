/*
 * The event loop's interrupt in process: a wait takes an answer that has come though the
 * interrupt stands, and otherwise ends at once, before it polls; the wait for room before new
 * work ends even with room; the finishing wait holds the interrupt off and gives up only a peer
 * that has been silent for its bound, however long the peer takes while it sends; the interrupt
 * goes with the registration that raised it.
 */
#include "helper/event_loop.h"
#include "helper/helper_exit.h"

#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <cstdint>
#include <functional>

namespace {

using helper::EventLoop;
using helper::Registration;
using std::chrono::milliseconds;

// The interrupt raised the way a console's key raises it, and seen by the loop.
Registration standingInterrupt(EventLoop &loop, std::function<void()> action = {})
{
    Registration key = loop.interruptOn(SIGUSR1, std::move(action));
    raise(SIGUSR1);
    try {
        loop.runUntil([&] { return loop.interrupted(); });
    } catch (const helper::Interrupted &) { // a wait may also end by it as soon as it stands
    }
    return key;
}

milliseconds sinceStart(EventLoop::Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(EventLoop::Clock::now() - start);
}

TEST(EventLoopInterrupt, AWaitTakesWhatHasComeAndOtherwiseEndsAtOnce)
{
    enum class Ends { returns, interrupted };
    struct Case {
        const char *what;
        std::function<void(EventLoop &)> wait;
        Ends ends;
    };
    const Case cases[] = {
        {"an answer that has come", [](EventLoop &loop) { loop.runUntil([] { return true; }); },
         Ends::returns},
        {"an answer still to come", [](EventLoop &loop) { loop.runUntil([] { return false; }); },
         Ends::interrupted},
        {"room for new work", [](EventLoop &loop) { loop.runUntilRoom([] { return true; }); },
         Ends::interrupted},
        {"what must finish",
         [](EventLoop &loop) {
             loop.finishWhileHeard(
                 milliseconds(5000), [] { return 0; }, [] { return true; });
         },
         Ends::returns},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EventLoop loop;
        const Registration key = standingInterrupt(loop);
        // Nothing else would end a wait that polls first.
        const Registration guard = loop.after(milliseconds(3000), [&] { loop.stop(9); });
        const auto start = EventLoop::Clock::now();
        bool interrupted = false;
        try {
            c.wait(loop);
        } catch (const helper::Interrupted &) {
            interrupted = true;
        } catch (const helper::HelperExit &) {
        }
        EXPECT_EQ(interrupted, c.ends == Ends::interrupted);
        EXPECT_LT(sinceStart(start), milliseconds(1000)) << "the wait polled before it looked";
    }
}

// The peer sends something every 100 ms for 1.2 s, then nothing: the finishing wait, whose bound
// of silence is 400 ms, outlasts many such bounds while it hears the peer and gives up once the
// peer has been silent for one; what it waits for ends it sooner.
TEST(EventLoopInterrupt, TheFinishingWaitGivesUpOnlyAPeerSilentForItsBound)
{
    for (const bool finishes : {false, true}) {
        SCOPED_TRACE(finishes ? "what it waits for comes" : "the peer falls silent");
        EventLoop loop;
        const Registration key = standingInterrupt(loop);
        std::uint64_t sent = 0;
        Registration sender;
        std::function<void()> send = [&] {
            if (++sent < 12)
                sender = loop.after(milliseconds(100), send);
        };
        sender = loop.after(milliseconds(100), send);
        const auto start = EventLoop::Clock::now();
        const bool done = loop.finishWhileHeard(
            milliseconds(400), [&] { return sent; }, [&] { return finishes && sent >= 10; });
        const milliseconds took = sinceStart(start);
        EXPECT_EQ(done, finishes);
        EXPECT_TRUE(loop.interrupted()) << "the interrupt stands after the finishing wait";
        if (finishes) {
            EXPECT_EQ(sent, 10u);
        } else {
            EXPECT_EQ(sent, 12u) << "given up while the peer still sent";
            EXPECT_GE(took, milliseconds(1200 + 400));
            EXPECT_LT(took, milliseconds(4000));
        }
    }
}

// The interrupt stands until its holder clears it, or until its registration goes; the holder's
// own action runs as it is raised.
TEST(EventLoopInterrupt, TheInterruptGoesWithItsRegistration)
{
    EventLoop loop;
    const Registration guard = loop.after(milliseconds(10000), [&] { loop.stop(9); });
    int actions = 0;
    Registration key = standingInterrupt(loop, [&] { actions++; });
    EXPECT_EQ(actions, 1);
    EXPECT_THROW(loop.runUntil([] { return false; }), helper::Interrupted);
    EXPECT_TRUE(loop.interrupted()) << "a wait does not clear it";
    loop.clearInterrupt();
    EXPECT_FALSE(loop.interrupted());
    key = standingInterrupt(loop);
    key.reset();
    EXPECT_FALSE(loop.interrupted()) << "it outlasted its registration";
    bool timed = false;
    const Registration timer = loop.after(milliseconds(50), [&] { timed = true; });
    EXPECT_NO_THROW(loop.runUntil([&] { return timed; }));
}

} // namespace
