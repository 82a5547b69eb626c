/*
 * Keepalives at a fixed interval: either an SSH_MSG_IGNORE or a keepalive@openssh.com global
 * request, which servers answer (with a failure) and so also proves the server is alive. Driven
 * by the caller's loop through nextDeadline() and tick(); sends through the Connection.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ssh/connection/connection.h"

namespace ssh {

enum class KeepaliveKind { ignore, globalRequest };

class Keepalive {
public:
    // interval 0 turns keepalives off; clock defaults to the steady clock.
    Keepalive(Connection &conn, Millis interval, KeepaliveKind kind, std::function<Millis()> clock = nullptr);

    std::optional<Millis> nextDeadline() const;
    void tick();
    size_t sent() const { return sent_; }
    // Global-request keepalives the server has not yet answered.
    size_t unanswered() const { return kind_ == KeepaliveKind::ignore ? 0 : sent_ - *answered_; }

private:
    Millis now() const;

    Connection &conn_;
    Millis interval_;
    KeepaliveKind kind_;
    std::function<Millis()> clock_;
    Millis next_;
    size_t sent_ = 0;
    std::shared_ptr<size_t> answered_ = std::make_shared<size_t>(0); // outlives replies in flight
};

} // namespace ssh
