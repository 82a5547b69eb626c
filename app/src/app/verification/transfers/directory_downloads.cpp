/*
 * The "directory-downloads" suite's entry, set-up, publication phases and captures
 * (directory_downloads.h). APP_DIRECTORY_DOWNLOAD_CASE=collision-only runs the staging-collision
 * check alone. The remote tree lies in the fixture folder, which the loopback server serves at
 * the same paths.
 */
#include "app/verification/transfers/directory_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"

#include <QPointer>

#include <array>
#include <cstdlib>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr char missingFixture[] = "Missing private directory download fixture";
const FixtureRule directoryFixture{kHostKeysFixturePrefix,
                                   {FixtureKey::privateKeyPath},
                                   {FixturePathCheck::key, FixturePathCheck::dataFolder},
                                   false,
                                   missingFixture,
                                   "Directory download fixtures must be private"};
const FixtureRule collisionFixture{kHostKeysFixturePrefix,
                                   {FixtureKey::privateKeyPath},
                                   {FixturePathCheck::dataFolder, FixturePathCheck::key},
                                   false,
                                   missingFixture,
                                   "Collision fixtures must be private"};

constexpr std::size_t probeSize = 131073;
constexpr auto formSettles = 50ms;

bool collisionOnly()
{
    const char *value = std::getenv("APP_DIRECTORY_DOWNLOAD_CASE");
    return value && std::string_view(value) == "collision-only";
}

bool absent(const std::filesystem::path &path) { return probeFile(path).kind == FileKind::missing; }

void makeRemoteTree(const DirectoryDownloads &run, const std::string &probe)
{
    const std::filesystem::path remote = run.fixture.path(remoteFolderName);
    kit::posix::createFolders(remote / "nested\\literal");
    makeFolder(remote / "empty");
    writeWholeFile(remote / probePath, probe);
    writeWholeFile(remote / ".hidden", "hidden");
}

void verifyDirectoryDownload(const std::filesystem::path &root, const std::string &probe)
{
    constexpr char changed[] = "Folder download changed contents or private modes";
    require(readWholeFile(root / probePath) == probe && readWholeFile(root / ".hidden") == "hidden", changed);
    require(!absent(root / "empty") && probeFile(root).mode == 0700 &&
                probeFile(root / probePath).mode == 0600,
            changed);
}

TerminalWindowController &startDownload(DirectoryDownloads &run, const kit::FileTransferRequest &request,
                                        std::string_view failure)
{
    return launchTransfer(run.model, request, failure);
}

// Published, a Restart refused over the copy in the same session, and after the removal the
// captured request replayed although the draft names a decoy.
Task<> checkPublication(DirectoryDownloads &run, const std::string &probe)
{
    const std::filesystem::path remote = run.fixture.path(remoteFolderName);
    const std::filesystem::path destination = run.local("new downloaded folder");
    const kit::FileTransferRequest request = run.download("new downloaded folder", remote);
    TerminalWindowController &window =
        launchTransfer(run.model, request, "Directory download failed to start", true);
    Task<> published = finishDirectoryDownload(window, true);
    co_await published;
    verifyDirectoryDownload(destination, probe);
    require(containsText(terminalText(window), "Transfer completed."),
            "Directory download completion missing");

    const QPointer<TerminalSession> kept = &window.workspace().session();
    run.model.setDraft(decoyDraft());
    run.model.reconnect();
    require(&window.workspace().session() == kept.data() &&
                containsText(terminalText(window), "Choose a new local folder name") &&
                readWholeFile(destination / probePath) == probe,
            "Directory Restart replaced existing output or failed to retain preflight error");
    std::filesystem::remove_all(destination);
    run.model.reconnect();
    require(window.workspace().transfer == request, "Directory Retry lost immutable request");
    Task<> replayed = finishDirectoryDownload(window, true);
    co_await replayed;
    verifyDirectoryDownload(destination, probe);
    printPass(
        "actual nested/Unicode/backslash/binary/hidden/empty folder download publishes private 0700/0600 "
        "output; existing destination survives no-helper Retry and captured Restart recovers after removal");
}

