/*
 * Resolving one connection's settings (session_settings.h): defaults, then the transport line,
 * then the command line.
 */
#include "route/session_settings.h"

#include "helper/helper_exit.h"

#include "tidewell/internal/memory.h"
#include "tidewell/internal/storage.h"

namespace route {

namespace {

using helper::Protocol;

// The stored proxy method numbers: 0 none, 1 SOCKS4, 2 SOCKS5, 3 HTTP, 5 a local command; 4
// and 6 up are kinds (Telnet, through SSH) that this helper does not offer.
ProxyKind storedProxyKind(int method)
{
    switch (method) {
    case 0: return ProxyKind::none;
    case 1: return ProxyKind::socks4;
    case 2: return ProxyKind::socks5;
    case 3: return ProxyKind::http;
    case 5: return ProxyKind::localCommand;
    default: return ProxyKind::unsupported;
    }
}

// The transport line's method codes: 0 none, 1 SOCKS4, 2 SOCKS5, 3 HTTP, 4 SSH jump host.
ProxyKind lineProxyKind(kit::ProxyMethod method)
{
    switch (method) {
    case kit::ProxyMethod::none: return ProxyKind::none;
    case kit::ProxyMethod::socks4: return ProxyKind::socks4;
    case kit::ProxyMethod::socks5: return ProxyKind::socks5;
    case kit::ProxyMethod::http: return ProxyKind::http;
    case kit::ProxyMethod::sshJump: return ProxyKind::sshJump;
    case kit::ProxyMethod::backendDefault: break;
    }
    return ProxyKind::none;
}

std::vector<std::string> splitPatterns(const std::string &text)
{
    std::vector<std::string> patterns;
    std::string piece;
    for (char c : text + ",") {
        if (c == ',' || c == ' ') {
            if (!piece.empty())
                patterns.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return patterns;
}

ProxySettings storedProxy(const helper::StoredDefaults &d)
{
    ProxySettings p;
    p.kind = storedProxyKind(d.integer(CONF_ProxyMethod));
    p.host = d.text(CONF_ProxyHost);
    p.port = d.integer(CONF_ProxyPort);
    constexpr int forceOn = 0, forceOff = 1; // else automatic: at the proxy when it can
    int dns = d.integer(CONF_ProxyDNS);
    p.remoteDNS = dns == forceOn || (dns != forceOff && p.kind != ProxyKind::socks4);
    p.includeLocalhost = d.flag(CONF_ProxyLocalhost);
    p.exclusions = splitPatterns(d.text(CONF_ProxyExcludeList));
    p.username = d.text(CONF_ProxyUsername);
    p.password = d.text(CONF_ProxyPassword);
    p.command = d.text(CONF_ProxyTelnetCommand);
    return p;
}

void applyLineProxy(ProxySettings &p, const kit::ProxyOptions &line)
{
    if (line.method == kit::ProxyMethod::backendDefault)
        return;
    p.kind = lineProxyKind(line.method);
    p.host = line.host;
    p.port = static_cast<int>(line.port);
    p.remoteDNS = line.remoteDNS;
    p.includeLocalhost = line.includeLocalhost;
    if (line.excludeHosts)
        p.exclusions = splitPatterns(*line.excludeHosts);
    p.jumpUsername = line.jumpUsername.value_or("");
    p.jumpKeyFile = line.jumpPrivateKeyPath.value_or("");
}

LineMode lineMode(int value)
{
    return value == 0 ? LineMode::forceOn : value == 1 ? LineMode::forceOff : LineMode::automatic;
}

std::string systemUserName()
{
    char *name = get_username();
    std::string text = name ? name : "";
    sfree(name);
    return text;
}

int defaultPort(Protocol protocol, const helper::StoredDefaults &d)
{
    switch (protocol) {
    case Protocol::telnet: return 23;
    case Protocol::rlogin: return 513;
    case Protocol::ssh: return 22;
    default: break;
    }
    int stored = d.integer(CONF_PortNumber);
    if (stored < 1 || stored > 65535)
        throw helper::FatalError("No port number was given.");
    return stored;
}

template <typename T, typename U>
void override(T &target, const std::optional<U> &value)
{
    if (value)
        target = static_cast<T>(*value);
}

} // namespace

SessionSettings SessionSettings::resolve(const helper::CommandLine &line,
                                         const std::optional<kit::TransportOverrides> &transport,
                                         const helper::StoredDefaults &d)
{
    SessionSettings s;
    s.protocol = *line.protocol;
    s.host = line.host;
    if (s.protocol != Protocol::serial)
        s.port = line.port ? *line.port : defaultPort(s.protocol, d);
    s.family = line.family;
    if (s.family == helper::Family::any) {
        int stored = d.integer(CONF_AddressFamily); // 0 any, 1 IPv4, 2 IPv6
        s.family = stored == 1 ? helper::Family::ipv4 : stored == 2 ? helper::Family::ipv6 : s.family;
    }
    s.user = line.user ? *line.user : d.text(CONF_UserName);
    s.tcpNoDelay = d.flag(CONF_TCPNoDelay);
    s.tcpKeepalives = d.flag(CONF_TCPKeepalives);
    s.keepaliveSeconds = d.integer(CONF_PingInterval);
    s.terminalType = d.text(CONF_TerminalType);
    s.terminalSpeed = d.text(CONF_TerminalSpeed);
    s.rloginLocalUser = d.text(CONF_LocalUserName);
    if (s.rloginLocalUser.empty())
        s.rloginLocalUser = systemUserName();
    s.rloginSpeed = s.terminalSpeed.substr(0, s.terminalSpeed.find(','));
    s.telnetPassive = d.flag(CONF_PassiveTelnet);
    s.telnetRFCEnvironment = d.flag(CONF_RFCEnviron);
    s.telnetNewLine = d.flag(CONF_TelnetRet);
    s.environment = d.map(CONF_Environment);
    s.localEcho = lineMode(d.integer(CONF_LocalEcho));
    s.localEdit = lineMode(d.integer(CONF_LocalEdit));
    s.proxy = storedProxy(d);
    s.serialDevice = line.serialDevice;
    s.serialConfig = line.serialConfig;

    if (transport) {
        const kit::TransportOverrides &t = *transport;
        override(s.tcpNoDelay, t.tcpNoDelay);
        override(s.tcpKeepalives, t.tcpKeepalives);
        override(s.keepaliveSeconds, t.keepaliveSeconds);
        override(s.terminalType, t.terminalType);
        override(s.rloginLocalUser, t.rloginLocalUsername); // an explicit empty name stays empty
        override(s.rloginSpeed, t.rloginTerminalSpeed);
        override(s.telnetPassive, t.telnetPassive);
        override(s.telnetRFCEnvironment, t.telnetRFCEnvironment);
        if (t.localEcho)
            s.localEcho = lineMode(static_cast<int>(*t.localEcho));
        if (t.localEdit)
            s.localEdit = lineMode(static_cast<int>(*t.localEdit));
        if (t.proxy)
            applyLineProxy(s.proxy, *t.proxy);
    }
    if (s.protocol == Protocol::ssh)
        s.ssh = SshSettings::resolve(line, transport, d);
    return s;
}

} // namespace route
