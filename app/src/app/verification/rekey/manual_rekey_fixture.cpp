/*
 * The manual rekey fixture (manual_rekey_fixture.h).
 */
#include "app/verification/rekey/manual_rekey_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/require.h"

#include <cstdint>

namespace app::verification {

namespace {

constexpr std::size_t fixtureLimit = 64 * 1024;

const PrivateFixtureRefusals refusals{missingManualRekeyFixture, missingManualRekeyFixture,
                                      invalidManualRekeyFixture};

} // namespace

ManualRekeyFixture readManualRekeyFixture()
{
    const PrivateFixture description =
        readPrivateFixture("APP_CONNECTION_FIXTURE_INFO", kHostKeysFixturePrefix, fixtureLimit, refusals);
    const kit::JsonObject fields = description.file.fields();
    const auto port = fields.required<std::int64_t>("port");
    ManualRekeyFixture fixture;
    fixture.privateKeyPath = fields.required<std::string>("privateKeyPath");
    fixture.fingerprint = fields.required<std::string>("fingerprint");
    require(port >= 1 && port <= 65535, invalidManualRekeyFixture);
    fixture.port = static_cast<int>(port);
    // Resolved: a sibling folder that only begins with the fixture folder's name is outside.
    require(liesDirectlyIn(fixture.privateKeyPath, description.folder), invalidManualRekeyFixture);
    return fixture;
}

} // namespace app::verification
