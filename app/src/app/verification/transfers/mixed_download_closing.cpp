/*
 * The last two blocks of the "mixed-downloads" suite (mixed_downloads.h): a mixed download
 * whose first root is 8 MiB, cancelled through the File Transfer window once its stage holds
 * part of that file; then a one-line batch refused before any helper, two captures of the
 * window, and the checks over what every block left.
 */
#include "app/verification/transfers/mixed_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/transfer/private_stage.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include <filesystem>
#include <system_error>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr char largeName[] = "large-first.bin";
constexpr std::uintmax_t largeSize = 8 * 1024 * 1024;

// A stage of the data folder holds part of the large root: 1 to one byte short of it. A stage
// that cannot be examined is passed over.
bool largeRootPartlyStaged(const std::filesystem::path &dataFolder)
{
    for (const std::string &name : folderEntries(dataFolder)) {
        if (!name.starts_with(downloadStagePrefix))
            continue;
        try {
            const FileProbe probe = probeFile(dataFolder / name / "download" / largeName);
            if (probe.size >= 1 && probe.size < largeSize)
                return true;
        } catch (const std::system_error &) {
        }
    }
    return false;
}

} // namespace

Task<> checkObservedMixedCancel(MixedDownloads &run)
{
    const std::filesystem::path large = run.fixture.path(largeName);
    const std::filesystem::path marker = run.fixture.path("slow-download");
    const std::string largeBytes(largeSize, 'A');
    writeWholeFile(large, largeBytes);
    writeWholeFile(marker, "");
    const std::filesystem::path destination = run.local("cancelled-mixed");
    TerminalWindowController &window =
        launchTransfer(run.model, run.request(destination, {large, run.tree.roots[1]}, false),
                       "Mixed download failed to start");

    Task<> watched =
        waitUntilSeen(window, stoppingWait({1000, 20ms}, "Did not observe partial mixed download", true),
                      [&] { return largeRootPartlyStaged(run.fixture.dataFolder); });
    co_await watched;
    run.transfers->model().cancel();
    Task<> ended = finishMixedDownload(window);
    co_await ended;
    std::filesystem::remove(marker);
    // exists() follows a link here, as the check means; the transfer's own tests look with lstat.
    require(containsText(terminalText(window), "Transfer cancelled") &&
                !std::filesystem::exists(destination) && readWholeFile(large) == largeBytes,
            "Partial mixed Cancel published or changed source");
    printPass("observed partial mixed Cancel publishes nothing, cleans its stage and preserves remote bytes");
}

Task<> checkSingleSelectionAndClose(MixedDownloads &run, std::string directory)
{
    FileTransferModel &form = run.transfers->model();
    form.setProfile(run.profile);
    form.setDirection(kit::TransferDirection::download);
    form.setRecursive(true);
    form.setBatchDownload(true);
    form.setLocalFile(run.local("single-selection-no-helper"));
    form.setRemotePath(run.tree.roots[0].native());
    const std::size_t windows = run.model.terminalWindows().size();
    const TerminalSession *session = run.model.session();
    form.start();
    require(containsText(form.message(), "Enter 2\u201332") &&
                run.model.terminalWindows().size() == windows && run.model.session() == session,
            "Mixed one-root input reached helper");
    Task<> captured =
        captureAppearancePair(&run.transfers->window(), directory, "mixed-download-one-selection");
    co_await captured;

    require(noStagingLeft(run.fixture.dataFolder) && noPersistentTrust(run.model) && agentStopped(run.model),
            "Mixed checks retained staging/trust/agent state");
    requireMixedSources(run.tree, "Mixed checks modified original sources");
    printPass(
        "native one-root validation creates no helper; original sources and staging/trust/agent cleanup "
        "preserved");
}

} // namespace app::verification
