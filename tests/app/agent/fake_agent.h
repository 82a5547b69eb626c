/*
 * A fake SSH agent for the socket exchange tests: a thread that listens on a Unix socket in a
 * temporary folder of its own, accepts one connection and plays a script on it, with the small
 * reads and writes such scripts need; and the descriptors of this process, to show that none
 * is left behind.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../shared/temp_dir.h"

namespace agent_test {

using Bytes = std::vector<std::uint8_t>;

// The open descriptors of this process.
std::set<int> openDescriptors();

class FakeAgent {
public:
    using Script = std::function<void(int connection)>;

    // Listens on `name` in a fresh temporary folder; the name may be padded to make a long path.
    explicit FakeAgent(Script script, const std::string &name = "agent.sock");
    ~FakeAgent();
    FakeAgent(const FakeAgent &) = delete;
    FakeAgent &operator=(const FakeAgent &) = delete;

    std::filesystem::path socket() const { return folder_.file(name_); }
    std::filesystem::path folder() const { return folder_.path(); }
    // Waits for the script to end (or, with no connection, stops listening). Afterwards the
    // connection is closed and connected() says whether a client came.
    void finish();
    bool connected() const { return connected_; }

private:
    void serve(Script script);

    test_support::TempDir folder_;
    std::string name_;
    int listener_ = -1;
    int stop_ = -1; // an eventfd that ends the wait for a client
    bool connected_ = false;
    std::thread thread_;
};

// Script steps on the agent's end.
// One framed request (length and body), or nothing when the client closes first.
Bytes readFrame(int connection);
void sendAll(int connection, const Bytes &bytes);
// Waits (at most 10 s) until the client closes its end.
void awaitClose(int connection);
// A 4-byte big-endian length.
Bytes lengthPrefix(std::uint32_t length);

} // namespace agent_test
