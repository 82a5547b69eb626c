/*
 * The transfer scenarios' profiles as the copy helper gets them: the loopback profile passes
 * the model's checks and sends the fixture's port, the account "test" and the fixture key with
 * no agent, compression only when asked; the decoy draft names a host that cannot resolve.
 */
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_fixture.h"

#include "kit/transfer/file_transfer_request.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app::verification::decoyDraft;
using app::verification::loopbackProfile;

bool holdsInOrder(const std::vector<std::string> &arguments, const std::vector<std::string> &run)
{
    return std::search(arguments.begin(), arguments.end(), run.begin(), run.end()) != arguments.end();
}

TEST(LoopbackProfile, LogsInWithTheFixtureKeyAloneAndCompressesOnlyWhenAsked)
{
    app::verification::TransferFixture fixture;
    fixture.folder = "/tmp/tidewell-hostkeys-abc";
    fixture.port = 40123;
    fixture.privateKeyPath = fixture.folder + "/id_ed25519";
    for (const bool compression : {false, true}) {
        SCOPED_TRACE(compression);
        app::verification::LoopbackChoices choices;
        choices.compression = compression;
        const kit::ConnectionProfile profile = loopbackProfile(fixture, choices);
        const kit::FileTransferRequest request(profile, kit::TransferDirection::download,
                                               fixture.path("download.bin"), fixture.folder + "/remote.bin");
        const std::vector<std::string> arguments = request.arguments(std::string("/tmp/stage/download"));
        EXPECT_TRUE(holdsInOrder(arguments, {"-P", "40123"})) << testing::PrintToString(arguments);
        EXPECT_TRUE(holdsInOrder(arguments, {"-noagent", "-l", "test", "-i", fixture.privateKeyPath}))
            << testing::PrintToString(arguments);
        EXPECT_EQ(profile.host, "127.0.0.1");
        EXPECT_EQ(profile.connectionOptions().compression, compression ? std::optional(true) : std::nullopt);
    }
    EXPECT_NE(loopbackProfile(fixture).id, loopbackProfile(fixture).id);
}

TEST(LoopbackProfile, TheDecoyDraftNamesAHostThatNeverResolves)
{
    const kit::ConnectionProfile decoy = decoyDraft();
    EXPECT_TRUE(decoy.host.ends_with(".invalid")) << decoy.host;
    EXPECT_EQ(decoy.port, 22);
    EXPECT_TRUE(decoy.username.empty());
    EXPECT_TRUE(decoy.privateKeyPath.empty());
    EXPECT_NE(decoyDraft().id, decoy.id);
}

} // namespace
