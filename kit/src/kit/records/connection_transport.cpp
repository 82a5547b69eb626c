/*
 * ConnectionOptions::transportFields and transportOverrides(for:) (connection_options.h), from one
 * list of the transport fields: each protocol's helper receives only the settings it has. Serial
 * receives nothing; SSH alone gets the ssh fields, compression and whether its forwarded local
 * ports accept other hosts.
 */
#include "kit/records/connection_options.h"

#include <algorithm>

namespace kit {

namespace {

using K = ConnectionKind;
using Kinds = std::initializer_list<ConnectionKind>;

// Each transport field once, with the protocols whose helper receives it.
template <typename Visit>
void forEachTransportField(Visit visit)
{
    const Kinds ssh{K::ssh};
    const Kinds tcp{K::ssh, K::raw, K::telnet, K::rlogin};
    using O = ConnectionOptions;
    using T = TransportOverrides;
    visit(&O::ssh2DES, &T::ssh2DES, ssh);
    visit(&O::sshPreferKnownHostKeys, &T::sshPreferKnownHostKeys, ssh);
    visit(&O::sshCipherOrder, &T::sshCipherOrder, ssh);
    visit(&O::sshHostKeyOrder, &T::sshHostKeyOrder, ssh);
    visit(&O::sshKexOrder, &T::sshKexOrder, ssh);
    visit(&O::sshRekeyMinutes, &T::sshRekeyMinutes, ssh);
    visit(&O::sshRekeyData, &T::sshRekeyData, ssh);
    visit(&O::compression, &T::compression, ssh);
    visit(&O::tcpNoDelay, &T::tcpNoDelay, tcp);
    visit(&O::tcpKeepalives, &T::tcpKeepalives, tcp);
    visit(&O::proxy, &T::proxy, tcp);
    visit(&O::keepaliveSeconds, &T::keepaliveSeconds, Kinds{K::ssh, K::telnet});
    visit(&O::terminalType, &T::terminalType, Kinds{K::ssh, K::telnet, K::rlogin});
    visit(&O::rloginLocalUsername, &T::rloginLocalUsername, Kinds{K::rlogin});
    visit(&O::rloginTerminalSpeed, &T::rloginTerminalSpeed, Kinds{K::rlogin});
    visit(&O::telnetPassive, &T::telnetPassive, Kinds{K::telnet});
    visit(&O::telnetRFCEnvironment, &T::telnetRFCEnvironment, Kinds{K::telnet});
}

// Absent without local or dynamic rules; otherwise whether one of them binds to all interfaces.
std::optional<bool> localPortAcceptAll(const std::vector<PortForwarding> &rules)
{
    std::optional<bool> acceptAll;
    for (const auto &rule : rules)
        if (rule.kind != ForwardingKind::remote)
            acceptAll = acceptAll.value_or(false) || allowsOtherHosts(rule.bind);
    return acceptAll;
}

} // namespace

TransportOverrides ConnectionOptions::transportFields() const
{
    TransportOverrides t;
    forEachTransportField([&](auto from, auto to, const Kinds &) { t.*to = this->*from; });
    return t;
}

TransportOverrides ConnectionOptions::transportOverrides(ConnectionKind kind) const
{
    TransportOverrides t;
    forEachTransportField([&](auto from, auto to, const Kinds &kinds) {
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            t.*to = this->*from;
    });
    if (kind == K::ssh)
        t.localPortAcceptAll = localPortAcceptAll(forwardings);
    return t;
}

} // namespace kit
