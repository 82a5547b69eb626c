/*
 * The ssh-keygen that curveSignature runs in this test program: /usr/bin/ssh-keygen unless a
 * test puts a fake in its place for its own duration. FakeKeygen is a /bin/sh script with the
 * given body in a folder of its own, where the body may record what it sees.
 */
#pragma once

#include "../../../kit/kit_test_support.h"

#include <filesystem>
#include <string>

namespace agent_scenario_test {

class FakeKeygen {
public:
    // In use from construction to destruction.
    explicit FakeKeygen(const std::string &body);
    ~FakeKeygen();
    FakeKeygen(const FakeKeygen &) = delete;
    FakeKeygen &operator=(const FakeKeygen &) = delete;

    const std::filesystem::path &folder() const { return folder_.path(); }
    std::filesystem::path script() const { return folder_ / "ssh-keygen"; }

private:
    kit_test::TemporaryFolder folder_;
};

} // namespace agent_scenario_test
