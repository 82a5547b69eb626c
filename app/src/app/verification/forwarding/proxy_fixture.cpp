/*
 * The authenticated-proxy fixture (proxy_fixture.h).
 */
#include "app/verification/forwarding/proxy_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/require.h"

namespace app::verification {

namespace {

// 4095 bytes are read, 4096 are refused.
constexpr std::size_t fixtureLimit = 4095;

const PrivateFixtureRefusals refusals{
    "Missing private proxy fixture",
    "Missing private proxy fixture",
    "Invalid proxy fixture",
};

} // namespace

ProxyFixture readProxyFixture()
{
    const PrivateFixture file =
        readPrivateFixture("APP_CONNECTION_FIXTURE_INFO", kHostKeysFixturePrefix, fixtureLimit, refusals);
    const kit::JsonObject fields = file.file.fields();
    ProxyFixture fixture;
    fixture.port = fields.required<std::int64_t>("port");
    fixture.httpPort = fields.required<std::int64_t>("httpPort");
    fixture.socksPort = fields.required<std::int64_t>("socksPort");
    fixture.jumpPort = fields.required<std::int64_t>("jumpPort");
    fixture.privateKeyPath = fields.required<std::string>("privateKeyPath");
    fixture.fingerprint = fields.required<std::string>("fingerprint");
    fixture.jumpFingerprint = fields.required<std::string>("jumpFingerprint");
    fixture.jumpKeyPath = fields.ifPresent<std::string>("jumpKeyPath");
    fixture.windowsImport = fields.ifPresent<bool>("windowsImport");
    require(liesDirectlyIn(fixture.privateKeyPath, file.folder), "The fixture key must be private");
    return fixture;
}

} // namespace app::verification
