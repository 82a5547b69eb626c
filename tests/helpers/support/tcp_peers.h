/*
 * Test support for forwarding: a TCP echo server on 127.0.0.1 in its own thread, and a client
 * that sends a buffer through a port (after an optional handshake such as a SOCKS request) and
 * returns what comes back. The test's own thread keeps running the SSH loop meanwhile.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace sshtest {

class EchoServer {
public:
    EchoServer();
    ~EchoServer();
    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    void serve();
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Connects to 127.0.0.1:port (or ::1 with ipv6), runs handshake on the blocking socket (false
// aborts), then sends data, half-closes, and returns everything read until the peer's EOF.
// Returns "<error>" text beginning with '<' on failure.
std::string sendAndReceive(int port, const std::string &data,
                           const std::function<bool(int fd)> &handshake = nullptr, bool ipv6 = false);
// The same to a numeric IPv4 or IPv6 address of this machine.
std::string sendAndReceiveAt(const std::string &address, int port, const std::string &data,
                             const std::function<bool(int fd)> &handshake = nullptr);

// The handshake of a SOCKS5 CONNECT to 127.0.0.1:port with no authentication.
std::function<bool(int fd)> socks5Connect(int port);

// A listening socket on an IPv4 loopback port the system chose (written to port), which nobody
// else can then bind; -1 on failure. The caller closes it.
int holdLoopbackPort(uint16_t &port);

// Reads exactly n bytes from a blocking socket (empty on EOF or error).
std::string readExact(int fd, size_t n);
bool writeAll(int fd, const std::string &data);

std::string randomBytes(size_t n);

} // namespace sshtest
