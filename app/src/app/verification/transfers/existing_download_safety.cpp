/*
 * The safety group of the "existing-downloads" suite (existing_downloads.h): single sources keep
 * their names in an existing folder; a link with a source's name, a batch with a missing source
 * and a Cancel publish nothing; a destination moved while its download is staged cannot take
 * the publication, and the stage goes with the refusal.
 */
#include "app/verification/transfers/existing_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/tasks/bounded_wait.h"
#include "app/transfer/transfer_staging.h"
#include "app/verification/core/require.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <array>
#include <filesystem>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

constexpr BoundedWait connectionWait{250, 20ms};
struct SingleSource {
    const char *name;
    bool recursive;
};
constexpr std::array<SingleSource, 2> singleSources{{{singleFileName, false}, {"tree", true}}};

Task<std::string> download(ExistingDownloads &run, const kit::FileTransferRequest &request)
{
    Task<std::string> finished = finishDownload(startDownload(run, request));
    co_return co_await finished;
}

Task<> checkSingleSources(ExistingDownloads &run)
{
    makeFolder(run.local("single-sources"));
    for (const SingleSource &source : singleSources) {
        Task<std::string> copied =
            download(run, run.replacing("single-sources", source.name, std::nullopt, source.recursive));
        const std::string log = co_await copied;
        require(containsText(log, "Transfer completed."), "Single source download failed");
    }
    expectBytes(run.local("single-sources") / singleFileName, sourceContent);
    expectBytes(run.local("single-sources") / "tree/match.bin", sourceContent);
}

Task<> checkNothingPublished(ExistingDownloads &run)
{
    const std::filesystem::path conflict = run.local("conflict");
    makeFolder(conflict);
    makeFolder(run.local("other-folder"));
    std::filesystem::create_symlink(run.local("other-folder"), conflict / "tree");
    Task<std::string> linked = download(run, run.replacing("conflict", singleFileName, "tree", true));
    const std::string linkLog = co_await linked;
    require(containsText(linkLog, "Cannot merge") && folderEntries(conflict) == Names{"tree"} &&
                folderEntries(run.local("other-folder")).empty(),
            "Type/link conflict published or followed a link");

    Task<std::string> missing = download(run, run.replacing("conflict", "other", "missing", false));
    const std::string missingLog = co_await missing;
    require(containsText(missingLog, "Transfer failed") && folderEntries(conflict) == Names{"tree"},
            "Failed remote file set changed its destination");
}

// Cancelled once the helper has reached the server, with its host-key question unanswered.
Task<> checkCancel(ExistingDownloads &run)
{
    TerminalWindowController &window =
        startDownload(run, run.replacing("existing", singleFileName, "tree", true));
    Task<bool> connected = waitBounded(connectionWait, [&window] {
        return window.workspace().session().nativeRequests().hostKeyRequest() != nullptr;
    });
    require(co_await connected, "Cancel fixture never connected");
    if (FileTransferController *transfers = run.model.transferController())
        transfers->model().cancel();
    Task<std::string> finished = finishDownload(window);
    const std::string log = co_await finished;
    require(containsText(log, "Transfer cancelled") && folderEntries(run.local("existing")).size() == 2,
            "Cancel left files or staging behind");
    expectBytes(run.local("existing") / "tree/match.bin", sourceContent);
}

bool refusedAsMoved(const kit::ProfileError &error)
{
    return containsText(error.message(), "staging") || containsText(error.message(), "moved");
}

// A merge staged into "conflict" while "conflict" is renamed and made again.
void checkMovedDestination(ExistingDownloads &run)
{
    const std::filesystem::path conflict = run.local("conflict");
    TransferStaging staging(conflict, false, kit::DownloadConflictPolicy::replace, "new");
    writeWholeFile(staging.payload(), sourceContent);
    std::filesystem::rename(conflict, run.local("moved"));
    makeFolder(conflict);
    bool refused = false;
    try {
        staging.finish(true);
    } catch (const kit::ProfileError &error) {
        if (!refusedAsMoved(error))
            throw;
        refused = true;
    }
    require(refused, "A moved folder unexpectedly accepted publication");
    require(folderEntries(conflict).empty() && folderEntries(run.local("moved")) == Names{"tree"},
            "Moving the selected folder redirected publication or stranded staging");
}

} // namespace

Task<> checkExistingFolderSafety(ExistingDownloads &run)
{
    Task<> singles = checkSingleSources(run);
    co_await singles;
    Task<> refusals = checkNothingPublished(run);
    co_await refusals;
    Task<> cancelled = checkCancel(run);
    co_await cancelled;
    printPass(
        "single sources keep their names. Destination links, failed remote sets and Cancel publish nothing.");
    checkMovedDestination(run);
    printPass("moving the destination cannot redirect publication and the private stage is removed");
}

} // namespace app::verification
