/*
 * Agent protocol messages and the socket exchange (see agent_client.h). One request is in flight
 * at a time; a reply larger than the protocol's limit, a short read or a timeout drops the
 * connection, and the next call reconnects.
 */
#include "ssh/agent/agent_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ssh/base/bytes.h"

namespace ssh {
namespace {

constexpr uint8_t failureMessage = 5;
constexpr uint8_t requestIdentitiesMessage = 11;
constexpr uint8_t identitiesAnswerMessage = 12;
constexpr uint8_t signRequestMessage = 13;
constexpr uint8_t signResponseMessage = 14;
constexpr uint32_t signRsaSha256 = 2;
constexpr uint32_t signRsaSha512 = 4;
constexpr uint32_t maxIdentities = 1024;

Bytes framed(const Bytes &payload)
{
    Bytes out;
    Writer w(out);
    w.string(payload);
    return out;
}

} // namespace

namespace agent_message {

Bytes requestIdentities() { return framed({requestIdentitiesMessage}); }

uint32_t signFlags(std::string_view sig_name)
{
    if (sig_name.starts_with("rsa-sha2-512"))
        return signRsaSha512;
    if (sig_name.starts_with("rsa-sha2-256"))
        return signRsaSha256;
    return 0;
}

Bytes signRequest(ByteView key_blob, ByteView data, std::string_view sig_name)
{
    Bytes payload;
    Writer w(payload);
    w.u8(signRequestMessage);
    w.string(key_blob);
    w.string(data);
    w.u32(signFlags(sig_name));
    return framed(payload);
}

std::optional<std::vector<AgentIdentity>> parseIdentities(ByteView payload)
{
    Reader r(payload);
    uint8_t type = 0;
    uint32_t count = 0;
    if (!r.u8(type) || type != identitiesAnswerMessage || !r.u32(count) || count > maxIdentities)
        return std::nullopt;
    std::vector<AgentIdentity> out;
    for (uint32_t i = 0; i < count; i++) {
        ByteView blob;
        std::string_view comment;
        if (!r.string(blob) || !r.text(comment))
            return std::nullopt;
        out.push_back({Bytes(blob.begin(), blob.end()), std::string(comment)});
    }
    if (!r.done())
        return std::nullopt;
    return out;
}

std::optional<Bytes> parseSignature(ByteView payload)
{
    Reader r(payload);
    uint8_t type = 0;
    ByteView sig;
    if (!r.u8(type) || type != signResponseMessage || !r.string(sig) || !r.done())
        return std::nullopt;
    return Bytes(sig.begin(), sig.end());
}

} // namespace agent_message

namespace {

bool pollAlone(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd p{fd, events, 0};
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int ready = poll(&p, 1, static_cast<int>(timeout.count()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
        timeout = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (timeout.count() <= 0)
            return false;
    }
}

} // namespace

AgentClient::AgentClient(std::string socket_path, AgentTimeouts timeouts, Wait wait)
    : path_(std::move(socket_path)), timeouts_(timeouts), wait_(wait ? std::move(wait) : Wait(pollAlone))
{
}

AgentClient::~AgentClient() { drop(); }

void AgentClient::drop()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool AgentClient::connectSocket()
{
    if (fd_ >= 0)
        return true;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path_.empty() || path_.size() >= sizeof addr.sun_path) {
        problem_ = "agent socket path is empty or too long";
        return false;
    }
    memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        problem_ = std::string("cannot connect to the agent: ") + strerror(errno);
        drop();
        return false;
    }
    return true;
}

// Moves exactly n bytes in one direction before the deadline.
bool AgentClient::moveBytes(bool out, uint8_t *data, size_t n, Deadline deadline)
{
    for (size_t done = 0; done < n;) {
        // Rounded up: a wait that ends on its time has then reached the deadline, which the
        // failure's sentence reads.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !wait_(fd_, static_cast<short>(out ? POLLOUT : POLLIN), left))
            return false;
        ssize_t k =
            out ? send(fd_, data + done, n - done, MSG_NOSIGNAL) : recv(fd_, data + done, n - done, 0);
        if (k < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (k <= 0)
            return false;
        done += static_cast<size_t>(k);
    }
    return true;
}

std::optional<Bytes> AgentClient::transact(ByteView frame, std::chrono::milliseconds timeout)
{
    if (!connectSocket())
        return std::nullopt;
    Deadline deadline = std::chrono::steady_clock::now() + timeout;
    Bytes request(frame.begin(), frame.end());
    uint8_t head[4];
    if (moveBytes(true, request.data(), request.size(), deadline) && moveBytes(false, head, 4, deadline)) {
        uint32_t len = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 | head[3];
        // The length is the agent's word: checked before anything is allocated for it.
        if (len > 0 && len <= agent_message::maxReply) {
            Bytes reply(len);
            if (moveBytes(false, reply.data(), len, deadline))
                return reply;
        }
    }
    problem_ = "the agent did not answer";
    if (std::chrono::steady_clock::now() >= deadline)
        problem_ += " within " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s";
    drop();
    return std::nullopt;
}

std::optional<std::vector<AgentIdentity>> AgentClient::list()
{
    auto reply = transact(agent_message::requestIdentities(), timeouts_.list);
    if (!reply)
        return std::nullopt;
    auto ids = agent_message::parseIdentities(*reply);
    if (!ids)
        problem_ = "the agent refused to list its keys";
    return ids;
}

std::optional<Bytes> AgentClient::sign(ByteView key_blob, ByteView data, std::string_view sig_name)
{
    auto reply = transact(agent_message::signRequest(key_blob, data, sig_name), timeouts_.sign);
    if (!reply)
        return std::nullopt;
    auto sig = agent_message::parseSignature(*reply);
    if (!sig)
        problem_ = !reply->empty() && (*reply)[0] == failureMessage ? "the agent refused to sign"
                                                                    : "malformed agent reply";
    return sig;
}

} // namespace ssh
