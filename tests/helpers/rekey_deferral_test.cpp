/*
 * The wait of a re-exchange of ours after reading was held, on a clock the test moves: it begins
 * at once unless a hold may have left input unread, else at the server's first pause once reading
 * resumes (at the input that follows one, or at the pause's end), after a minute of reading at
 * most, held time counting for neither; and the reading time a started re-exchange's deadline
 * counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ssh/transport/rekey_deferral.h"

namespace {

using ssh::RekeyDeferral;
using ssh::RekeyReason;
using Ms = std::chrono::milliseconds;

RekeyDeferral deferral() { return RekeyDeferral(Ms(2000), Ms(60000)); }

// What happened before the re-exchange fell due, at its time.
struct Happening {
    enum { hold, release, input } what;
    Ms at;
};

void replay(RekeyDeferral &d, const std::vector<Happening> &happenings)
{
    for (const Happening &h : happenings) {
        if (h.what == Happening::input)
            d.input(h.at);
        else
            d.hold(h.what == Happening::hold, h.at);
    }
}

TEST(RekeyDeferral, BeginsAtOnceUnlessTheServerHasNotPausedSinceAHold)
{
    using H = Happening;
    const struct Case {
        const char *what;
        std::vector<Happening> before;
        Ms due;
        bool atOnce;
    } cases[] = {
        {"never held", {{H::input, Ms(4000)}}, Ms(4001), true},
        {"held still", {{H::hold, Ms(1000)}}, Ms(60000), false},
        {"just released", {{H::hold, Ms(1000)}, {H::release, Ms(3000)}}, Ms(4999), false},
        {"released a pause ago", {{H::hold, Ms(1000)}, {H::release, Ms(3000)}}, Ms(5000), true},
        {"input since the release",
         {{H::hold, Ms(1000)}, {H::release, Ms(3000)}, {H::input, Ms(4500)}},
         Ms(6499),
         false},
        {"input a pause ago",
         {{H::hold, Ms(1000)}, {H::release, Ms(3000)}, {H::input, Ms(4500)}},
         Ms(6500),
         true},
        {"a pause before the last input",
         {{H::hold, Ms(1000)}, {H::release, Ms(3000)}, {H::input, Ms(5000)}, {H::input, Ms(5100)}},
         Ms(5200),
         true},
        {"held again since a pause",
         {{H::hold, Ms(1000)},
          {H::release, Ms(3000)},
          {H::input, Ms(5000)},
          {H::hold, Ms(5100)},
          {H::release, Ms(5200)}},
         Ms(5300),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RekeyDeferral d = deferral();
        replay(d, c.before);
        EXPECT_EQ(d.mayBegin(RekeyReason::userRequest, c.due), c.atOnce);
        EXPECT_EQ(d.waiting(), !c.atOnce);
    }
}

TEST(RekeyDeferral, AWaitingReExchangeBeginsAtTheServersFirstPause)
{
    // Due while held: no deadline until reading resumes, then the pause after the last input.
    RekeyDeferral d = deferral();
    d.hold(true, Ms(0));
    ASSERT_FALSE(d.mayBegin(RekeyReason::userRequest, Ms(1000)));
    EXPECT_FALSE(d.mayBegin(RekeyReason::dataSent, Ms(1500))); // the first reason is kept
    EXPECT_EQ(d.deadline(), std::nullopt);
    d.hold(false, Ms(5000));
    EXPECT_EQ(d.deadline(), Ms(7000));
    EXPECT_EQ(d.input(Ms(6000)), std::nullopt);
    EXPECT_EQ(d.deadline(), Ms(8000));
    EXPECT_EQ(d.due(Ms(7999)), std::nullopt);
    EXPECT_EQ(d.due(Ms(8000)), RekeyReason::userRequest);
    EXPECT_FALSE(d.waiting());
    EXPECT_EQ(d.deadline(), std::nullopt);
    EXPECT_TRUE(d.mayBegin(RekeyReason::timeout, Ms(8100))); // the pause was seen

    // Input after a pause begins the waiting one, ahead of what the input needs answered.
    RekeyDeferral after = deferral();
    after.hold(true, Ms(0));
    after.hold(false, Ms(1000));
    ASSERT_FALSE(after.mayBegin(RekeyReason::dataReceived, Ms(1500)));
    EXPECT_EQ(after.input(Ms(3000)), RekeyReason::dataReceived);
    EXPECT_FALSE(after.waiting());

    // A re-exchange begun meanwhile (the server's) ends the wait.
    RekeyDeferral begun = deferral();
    begun.hold(true, Ms(0));
    ASSERT_FALSE(begun.mayBegin(RekeyReason::timeout, Ms(100)));
    begun.hold(false, Ms(200));
    begun.begun();
    EXPECT_FALSE(begun.waiting());
    EXPECT_EQ(begun.due(Ms(100000)), std::nullopt);
}

TEST(RekeyDeferral, AServerThatNeverPausesIsReKeyedAfterAMinuteOfReading)
{
    // Held before, and again when it falls due; then read for 1.5 s at a time with input every
    // half second, held for 30 s between: the minute is of reading only, no hold counted.
    RekeyDeferral d = deferral();
    d.hold(true, Ms(0));
    d.hold(false, Ms(5000));
    d.hold(true, Ms(8000));
    ASSERT_FALSE(d.mayBegin(RekeyReason::userRequest, Ms(9000)));
    Ms clock(9000);
    for (int read = 1500; read <= 60000; read += 1500) {
        SCOPED_TRACE(read);
        clock += Ms(30000);
        d.hold(false, clock);
        for (int half = 0; half < 3; half++) {
            clock += Ms(500);
            ASSERT_EQ(d.input(clock), std::nullopt);
        }
        ASSERT_EQ(d.due(clock - Ms(1)), std::nullopt);
        ASSERT_EQ(d.due(clock).has_value(), read == 60000);
        d.hold(true, clock);
    }
    EXPECT_FALSE(d.waiting());
}

TEST(RekeyDeferral, ReadingTimeStandsStillWhileHeld)
{
    RekeyDeferral d = deferral();
    d.hold(true, Ms(1000));
    const Ms started = d.readingTime(Ms(2000)); // a re-exchange begun during the hold
    EXPECT_EQ(started, Ms(1000));
    EXPECT_EQ(d.whenRead(started + Ms(60000)), std::nullopt);
    d.hold(false, Ms(4000));
    EXPECT_EQ(d.whenRead(started + Ms(60000)), Ms(64000));
    d.hold(true, Ms(10000));
    EXPECT_EQ(d.readingTime(Ms(10500)), Ms(7000));
    EXPECT_EQ(d.whenRead(started + Ms(60000)), std::nullopt);
    d.hold(false, Ms(11000));
    EXPECT_EQ(d.readingTime(Ms(12000)), Ms(8000));
    EXPECT_EQ(d.whenRead(started + Ms(60000)), Ms(65000));
}

} // namespace
