/*
 * AgentSocket (agent_socket.h) on Linux: the socket is close-on-exec from its creation, every
 * send is MSG_NOSIGNAL (no caller has to ignore SIGPIPE), the address is Linux's sockaddr_un
 * (no length byte), and the deadline runs on CLOCK_MONOTONIC, tested before every call.
 */
#include "app/agent/agent_socket.h"

#include "kit/agent/agent_protocol.h"
#include "kit/agent/agent_sentences.h"
#include "kit/base/checked_wire_reader.h"
#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace app {

namespace {

constexpr std::size_t maximumPathBytes = 103; // with its NUL, 104
constexpr double deadlineSeconds = 5.0;
constexpr time_t socketTimeoutSeconds = 1;

[[noreturn]] void unavailable() { throw kit::ProfileError(kit::agent_sentences::socketUnavailable); }

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Zeroes the framed request on every way out, keeping its size so a test can see it.
class ZeroOnExit {
public:
    explicit ZeroOnExit(common::SecretBytes &bytes) : bytes_(bytes) {}
    ZeroOnExit(const ZeroOnExit &) = delete;
    ZeroOnExit &operator=(const ZeroOnExit &) = delete;
    ~ZeroOnExit() { common::secureZero(bytes_.data(), bytes_.size()); }

private:
    common::SecretBytes &bytes_;
};

// Checked before any socket exists: an empty path or one holding a NUL would name another socket.
sockaddr_un addressOf(const std::string &path, socklen_t &length)
{
    sockaddr_un address{};
    if (path.empty() || path.size() > maximumPathBytes || path.find('\0') != std::string::npos)
        unavailable();
    static_assert(sizeof(address.sun_path) > maximumPathBytes);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return address;
}

kit::posix::Descriptor connectTo(const sockaddr_un &address, socklen_t length)
{
    kit::posix::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        unavailable();
    const timeval timeout{socketTimeoutSeconds, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), length) != 0)
        unavailable();
    return socket;
}

// One exchange's connection and deadline.
class Exchange {
public:
    explicit Exchange(int fd) : fd_(fd), deadline_(monotonicSeconds() + deadlineSeconds) {}

    void write(std::span<const std::uint8_t> bytes) const
    {
        for (std::size_t done = 0; done < bytes.size();) {
            checkDeadline();
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                unavailable();
            done += static_cast<std::size_t>(n);
        }
    }

    std::vector<std::uint8_t> read(std::size_t count) const
    {
        std::vector<std::uint8_t> bytes(count);
        for (std::size_t done = 0; done < count;) {
            checkDeadline();
            ssize_t n = ::recv(fd_, bytes.data() + done, count - done, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                unavailable();
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }

private:
    void checkDeadline() const
    {
        if (monotonicSeconds() >= deadline_)
            unavailable();
    }

    int fd_;
    double deadline_;
};

} // namespace

std::vector<std::uint8_t> AgentSocket::request(const std::filesystem::path &socketPath,
                                               std::span<const std::uint8_t> payload)
{
    common::SecretBytes frame;
    return request(socketPath, payload, frame);
}

std::vector<std::uint8_t> AgentSocket::request(const std::filesystem::path &socketPath,
                                               std::span<const std::uint8_t> payload,
                                               common::SecretBytes &frame)
{
    socklen_t addressLength = 0;
    const sockaddr_un address = addressOf(socketPath.native(), addressLength);
    if (payload.empty() || payload.size() > kit::AgentProtocol::maximumPacket)
        unavailable();
    kit::posix::Descriptor socket = connectTo(address, addressLength);
    Exchange exchange(socket.get());
    ZeroOnExit zeroed(frame);
    frame = kit::AgentProtocol::string(payload);
    exchange.write(frame);
    const std::vector<std::uint8_t> header = exchange.read(4);
    const std::uint32_t length =
        kit::CheckedWireReader(header, kit::agent_sentences::socketUnavailable).word32();
    if (length == 0 || length > kit::AgentProtocol::maximumPacket)
        unavailable();
    return exchange.read(length);
}

} // namespace app
