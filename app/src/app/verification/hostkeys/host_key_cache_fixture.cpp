/*
 * The cached host-key import fixture (host_key_cache_fixture.h).
 */
#include "app/verification/hostkeys/host_key_cache_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/require.h"

#include <cstdint>

namespace app::verification {

namespace {

constexpr std::size_t fixtureLimit = 64 * 1024 - 1;
constexpr std::string_view unwritable{"\r\n\0\"\\", 5};
constexpr std::size_t cacheCount = 5;

const PrivateFixtureRefusals refusals{
    "Missing trust fixture",
    "Missing trust fixture",
    "Invalid trust fixture",
};

} // namespace

RegistryValue cacheEntry(std::string_view line)
{
    const std::size_t space = line.find(' ');
    require(space != std::string_view::npos && line.find_first_of(unwritable) == std::string_view::npos,
            invalidCacheFixture);
    return {std::string(line.substr(0, space)), std::string(line.substr(space + 1))};
}

HostKeyCacheFixture decodeHostKeyCacheFixture(const kit::JsonObject &fields)
{
    HostKeyCacheFixture fixture;
    const auto port = fields.required<std::int64_t>("port");
    fixture.privateKeyPath = fields.required<std::string>("privateKeyPath");
    fixture.fingerprint = fields.required<std::string>("fingerprint");
    fixture.caches = fields.required<std::vector<std::string>>("caches");
    fixture.fingerprints = fields.required<std::vector<std::string>>("fingerprints");
    fixture.conflict = fields.required<std::string>("conflict");
    require(port >= 1 && port <= 65535, "Invalid trust fixture");
    fixture.port = static_cast<int>(port);
    require(fixture.caches.size() == cacheCount && fixture.fingerprints.size() == cacheCount,
            "Invalid trust fixture count");
    for (const std::string &line : fixture.caches)
        cacheEntry(line);
    cacheEntry(fixture.conflict);
    return fixture;
}

HostKeyCacheFixture readHostKeyCacheFixture()
{
    const PrivateFixture fixture =
        readPrivateFixture(hostKeyCacheFixtureVariable, kHostKeysFixturePrefix, fixtureLimit, refusals);
    return decodeHostKeyCacheFixture(fixture.file.fields());
}

} // namespace app::verification