struct FailedFolder {
    const char *name;
    const char *remote; // in the fixture folder
    const char *expected;
};

Task<> checkNothingPublished(DirectoryDownloads &run)
{
    const std::filesystem::path remote = run.fixture.path(remoteFolderName);
    TerminalWindowController &cancelled =
        startDownload(run, run.download("cancelled directory", remote), "Folder Cancel did not launch");
    Task<> cancelling = finishDirectoryDownload(cancelled, false);
    co_await cancelling;
    require(absent(run.local("cancelled directory")) &&
                containsText(terminalText(cancelled), "Transfer cancelled"),
            "Folder trust Cancel published partial output");

    const std::array<FailedFolder, 2> failures{{
        {"missing", "missing-folder", "Transfer failed"},
        {"file", "remote folder \u03ba;$'/.hidden", "did not produce a folder"},
    }};
    for (const FailedFolder &failure : failures) {
        const std::string destination = std::string(failure.name) + "-destination";
        TerminalWindowController &window =
            startDownload(run, run.download(destination, run.fixture.path(failure.remote)),
                          "Folder failure did not launch");
        Task<> ended = finishDirectoryDownload(window, true);
        co_await ended;
        require(absent(run.local(destination)) && containsText(terminalText(window), failure.expected),
                "Folder failure published a destination or lost its diagnostic");
    }
    printPass(
        "native folder trust Cancel, absent remote folder and file-instead-of-folder preserve destination "
        "absence and retain diagnostics");
}

Task<> captureForm(DirectoryDownloads &run, std::string directory)
{
    FileTransferController *transfers = run.model.transferController();
    require(transfers != nullptr, "Missing directory setup");
    FileTransferModel &form = transfers->model();
    form.untrack();
    form.setProfile(run.profile);
    form.setDirection(kit::TransferDirection::download);
    Task<> directionSettled = sleepFor(formSettles);
    co_await directionSettled;
    form.setRecursive(true);
    Task<> recursiveSettled = sleepFor(formSettles);
    co_await recursiveSettled;
    form.setLocalFile(run.local("a new local folder"));
    form.setRemotePath("/home/test/remote folder");
    form.setMessage("Folder download verified. Choose a new local folder name.");
    kit::posix::createFolders(directory);
    Task<> captured = captureAppearancePair(&transfers->window(), std::move(directory), "directory-download");
    co_await captured;
}

Task<> checkDirectoryDownloads(AppModel &model, std::string directory)
{
    const bool collision = collisionOnly();
    const TransferFixture fixture =
        readTransferFixture(collision ? collisionFixture : directoryFixture, model);
    DirectoryDownloads run{model, fixture, loopbackProfile(fixture)};
    if (collision) {
        Task<> checked = checkDirectoryCollision(run);
        co_await checked;
        co_return;
    }
    const std::string probe = bytePattern(probeSize);
    makeRemoteTree(run, probe);
    model.setDraft(run.profile);
    model.showFileTransfer();
    Task<> published = checkPublication(run, probe);
    co_await published;
    Task<> refused = checkNothingPublished(run);
    co_await refused;
    Task<> bounded = checkDirectoryBounds(run);
    co_await bounded;
    checkCommitRace(run, probe);
    Task<> captured = captureForm(run, std::move(directory));
    co_await captured;
    model.disconnectAll();
}

} // namespace

kit::FileTransferRequest DirectoryDownloads::download(std::string_view destination,
                                                      const std::filesystem::path &remote) const
{
    kit::FileTransferRequest request{profile, kit::TransferDirection::download, local(destination),
                                     remote.native()};
    request.recursive = true;
    return request;
}

Task<> finishDirectoryDownload(TerminalWindowController &window, bool trust)
{
    TransferWait wait;
    wait.rounds = {1500, 20ms};
    wait.timeout = "Directory download did not finish within its focused check";
    wait.verificationButton = trust ? connectOnceButton : cancelButton;
    wait.stopOnTimeout = true;
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
}

Task<> directoryDownloadSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = checkDirectoryDownloads(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
