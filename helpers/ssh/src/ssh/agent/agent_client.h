/*
 * The SSH agent client: the agent protocol's identity list and sign request (with the rsa-sha2
 * flags), coded without a socket in agent_message functions, and an AgentClient that speaks them
 * over the agent's Unix socket (SSH_AUTH_SOCK) with a bounded wait, through the caller's poll
 * loop when it gives one. Used by auth/identity.cpp.
 */
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ssh/base/bytes.h"

namespace ssh {

struct AgentIdentity {
    Bytes blob; // a plain public key or a certificate
    std::string comment;
};

namespace agent_message {
inline constexpr size_t maxReply = 256 * 1024;

// Complete frames (length, then payload).
Bytes requestIdentities();
Bytes signRequest(ByteView key_blob, ByteView data, std::string_view sig_name);
// The flag word for a signature name: rsa-sha2-256 and rsa-sha2-512 (and their certificate
// forms) ask an RSA key for SHA-2; everything else is 0.
uint32_t signFlags(std::string_view sig_name);

// Replies, by payload (the frame's length already taken off); nullopt for a failure or a
// malformed reply.
std::optional<std::vector<AgentIdentity>> parseIdentities(ByteView payload);
std::optional<Bytes> parseSignature(ByteView payload);
} // namespace agent_message

// How long the agent may take to answer. A working agent lists its keys at once; a signature may
// wait for the user to confirm it. A login goes on without an agent that does not list in time.
struct AgentTimeouts {
    std::chrono::milliseconds list = std::chrono::seconds(5);
    std::chrono::milliseconds sign = std::chrono::seconds(120);
};

class AgentClient {
public:
    // Waits until fd is ready for events (true) or the timeout passes (false). The default polls
    // the descriptor alone; a caller with a poll loop passes one that keeps the loop serving its
    // other sources meanwhile (an agent may wait minutes for the user to confirm a signature).
    using Wait = std::function<bool(int fd, short events, std::chrono::milliseconds timeout)>;

    explicit AgentClient(std::string socket_path, AgentTimeouts timeouts = {}, Wait wait = nullptr);
    ~AgentClient();
    AgentClient(const AgentClient &) = delete;
    AgentClient &operator=(const AgentClient &) = delete;

    std::optional<std::vector<AgentIdentity>> list();
    // A signature blob from the agent; nullopt when it refuses or cannot be reached.
    std::optional<Bytes> sign(ByteView key_blob, ByteView data, std::string_view sig_name);
    // Why the last call failed, for the event log.
    const std::string &problem() const { return problem_; }

private:
    using Deadline = std::chrono::steady_clock::time_point;
    bool moveBytes(bool out, uint8_t *data, size_t n, Deadline deadline);
    std::optional<Bytes> transact(ByteView frame, std::chrono::milliseconds timeout);
    bool connectSocket();
    void drop();

    std::string path_;
    AgentTimeouts timeouts_;
    Wait wait_;
    int fd_ = -1;
    std::string problem_;
};

} // namespace ssh
