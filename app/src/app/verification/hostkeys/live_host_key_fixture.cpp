/*
 * The live host-key fixture (live_host_key_fixture.h).
 */
#include "app/verification/hostkeys/live_host_key_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"

#include <cstdint>
#include <system_error>

namespace app::verification {

namespace {

// 4095 bytes are read, 4096 are refused.
constexpr std::size_t fixtureLimit = 4095;
constexpr char invalidDestination[] = "Invalid live SSH fixture destination or key";

const PrivateFixtureRefusals refusals{
    "Live host-key fixture missing",
    "Live SSH fixtures must use private temporary storage",
    "Invalid live SSH fixture",
};

// The key file lies in the folder once every link is followed; a missing key does not. The path
// reaches the helper as one argument, never through a shell, yet a control character in it is
// no key a driver writes.
bool keyLiesIn(const std::string &key, const std::filesystem::path &folder)
{
    if (privatePathVerdict(key) == PathVerdict::controlCharacter)
        return false;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(key, error);
    return !error && resolved.parent_path() == folder;
}

} // namespace

LiveHostFixture readLiveHostFixture()
{
    const PrivateFixture fixture =
        readPrivateFixture(liveHostKeyFixtureVariable, kHostKeysFixturePrefix, fixtureLimit, refusals);
    const kit::JsonObject fields = fixture.file.fields();
    const auto port = fields.required<std::int64_t>("port");
    LiveHostFixture live;
    live.privateKeyPath = fields.required<std::string>("privateKeyPath");
    live.fingerprint = fields.required<std::string>("fingerprint");
    live.folder = fixture.folder;
    require(port >= 1 && port <= 65535, invalidDestination);
    live.port = static_cast<int>(port);
    require(keyLiesIn(live.privateKeyPath, live.folder), invalidDestination);
    return live;
}

} // namespace app::verification
