/*
 * The held agent (held_agent.h): one thread accepting connections, reading one frame from each
 * and answering it once it is not held; an eventfd ends it.
 */
#include "held_agent.h"

#include "fake_agent.h"

#include "kit/agent/agent_identity.h"

#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace agent_test {

namespace {

void appendString(HeldAgent::Bytes &bytes, const HeldAgent::Bytes &field)
{
    const Bytes length = lengthPrefix(std::uint32_t(field.size()));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), field.begin(), field.end());
}

HeldAgent::Bytes blobOf(std::uint8_t fill)
{
    HeldAgent::Bytes blob;
    const std::string type = "ssh-ed25519";
    appendString(blob, HeldAgent::Bytes(type.begin(), type.end()));
    appendString(blob, HeldAgent::Bytes(32, fill));
    return blob;
}

} // namespace

HeldAgent::Bytes identitiesReply(const std::vector<std::pair<std::uint8_t, std::string>> &keys)
{
    Bytes reply{12};
    const Bytes count = lengthPrefix(std::uint32_t(keys.size()));
    reply.insert(reply.end(), count.begin(), count.end());
    for (const auto &[fill, comment] : keys) {
        appendString(reply, blobOf(fill));
        appendString(reply, Bytes(comment.begin(), comment.end()));
    }
    return reply;
}

std::string identityId(std::uint8_t fill) { return kit::AgentIdentity(blobOf(fill), "ssh-ed25519", "").id(); }

HeldAgent::HeldAgent(const std::filesystem::path &socket, Bytes reply) : reply_(std::move(reply))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (listener_ < 0 || stop_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error("the held agent cannot listen");
    thread_ = std::thread(&HeldAgent::serve, this);
}

HeldAgent::~HeldAgent()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    const std::uint64_t one = 1;
    (void)::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stop_);
}

void HeldAgent::setReply(Bytes reply)
{
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
}

void HeldAgent::hold()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void HeldAgent::release()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

int HeldAgent::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int HeldAgent::answered() const
{
    std::lock_guard lock(mutex_);
    return answered_;
}

void HeldAgent::serve()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(waits, 2, -1) <= 0 || (waits[1].revents & POLLIN))
            return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const bool requested = !readFrame(connection).empty();
        Bytes answer;
        {
            std::unique_lock lock(mutex_);
            if (requested)
                ++requests_;
            answer = reply_;
            released_.wait(lock, [&] { return !held_ || stopping_; });
        }
        if (requested) {
            Bytes frame = lengthPrefix(std::uint32_t(answer.size()));
            frame.insert(frame.end(), answer.begin(), answer.end());
            sendAll(connection, frame);
            awaitClose(connection);
            std::lock_guard lock(mutex_);
            ++answered_;
        }
        ::close(connection);
    }
}

} // namespace agent_test
