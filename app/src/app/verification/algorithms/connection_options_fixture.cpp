/*
 * The live connection-options fixture (connection_options_fixture.h).
 */
#include "app/verification/algorithms/connection_options_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace app::verification {

namespace {

// 4095 bytes are read, 4096 are refused.
constexpr std::size_t fixtureLimit = 4095;
constexpr char notDisposable[] = "Connection fixture must use disposable keys and loopback";

const PrivateFixtureRefusals refusals{
    "Missing private connection fixture",
    "Missing private connection fixture",
    "Invalid connection fixture",
};

// Below the folder as written and once every link is followed; the prefix ends with "/", so a
// sibling folder whose name merely begins with the folder's is not below it.
bool keyLiesBelow(const std::string &key, const std::filesystem::path &folder)
{
    const std::string prefix = folder.native() + "/";
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(key, error);
    return !error && hasFixturePrefix(key, prefix) && hasFixturePrefix(resolved.native(), prefix);
}

} // namespace

kit::AddressFamily ConnectionOptionsFixture::addressFamily() const
{
    return host == "::1" ? kit::AddressFamily::ipv6 : kit::AddressFamily::ipv4;
}

ConnectionOptionsFixture readConnectionOptionsFixture()
{
    const PrivateFixture file =
        readPrivateFixture(connectionOptionsFixtureVariable, kHostKeysFixturePrefix, fixtureLimit, refusals);
    const kit::JsonObject fields = file.file.fields();
    const auto port = fields.required<std::int64_t>("port");
    ConnectionOptionsFixture fixture;
    fixture.privateKeyPath = fields.required<std::string>("privateKeyPath");
    fixture.host = fields.required<std::string>("host");
    require(port >= 1 && port <= 65535, "Invalid fixture port");
    fixture.port = static_cast<int>(port);
    require(keyLiesBelow(fixture.privateKeyPath, file.folder) &&
                (fixture.host == "127.0.0.1" || fixture.host == "::1"),
            notDisposable);
    return fixture;
}

} // namespace app::verification
