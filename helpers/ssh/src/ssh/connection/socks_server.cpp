/*
 * SOCKS4, SOCKS4a and SOCKS5 CONNECT requests (see socks_server.h). A request longer than any
 * valid one is refused rather than buffered.
 */
#include "ssh/connection/socks_server.h"

#include <arpa/inet.h>

#include <algorithm>

namespace ssh {
namespace {

constexpr size_t maxField = 255; // SOCKS4 user id and host name
constexpr uint8_t connectCommand = 1;
constexpr uint8_t socks4Granted = 90, socks4Rejected = 91;
constexpr uint8_t socks5Succeeded = 0, socks5Failure = 1, socks5CommandUnsupported = 7,
                  socks5AddressUnsupported = 8;
constexpr uint8_t socks5NoAuth = 0, socks5NoMethod = 0xFF;
constexpr uint8_t atypIPv4 = 1, atypDomain = 3, atypIPv6 = 4;

uint16_t portAt(const Bytes &in, size_t i) { return static_cast<uint16_t>(in[i] << 8 | in[i + 1]); }

void consume(Bytes &in, size_t n) { in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n)); }

void socks4Reply(uint8_t code, Bytes &out) { out.insert(out.end(), {0, code, 0, 0, 0, 0, 0, 0}); }

void socks5Reply(uint8_t code, Bytes &out)
{
    out.insert(out.end(), {5, code, 0, atypIPv4, 0, 0, 0, 0, 0, 0});
}

} // namespace

SocksServer::Step SocksServer::feed(Bytes &in, Bytes &out)
{
    if (in.empty())
        return Step::needMore;
    if (version_ == 0) {
        if (in[0] != 4 && in[0] != 5)
            return Step::refused;
        version_ = in[0];
    }
    if (version_ == 4)
        return socks4(in, out);
    if (!greeted_) {
        Step s = socks5Greeting(in, out);
        if (!greeted_)
            return s;
    }
    return socks5Request(in, out);
}

void SocksServer::reply(bool ok, Bytes &out) const
{
    if (version_ == 4)
        socks4Reply(ok ? socks4Granted : socks4Rejected, out);
    else
        socks5Reply(ok ? socks5Succeeded : socks5Failure, out);
}

// VN CD DSTPORT(2) DSTIP(4) USERID NUL [HOST NUL when DSTIP is 0.0.0.x, x != 0]
SocksServer::Step SocksServer::socks4(Bytes &in, Bytes &out)
{
    if (in.size() < 8)
        return Step::needMore;
    auto nul_after = [&](size_t from) {
        auto end = in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), from + maxField + 1));
        auto it = std::find(in.begin() + static_cast<std::ptrdiff_t>(from), end, 0);
        return it == end ? SIZE_MAX : static_cast<size_t>(it - in.begin());
    };
    size_t user_end = nul_after(8);
    if (user_end == SIZE_MAX) {
        if (in.size() > 8 + maxField)
            return socks4Reply(socks4Rejected, out), Step::refused;
        return Step::needMore;
    }
    bool named = in[4] == 0 && in[5] == 0 && in[6] == 0 && in[7] != 0; // SOCKS4a
    size_t end = user_end + 1;
    if (named) {
        size_t host_end = nul_after(end);
        if (host_end == SIZE_MAX) {
            if (in.size() > end + maxField)
                return socks4Reply(socks4Rejected, out), Step::refused;
            return Step::needMore;
        }
        if (host_end == end)
            return socks4Reply(socks4Rejected, out), Step::refused;
        host_.assign(in.begin() + static_cast<std::ptrdiff_t>(end),
                     in.begin() + static_cast<std::ptrdiff_t>(host_end));
        end = host_end + 1;
    } else {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, in.data() + 4, text, sizeof text);
        host_ = text;
    }
    port_ = portAt(in, 2);
    bool connect = in[1] == connectCommand;
    consume(in, end);
    if (!connect)
        return socks4Reply(socks4Rejected, out), Step::refused;
    return Step::connect;
}

// VER NMETHODS METHODS...
SocksServer::Step SocksServer::socks5Greeting(Bytes &in, Bytes &out)
{
    if (in.size() < 2 || in.size() < 2u + in[1])
        return Step::needMore;
    bool no_auth = std::find(in.begin() + 2, in.begin() + 2 + in[1], socks5NoAuth) != in.begin() + 2 + in[1];
    consume(in, 2u + in[1]);
    out.insert(out.end(), {5, no_auth ? socks5NoAuth : socks5NoMethod});
    if (!no_auth)
        return Step::refused;
    greeted_ = true;
    return Step::needMore;
}

// VER CMD RSV ATYP DST.ADDR DST.PORT(2)
SocksServer::Step SocksServer::socks5Request(Bytes &in, Bytes &out)
{
    if (in.size() < 4)
        return Step::needMore;
    if (in[0] != 5)
        return socks5Reply(socks5Failure, out), Step::refused;
    if (in[3] != atypIPv4 && in[3] != atypIPv6 && in[3] != atypDomain)
        return socks5Reply(socks5AddressUnsupported, out), Step::refused;
    if (in[3] == atypDomain && in.size() < 5)
        return Step::needMore;
    size_t addr_len = in[3] == atypIPv4 ? 4 : in[3] == atypIPv6 ? 16 : 1u + in[4];
    if (in[3] == atypDomain && in[4] == 0)
        return socks5Reply(socks5AddressUnsupported, out), Step::refused;
    const size_t total = 4 + addr_len + 2;
    if (in.size() < total)
        return Step::needMore;
    if (in[3] == atypDomain) {
        host_.assign(in.begin() + 5, in.begin() + 5 + in[4]);
        if (host_.find('\0') != std::string::npos)
            return socks5Reply(socks5AddressUnsupported, out), Step::refused;
    } else {
        char text[INET6_ADDRSTRLEN];
        inet_ntop(in[3] == atypIPv4 ? AF_INET : AF_INET6, in.data() + 4, text, sizeof text);
        host_ = text;
    }
    port_ = portAt(in, 4 + addr_len);
    bool connect = in[1] == connectCommand;
    consume(in, total);
    if (!connect)
        return socks5Reply(socks5CommandUnsupported, out), Step::refused;
    return Step::connect;
}

} // namespace ssh
