/*
 * The agent-forwarding channel acceptor (see agent_relay.h).
 */
#include "ssh/connection/agent_relay.h"

#include "ssh/connection/local_sockets.h"

namespace ssh {

AgentRelay::AgentRelay(Connection &conn, std::string socket_path)
    : conn_(conn), path_(std::move(socket_path)), runs_(steadyNow),
      unreachableRun_(runs_.add([this](size_t count) {
          conn_.log("Agent forwarding: " + std::to_string(count) +
                    " channels in all were refused, the local agent out of reach");
      }))
{
    conn_.accept("auth-agent@openssh.com",
                 [this](Channel &ch, Reader &args, OpenFailure &why) { return acceptAgent(ch, args, why); });
}

AgentRelay::~AgentRelay()
{
    conn_.accept("auth-agent@openssh.com", nullptr);
    runs_.finish();
}

ChannelHandler *AgentRelay::acceptAgent(Channel &ch, Reader &args, OpenFailure &why)
{
    why = OpenFailure::connectFailed;
    if (!args.done())
        return nullptr;
    std::string error;
    int fd = connectUnix(path_, error);
    if (fd < 0) {
        refused_++;
        if (runs_.meet(unreachableRun_))
            conn_.log("Agent forwarding: cannot reach the local agent: " + error);
        return nullptr;
    }
    SocketRelay &relay = relays_.add(std::make_unique<SocketRelay>(fd, true));
    relay.attach(&ch);
    return &relay;
}

} // namespace ssh
