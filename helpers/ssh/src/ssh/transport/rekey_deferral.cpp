/*
 * The wait of a re-exchange of ours after a hold, and reading time (see rekey_deferral.h).
 */
#include "ssh/transport/rekey_deferral.h"

#include <algorithm>
#include <utility>

namespace ssh {

void RekeyDeferral::hold(bool held, Millis now)
{
    if (held == held_)
        return;
    held_ = held;
    if (held) {
        heldSince_ = now;
        unpaused_ = true;
        return;
    }
    heldBefore_ += now - heldSince_;
    quietFrom_ = now;
}

RekeyDeferral::Millis RekeyDeferral::readingTime(Millis now) const
{
    return now - heldBefore_ - (held_ ? now - heldSince_ : Millis(0));
}

std::optional<RekeyDeferral::Millis> RekeyDeferral::whenRead(Millis at) const
{
    if (held_)
        return std::nullopt;
    return at + heldBefore_;
}

bool RekeyDeferral::pausedSinceHold(Millis now) const
{
    return !unpaused_ || (!held_ && now - quietFrom_ >= pause_);
}

bool RekeyDeferral::mayBegin(RekeyReason why, Millis now)
{
    if (pausedSinceHold(now)) {
        unpaused_ = false;
        return true;
    }
    if (!waiting_) {
        waiting_ = why;
        waitingFrom_ = readingTime(now);
    }
    return false;
}

std::optional<RekeyReason> RekeyDeferral::input(Millis now)
{
    if (!unpaused_)
        return std::nullopt;
    const bool paused = pausedSinceHold(now);
    quietFrom_ = now;
    if (!paused)
        return std::nullopt;
    unpaused_ = false;
    return takeWaiting();
}

std::optional<RekeyDeferral::Millis> RekeyDeferral::deadline() const
{
    if (!waiting_ || held_)
        return std::nullopt;
    return std::min(quietFrom_ + pause_, *whenRead(waitingFrom_ + longest_));
}

std::optional<RekeyReason> RekeyDeferral::due(Millis now)
{
    const auto at = deadline();
    if (!at || now < *at)
        return std::nullopt;
    unpaused_ = false;
    return takeWaiting();
}

std::optional<RekeyReason> RekeyDeferral::takeWaiting() { return std::exchange(waiting_, std::nullopt); }

} // namespace ssh
