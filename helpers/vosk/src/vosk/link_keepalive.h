/*
 * LinkKeepalive: the session's keepalives (the transport line's or the stored interval) on the
 * copy's SSH link, as SSH_MSG_IGNORE packets, for as long as the copy runs.
 */
#pragma once

#include "route/ssh_link.h"

#include "ssh/connection/keepalive.h"
#include "ssh/io/poll_source.h"

#include <chrono>

namespace vosk {

class LinkKeepalive : public ssh::PollSource {
public:
    LinkKeepalive(route::SshLink &link, std::chrono::seconds interval)
        : keepalive_(link.connection(), interval, ssh::KeepaliveKind::ignore), served_(link.addSource(*this))
    {
    }
    LinkKeepalive(const LinkKeepalive &) = delete;
    LinkKeepalive &operator=(const LinkKeepalive &) = delete;

    std::optional<ssh::Millis> nextDeadline() const override { return keepalive_.nextDeadline(); }
    void tick() override { keepalive_.tick(); }

private:
    ssh::Keepalive keepalive_;
    helper::Registration served_;
};

} // namespace vosk
