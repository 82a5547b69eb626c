/*
 * The SOCKS side of dynamic forwarding: parses a client's SOCKS4, SOCKS4a or SOCKS5 CONNECT
 * request (no authentication) from the bytes a local client sent, and writes the replies.
 * Socket-free; forwarding.cpp feeds it from a SocketRelay and opens the channel it names.
 */
#pragma once

#include <cstdint>
#include <string>

#include "ssh/base/bytes.h"

namespace ssh {

class SocksServer {
public:
    enum class Step { needMore, connect, refused };

    // Consumes what it parses from in and appends any reply to out. Connect: host() and port()
    // name the destination, and whatever follows the request stays in in. Refused: out holds the
    // refusal, after which the client is closed.
    Step feed(Bytes &in, Bytes &out);
    // The reply to a Connect once the destination opened (or did not).
    void reply(bool ok, Bytes &out) const;

    const std::string &host() const { return host_; }
    uint16_t port() const { return port_; }
    int version() const { return version_; }

private:
    Step socks4(Bytes &in, Bytes &out);
    Step socks5Greeting(Bytes &in, Bytes &out);
    Step socks5Request(Bytes &in, Bytes &out);

    int version_ = 0;
    bool greeted_ = false;
    std::string host_;
    uint16_t port_ = 0;
};

} // namespace ssh
