/*
 * The ssh-add the key loader runs in this test program: /usr/bin/ssh-add unless a test puts a fake
 * in its place for its own duration. FakeSSHAdd is a /bin/sh script that appends each call's
 * arguments (one per line, then "--") to a record file, and then, when asked to, waits until the
 * test releases it, before it ends as the script's body says (by default, as the real ssh-add).
 */
#pragma once

#include "../../kit/kit_test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace agent_test {

class FakeSSHAdd {
public:
    static constexpr const char *realSSHAdd = "exec /usr/bin/ssh-add \"$@\"";

    // In use from construction to destruction.
    explicit FakeSSHAdd(const std::string &ending = realSSHAdd, bool held = false);
    ~FakeSSHAdd();
    FakeSSHAdd(const FakeSSHAdd &) = delete;
    FakeSSHAdd &operator=(const FakeSSHAdd &) = delete;

    // The argument lists of the calls so far that have been recorded whole.
    std::vector<std::vector<std::string>> calls() const;
    // A held fake's calls go on, every waiting one and all later ones.
    void release();
    // The environment, and the descriptors with their targets, of the last call.
    std::string environment() const;
    std::string descriptors() const;

private:
    kit_test::TemporaryFolder folder_;
    bool held_;
    int gate_ = -1;
};

} // namespace agent_test
