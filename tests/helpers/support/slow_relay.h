/*
 * SlowRelay: a TCP relay from a loopback port to another, in a thread of its own, that carries
 * each direction at most at a given rate, as a slow link does. What it has not carried yet waits
 * in the kernel's buffers behind it, so the peers see a link that is slow but alive, never a
 * silent one.
 */
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace sshtest {

class SlowRelay {
public:
    // Each connection to port() is carried to 127.0.0.1:target, `bytesPerSecond` each way.
    SlowRelay(int target, std::size_t bytesPerSecond);
    ~SlowRelay();
    SlowRelay(const SlowRelay &) = delete;
    SlowRelay &operator=(const SlowRelay &) = delete;
    int port() const { return port_; }

private:
    void serve();

    int target_;
    std::size_t rate_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace sshtest
