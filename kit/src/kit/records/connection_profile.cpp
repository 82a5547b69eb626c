/*
 * Construction, protocol switching, display name and JSON coding of ConnectionProfile
 * (connection_profile.h). Nested records code themselves in their own files.
 */
#include "kit/records/connection_profile.h"

#include "kit/text/unicode_text.h"

namespace kit {

ConnectionProfile::ConnectionProfile(std::string name, ConnectionKind kind, std::string host,
                                     std::optional<std::int64_t> port, std::string username,
                                     std::string privateKeyPath, std::int64_t baud, Uuid id)
    : id(id), name(std::move(name)), kind(kind), host(std::move(host)),
      port(port.value_or(startingPort(kind))), username(std::move(username)),
      privateKeyPath(std::move(privateKeyPath)), baud(baud)
{
}

void ConnectionProfile::selectProtocol(ConnectionKind newKind)
{
    bool untouched = port == defaultPort(kind) || (kind == ConnectionKind::serial && port == 22);
    if (untouched)
        port = startingPort(newKind);
    kind = newKind;
}

std::string ConnectionProfile::displayName() const { return text::trimBlanks(name).empty() ? host : name; }

ConnectionProfile ConnectionProfile::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    // Read in declaration order, so the first bad key is the one reported.
    auto id = o.required<Uuid>("id");
    auto name = o.required<std::string>("name");
    auto kind = o.required<ConnectionKind>("kind");
    auto host = o.required<std::string>("host");
    auto port = o.required<std::int64_t>("port");
    auto username = o.required<std::string>("username");
    auto privateKeyPath = o.required<std::string>("privateKeyPath");
    ConnectionProfile p(std::move(name), kind, std::move(host), port, std::move(username),
                        std::move(privateKeyPath), 0, id);
    p.closeOnExit = o.ifPresent<CloseOnExit>("closeOnExit");
    p.terminal = o.ifPresent<TerminalOptions>("terminal");
    p.logging = o.ifPresent<LoggingOptions>("logging");
    p.connection = o.ifPresent<ConnectionOptions>("connection");
    p.serial = o.ifPresent<SerialOptions>("serial");
    p.baud = o.required<std::int64_t>("baud");
    return p;
}

Json ConnectionProfile::toJson() const
{
    Json j = {
        {"id", encodeJson(id)}, {"name", name},         {"kind", encodeJson(kind)},         {"host", host},
        {"port", port},         {"username", username}, {"privateKeyPath", privateKeyPath}, {"baud", baud},
    };
    putIfPresent(j, "closeOnExit", closeOnExit);
    putIfPresent(j, "terminal", terminal);
    putIfPresent(j, "logging", logging);
    putIfPresent(j, "connection", connection);
    putIfPresent(j, "serial", serial);
    return j;
}

} // namespace kit
