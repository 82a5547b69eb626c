/*
 * RekeyDeferral: whether a re-exchange of ours may begin after the caller held reading, and the
 * reading time a started one's deadline counts. What a hold left unread may need answers, which
 * a re-exchange begun first would queue behind the server's reply; so one that falls due after
 * a hold waits until the server has sent nothing for `pause` of reading, or `longest` of reading
 * has passed (a server that never pauses is re-keyed all the same). Reading time is the
 * monotonic clock stopped while reading is held, as the server's answers may wait unread
 * meanwhile. Clock-free: every call is given the time.
 */
#pragma once

#include <chrono>
#include <optional>

#include "ssh/transport/events.h"

namespace ssh {

class RekeyDeferral {
public:
    using Millis = std::chrono::milliseconds;

    RekeyDeferral(Millis pause, Millis longest) : pause_(pause), longest_(longest) {}

    // The caller holds reading, or reads again.
    void hold(bool held, Millis now);
    bool held() const { return held_; }
    // The monotonic time less the time reading was held.
    Millis readingTime(Millis now) const;
    // When the reading time comes to `at`, on the monotonic clock; none while reading is held.
    std::optional<Millis> whenRead(Millis at) const;

    // A re-exchange of ours falls due: true when it may begin now, else it waits (one already
    // waiting keeps its reason).
    bool mayBegin(RekeyReason why, Millis now);
    bool waiting() const { return waiting_.has_value(); }
    // Input came. The waiting re-exchange's reason when the server paused before it: it begins
    // ahead of what the input may need answered.
    std::optional<RekeyReason> input(Millis now);
    // When the wait ends at the latest: at the pause, or after the longest wait; none while
    // nothing waits or reading is held.
    std::optional<Millis> deadline() const;
    // The waiting re-exchange's reason once its wait has ended at `now`.
    std::optional<RekeyReason> due(Millis now);
    // A re-exchange began, ours or the server's: nothing waits.
    void begun() { waiting_.reset(); }

private:
    bool pausedSinceHold(Millis now) const;
    std::optional<RekeyReason> takeWaiting();

    Millis pause_, longest_;
    bool held_ = false;
    Millis heldSince_{0};
    Millis heldBefore_{0}; // every hold's time but the one under way
    bool unpaused_ = false; // reading was held, and the server has not paused since
    Millis quietFrom_{0}; // since a hold: the last input, or the release if later
    std::optional<RekeyReason> waiting_;
    Millis waitingFrom_{0}; // in reading time
};

} // namespace ssh
