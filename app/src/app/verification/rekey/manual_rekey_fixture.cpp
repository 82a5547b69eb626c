/*
 * The manual rekey fixture (manual_rekey_fixture.h).
 */
#include "app/verification/rekey/manual_rekey_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/require.h"

namespace app::verification {

namespace {

constexpr std::size_t rekeyFixtureLimit = 64 * 1024;

const PrivateFixtureRefusals refusals{missingManualRekeyFixture, missingManualRekeyFixture,
                                      invalidManualRekeyFixture};

} // namespace

ManualRekeyFixture readManualRekeyFixture()
{
    const PrivateFixture description = readPrivateFixture(
        "APP_CONNECTION_FIXTURE_INFO", kHostKeysFixturePrefix, rekeyFixtureLimit, refusals);
    ManualRekeyFixture fixture = loginMembersOf(description, invalidManualRekeyFixture);
    // Resolved: a sibling folder that only begins with the fixture folder's name is outside.
    require(liesDirectlyIn(fixture.privateKeyPath, description.folder), invalidManualRekeyFixture);
    return fixture;
}

} // namespace app::verification
