/*
 * HeldAgent: a fake agent on a socket path the test names (the private agent's own agent.sock),
 * serving every connection with one reply body the test sets, and able to hold its replies back
 * until the test releases them, so a test can change the agent's state while a request waits.
 * A held request keeps the reply that was set when it arrived.
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace agent_test {

class HeldAgent {
public:
    using Bytes = std::vector<std::uint8_t>;

    HeldAgent(const std::filesystem::path &socket, Bytes reply);
    ~HeldAgent();
    HeldAgent(const HeldAgent &) = delete;
    HeldAgent &operator=(const HeldAgent &) = delete;

    void setReply(Bytes reply);
    // While held, a request is read and counted but its reply waits.
    void hold();
    void release();
    int requests() const;
    // Replies sent to clients that have since closed their end: their answers are in.
    int answered() const;

private:
    void serve();

    int listener_ = -1;
    int stop_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    bool stopping_ = false;
    int requests_ = 0;
    int answered_ = 0;
    Bytes reply_;
    std::thread thread_;
};

// An identities answer listing ed25519 keys with these fill bytes and comments.
HeldAgent::Bytes identitiesReply(const std::vector<std::pair<std::uint8_t, std::string>> &keys);
// The id (the Base64 of the blob) the agent gives the key of that fill byte.
std::string identityId(std::uint8_t fill);

} // namespace agent_test
