/*
 * The live host-key fixture (live_host_key_fixture.h).
 */
#include "app/verification/hostkeys/live_host_key_fixture.h"

namespace app::verification {

LiveHostFixture readLiveHostFixture()
{
    static const LoginFixtureRefusals refusals{
        {"Live host-key fixture missing", "Live SSH fixtures must use private temporary storage",
         "Invalid live SSH fixture"},
        "Invalid live SSH fixture destination or key",
    };
    return readLoginFixture(liveHostKeyFixtureVariable, refusals);
}

} // namespace app::verification
