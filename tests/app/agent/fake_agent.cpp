/*
 * The fake agent (fake_agent.h): a listener and a stop eventfd polled together, so a test that
 * never connects still ends at once.
 */
#include "fake_agent.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace agent_test {

namespace fs = std::filesystem;

std::set<int> openDescriptors()
{
    std::set<int> fds;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd"))
        fds.insert(std::stoi(entry.path().filename().string()));
    return fds;
}

FakeAgent::FakeAgent(Script script, const std::string &name) : name_(name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket().string();
    if (path.size() >= sizeof address.sun_path)
        throw std::invalid_argument("socket path too long for the fake agent");
    std::memcpy(address.sun_path, path.data(), path.size());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (listener_ < 0 || stop_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0)
        throw std::runtime_error("fake agent cannot listen");
    thread_ = std::thread(&FakeAgent::serve, this, std::move(script));
}

FakeAgent::~FakeAgent()
{
    finish();
    ::close(listener_);
    ::close(stop_);
}

void FakeAgent::finish()
{
    if (!thread_.joinable())
        return;
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(stop_, &one, sizeof one), ssize_t(sizeof one));
    thread_.join();
}

void FakeAgent::serve(Script script)
{
    pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (poll(waits, 2, 30'000) <= 0 || !(waits[0].revents & POLLIN))
        return;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    connected_ = true;
    script(connection);
    ::close(connection);
}

Bytes readFrame(int connection)
{
    Bytes header(4);
    if (recv(connection, header.data(), 4, MSG_WAITALL) != 4)
        return {};
    std::size_t length = std::size_t(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
    Bytes frame = header;
    frame.resize(4 + length);
    std::size_t done = 4;
    while (done < frame.size()) {
        ssize_t n = recv(connection, frame.data() + done, frame.size() - done, 0);
        if (n <= 0)
            return {};
        done += std::size_t(n);
    }
    return frame;
}

void sendAll(int connection, const Bytes &bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return; // the client went away; the test sees what it made of that
        done += std::size_t(n);
    }
}

void awaitClose(int connection)
{
    pollfd wait = {connection, POLLIN, 0};
    char byte;
    while (poll(&wait, 1, 10'000) == 1 && recv(connection, &byte, 1, 0) > 0) {
    }
}

Bytes lengthPrefix(std::uint32_t length)
{
    return {std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8),
            std::uint8_t(length)};
}

} // namespace agent_test
