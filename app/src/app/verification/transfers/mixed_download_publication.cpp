/*
 * The first two blocks of the "mixed-downloads" suite (mixed_downloads.h): the three roots
 * started from the File Transfer window as one captured request and published, two captures of
 * the window, Restart refused while the destination exists and replaying the captured request
 * after its removal past an edited form and draft; then a FIFO and a link to a folder as the
 * second root, each failing the whole download with nothing published.
 */
#include "app/verification/transfers/mixed_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

#include <sys/stat.h>

#include <array>
#include <filesystem>

namespace app::verification {

namespace {

constexpr char completed[] = "Transfer completed.";

// What a Restart must not read: the form on a host never contacted with one plain path, and the
// draft on another such profile.
void editSetup(FileTransferModel &form, AppModel &model)
{
    form.setProfile(decoyDraft());
    form.setRemotePath("/unused");
    form.setRecursive(false);
    form.setBatchDownload(false);
    form.setPreserveFileTimes(false);
    model.setDraft(decoyDraft());
}

// The first Restart finds the destination and is refused in the same session before any
// helper; the second, after the removal, replays what the window captured.
Task<> checkRestarts(MixedDownloads &run, TerminalWindowController &window,
                     const kit::FileTransferRequest &captured)
{
    const QPointer<TerminalSession> kept = &window.workspace().session();
    run.model.reconnect();
    require(&window.workspace().session() == kept.data() &&
                containsText(terminalText(window), "could not start"),
            "Existing mixed destination did not refuse before helper");
    verifyMixedDownload(run.tree, run.destination);

    std::filesystem::remove_all(run.destination);
    editSetup(run.transfers->model(), run.model);
    run.model.reconnect();
    require(window.workspace().transfer == captured, "Mixed Restart lost captured operation");
    Task<> replayed = finishMixedDownload(window);
    co_await replayed;
    verifyMixedDownload(run.tree, run.destination);
    require(containsText(terminalText(window), completed), "Captured mixed Restart failed");
}

} // namespace

Task<> checkMixedPublicationAndRestart(MixedDownloads &run, std::string directory)
{
    const kit::FileTransferRequest captured =
        run.request(run.destination, {run.tree.roots.begin(), run.tree.roots.end()}, true);
    run.transfers->model().start();
    TerminalWindowController *window = run.model.terminalController();
    require(window && window->workspace().transfer == captured,
            "Native mixed-download setup lost roots/options");
    Task<> published = finishMixedDownload(*window);
    co_await published;
    verifyMixedDownload(run.tree, run.destination);
    require(containsText(terminalText(*window), completed), "Mixed publication completion missing");
    Task<> captures = captureAppearancePair(&run.transfers->window(), directory, "mixed-download-ready");
    co_await captures;
    Task<> restarts = checkRestarts(run, *window, captured);
    co_await restarts;
    printPass(
        "native mixed file/two-folder publication/private modes/names/binary/hidden/empty/time; existing "
        "destination refuses before helper, captured Restart ignores edited setup/draft");
}

Task<> checkLaterUnsupportedRoots(MixedDownloads &run)
{
    const std::filesystem::path fifo = run.fixture.path("later-fifo");
    const std::filesystem::path link = run.fixture.path("later-link");
    require(::mkfifo(fifo.c_str(), 0600) == 0, "Could not create owned FIFO fixture");
    std::filesystem::create_directory_symlink(run.tree.roots[1], link);
    const std::array<std::pair<std::string, std::filesystem::path>, 2> later{
        {{"FIFO", fifo}, {"LINK", link}}};
    for (const auto &[kind, source] : later) {
        const std::filesystem::path destination = run.local("rejected-" + kind);
        TerminalWindowController &window =
            launchTransfer(run.model, run.request(destination, {run.tree.roots[0], source}, true),
                           "Mixed download failed to start");
        Task<> ended = finishMixedDownload(window);
        co_await ended;
        // exists() follows a link, as the check means: a dangling one left there counts as absent.
        require(containsText(terminalText(window), "Transfer failed") &&
                    !std::filesystem::exists(destination),
                "Later unsupported mixed root published or blocked: " + kind);
    }
    printPass(
        "later FIFO/link mixed roots reject without publishing earlier staged file or following/blocking "
        "unsupported types");
}

} // namespace app::verification
