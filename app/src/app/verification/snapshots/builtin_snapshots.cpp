/*
 * The "updates" and "host-key-trust-result-layout" suites (builtin_snapshots.h).
 */
#include "app/verification/snapshots/builtin_snapshots.h"

#include "app/application/app_model.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/snapshots/settings_capture.h"

namespace app::verification {

Task<> captureUpdatesSettings(AppModel &model, std::string directory, WaitSleep sleep)
{
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> capturing = captureSettings(model, snapshotImagePath(directory, "updates", appearance), sleep);
        co_await capturing;
    }
}

Task<> captureTrustResult(AppModel &model, std::string directory, WaitSleep sleep)
{
    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setHostKeyImportNotice("Imported 3 trusted host keys.");
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        // The capture's own settling is the only wait.
        Task<> capturing = capture(snapshotImagePath(directory, "trust-result", appearance),
                                   model.configurationWindow(), false, sleep);
        co_await capturing;
    }
}

Task<> updatesSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> capturing = captureUpdatesSettings(model, directory);
    co_await capturing;
    finishSnapshots("SNAPSHOT done " + directory);
}

Task<> hostKeyTrustResultLayoutSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> capturing = captureTrustResult(model, directory);
    co_await capturing;
    finishSnapshots("PASS seeded trust result layout; SNAPSHOT done " + directory);
}

} // namespace app::verification
