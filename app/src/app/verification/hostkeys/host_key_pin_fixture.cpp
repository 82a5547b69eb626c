/*
 * The pinned host-key fixture and the decoy pin (host_key_pin_fixture.h).
 */
#include "app/verification/hostkeys/host_key_pin_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"

#include "bytes/base64.h"

#include <array>
#include <cstdlib>
#include <filesystem>

namespace app::verification {

namespace {

constexpr std::size_t fixtureLimit = 64 * 1024;
// Any byte serves; a fixture whose fingerprint happens to be this pin is refused.
constexpr std::uint8_t decoyByte = 0x5a;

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

PinFixture readPinFixture() { return readHostKeyFixture({missingPinFixture, pinKeyNotPrivate}); }

std::string decoyPin()
{
    std::array<std::uint8_t, 32> bytes{};
    bytes.fill(decoyByte);
    return "SHA256:" + common::base64EncodeUnpadded(bytes);
}

} // namespace app::verification
