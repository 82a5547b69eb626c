/*
 * The deadline and the bound of waiting SOCKS negotiations (see socks_negotiations.h).
 */
#include "ssh/connection/socks_negotiations.h"

#include <algorithm>

namespace ssh {

void SocksNegotiations::forgetEnded()
{
    std::erase_if(waiting_, [](const std::weak_ptr<Waiting> &w) { return w.expired(); });
}

bool SocksNegotiations::full()
{
    forgetEnded();
    return waiting_.size() >= limit_;
}

SocksNegotiations::Ticket SocksNegotiations::begin(SocketRelay &relay, size_t listener, Millis now)
{
    auto ticket = std::make_shared<Waiting>(Waiting{&relay, listener, now + deadline_});
    waiting_.push_back(ticket);
    return ticket;
}

std::vector<size_t> SocksNegotiations::expire(Millis now)
{
    std::vector<size_t> listeners;
    forgetEnded();
    while (!waiting_.empty()) {
        Ticket ticket = waiting_.front().lock();
        if (ticket->due > now)
            break;
        waiting_.pop_front();
        // The relay lives while its negotiation holds the ticket; it is destroyed once closed.
        ticket->relay->endPrelude();
        ticket->relay->finishAfterFlush();
        listeners.push_back(ticket->listener);
    }
    return listeners;
}

std::optional<Millis> SocksNegotiations::nextDeadline() const
{
    auto first = std::find_if(waiting_.begin(), waiting_.end(),
                              [](const std::weak_ptr<Waiting> &w) { return !w.expired(); });
    if (first == waiting_.end())
        return std::nullopt;
    return first->lock()->due;
}

} // namespace ssh
