/*
 * ConnectionOptions::transportOverrides(for:) (connection_options.h): each protocol's helper
 * receives only the settings it has. Serial receives nothing; SSH alone gets the ssh fields,
 * compression and whether its forwarded local ports accept other hosts.
 */
#include "kit/records/connection_options.h"

#include <algorithm>

namespace kit {

namespace {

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

TransportOverrides ConnectionOptions::transportOverrides(ConnectionKind kind) const
{
    using K = ConnectionKind;
    auto any = [kind](std::initializer_list<K> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    bool ssh = kind == K::ssh;
    bool tcp = any({K::ssh, K::raw, K::telnet, K::rlogin});
    bool telnet = kind == K::telnet;
    bool rlogin = kind == K::rlogin;

    TransportOverrides t;
    if (ssh) {
        t.ssh2DES = ssh2DES;
        t.sshPreferKnownHostKeys = sshPreferKnownHostKeys;
        t.sshCipherOrder = sshCipherOrder;
        t.sshHostKeyOrder = sshHostKeyOrder;
        t.sshKexOrder = sshKexOrder;
        t.sshRekeyMinutes = sshRekeyMinutes;
        t.sshRekeyData = sshRekeyData;
        t.compression = compression;
        t.localPortAcceptAll = localPortAcceptAll(forwardings);
    }
    if (tcp) {
        t.tcpNoDelay = tcpNoDelay;
        t.tcpKeepalives = tcpKeepalives;
        t.proxy = proxy;
    }
    if (any({K::ssh, K::telnet}))
        t.keepaliveSeconds = keepaliveSeconds;
    if (any({K::ssh, K::telnet, K::rlogin}))
        t.terminalType = terminalType;
    if (rlogin) {
        t.rloginLocalUsername = rloginLocalUsername;
        t.rloginTerminalSpeed = rloginTerminalSpeed;
    }
    if (telnet) {
        t.telnetPassive = telnetPassive;
        t.telnetRFCEnvironment = telnetRFCEnvironment;
    }
    return t;
}

} // namespace kit
