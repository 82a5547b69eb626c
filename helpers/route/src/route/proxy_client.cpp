/*
 * Direct and proxied connections (proxy_client.h): the three proxy handshakes and where their
 * credentials come from, and the local proxy command.
 */
#include "route/proxy_client.h"

#include "helper/helper_exit.h"
#include "route/proxy_command.h"
#include "route/proxy_exclusion.h"
#include "route/tcp_connection.h"

#include "bytes/base64.h"
#include "bytes/secret_bytes.h"
#include "kit/records/server_endpoint.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>
#include <optional>
#include <unistd.h>

namespace route {

namespace {

struct Credentials {
    std::string user;
    std::string password;
    ~Credentials()
    {
        common::secureZero(user.data(), user.size());
        common::secureZero(password.data(), password.size());
    }
};

const char *proxyName(ProxyKind kind)
{
    switch (kind) {
    case ProxyKind::http: return "HTTP";
    case ProxyKind::socks4: return "SOCKS4";
    case ProxyKind::socks5: return "SOCKS5";
    default: return "";
    }
}

// A reply outside the proxy's protocol: the proxy's fault, whatever its bytes would mean.
helper::FatalError malformedReply(ProxyKind kind)
{
    return helper::FatalError(std::string("The ") + proxyName(kind) + " proxy sent a reply that is not " +
                              proxyName(kind) + ".");
}

// Where credentials come from: the stored ones, else the application's prompt when it answers
// authentication natively, else none.
class CredentialSource {
public:
    CredentialSource(helper::EventClient &events, const ProxySettings &proxy) : events_(events), proxy_(proxy)
    {
    }

    bool available() const { return !proxy_.username.empty() || canAsk(); }

    // Throws FatalError when the user cancels, or with the end of the proxy's connection `open`
    // (if any) when it ends or talks unasked while the user is asked.
    const Credentials &get(HandshakeStream *open = nullptr)
    {
        if (!credentials_) {
            credentials_.emplace();
            if (!proxy_.username.empty()) {
                credentials_->user = proxy_.username;
                credentials_->password = proxy_.password;
            } else if (canAsk()) {
                ask(open);
            }
        }
        return *credentials_;
    }

private:
    bool canAsk() const { return events_.native().authentication && events_.hasChannel(); }

    void ask(HandshakeStream *open)
    {
        std::optional<HandshakeStream::EndWatch> watch;
        if (open)
            watch.emplace(events_, *open);
        kit::SSHAuthenticationRequest request;
        request.scope = kit::SSHAuthenticationRequest::Scope::proxy;
        request.toServer = true;
        request.utf8 = true;
        request.name = "Proxy authentication";
        request.instruction = std::string("The ") + proxyName(proxy_.kind) + " proxy at " +
                              kit::formatServerEndpoint(proxy_.host, proxy_.port) +
                              " asks for a user name and password.";
        request.prompts = {{"Proxy username: ", true}, {"Proxy password: ", false}};
        auto answers = events_.askAuthentication(request);
        if (!answers)
            throw helper::FatalError("Proxy authentication was cancelled.");
        credentials_->user.assign((*answers)[0].begin(), (*answers)[0].end());
        credentials_->password.assign((*answers)[1].begin(), (*answers)[1].end());
    }

