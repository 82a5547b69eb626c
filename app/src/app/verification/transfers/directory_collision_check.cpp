/*
 * The staging-collision check of the "directory-downloads" suite (directory_downloads.h).
 */
#include "app/verification/transfers/directory_downloads.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/require.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view sentinelBytes = "PRESERVE_COLLISION_SENTINEL";

} // namespace

Task<> checkDirectoryCollision(DirectoryDownloads &run)
{
    const std::filesystem::path source = run.local("collision-source");
    makeFolder(source);
    writeWholeFile(source / ".hidden", "REMOTE_REPLACEMENT");
    TerminalWindowController &window = launchTransfer(run.model, run.download("collision-download", source),
                                                      "Collision download did not launch");

    // Held at the host-key question, the helper has not written yet.
    Task<bool> paused = waitBounded({500, 20ms}, [&window] {
        return window.verificationPrompts().alert() != nullptr ||
               !window.workspace().session().hasChildProcess();
    });
    co_await paused;
    const std::optional<std::filesystem::path> stage = firstStageIn(run.fixture.dataFolder);
    require(window.verificationPrompts().alert() != nullptr && stage.has_value(),
            "Private collision staging/trust pause unavailable");
    const std::filesystem::path planted = *stage / "download" / source.filename();
    kit::posix::createFolders(planted);
    const std::filesystem::path sentinel = run.local("collision-sentinel");
    writeWholeFile(sentinel, sentinelBytes);
    std::filesystem::create_hard_link(sentinel, planted / ".hidden");

    Task<> ended = finishDirectoryDownload(window, true);
    co_await ended;
    require(probeFile(run.local("collision-download")).kind == FileKind::missing &&
                readWholeFile(sentinel) == sentinelBytes &&
                containsText(eventLogText(window), "conflicting local names") &&
                containsText(terminalText(window), "Transfer failed") &&
                !firstStageIn(run.fixture.dataFolder),
            "Native staging collision overwrote data, published output or lost failure/cleanup");
    run.model.disconnectAll();
    printPass("native existing-staging-name conflict aborts without overwriting hard-linked sentinel or "
              "publishing destination; private staging removed");
}

} // namespace app::verification
