/*
 * PortForwarding: one SSH port-forwarding rule of a saved session (local, remote or dynamic SOCKS)
 * with its listening bind. A rule checks itself, becomes connection-helper options (-L, -R, -D)
 * and describes itself in one line. Held in ConnectionOptions::forwardings (connection_options.h).
 */
#pragma once

#include "kit/base/json_coding.h"
#include "kit/base/shared_enums.h"
#include "kit/base/tabled_enum.h"
#include "kit/base/uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class ForwardingKind { local, remote, dynamic };

template <>
struct EnumTable<ForwardingKind> {
    static constexpr std::array<ArgumentRow<ForwardingKind>, 3> rows{{
        {ForwardingKind::local, "Local", "-L"},
        {ForwardingKind::remote, "Remote", "-R"},
        {ForwardingKind::dynamic, "Dynamic SOCKS", "-D"},
    }};
};

// Where a rule listens. The single-address cases are labelled with the address itself; the two
// "both" cases stand for a pair of single-address binds, IPv4 first.
enum class ForwardingBind { loopbackIPv4, loopbackIPv6, allIPv4, allIPv6, loopbackBoth, allBoth };

struct ForwardingBindRow {
    ForwardingBind value;
    std::string_view raw;
    std::optional<AddressFamily> family; // of a single-address case
    bool allowsOtherHosts;
    std::array<ForwardingBind, 2> pair; // the concrete binds of a "both" case
    bool isBoth;
};

template <>
struct EnumTable<ForwardingBind> {
    using B = ForwardingBind;
    static constexpr std::array<ForwardingBindRow, 6> rows{{
        {B::loopbackIPv4, "127.0.0.1", AddressFamily::ipv4, false, {}, false},
        {B::loopbackIPv6, "::1", AddressFamily::ipv6, false, {}, false},
        {B::allIPv4, "0.0.0.0", AddressFamily::ipv4, true, {}, false},
        {B::allIPv6, "::", AddressFamily::ipv6, true, {}, false},
        {B::loopbackBoth, "Loopback (both)", std::nullopt, false, {B::loopbackIPv4, B::loopbackIPv6}, true},
        {B::allBoth, "All interfaces (both)", std::nullopt, true, {B::allIPv4, B::allIPv6}, true},
    }};
};

constexpr bool allowsOtherHosts(ForwardingBind b) { return rowOf(b).allowsOtherHosts; }
constexpr bool isBoth(ForwardingBind b) { return rowOf(b).isBoth; }

// The single-address binds a bind stands for: itself, or its pair, IPv4 first.
std::vector<ForwardingBind> concreteBinds(ForwardingBind b);
// The address family of each concrete bind, in the same order.
std::vector<AddressFamily> listenerFamilies(ForwardingBind b);

inline constexpr std::array<ForwardingBind, 4> numericForwardingBinds{
    ForwardingBind::loopbackIPv4, ForwardingBind::loopbackIPv6, ForwardingBind::allIPv4,
    ForwardingBind::allIPv6};

struct PortForwarding {
    Uuid id = Uuid::random();
    ForwardingKind kind = ForwardingKind::local;
    ForwardingBind bind = ForwardingBind::loopbackIPv4;
    std::int64_t sourcePort = 8080; // listening port on the side `kind` names
    std::string destinationHost = "localhost";
    std::int64_t destinationPort = 80; // kept but unused by dynamic rules

    // Throws ProfileError with the first failing check.
    void validate() const;
    // Validates, then gives the helper options: two or four entries.
    std::vector<std::string> arguments() const;
    // One line for the rule list; never fails and does not validate.
    std::string summary() const;

    // All six keys are required, for dynamic rules too; nothing is defaulted.
    static PortForwarding fromJson(const Json &j, const std::string &path = {});
    Json toJson() const;

    friend bool operator==(const PortForwarding &, const PortForwarding &) = default;
};

} // namespace kit
