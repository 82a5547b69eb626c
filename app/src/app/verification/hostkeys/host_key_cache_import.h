/*
 * The cached host-key import scenario ("windows-host-key-cache" and
 * "windows-host-key-cache-layout"): the fixture read, the export and the trust file seeded, the
 * first review of the export checked and captured, then either the full run (the import phase,
 * host_key_cache_review.h, and the connections, host_key_cache_connections.h) or the layout-only
 * states (stale, approved, no new keys, the result line) captured without an import or a
 * connection. Everything the later phases read is kept in one state object.
 */
#pragma once

#include "app/import/trust_import_previews.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/hostkeys/host_key_cache_fixture.h"
#include "app/verification/hostkeys/host_key_cache_seed.h"

#include "kit/records/connection_profile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

struct HostKeyCacheScenario {
    std::string directory; // the snapshot folder
    HostKeyCacheFixture fixture;
    SeededHostKeyCache seeded;
    std::vector<kit::ConnectionProfile> connections; // as they were before the configuration window
    HostKeyImportPreview firstPreview;
};

// The import sheet, or the default window without one, in the light then the dark appearance to
// directory/trust-<phase>-<appearance>.png, focus not required; the dark appearance stays.
Task<> captureTrustPhase(const AppModel &model, std::string directory, std::string phase, WaitSleep sleep);

// The sheet closed the way Cancel closes it (the preview withdrawn), then a pause that lets it go.
Task<> closeTrustSheet(AppModel &model, WaitSleep sleep);

// A file the scenario compares, whole. Throws the read's error.
std::string scenarioFileBytes(const std::filesystem::path &file);

// The start common to both modes, up to the captured first review. Throws ProfileError "Trust
// validation/fingerprint/conflict review differs" for a review other than five rows, three
// additions, one conflict, one identical key, the fixture's fingerprints, no "PRIVATE" in the
// notices and no approval; the fixture's, the seeding's and the preview's errors unchanged.
Task<HostKeyCacheScenario> startHostKeyCacheImport(AppModel &model, std::string directory, WaitSleep sleep);

// The layout-only states after the first review, the trust file left as the seeded trust and
// the three additions. Throws ProfileError "Layout opened a connection" when a terminal window
// exists at the end.
Task<> captureHostKeyCacheLayouts(AppModel &model, const HostKeyCacheScenario &state, WaitSleep sleep);

} // namespace verification
} // namespace app
