/*
 * What the live connection-options checks take from their fixture, without a server: the key
 * below the fixture's own folder (a subfolder yes, a sibling whose name begins with the folder's
 * no, nor a link out of it), the two loopback hosts and the address family each gives, the
 * decoder's own error for a missing port, and a file outside private temporary storage.
 */
#include "app/verification/algorithms/connection_options_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using app::verification::connectionOptionsFixtureVariable;

constexpr char notDisposable[] = "Connection fixture must use disposable keys and loopback";
constexpr char missing[] = "Missing private connection fixture";

class ConnectionOptionsFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(folder / "sub");
        fs::create_directory(sibling);
        for (const fs::path &key : {folder / "user", folder / "sub" / "user", sibling / "user"})
            std::ofstream(key) << "key";
        fs::create_symlink(sibling / "user", folder / "linked-out");
    }
    void TearDown() override
    {
        ::unsetenv(connectionOptionsFixtureVariable);
        fs::remove_all(sibling);
    }

    // The description in `where` (the fixture folder when empty) with these members over a valid
    // one; a null member is left out.
    void describe(const kit::Json &members, const fs::path &where = {})
    {
        kit::Json document = {
            {"port", 2222}, {"privateKeyPath", (folder / "user").string()}, {"host", "127.0.0.1"}};
        for (const auto &[key, value] : members.items())
            if (value.is_null())
                document.erase(key);
            else
                document[key] = value;
        const fs::path file = (where.empty() ? folder.path() : where) / "fixture.json";
        std::ofstream(file) << document.dump();
        ::setenv(connectionOptionsFixtureVariable, file.c_str(), 1);
    }

    // The port, key, host and family read, or the sentence of what was thrown.
    static std::string outcome()
    {
        try {
            const auto fixture = app::verification::readConnectionOptionsFixture();
            const bool six = fixture.addressFamily() == kit::AddressFamily::ipv6;
            return std::to_string(fixture.port) + " " + fixture.privateKeyPath + " " + fixture.host +
                   (six ? " ipv6" : " ipv4");
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    std::string accepted(const fs::path &key, const std::string &family,
                         const std::string &host = "127.0.0.1") const
    {
        return "2222 " + key.string() + " " + host + " " + family;
    }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    // A neighbour whose name merely begins with the fixture folder's.
    fs::path sibling = folder.path().string() + "-sibling";
};

TEST_F(ConnectionOptionsFixtureTest, TheKeyAndHostAreJudgedAndTheHostGivesTheFamily)
{
    const struct {
        const char *name;
        kit::Json members;
        std::string expected;
    } cases[] = {
        {"a key in the folder over IPv4", kit::Json::object(), accepted(folder / "user", "ipv4")},
        {"the IPv6 loopback", {{"host", "::1"}}, accepted(folder / "user", "ipv6", "::1")},
        {"a key in a subfolder",
         {{"privateKeyPath", (folder / "sub" / "user").string()}},
         accepted(folder / "sub" / "user", "ipv4")},
        {"a key in a sibling folder with the same beginning",
         {{"privateKeyPath", (sibling / "user").string()}},
         notDisposable},
        {"a key linked out of the folder",
         {{"privateKeyPath", (folder / "linked-out").string()}},
         notDisposable},
        {"a key climbing out by ..",
         {{"privateKeyPath", (folder / "sub" / ".." / "user").string()}},
         notDisposable},
        {"a missing key", {{"privateKeyPath", (folder / "absent").string()}}, notDisposable},
        {"localhost", {{"host", "localhost"}}, notDisposable},
        {"another loopback address", {{"host", "127.0.0.2"}}, notDisposable},
        {"port 0", {{"port", 0}}, "Invalid fixture port"},
    };
    for (const auto &c : cases) {
        describe(c.members);
        EXPECT_EQ(outcome(), c.expected) << c.name;
    }
}

TEST_F(ConnectionOptionsFixtureTest, AMissingMemberIsTheDecodersErrorAndAFileOutsidePrivateStorageIsRefused)
{
    for (const char *member : {"port", "privateKeyPath", "host"}) {
        describe({{member, nullptr}});
        const std::string said = outcome();
        EXPECT_NE(said.find(member), std::string::npos) << said;
        EXPECT_NE(said, notDisposable);
        EXPECT_NE(said, missing);
    }
    kit_test::TemporaryFolder varTmp{"/var/tmp/tidewell-hostkeys-"};
    describe(kit::Json::object(), varTmp.path());
    EXPECT_EQ(outcome(), missing);
    ::unsetenv(connectionOptionsFixtureVariable);
    EXPECT_EQ(outcome(), missing);
}

} // namespace
