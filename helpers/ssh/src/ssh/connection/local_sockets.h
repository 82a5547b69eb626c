/*
 * Local sockets for forwarding: the addresses a bind text stands for, listening sockets on
 * them (IPv6 ones with IPV6_V6ONLY so that both families can share a port), and non-blocking
 * connects to a forwarding destination or the agent's socket. Used by forwarding.cpp and
 * agent_relay.cpp.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ssh {

// "" is the loopback addresses of both families, or every address of both with accept_all;
// "localhost" both loopbacks; "*" every address of both; a numeric address (brackets allowed)
// itself. Anything else gives no address.
std::vector<std::string> listenAddresses(std::string_view bind, bool accept_all);

// A non-blocking, close-on-exec listening socket on a numeric address, or -1 with error set.
int openListener(const std::string &address, uint16_t port, std::string &error);
uint16_t localPort(int fd);
// The peer of an accepted socket as a numeric address and port.
std::pair<std::string, uint16_t> peerAddress(int fd);

// A non-blocking connect in progress (or done) to host:port, or -1 with error set. Host names
// go through the system resolver.
int connectTcp(const std::string &host, uint16_t port, std::string &error);
int connectUnix(const std::string &path, std::string &error);

// "host:port", with an IPv6 address in brackets; wide enough for any port number a peer sends.
std::string endpointText(std::string_view host, uint32_t port);

} // namespace ssh
