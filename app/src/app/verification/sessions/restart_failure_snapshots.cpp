/*
 * The "restart-failure" snapshots (restartFailureSnapshots in core/suite_entries.h): a window
 * whose Restart Session failed, staged without a child or a connection: a child-less session with
 * retained output, an SSH profile recorded in its workspace so the window offers Restart, and the
 * failure reported by the session; captured light then dark with focus.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <memory>
#include <string>

namespace app::verification {

namespace {

constexpr char retainedOutput[] = "Session output retained here.\r\n";
constexpr char failureReason[] = "The private-key file cannot be read. Choose an existing QKF file.";

kit::ConnectionProfile recordedProfile()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "127.0.0.1", std::nullopt, "", "", 9600);
}

} // namespace

Task<> restartFailureSnapshots(AppModel &model, const std::string &directory, bool)
{
    const std::string folder = directory;
    makeSnapshotFolder(folder);
    model.replace(std::make_unique<TerminalSession>(kit::TerminalOptions()),
                  static_cast<TerminalWindowController *>(nullptr));
    TerminalWindowController *controller = model.terminalController();
    if (!controller)
        endRun(1);
    controller->workspace().profile = recordedProfile();
    TerminalSession &session = controller->workspace().session();
    session.feed(retainedOutput);
    session.reportRestartFailure(failureReason);
    Task<> captured = captureAppearancePair(controller->window(), folder, "restart-failure",
                                            {.requireFocus = true, .keyAndSettle = std::nullopt});
    co_await captured;
    finishSnapshots("SNAPSHOT done " + folder);
}

} // namespace app::verification
