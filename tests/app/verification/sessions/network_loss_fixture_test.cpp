/*
 * The connection-loss fixture pieces: the port variable read as a whole decimal port or refused
 * with the suite's sentence, the restart log folder made 0700 and refused when it is already
 * there, and the fixture profile's destination, exit policy and append log.
 */
#include "app/verification/sessions/network_loss_fixture.h"

#include "kit/base/profile_error.h"

#include "../../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace {

using app::verification::networkLossFixturePort;

TEST(NetworkLossFixturePort, TakesOnlyAWholeDecimalPort)
{
    const struct {
        std::optional<std::string> value;
        std::optional<std::uint16_t> port;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {" 22", std::nullopt},
        {"1x", std::nullopt},
        {"+22", std::nullopt},
        {"22 ", std::nullopt},
        {"99999999999", std::nullopt},
        {"1", 1},
        {"65535", 65535},
        {"040", 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.value_or("(absent)"));
        if (c.port) {
            EXPECT_EQ(networkLossFixturePort(c.value), *c.port);
            continue;
        }
        try {
            networkLossFixturePort(c.value);
            ADD_FAILURE() << "taken";
        } catch (const kit::ProfileError &error) {
            EXPECT_EQ(error.message(), "Missing loopback network-loss fixture port");
        }
    }
}

TEST(RestartLogFolder, IsMadePrivateOnceAndRefusedWhenAlreadyThere)
{
    const kit_test::TemporaryFolder folder;
    const std::filesystem::path logs = folder.path() / "restart-log";
    app::verification::makeRestartLogFolder(logs);
    struct stat made {};
    ASSERT_EQ(::stat(logs.c_str(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, 0700u);
    try {
        app::verification::makeRestartLogFolder(logs);
        ADD_FAILURE() << "made twice";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), EEXIST);
    }
    EXPECT_THROW(app::verification::makeRestartLogFolder(folder.path() / "missing" / "restart-log"),
                 std::system_error);
    EXPECT_EQ(app::verification::movedRestartLogFolder(logs), folder.path() / "restart-log.moved");
}

TEST(NetworkLossProfile, ReachesTheLoopbackPeerAndAppendsItsPrintableLog)
{
    kit::ConnectionProfile profile = app::verification::networkLossProfile(40123);
    app::verification::logToRestartFolder(profile, "/tmp/data/restart-log");
    EXPECT_EQ(profile.name, "Network loss fixture");
    EXPECT_EQ(profile.kind, kit::ConnectionKind::raw);
    EXPECT_EQ(profile.host, "127.0.0.1");
    EXPECT_EQ(profile.port, 40123);
    EXPECT_EQ(profile.closeOnExit, kit::CloseOnExit::clean);
    const kit::LoggingOptions logging = profile.loggingOptions();
    EXPECT_EQ(logging.mode, kit::SessionLogMode::printable);
    EXPECT_EQ(logging.path, "/tmp/data/restart-log/session.log");
    EXPECT_EQ(logging.existingFile, kit::ExistingLogFile::append);
    EXPECT_TRUE(logging.flushFrequently);
    EXPECT_TRUE(logging.includeHeader);
    EXPECT_NO_THROW(profile.validated(false));
}

} // namespace
