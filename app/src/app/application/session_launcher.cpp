/*
 * SessionLauncher (session_launcher.h): Open, connecting a profile through the connection helper
 * (its key files and user certificate checked first), the local shell terminal, where their
 * failures are reported, and restart and duplication from the current window's SessionWorkspace
 * record (a console window reopens its console, a transfer window restarts its transfer and is
 * never duplicated). Launched sessions go to the WindowRegistry through the place service; the
 * SFTP console is sftp_console_launch.cpp.
 */
#include "app/application/session_launcher.h"

#include "app/application/helper_launch_checks.h"
#include "app/application/window_registry.h"
#include "app/model/configuration_state.h"
#include "app/model/helper_programs.h"
#include "app/session/session_workspace.h"
#include "app/settings/existing_log_question.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/private_session_file.h"
#include "kit/records/server_endpoint.h"

#include <QPointer>

namespace app {

namespace {

constexpr char privateKeyUnreadable[] = "The private-key file cannot be read. Choose an existing QKF file.";

// Closes the session's window when it ends by itself, as the profile's close-on-exit says.
void closeOnExit(const WindowRegistry &windows, const TerminalSession &session,
                 std::optional<kit::CloseOnExit> policy, int status)
{
    if (session.loggingError())
        return; // the window stays so the log error stays visible
    TerminalWindowController *controller = windows.windowShowing(session);
    if (controller &&
        (policy == kit::CloseOnExit::always || (policy == kit::CloseOnExit::clean && status == 0)))
        controller->window()->close();
}

} // namespace

SessionLauncher::SessionLauncher(ConfigurationState &configuration, WindowRegistry &windows,
                                 Services services)
    : configuration_(configuration), windows_(windows), services_(std::move(services))
{
}

void SessionLauncher::openDraft()
{
    kit::ConnectionProfile profile = configuration_.draft();
    const std::string &name = configuration_.savedName();
    profile.name = name == ConfigurationState::defaultSettingsName ? std::string() : name;
    connect(profile, nullptr);
}

bool SessionLauncher::connect(const kit::ConnectionProfile &requested, TerminalWindowController *restarting)
{
    try {
        const kit::ConnectionProfile profile = requested.validated(false);
        LaunchRequest request;
        request.arguments = profile.trelkArguments();
        checkKeyFiles(profile, services_.launch.helperDirectory() / quorletName, privateKeyUnreadable);
        // Everything that can still refuse is asked before the session log is opened, so an
        // answer of "Overwrite" never empties an old log for a session that does not start.
        if (restarting && !windows_.isListed(restarting))
            return false;
        request.path = (services_.launch.helperDirectory() / connectionHelperName).string();
        request.title = profile.displayName();
        request.storageDirectory = configuration_.storageDirectory();
        request.flags = connectionFlags(profile.kind);
        request.transportOverrides = profile.connectionOptions().transportOverrides(profile.kind);
        if (profile.kind == kit::ConnectionKind::ssh)
            request.sshServerIdentity = kit::formatServerEndpoint(profile.host, profile.port);
        request.agentSocket = services_.launch.agentSocket(profile, true);
        TerminalSession::checkLaunchable(request);

        const QPointer<TerminalWindowController> target = restarting;
        auto session = std::make_unique<TerminalSession>(profile.terminalOptions());
        session->configureLogging(profile.loggingOptions(), profile.host, static_cast<int>(profile.port),
                                  &askAboutExistingLogFile);
        if (restarting && !target)
            return false; // closed while the existing-log question was open
        session->launch(request);
        TerminalSession &launched = *session;
        services_.launch.place(std::move(session), restarting);
        if (SessionWorkspace *workspace = windows_.currentWorkspace()) {
            workspace->sftpConsole = false;
            workspace->transfer.reset();
            workspace->transferResume.reset();
            workspace->profile = profile;
            workspace->wasLocal = false;
        }
        configuration_.setConnectionError(std::nullopt);
        launched.onExit = [windows = QPointer<WindowRegistry>(&windows_),
                           session = QPointer<TerminalSession>(&launched),
                           policy = profile.closeOnExit](int status) {
            if (windows && session)
                closeOnExit(*windows, *session, policy, status);
        };
        return true;
    } catch (const std::exception &error) {
        reportLaunchFailure(error, restarting);
        return false;
    }
}

void SessionLauncher::localTerminal(std::optional<kit::TerminalOptions> options,
                                    std::optional<kit::LoggingOptions> logging,
                                    TerminalWindowController *restarting)
{
    try {
        const kit::ConnectionProfile &draft = configuration_.draft();
        const kit::TerminalOptions terminal = options ? *options : draft.terminalOptions();
        terminal.validate();
        const kit::LoggingOptions log = logging ? *logging : draft.loggingOptions();
        log.validate();
        // As for connect(): every refusal comes before the log is opened.
        if (restarting && !windows_.isListed(restarting))
            return;
        const LocalShell shell = localShell(configuration_.isTest());
        LaunchRequest request;
        request.path = shell.path;
        request.arguments = shell.arguments;
        request.title = "Local Terminal";
        request.storageDirectory = configuration_.storageDirectory();
        TerminalSession::checkLaunchable(request);

        Environment environment = processEnvironment();
        for (const std::string &name : shell.unsetVariables)
            environment.erase(name);
        if (shell.inputrc) {
            const std::filesystem::path inputrc = configuration_.dataFolder() / verificationInputrcName;
            kit::PrivateSessionFile::write(*shell.inputrc, inputrc);
            environment["INPUTRC"] = inputrc.string();
        }

        const QPointer<TerminalWindowController> target = restarting;
        auto session = std::make_unique<TerminalSession>(terminal);
        session->configureLogging(log, "localhost", 0, &askAboutExistingLogFile);
        if (restarting && !target)
            return;
        session->launch(request, environment);
        services_.launch.place(std::move(session), restarting);
        if (SessionWorkspace *workspace = windows_.currentWorkspace()) {
            workspace->sftpConsole = false;
            workspace->transfer.reset();
            workspace->transferResume.reset();
            workspace->wasLocal = true;
            workspace->localOptions = terminal;
            workspace->localLogging = log;
            workspace->profile.reset();
        }
        configuration_.setConnectionError(std::nullopt);
    } catch (const std::exception &error) {
        reportLaunchFailure(error, restarting);
    }
}

void SessionLauncher::reportLaunchFailure(const std::exception &error, TerminalWindowController *restarting)
{
    const std::string sentence = ConfigurationState::errorDescription(error);
    if (!restarting) {
        configuration_.setConnectionError(sentence);
        services_.showConfiguration();
    } else if (windows_.isListed(restarting)) {
        restarting->workspace().session().reportRestartFailure(sentence);
    }
    // A restart aimed at a window closed meanwhile is dropped.
}

bool SessionLauncher::canReconnect() const
{
    const SessionWorkspace *workspace = windows_.currentWorkspace();
    return workspace && workspace->canReconnect();
}

void SessionLauncher::reconnect()
{
    TerminalWindowController *window = windows_.current();
    if (!window || !window->workspace().canReconnect())
        return;
    const QPointer<SessionWorkspace> workspace = &window->workspace();
    workspace->setRestarting(true);
    if (workspace->sftpConsole && workspace->profile) {
        const kit::ConnectionProfile profile = *workspace->profile; // rewritten by the restart
        openSFTPConsole(profile, window);
    } else if (workspace->transfer) {
        const kit::FileTransferRequest request = *workspace->transfer; // rewritten by the restart
        services_.startTransfer(request, window);
    } else if (workspace->wasLocal)
        localTerminal(workspace->localOptions, workspace->localLogging, window);
    else if (workspace->profile)
        connect(*workspace->profile, window);
    if (workspace)
        workspace->setRestarting(false);
}

bool SessionLauncher::canDuplicateSession() const
{
    const SessionWorkspace *workspace = windows_.currentWorkspace();
    return !configuration_.isReconfiguring() && workspace && !workspace->transfer &&
           (workspace->wasLocal || workspace->profile);
}

bool SessionLauncher::duplicateSession()
{
    if (!canDuplicateSession())
        return false;
    const SessionWorkspace &workspace = *windows_.currentWorkspace();
    if (workspace.wasLocal) {
        const std::size_t before = windows_.count();
        // The running session's options: a live change since it opened is duplicated too.
        localTerminal(workspace.session().options(), workspace.session().loggingOptions(), nullptr);
        return windows_.count() == before + 1;
    }
    if (workspace.sftpConsole)
        return openSFTPConsole(*workspace.profile, nullptr);
    return connect(*workspace.profile, nullptr);
}

} // namespace app