    helper::EventClient &events_;
    const ProxySettings &proxy_;
    std::optional<Credentials> credentials_;
};

// The numeric address of a host looked up here (proxies told not to resolve names).
std::string resolveHere(const std::string &host, int family)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (status != 0)
        throw helper::FatalError("Unable to look up host \"" + host + "\": " + ::gai_strerror(status));
    char text[NI_MAXHOST];
    status =
        ::getnameinfo(result->ai_addr, result->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    ::freeaddrinfo(result);
    if (status != 0)
        throw helper::FatalError("Unable to look up host \"" + host + "\".");
    return text;
}

bool isNumericAddress(const std::string &host, int family)
{
    unsigned char buffer[16];
    return inet_pton(family, host.c_str(), buffer) == 1;
}

std::string word16(int value)
{
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// Only printable ASCII of a proxy's reply reaches our messages.
std::string printable(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c >= 0x20 && c < 0x7F && out.size() < 200)
            out += c;
    return out;
}

// One HTTP CONNECT attempt; the status code, with the session's first bytes on success.
int httpConnect(HandshakeStream &stream, const std::string &target, const Credentials *credentials,
                std::string &statusLine)
{
    std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    std::string authorization;
    if (credentials) {
        std::string pair = credentials->user + ":" + credentials->password;
        authorization =
            common::base64Encode({reinterpret_cast<const std::uint8_t *>(pair.data()), pair.size()});
        common::secureZero(pair.data(), pair.size());
        request += "Proxy-Authorization: Basic " + authorization + "\r\n";
    }
    request += "\r\n";
    stream.write(request);
    common::secureZero(request.data(), request.size());
    common::secureZero(authorization.data(), authorization.size());

    const std::string head = stream.readUntil("\r\n\r\n", 16384);
    const std::string line = head.substr(0, head.find("\r\n"));
    statusLine = printable(line);
    // "HTTP/1.x NNN reason", read as the proxy sent it: the printable copy is only for our messages.
    const std::size_t space = line.find(' ');
    if (line.rfind("HTTP/", 0) != 0 || space == std::string::npos)
        throw malformedReply(ProxyKind::http);
    const std::string code = line.substr(space + 1, 3);
    const std::size_t after = space + 1 + code.size();
    if (code.size() != 3 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (after < line.size() && line[after] != ' '))
        throw malformedReply(ProxyKind::http);
    return std::stoi(code);
}

OpenedConnection viaHttp(helper::EventLoop &loop, const ConnectTarget &proxyTarget, const std::string &target,
                         CredentialSource &credentials)
{
    const Credentials *offered = nullptr;
    for (;;) {
        int fd = connectTcp(loop, proxyTarget);
        HandshakeStream stream(loop, fd);
        std::string statusLine;
        int code;
        try {
            code = httpConnect(stream, target, offered, statusLine);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (code / 100 == 2)
            return {fd, stream.takeRest()};
        ::close(fd);
        // 407 asks for credentials: once, on a fresh connection, when we have or can ask them.
        if (code != 407 || offered || !credentials.available())
            throw helper::FatalError("HTTP proxy error: " + statusLine);
        offered = &credentials.get();
    }
}

void socks5Authenticate(HandshakeStream &stream, CredentialSource &credentials)
{
    bool withPassword = credentials.available();
    stream.write(withPassword ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3));
    std::string choice = stream.read(2);
    if (choice[0] != 0x05)
        throw malformedReply(ProxyKind::socks5);
    if (choice[1] == 0x00)
        return;
    if (choice[1] != 0x02 || !withPassword)
        throw helper::FatalError("The SOCKS5 proxy refused every authentication method we offer.");
    const Credentials &c = credentials.get(&stream);
    if (c.user.size() > 255 || c.password.size() > 255)
        throw helper::FatalError("SOCKS5 user names and passwords are limited to 255 bytes.");
    std::string message = std::string("\x01", 1) + static_cast<char>(c.user.size()) + c.user +
                          static_cast<char>(c.password.size()) + c.password;
    stream.write(message);
    common::secureZero(message.data(), message.size());
    std::string status = stream.read(2);
    if (status[0] != 0x01) // the user-name exchange's own version
        throw malformedReply(ProxyKind::socks5);
    if (status[1] != 0x00)
        throw helper::FatalError("The SOCKS5 proxy refused the user name and password.");
}

const char *socks5Reason(unsigned char code)
{
    static const char *const reasons[] = {
        "succeeded",           "general server failure", "connection not allowed by ruleset",
        "network unreachable", "host unreachable",       "connection refused",
        "TTL expired",         "command not supported",  "address type not supported"};
    return code < 9 ? reasons[code] : "unknown error";
}

// An address literal as itself, a name as a name when the proxy resolves it, else the address
// looked up here.
std::string socks5Address(const SessionSettings &s, const ProxySettings &proxy)
{
    std::string host = s.host;
    if (!isNumericAddress(host, AF_INET) && !isNumericAddress(host, AF_INET6)) {
        if (proxy.remoteDNS) {
            if (host.size() > 255)
                throw helper::FatalError("The host name is too long for a SOCKS5 proxy.");
            return std::string("\x03", 1) + static_cast<char>(host.size()) + host;
        }
        host = resolveHere(host, s.family == helper::Family::ipv6   ? AF_INET6
                                 : s.family == helper::Family::ipv4 ? AF_INET
                                                                    : AF_UNSPEC);
    }
    unsigned char bytes[16];
    if (inet_pton(AF_INET, host.c_str(), bytes) == 1)
        return std::string("\x01", 1) + std::string(reinterpret_cast<char *>(bytes), 4);
    inet_pton(AF_INET6, host.c_str(), bytes);
    return std::string("\x04", 1) + std::string(reinterpret_cast<char *>(bytes), 16);
}

OpenedConnection viaSocks5(helper::EventLoop &loop, const ConnectTarget &proxyTarget,
                           const SessionSettings &s, CredentialSource &credentials)
{
    int fd = connectTcp(loop, proxyTarget);
    HandshakeStream stream(loop, fd);
    try {
        socks5Authenticate(stream, credentials);
        stream.write(std::string("\x05\x01\x00", 3) + socks5Address(s, s.proxy) + word16(s.port));
        std::string reply = stream.read(4);
        if (reply[0] != 0x05)
            throw malformedReply(ProxyKind::socks5);
        if (reply[1] != 0x00)
            throw helper::FatalError(std::string("The SOCKS5 proxy refused the connection: ") +
                                     socks5Reason(static_cast<unsigned char>(reply[1])) + ".");
        std::size_t addressLength = reply[3] == 0x01 ? 4 : reply[3] == 0x04 ? 16 : 0;
        if (reply[3] == 0x03)
            addressLength = static_cast<unsigned char>(stream.read(1)[0]);
        else if (addressLength == 0)
            throw malformedReply(ProxyKind::socks5);
        stream.read(addressLength + 2);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return {fd, stream.takeRest()};
}

OpenedConnection viaSocks4(helper::EventLoop &loop, const ConnectTarget &proxyTarget,
                           const SessionSettings &s)
{
    // SOCKS4A carries the name when the proxy resolves it; plain SOCKS4 only IPv4 addresses.
    bool byName = s.proxy.remoteDNS && !isNumericAddress(s.host, AF_INET);
    std::string address = byName                              ? "0.0.0.1"
                          : isNumericAddress(s.host, AF_INET) ? s.host
                                                              : resolveHere(s.host, AF_INET);
    unsigned char bytes[4];
    inet_pton(AF_INET, address.c_str(), bytes);
    std::string request = std::string("\x04\x01", 2) + word16(s.port) +
                          std::string(reinterpret_cast<char *>(bytes), 4) + s.proxy.username +
                          std::string(1, '\0');
    if (byName)
        request += s.host + std::string(1, '\0');
    int fd = connectTcp(loop, proxyTarget);
    HandshakeStream stream(loop, fd);
    try {
        stream.write(request);
        std::string reply = stream.read(8);
        if (reply[0] != 0x00) // a reply's version is 0, for SOCKS4A too
            throw malformedReply(ProxyKind::socks4);
        if (reply[1] != 0x5A)
            throw helper::FatalError("The SOCKS4 proxy refused the connection (code " +
                                     std::to_string(static_cast<unsigned char>(reply[1])) + ").");
    } catch (...) {
        ::close(fd);
        throw;
    }
    return {fd, stream.takeRest()};
}

} // namespace

OpenedConnection openConnection(helper::EventLoop &loop, helper::EventClient &events,
                                const SessionSettings &s)
{
    const ProxySettings &proxy = s.proxy;
    ConnectTarget target{s.host, s.port, s.family, s.tcpNoDelay, s.tcpKeepalives};
    if (!proxyApplies(proxy, s.host)) {
        events.log("Connecting to " + s.host + " port " + std::to_string(s.port));
        return {connectTcp(loop, target), {}};
    }
    if (proxy.kind == ProxyKind::sshJump)
        throw helper::FatalError("Only SSH sessions can go through an SSH jump host.");
    if (proxy.kind == ProxyKind::unsupported)
        throw helper::FatalError("The stored proxy type is not supported.");
    if (proxy.kind == ProxyKind::localCommand) {
        const ProxyCommand command =
            expandProxyCommand(proxy.command, {s.host, std::to_string(s.port), proxy.username, proxy.password,
                                               proxy.host, std::to_string(proxy.port)});
        events.log("Starting local proxy command: " + command.shellText);
        return {startProxyCommand(command), {}};
    }

    events.log(std::string("Connecting to ") + proxyName(proxy.kind) + " proxy at " + proxy.host + " port " +
               std::to_string(proxy.port));
    ConnectTarget proxyTarget{proxy.host, proxy.port, helper::Family::any, s.tcpNoDelay, s.tcpKeepalives};
    CredentialSource credentials(events, proxy);
    OpenedConnection opened;
    switch (proxy.kind) {
    case ProxyKind::http: {
        std::string host = proxy.remoteDNS ? s.host : resolveHere(s.host, AF_UNSPEC);
        opened = viaHttp(loop, proxyTarget, kit::formatServerEndpoint(host, s.port), credentials);
        break;
    }
    case ProxyKind::socks5: opened = viaSocks5(loop, proxyTarget, s, credentials); break;
    default: opened = viaSocks4(loop, proxyTarget, s); break;
    }
    events.log("Proxy connection to " + s.host + " port " + std::to_string(s.port) + " established");
    return opened;
}

} // namespace route
