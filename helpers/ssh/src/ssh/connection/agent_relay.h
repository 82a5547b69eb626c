/*
 * Agent forwarding: the server's auth-agent@openssh.com channels are relayed to the local
 * agent's socket. The caller creates it only when a session forwards the agent
 * (SessionSpec::forwardAgent); without it such channels are refused as an unknown type. While
 * the agent cannot be reached, the server's channels are refused, logged once a run, then
 * counted (base/line_runs.h). A PollSource on the connection's loop, with socket_relay.h doing the
 * relaying.
 */
#pragma once

#include <string>

#include "ssh/base/line_runs.h"
#include "ssh/connection/connection.h"
#include "ssh/connection/socket_relay.h"
#include "ssh/io/poll_source.h"

namespace ssh {

class AgentRelay final : public PollSource {
public:
    AgentRelay(Connection &conn, std::string socket_path);
    ~AgentRelay() override;

    size_t relayCount() const { return relays_.size(); }
    size_t refused() const { return refused_; }

    void collect(std::vector<pollfd> &fds) override { relays_.collect(fds); }
    void dispatch(std::span<const pollfd> fds) override { relays_.dispatch(fds); }
    std::optional<Millis> nextDeadline() const override { return runs_.nextDeadline(); }
    void tick() override { runs_.tick(); }

private:
    ChannelHandler *acceptAgent(Channel &ch, Reader &args, OpenFailure &why);

    Connection &conn_;
    std::string path_;
    RelaySet relays_;
    size_t refused_ = 0;
    LineRuns runs_;
    LineRuns::Kind unreachableRun_;
};

} // namespace ssh
