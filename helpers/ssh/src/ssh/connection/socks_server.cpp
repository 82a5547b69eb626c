/*
 * SOCKS4, SOCKS4a and SOCKS5 CONNECT requests (see socks_server.h). A request longer than any
 * valid one is refused rather than buffered.
 */
#include "ssh/connection/socks_server.h"

#include <arpa/inet.h>

#include <algorithm>

namespace ssh {
namespace {

constexpr size_t kMaxField = 255; // SOCKS4 user id and host name
constexpr uint8_t kConnect = 1;
constexpr uint8_t k4Granted = 90, k4Rejected = 91;
constexpr uint8_t k5Succeeded = 0, k5Failure = 1, k5CommandUnsupported = 7, k5AddressUnsupported = 8;
constexpr uint8_t k5NoAuth = 0, k5NoMethod = 0xFF;
constexpr uint8_t kAtypIPv4 = 1, kAtypDomain = 3, kAtypIPv6 = 4;

uint16_t portAt(const Bytes &in, size_t i) { return static_cast<uint16_t>(in[i] << 8 | in[i + 1]); }

void consume(Bytes &in, size_t n) { in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n)); }

void socks4Reply(uint8_t code, Bytes &out) { out.insert(out.end(), {0, code, 0, 0, 0, 0, 0, 0}); }

void socks5Reply(uint8_t code, Bytes &out)
{
    out.insert(out.end(), {5, code, 0, kAtypIPv4, 0, 0, 0, 0, 0, 0});
}

} // namespace

SocksServer::Step SocksServer::feed(Bytes &in, Bytes &out)
{
    if (in.empty())
        return Step::NeedMore;
    if (version_ == 0) {
        if (in[0] != 4 && in[0] != 5)
            return Step::Refused;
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
        socks4Reply(ok ? k4Granted : k4Rejected, out);
    else
        socks5Reply(ok ? k5Succeeded : k5Failure, out);
}

// VN CD DSTPORT(2) DSTIP(4) USERID NUL [HOST NUL when DSTIP is 0.0.0.x, x != 0]
SocksServer::Step SocksServer::socks4(Bytes &in, Bytes &out)
{
    if (in.size() < 8)
        return Step::NeedMore;
    auto nul_after = [&](size_t from) {
        auto end = in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), from + kMaxField + 1));
        auto it = std::find(in.begin() + static_cast<std::ptrdiff_t>(from), end, 0);
        return it == end ? SIZE_MAX : static_cast<size_t>(it - in.begin());
    };
    size_t user_end = nul_after(8);
    if (user_end == SIZE_MAX) {
        if (in.size() > 8 + kMaxField)
            return socks4Reply(k4Rejected, out), Step::Refused;
        return Step::NeedMore;
    }
    bool named = in[4] == 0 && in[5] == 0 && in[6] == 0 && in[7] != 0; // SOCKS4a
    size_t end = user_end + 1;
    if (named) {
        size_t host_end = nul_after(end);
        if (host_end == SIZE_MAX) {
            if (in.size() > end + kMaxField)
                return socks4Reply(k4Rejected, out), Step::Refused;
            return Step::NeedMore;
        }
        if (host_end == end)
            return socks4Reply(k4Rejected, out), Step::Refused;
        host_.assign(in.begin() + static_cast<std::ptrdiff_t>(end),
                     in.begin() + static_cast<std::ptrdiff_t>(host_end));
        end = host_end + 1;
    } else {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, in.data() + 4, text, sizeof text);
        host_ = text;
    }
    port_ = portAt(in, 2);
    bool connect = in[1] == kConnect;
    consume(in, end);
    if (!connect)
        return socks4Reply(k4Rejected, out), Step::Refused;
    return Step::Connect;
}

// VER NMETHODS METHODS...
SocksServer::Step SocksServer::socks5Greeting(Bytes &in, Bytes &out)
{
    if (in.size() < 2 || in.size() < 2u + in[1])
        return Step::NeedMore;
    bool no_auth = std::find(in.begin() + 2, in.begin() + 2 + in[1], k5NoAuth) != in.begin() + 2 + in[1];
    consume(in, 2u + in[1]);
    out.insert(out.end(), {5, no_auth ? k5NoAuth : k5NoMethod});
    if (!no_auth)
        return Step::Refused;
    greeted_ = true;
    return Step::NeedMore;
}

// VER CMD RSV ATYP DST.ADDR DST.PORT(2)
SocksServer::Step SocksServer::socks5Request(Bytes &in, Bytes &out)
{
    if (in.size() < 4)
        return Step::NeedMore;
    if (in[0] != 5)
        return socks5Reply(k5Failure, out), Step::Refused;
    if (in[3] != kAtypIPv4 && in[3] != kAtypIPv6 && in[3] != kAtypDomain)
        return socks5Reply(k5AddressUnsupported, out), Step::Refused;
    if (in[3] == kAtypDomain && in.size() < 5)
        return Step::NeedMore;
    size_t addr_len = in[3] == kAtypIPv4 ? 4 : in[3] == kAtypIPv6 ? 16 : 1u + in[4];
    if (in[3] == kAtypDomain && in[4] == 0)
        return socks5Reply(k5AddressUnsupported, out), Step::Refused;
    const size_t total = 4 + addr_len + 2;
    if (in.size() < total)
        return Step::NeedMore;
    if (in[3] == kAtypDomain) {
        host_.assign(in.begin() + 5, in.begin() + 5 + in[4]);
        if (host_.find('\0') != std::string::npos)
            return socks5Reply(k5AddressUnsupported, out), Step::Refused;
    } else {
        char text[INET6_ADDRSTRLEN];
        inet_ntop(in[3] == kAtypIPv4 ? AF_INET : AF_INET6, in.data() + 4, text, sizeof text);
        host_ = text;
    }
    port_ = portAt(in, 4 + addr_len);
    bool connect = in[1] == kConnect;
    consume(in, total);
    if (!connect)
        return socks5Reply(k5CommandUnsupported, out), Step::Refused;
    return Step::Connect;
}

} // namespace ssh
