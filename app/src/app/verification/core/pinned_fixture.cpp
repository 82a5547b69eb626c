/*
 * The pinned-connection fixture (pinned_fixture.h).
 */
#include "app/verification/core/pinned_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"

#include <cstdlib>
#include <filesystem>

namespace app::verification {

namespace {

constexpr std::size_t fixtureLimit = 64 * 1024;

} // namespace

bool pinKeyIsPrivate(std::string_view key, std::string_view folder)
{
    return hasFixturePrefix(key, std::string(folder) + "/");
}

HostKeyFixtureFile readHostKeyFixtureFile(const HostKeyFixtureRefusals &refusals)
{
    const char *value = std::getenv(pinFixtureVariable);
    require(value && hasFixturePrefix(value, kHostKeysFixturePrefix), refusals.missing);
    const std::filesystem::path path(value);
    const FixtureFile file = FixtureFile::read(path, fixtureLimit);
    const kit::JsonObject fields = file.fields();
    PinFixture fixture;
    fixture.port = fields.required<std::int64_t>("port");
    fixture.privateKeyPath = fields.required<std::string>("privateKeyPath");
    fixture.fingerprint = fields.required<std::string>("fingerprint");
    fixture.folder = path.parent_path().native();
    require(pinKeyIsPrivate(fixture.privateKeyPath, fixture.folder), refusals.keyNotPrivate);
    return {std::move(fixture), file};
}

PinFixture readHostKeyFixture(const HostKeyFixtureRefusals &refusals)
{
    return readHostKeyFixtureFile(refusals).fixture;
}

} // namespace app::verification
