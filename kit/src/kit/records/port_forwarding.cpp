/*
 * Validation, helper options, summary and JSON coding of PortForwarding (port_forwarding.h).
 * Endpoints are written with formatServerEndpoint (server_endpoint.h).
 */
#include "kit/records/port_forwarding.h"

#include "kit/base/profile_error.h"
#include "kit/records/server_endpoint.h"

namespace kit {

namespace {

bool isPort(std::int64_t port) { return port >= 1 && port <= 65535; }

bool isDestinationHostByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == '%' || c == ':';
}

// 1-255 ASCII bytes of names and addresses (":" and "%" admit IPv6 with a zone), not an option.
bool isDestinationHost(std::string_view host)
{
    if (host.empty() || host.size() > 255 || host.front() == '-')
        return false;
    for (char c : host)
        if (!isDestinationHostByte(c))
            return false;
    return true;
}

// The listening addresses the SSH protocol defines for a remote listener on every family's
// loopback addresses ("localhost") and on all addresses of every family (empty).
std::string_view remoteBothListenAddress(ForwardingBind bind)
{
    return bind == ForwardingBind::loopbackBoth ? "localhost" : "";
}

} // namespace

std::vector<ForwardingBind> concreteBinds(ForwardingBind b)
{
    const auto &row = rowOf(b);
    if (row.isBoth)
        return {row.pair.begin(), row.pair.end()};
    return {b};
}

std::vector<AddressFamily> listenerFamilies(ForwardingBind b)
{
    std::vector<AddressFamily> families;
    for (auto concrete : concreteBinds(b))
        families.push_back(*rowOf(concrete).family);
    return families;
}

void PortForwarding::validate() const
{
    if (!isPort(sourcePort))
        throw ProfileError("Choose a forwarding source port from 1 to 65535.");
    if (kind == ForwardingKind::dynamic)
        return; // clients of a SOCKS listener choose the destination
    if (!isPort(destinationPort))
        throw ProfileError("Choose a forwarding destination port from 1 to 65535.");
    if (!isDestinationHost(destinationHost))
        throw ProfileError(
            "Use a forwarding destination host name or IP address without spaces, brackets or a port.");
}

std::vector<std::string> PortForwarding::arguments() const
{
    validate();
    std::string option(argument(kind));
    std::string destination = formatServerEndpoint(destinationHost, destinationPort);
    if (kind == ForwardingKind::remote && isBoth(bind))
        return {option, formatServerEndpoint(remoteBothListenAddress(bind), sourcePort) + ":" + destination};

    std::vector<std::string> out;
    for (auto concrete : concreteBinds(bind)) {
        std::string listen = formatServerEndpoint(rawValue(concrete), sourcePort);
        out.push_back(option);
        out.push_back(kind == ForwardingKind::dynamic ? listen : listen + ":" + destination);
    }
    return out;
}

std::string PortForwarding::summary() const
{
    std::string listen = isBoth(bind) ? std::string(rawValue(bind)) + ":" + std::to_string(sourcePort)
                                      : formatServerEndpoint(rawValue(bind), sourcePort);
    if (kind == ForwardingKind::dynamic)
        return "SOCKS " + listen;
    return std::string(rawValue(kind)) + " " + listen + " \u2192 " +
           formatServerEndpoint(destinationHost, destinationPort);
}

PortForwarding PortForwarding::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    PortForwarding f;
    f.id = o.required<Uuid>("id");
    f.kind = o.required<ForwardingKind>("kind");
    f.bind = o.required<ForwardingBind>("bind");
    f.sourcePort = o.required<std::int64_t>("sourcePort");
    f.destinationHost = o.required<std::string>("destinationHost");
    f.destinationPort = o.required<std::int64_t>("destinationPort");
    return f;
}

Json PortForwarding::toJson() const
{
    return {
        {"id", encodeJson(id)},
        {"kind", encodeJson(kind)},
        {"bind", encodeJson(bind)},
        {"sourcePort", sourcePort},
        {"destinationHost", destinationHost},
        {"destinationPort", destinationPort},
    };
}

} // namespace kit
