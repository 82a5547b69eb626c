/*
 * The replies of HTTP CONNECT, SOCKS4/4A and SOCKS5 proxies, read by openConnection from a proxy
 * on the loopback interface (loopback_peer.h). The first byte picks the proxy (its low two bits:
 * HTTP, SOCKS4, SOCKS5, HTTP), whether it resolves names, whether credentials are stored and how
 * the destination is written; the next two give the length of the first connection's reply, and
 * the rest is the reply on a second connection (HTTP asks again on a new one after a 407). Every
 * refusal is a FatalError; a connection made holds a socket, and what it passes on came from the
 * proxy after its reply.
 */
#include "loopback_peer.h"

#include "helper/event_client.h"
#include "helper/helper_exit.h"
#include "route/proxy_client.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::array kinds{route::ProxyKind::http, route::ProxyKind::socks4, route::ProxyKind::socks5};
// A name only where the proxy resolves it: looking one up here would ask the network.
constexpr std::array destinations{"192.0.2.7", "2001:db8::7", "db.example"};

route::SessionSettings settingsFor(std::uint8_t choice, int proxyPort)
{
    route::SessionSettings settings;
    settings.proxy.kind = kinds[(choice & 3) % kinds.size()];
    settings.proxy.host = "127.0.0.1";
    settings.proxy.port = proxyPort;
    settings.proxy.remoteDNS = (choice >> 2) & 1;
    if ((choice >> 3) & 1) {
        settings.proxy.username = "alice";
        settings.proxy.password = "secret";
    }
    const std::size_t destination = (choice >> 4) % destinations.size();
    settings.host =
        destination == 2 && !settings.proxy.remoteDNS ? destinations[0] : destinations[destination];
    settings.port = 22;
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::string rest(reinterpret_cast<const char *>(bytes) + 3, size - 3);
    const std::size_t first = std::min<std::size_t>(std::size_t(bytes[1]) << 8 | bytes[2], rest.size());
    helper::EventLoop loop;
    helper::EventClient events(loop, std::nullopt, {});
    fuzz::LoopbackPeer proxy(loop, {rest.substr(0, first), rest.substr(first)});
    const route::SessionSettings settings = settingsFor(bytes[0], proxy.port());
    try {
        const route::OpenedConnection opened = route::openConnection(loop, events, settings);
        require(opened.fd >= 0 && opened.firstBytes.size() <= rest.size());
        ::close(opened.fd);
    } catch (const helper::FatalError &) {
    }
    return 0;
}
