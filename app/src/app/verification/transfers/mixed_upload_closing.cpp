/*
 * The last two blocks of the "mixed-uploads" suite (mixed_uploads.h): a mixed upload onto a
 * regular file, which must fail and leave it alone; one whose 8 MiB first root is cancelled
 * through the File Transfer window once the remote side holds part of it; then the selections
 * startTransfer and the window refuse before any helper, two captures, and the checks over what
 * every block left.
 */
#include "app/verification/transfers/mixed_uploads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/verification/transfers/wildcard_steps.h"
#include "app/window/terminal_window_controller.h"

#include <filesystem>
#include <system_error>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr std::uintmax_t largeSize = 8 * 1024 * 1024;
constexpr char cancelChanged[] = "Mixed Cancel completed/expanded later roots or changed source";
constexpr char preflightChanged[] =
    "Mixed missing/collision/link preflight changed terminal or launched helper";

// The remote file holds 1 to one byte short of the large root; one not there yet, or that
// cannot be examined, does not.
bool partlyUploaded(const std::filesystem::path &remote)
{
    try {
        const FileProbe probe = probeFile(remote);
        return probe.kind == FileKind::regular && probe.size >= 1 && probe.size < largeSize;
    } catch (const std::system_error &) {
        return false;
    }
}

Task<> checkNonDirectoryTarget(MixedUploads &run)
{
    const std::filesystem::path target = run.fixture.path("not-directory*?[]");
    writeWholeFile(target, preserveMarker);
    TerminalWindowController &window = launchTransfer(
        run.model, run.request(run.tree.roots[0], {run.tree.roots[1], run.tree.roots[2]}, target, false),
        "Mixed non-directory refusal did not start its isolated check");
    Task<> ended = finishMixedUpload(window);
    co_await ended;
    require(containsText(terminalText(window), "Transfer failed") && readWholeFile(target) == preserveMarker,
            "Mixed upload accepted/changed non-directory target");
}

// The large root and the two folder roots into an empty folder, uploads slowed, cancelled once
// part of the first file is there.
Task<> checkObservedCancel(MixedUploads &run)
{
    const std::filesystem::path root = run.fixture.path("mixed-partial-cancel");
    const std::filesystem::path large = literalPath(run.localRoot, "first-large.bin");
    const std::filesystem::path marker = run.fixture.path("slow-upload");
    const std::filesystem::path partial = root / large.filename();
    const std::string largeBytes(largeSize, 'A');
    makeFolder(root);
    writeWholeFile(large, largeBytes);
    writeWholeFile(marker, "");
    TerminalWindowController &window =
        launchTransfer(run.model, run.request(large, {run.tree.roots[1], run.tree.roots[2]}, root, false),
                       "Mixed cancellation did not start");

    TransferWait wait =
        stoppingWait({1000, 20ms}, "Mixed cancel fixture did not observe a partial first file", true);
    wait.rereadSession = true;
    Task<> watched = waitUntilSeen(window, std::move(wait), [&] { return partlyUploaded(partial); });
    co_await watched;
    run.transfers->model().cancel();
    Task<> ended = finishMixedUpload(window);
    co_await ended;
    std::filesystem::remove(marker);
    const std::string uploaded = readWholeFile(partial);
    require(containsText(terminalText(window), "Transfer cancelled") && !uploaded.empty() &&
                uploaded.size() < largeSize && largeBytes.starts_with(uploaded),
            cancelChanged);
    require(readWholeFile(large) == largeBytes, cancelChanged);
    for (const std::filesystem::path &later : {run.tree.roots[1], run.tree.roots[2]})
        require(probeFile(root / later.filename()).kind == FileKind::missing, cancelChanged);
    printPass("Cancel after an observed partial first file stops the owned helper, retains honest partial "
              "remote bytes and skips later roots; local source unchanged");
}

// The window count and the very session object are what they were.
struct TerminalState {
    const AppModel &model;
    std::size_t windows = model.terminalWindows().size();
    const TerminalSession *session = model.session();

    bool unchanged() const { return model.terminalWindows().size() == windows && model.session() == session; }
};

void checkRefusedRoots(MixedUploads &run, const TerminalState &state)
{
    const std::filesystem::path linked = literalPath(run.localRoot, "linked-folder");
    makeFolder(linked);
    std::filesystem::create_symlink(run.tree.roots[0], linked / "link");
    // Refused on its name alone: the folder need not exist.
    const std::filesystem::path colliding =
        literalPath(std::string(temporaryRootPrefix) + "other", run.tree.roots[0].filename().native());
    for (const std::filesystem::path &second :
         {literalPath(run.localRoot, "missing*?[]"), colliding, linked}) {
        const bool started =
            run.model.startTransfer(run.request(run.tree.roots[0], {second}, run.target, false));
        require(!started && state.unchanged(), preflightChanged);
    }
}

void checkSingleSelection(MixedUploads &run, const TerminalState &state)
{
    FileTransferModel &form = run.transfers->model();
    form.setProfile(run.profile);
    form.setMixedUpload(true);
    form.setRecursive(true);
    form.setLocalFile(run.tree.roots[0]);
    form.setAdditionalLocalFiles({});
    form.setRemotePath(run.target.native());
    form.start();
    require(containsText(form.message(), "Choose 2\u201332") && state.unchanged(),
            "Mixed single-selection mode reached helper");
}

} // namespace

Task<> checkNonDirectoryAndCancel(MixedUploads &run)
{
    Task<> refused = checkNonDirectoryTarget(run);
    co_await refused;
    Task<> cancelled = checkObservedCancel(run);
    co_await cancelled;
}

Task<> checkPreflightAndClose(MixedUploads &run, std::string directory)
{
    const TerminalState state{run.model};
    checkRefusedRoots(run, state);
    checkSingleSelection(run, state);
    run.model.setConnectionError(std::nullopt);
    Task<> captured =
        captureAppearancePair(&run.transfers->window(), directory, "mixed-upload-one-selection");
    co_await captured;
    verifyMixedUpload(run);
    require(readWholeFile(run.preservedExtra) == preserveMarker && agentStopped(run.model) &&
                noPersistentTrust(run.model),
            "Mixed refusals changed uploaded/source/trust state");
    printPass(
        "non-directory target fails unchanged; missing/collision/link/single-selection preflight starts no "
        "extra helpers and retains terminal/source/trust/agent state");
}

} // namespace app::verification
