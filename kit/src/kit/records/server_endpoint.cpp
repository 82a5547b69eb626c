/*
 * formatServerEndpoint (server_endpoint.h).
 */
#include "kit/records/server_endpoint.h"

namespace kit {

std::string formatServerEndpoint(std::string_view host, std::int64_t port)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string out;
    if (host.find(':') != std::string_view::npos)
        out.append("[").append(host).append("]");
    else
        out.append(host);
    return out.append(":").append(std::to_string(port));
}

} // namespace kit
