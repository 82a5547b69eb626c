/*
 * The cached host-key import scenario (host_key_cache_import.h): its start, its layout-only mode,
 * and its entry (core/suite_entries.h), which runs the full run's two phases after the start.
 */
#include "app/verification/hostkeys/host_key_cache_import.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/hostkeys/host_key_cache_connections.h"
#include "app/verification/hostkeys/host_key_cache_review.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"

#include <algorithm>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Status = kit::HostKeyTrustReview::Status;

constexpr auto sheetGone = 100ms;
constexpr std::size_t scenarioFileLimit = 1024 * 1024;
constexpr char reviewDiffers[] = "Trust validation/fingerprint/conflict review differs";
constexpr char staleReview[] =
    "Host-key trust changed after review. Cancel and review the file again; nothing was imported.";

std::size_t rowsWith(const kit::HostKeyTrustReview &review, Status status)
{
    return static_cast<std::size_t>(
        std::ranges::count(review.rows, status, &kit::HostKeyTrustReview::Row::status));
}

bool showsFixtureFingerprints(const kit::HostKeyTrustReview &review, const HostKeyCacheFixture &fixture)
{
    return std::ranges::all_of(review.rows, [&](const kit::HostKeyTrustReview::Row &row) {
        return std::ranges::find(fixture.fingerprints, row.key.fingerprint()) != fixture.fingerprints.end();
    });
}

std::string joined(const std::vector<std::string> &notices)
{
    std::string text;
    for (const std::string &notice : notices)
        text += notice;
    return text;
}

// The first review, each fact in the order the sheet is read.
const HostKeyImportPreview &firstReview(const AppModel &model, const HostKeyCacheFixture &fixture)
{
    const std::optional<HostKeyImportPreview> &preview = model.hostKeyImportPreview();
    require(preview.has_value(), reviewDiffers);
    const kit::HostKeyTrustReview &review = preview->review;
    require(review.rows.size() == 5, reviewDiffers);
    require(review.additions().size() == 3, reviewDiffers);
    require(rowsWith(review, Status::conflict) == 1, reviewDiffers);
    require(rowsWith(review, Status::identical) == 1, reviewDiffers);
    require(showsFixtureFingerprints(review, fixture), reviewDiffers);
    require(!reportLeaks(joined(preview->notices), "PRIVATE"), reviewDiffers);
    require(!model.hostKeyImportApproved(), reviewDiffers);
    return *preview;
}

std::string withAdditions(const HostKeyCacheScenario &state)
{
    std::string bytes = state.seeded.seededTrust;
    for (const kit::ImportedHostKey &key : state.firstPreview.review.additions())
        bytes += key.line();
    return bytes;
}

// The mode is read once the first review is captured; each mode answers its closing line.
Task<std::string> runHostKeyCacheImport(AppModel &model, std::string directory)
{
    Task<HostKeyCacheScenario> started = startHostKeyCacheImport(model, directory, sleepFor);
    const HostKeyCacheScenario state = co_await started;
    if (snapshotModeFlag("hostKeyCacheImportSnapshots", "layoutOnly", snapshotSuiteValue().value_or(""))) {
        Task<> layouts = captureHostKeyCacheLayouts(model, state, sleepFor);
        co_await layouts;
        co_return "PASS remaining-only seeded trust layouts; SNAPSHOT done " + directory;
    }
    Task<std::string> reviewed = reviewHostKeyCacheImport(model, state, sleepFor);
    std::string imported = co_await reviewed;
    Task<> connections = checkImportedTrustConnections(model, state, std::move(imported), sleepFor);
    co_await connections;
    co_return "PASS actual imported Ed25519/ECDSA trust, post-rekey output, distinct captured Restart, "
              "required pin "
              "rejection, preserved RSA changed-key Cancel and storage override isolation; SNAPSHOT done " +
        directory;
}

} // namespace

Task<> closeTrustSheet(AppModel &model, WaitSleep sleep)
{
    model.setHostKeyImportPreview(std::nullopt);
    co_await sleep(sheetGone);
}

std::string scenarioFileBytes(const std::filesystem::path &file)
{
    const std::string refused = "Cannot read " + file.string();
    return kit::posix::readChosenFile(file, scenarioFileLimit, {std::nullopt, refused, refused, refused});
}

Task<> captureTrustPhase(const AppModel &model, std::string directory, std::string phase, WaitSleep sleep)
{
    co_await captureAppearancePair(attachedSheet(model.configurationWindow()), std::move(directory),
                                   "trust-" + phase, {}, std::move(sleep));
}

Task<HostKeyCacheScenario> startHostKeyCacheImport(AppModel &model, std::string directory, WaitSleep sleep)
{
    makeSnapshotFolder(directory);
    HostKeyCacheScenario state{directory, readHostKeyCacheFixture(), {}, {}, {}};
    state.seeded = seedHostKeyCache(model, state.fixture);
    state.connections = model.connections();
    model.showConfiguration(false);
    model.previewImportHostKeys(state.seeded.exportFile, kit::WindowsSessionEncoding::utf8);
    state.firstPreview = firstReview(model, state.fixture);
    co_await captureTrustPhase(model, directory, "review", sleep);
    co_return state;
}

Task<> captureHostKeyCacheLayouts(AppModel &model, const HostKeyCacheScenario &state, WaitSleep sleep)
{
    const std::string &directory = state.directory;
    model.setHostKeyImportError(std::string(staleReview));
    co_await captureTrustPhase(model, directory, "stale", sleep);
    model.setHostKeyImportError(std::nullopt);
    model.setHostKeyImportApproved(true);
    co_await captureTrustPhase(model, directory, "approved", sleep);
    co_await closeTrustSheet(model, sleep);
    kit::PrivateSessionFile::write(withAdditions(state), state.seeded.trustFile);
    model.previewImportHostKeys(state.seeded.exportFile, kit::WindowsSessionEncoding::utf8);
    co_await captureTrustPhase(model, directory, "no-new", sleep);
    co_await closeTrustSheet(model, sleep);
    model.setHostKeyImportNotice("Imported 3 trusted host keys.");
    co_await captureAppearancePair(model.configurationWindow(), directory, "trust-result", {}, sleep);
    require(model.terminalWindows().empty(), "Layout opened a connection");
}

Task<> hostKeyCacheImportSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded = concludeSnapshotScenario(model, runHostKeyCacheImport(model, directory));
    co_await concluded;
}

} // namespace app::verification
