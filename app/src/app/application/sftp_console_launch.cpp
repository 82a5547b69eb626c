/*
 * SessionLauncher::openSFTPConsole (session_launcher.h): an SSH profile's interactive SFTP
 * console. The SFTP helper gets the console's command line from the validated profile, the key
 * files are checked as for a connection, and the helper runs with the copy helper's native
 * requests; the window's workspace then records the console, so Restart and Duplicate Session
 * open a console again.
 */
#include "app/application/session_launcher.h"

#include "app/application/helper_launch_checks.h"
#include "app/application/window_registry.h"
#include "app/model/configuration_state.h"
#include "app/model/helper_programs.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/server_endpoint.h"

namespace app {

namespace {

constexpr char consoleOpened[] = "Interactive SFTP console opened; one connection target per console";

} // namespace

bool SessionLauncher::openSFTPConsole(const kit::ConnectionProfile &requested,
                                      TerminalWindowController *restarting)
{
    try {
        const kit::ConnectionProfile profile = requested.validated(false);
        LaunchRequest request;
        request.arguments = profile.sftpConsoleArguments();
        const std::filesystem::path helpers = services_.launch.helperDirectory();
        checkKeyFiles(profile, helpers / quorletName, copyHelperKeyUnreadable);
        if (restarting && !windows_.isListed(restarting))
            return false;
        request.path = (helpers / sftpConsoleHelperName).string();
        request.title = "SFTP: " + profile.displayName();
        request.storageDirectory = configuration_.storageDirectory();
        request.flags = copyHelperFlags();
        request.transportOverrides = profile.connectionOptions().transportOverrides(kit::ConnectionKind::ssh);
        request.sshServerIdentity = kit::formatServerEndpoint(profile.host, profile.port);
        request.agentSocket = services_.launch.agentSocket(profile, false);

        auto session = std::make_unique<TerminalSession>(profile.terminalOptions());
        session->launch(request);
        TerminalSession &launched = *session;
        services_.launch.place(std::move(session), restarting);
        if (SessionWorkspace *workspace = windows_.currentWorkspace()) {
            workspace->profile = profile;
            workspace->wasLocal = false;
            workspace->transfer.reset();
            workspace->transferResume.reset();
            workspace->sftpConsole = true;
        }
        launched.appendEvent(consoleOpened);
        configuration_.setConnectionError(std::nullopt);
        return true;
    } catch (const std::exception &error) {
        reportLaunchFailure(error, restarting);
        return false;
    }
}

} // namespace app
