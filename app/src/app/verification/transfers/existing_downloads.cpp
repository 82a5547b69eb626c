/*
 * The "existing-downloads" suite (existing_downloads.h): its set-up, the Skip, Replace and
 * captured Restart group, then the safety group, the captures of the File Transfer window and
 * its end. The remote sources lie in the fixture folder, which the loopback server serves at
 * the same paths.
 */
#include "app/verification/transfers/existing_downloads.h"

#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"

#include <sys/stat.h>

#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::DownloadConflictPolicy;

const FixtureRule existingDownloadFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key},
    false,
    "Missing private download fixture",
    "The fixture key must be private",
};

constexpr auto afterWindow = 100ms;

void layOutTrees(const ExistingDownloads &run)
{
    makeFolder(run.fixture.path("tree"));
    kit::posix::createFolders(run.local("existing") / "tree");
    for (const char *name : {singleFileName, "other", "tree/match.bin", "tree/.hidden"})
        writeWholeFile(run.fixture.path(name), sourceContent);
    writeWholeFile(run.local("existing") / "tree/match.bin", localContent);
    writeWholeFile(run.local("existing") / "tree/unrelated", localContent);
    if (::chmod(run.local("existing/tree").c_str(), 0755) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot set the mode of the local tree");
}

// The window's request must be there and pass `holds`.
TerminalWindowController &startedWindow(AppModel &model,
                                        const std::function<bool(const kit::FileTransferRequest &)> &holds,
                                        std::string_view failure)
{
    TerminalWindowController *window = model.terminalController();
    require(window && window->workspace().transfer && holds(*window->workspace().transfer), failure);
    return *window;
}

Task<> checkSkipReplaceRestart(ExistingDownloads &run, FileTransferModel &form)
{
    const std::filesystem::path existing = run.local("existing");
    form.setRecursive(true);
    form.setBatchDownload(true);
    form.setDownloadConflictPolicy(DownloadConflictPolicy::skip);
    form.setLocalFile(existing);
    form.setRemotePath(run.remote(singleFileName) + "\n" + run.remote("tree"));
    form.start();
    constexpr char skipFailed[] = "Skip did not report its result";
    TerminalWindowController &skipWindow = startedWindow(
        run.model,
        [](const auto &request) { return request.downloadConflictPolicy == DownloadConflictPolicy::skip; },
        skipFailed);
    Task<std::string> skipping = finishDownload(skipWindow);
    const std::string skipLog = co_await skipping;
    require(containsText(skipLog, "0 replaced, 1 skipped"), skipFailed);
    expectBytes(existing / "tree/match.bin", localContent);
    expectBytes(existing / "tree/unrelated", localContent);
    expectBytes(existing / singleFileName, sourceContent);
    expectBytes(existing / "tree/.hidden", sourceContent);

    form.setDownloadConflictPolicy(DownloadConflictPolicy::replace);
    form.start();
    const kit::FileTransferRequest replace = run.replacing("existing", singleFileName, "tree", true);
    constexpr char replaceFailed[] = "Replace did not report its result";
    TerminalWindowController &replaceWindow = startedWindow(
        run.model, [&](const auto &request) { return request == replace; }, replaceFailed);
    Task<std::string> replacing = finishDownload(replaceWindow);
    const std::string replaceLog = co_await replacing;
    require(containsText(replaceLog, "3 replaced, 0 skipped"), replaceFailed);
    expectBytes(existing / "tree/match.bin", sourceContent);
    expectBytes(existing / "tree/unrelated", localContent);
    require(probeFile(existing / "tree/match.bin").mode == 0600 && probeFile(existing / "tree").mode == 0755,
            "Merged folder or new file permissions changed unexpectedly");

    // Restart replays what the window captured, whatever the File Transfer window shows now.
    writeWholeFile(existing / "tree/match.bin", localContent);
    form.setDownloadConflictPolicy(DownloadConflictPolicy::skip);
    run.model.reconnect();
    constexpr char restartFailed[] = "Restart lost the captured Replace policy";
    require(run.model.terminalController() == &replaceWindow && replaceWindow.workspace().transfer == replace,
            restartFailed);
    Task<std::string> restarting = finishDownload(replaceWindow);
    const std::string restartLog = co_await restarting;
    require(containsText(restartLog, "3 replaced, 0 skipped"), restartFailed);
    expectBytes(existing / "tree/match.bin", sourceContent);
    printPass(
        "mixed Skip, Replace and captured Restart preserve unrelated files, existing directory modes and "
        "private file modes");
}

Task<> captureResults(ExistingDownloads &run, FileTransferController &transfers, std::string directory)
{
    closeTerminalWindows(run.model);
    kit::posix::createFolders(directory);
    FileTransferModel &form = transfers.model();
    form.setLocalFile(run.local("existing"));
    const std::array<std::tuple<Appearance, DownloadConflictPolicy, const char *>, 2> cases{{
        {Appearance::light, DownloadConflictPolicy::skip, "Transfer completed. 0 replaced, 1 skipped."},
        {Appearance::dark, DownloadConflictPolicy::replace, "Transfer completed. 3 replaced, 0 skipped."},
    }};
    for (const auto &[appearance, policy, message] : cases) {
        form.setDownloadConflictPolicy(policy);
        form.setMessage(message);
        setApplicationAppearance(appearance);
        Task<> captured =
            capture(directory + "/existing-download-" + std::string(appearanceName(appearance)) + ".png",
                    &transfers.window(), false);
        co_await captured;
    }
}

Task<> checkExistingDownloads(AppModel &model, std::string directory)
{
    const TransferFixture fixture = readTransferFixture(existingDownloadFixture, model);
    ExistingDownloads run{model, fixture, loopbackProfile(fixture)};
    layOutTrees(run);
    model.setDraft(run.profile);
    model.showFileTransfer();
    FileTransferController *transfers = model.transferController();
    require(transfers != nullptr, "Missing File Transfer setup");
    transfers->model().setDirection(kit::TransferDirection::download);
    Task<> settled = sleepFor(afterWindow);
    co_await settled;
    Task<> merged = checkSkipReplaceRestart(run, transfers->model());
    co_await merged;
    Task<> safety = checkExistingFolderSafety(run);
    co_await safety;
    Task<> captured = captureResults(run, *transfers, std::move(directory));
    co_await captured;
}

} // namespace

kit::FileTransferRequest ExistingDownloads::replacing(std::string_view folder, std::string_view source,
                                                      std::optional<std::string_view> further,
                                                      bool recursive) const
{
    kit::FileTransferRequest request{profile, kit::TransferDirection::download, local(folder),
                                     remote(source)};
    request.recursive = recursive;
    if (further)
        request.additionalRemotePaths = {remote(*further)};
    request.downloadConflictPolicy = DownloadConflictPolicy::replace;
    return request;
}

TerminalWindowController &startDownload(ExistingDownloads &run, const kit::FileTransferRequest &request)
{
    return launchTransfer(run.model, request, "Transfer did not start", true);
}

Task<std::string> finishDownload(TerminalWindowController &window)
{
    TransferWait wait;
    wait.timeout = "Download timed out";
    wait.settle = 0ms;
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
    co_return eventLogText(window);
}

void expectBytes(const std::filesystem::path &file, std::string_view bytes)
{
    require(readWholeFile(file) == bytes, "Unexpected bytes in " + file.filename().string());
}

Task<> existingFolderDownloadChecks(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = checkExistingDownloads(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
