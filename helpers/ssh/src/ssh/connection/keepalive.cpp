/*
 * The keepalive timer (see keepalive.h).
 */
#include "ssh/connection/keepalive.h"

#include <chrono>

namespace ssh {

Keepalive::Keepalive(Connection &conn, Millis interval, KeepaliveKind kind, std::function<Millis()> clock)
    : conn_(conn), interval_(interval), kind_(kind), clock_(std::move(clock))
{
    next_ = now() + interval_;
}

Millis Keepalive::now() const
{
    if (clock_)
        return clock_();
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

std::optional<Millis> Keepalive::nextDeadline() const
{
    if (interval_.count() <= 0 || conn_.failed())
        return std::nullopt;
    return next_;
}

void Keepalive::tick()
{
    if (interval_.count() <= 0 || conn_.failed() || now() < next_)
        return;
    next_ = now() + interval_;
    // Keepalives are traffic for an idle link: while our output waits unsent (a server that reads
    // nothing) the link is not idle, and another would only pile up behind it.
    if (!conn_.link().room())
        return;
    sent_++;
    if (kind_ == KeepaliveKind::ignore) {
        conn_.link().sendIgnore(0);
        return;
    }
    conn_.globalRequest("keepalive@openssh.com", {}, [answered = answered_](bool, Reader &) { ++*answered; });
}

} // namespace ssh
