/*
 * The private agent's requests (agent_requests.h) over AgentSocket on worker threads.
 */
#include "app/agent/agent_requests.h"

#include "app/agent/agent_socket.h"
#include "app/tasks/worker_call.h"

#include "kit/agent/agent_protocol.h"

namespace app {

Task<std::vector<kit::AgentIdentity>> listIdentities(std::filesystem::path socket)
{
    return onWorkerThread([socket = std::move(socket)] {
        const common::SecretBytes request = kit::AgentProtocol::list();
        return kit::AgentProtocol::identities(AgentSocket::request(socket, request.view()));
    });
}

Task<> requireAgentSuccess(std::filesystem::path socket, common::SecretBytes request)
{
    return onWorkerThread([socket = std::move(socket), request = std::move(request)]() mutable {
        common::SecretBytes frame;
        const std::vector<std::uint8_t> reply = AgentSocket::request(socket, request.view(), frame);
        kit::AgentProtocol::requireSuccess(reply);
    });
}

} // namespace app
