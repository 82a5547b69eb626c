/*
 * What the live transport preference checks judge without a server: their fixture refused in
 * each of their own sentences (the judging itself is the login fixture's, tried with the live
 * host-key checks), compression counted only when one log message names zlib and
 * compression together, and a helper that ends before any host-key sheet ending the wait at
 * once with the group's sentence.
 */
#include "app/verification/protocols/live_transport_preferences_checks.h"

#include "../../../helpers/support/sshd_server.h"
#include "../../../kit/kit_test_support.h"
#include "../defaultselftest/check_group_harness.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"
#include "kit/channel/session_event_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app::verification::transportFixtureVariable;

// A description in its own private folder, with the folder's key, named by the variable.
class FixtureFolder {
public:
    explicit FixtureFolder(int port)
    {
        std::ofstream(folder / "user") << "key";
        std::ofstream(folder / "fixture.json") << kit::Json{
            {"port", port},
            {"privateKeyPath", (folder / "user").string()},
            {"fingerprint", "SHA256:abc"}}.dump();
        ::setenv(transportFixtureVariable, (folder / "fixture.json").c_str(), 1);
    }
    ~FixtureFolder() { ::unsetenv(transportFixtureVariable); }

private:
    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
};

// The port and key read, or the sentence of what was thrown.
std::string outcome()
{
    try {
        const auto fixture = app::verification::readTransportFixture();
        return std::to_string(fixture.port) + " " + fixture.fingerprint;
    } catch (const std::exception &error) {
        return error.what();
    }
}

TEST(LiveTransportFixture, EachRefusalHasTheGroupsSentence)
{
    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder elsewhere{"/tmp/kestrune-elsewhere-"};
    std::ofstream(folder / "user") << "key";
    const auto describe = [&](int port, std::size_t size, const fs::path &where) {
        std::string text = kit::Json{
            {"port", port},
            {"privateKeyPath", (folder / "user").string()},
            {"fingerprint",
             "SHA256:abc"}}.dump();
        text.append(size > text.size() ? size - text.size() : 0, ' ');
        const fs::path file = where / "fixture.json";
        std::ofstream(file) << text;
        ::setenv(transportFixtureVariable, file.c_str(), 1);
    };
    const struct {
        const char *name;
        int port;
        std::size_t size;
        fs::path where;
        std::string expected;
    } cases[] = {
        {"a valid description of 4095 bytes", 2222, 4095, folder.path(), "2222 SHA256:abc"},
        {"4096 bytes", 2222, 4096, folder.path(), "Invalid transport fixture"},
        {"port 0", 0, 0, folder.path(), "Invalid loopback transport fixture"},
        {"port 65536", 65536, 0, folder.path(), "Invalid loopback transport fixture"},
        {"outside the private prefix", 2222, 0, elsewhere.path(),
         "Transport fixture must use private temporary storage"},
    };
    for (const auto &c : cases) {
        describe(c.port, c.size, c.where);
        EXPECT_EQ(outcome(), c.expected) << c.name;
    }
    ::unsetenv(transportFixtureVariable);
    EXPECT_EQ(outcome(), "Missing private transport fixture");
}

TEST(LiveTransportCompression, BothWordsMustStandInOneMessage)
{
    const struct {
        const char *name;
        std::vector<std::string> messages;
        bool logged;
    } cases[] = {
        {"the helper's line", {"Access granted", "Started zlib (RFC1950) compression"}, true},
        {"the words in two messages", {"Initialised zlib", "compression refused"}, false},
        {"compression without zlib", {"Started compression"}, false},
        {"an empty log", {}, false},
    };
    for (const auto &c : cases) {
        kit::SessionEventLog log;
        for (const std::string &message : c.messages)
            log.append(message, std::chrono::system_clock::now());
        EXPECT_EQ(app::verification::logsCompression(log), c.logged) << c.name;
    }
}

TEST(LiveTransportPreferencesChecks, AHelperEndingBeforeAnyHostKeySheetEndsTheWaitAtOnce)
{
    // Nothing listens there: the helper's connection is refused and it ends.
    const FixtureFolder fixture(sshtest::freePort());
    const auto started = std::chrono::steady_clock::now();
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup(app::verification::liveTransportPreferencesChecks, std::chrono::seconds(20));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(report.thrown, "Actual transport fixture host key missing");
    EXPECT_TRUE(report.passes.empty() && report.failures.empty());
    // The 200 passes would take 4 s.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
}

} // namespace
