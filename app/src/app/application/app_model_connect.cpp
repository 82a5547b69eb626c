/*
 * AppModel's launchers: Open, connecting a profile through the connection helper (its key files
 * and user certificate checked first), the local shell terminal, and where their failures are
 * reported. Each turns a description into a launched TerminalSession, puts it into a window
 * (app_model_windows.cpp) and records in that window's SessionWorkspace how it was made, so
 * restart and duplication can replay it.
 */
#include "app/application/app_model.h"

#include "app/keys/ssh_certificate_pair.h"
#include "app/model/helper_programs.h"
#include "app/session/session_workspace.h"
#include "app/settings/existing_log_question.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/profile_error.h"
#include "kit/server_endpoint.h"

#include <QPointer>

#include <unistd.h>

namespace app {

namespace {

constexpr char privateKeyUnreadable[] =
    "The private-key file cannot be read. Choose an existing QKF file.";

// The key files a connection reads, checked before anything is started.
void checkKeyFiles(const kit::ConnectionProfile &profile)
{
    const kit::ConnectionOptions options = profile.connectionOptions();
    if (options.proxy)
        options.proxy->checkJumpPrivateKeyFile();
    if (profile.kind == kit::ConnectionKind::ssh && !profile.privateKeyPath.empty() &&
        ::access(profile.privateKeyPath.c_str(), R_OK) != 0)
        throw kit::ProfileError(privateKeyUnreadable);
}

LaunchFlags connectionFlags(kit::ConnectionKind kind)
{
    const bool ssh = kind == kit::ConnectionKind::ssh;
    LaunchFlags flags;
    flags.collectEvents = true;
    flags.nativeSerial = kind == kit::ConnectionKind::serial;
    flags.nativeRekey = flags.nativeHostKeys = flags.nativeAuthentication = flags.nativeWarnings =
        ssh;
    return flags;
}

// Closes the session's window when it ends by itself, as the profile's close-on-exit says.
void closeOnExit(AppModel &model, const TerminalSession &session,
                 std::optional<kit::CloseOnExit> policy, int status)
{
    if (session.loggingError())
        return; // the window stays so the log error stays visible
    for (const auto &controller : model.terminalWindows()) {
        if (&controller->workspace().session() != &session)
            continue;
        if (policy == kit::CloseOnExit::always ||
            (policy == kit::CloseOnExit::clean && status == 0))
            controller->window()->close();
        return;
    }
}

} // namespace

void AppModel::openDraft()
{
    kit::ConnectionProfile profile = draft();
    profile.name = savedName() == defaultSettingsName ? std::string() : savedName();
    connect(profile, nullptr);
}

bool AppModel::connect(const kit::ConnectionProfile &requested,
                       TerminalWindowController *restarting)
{
    try {
        const kit::ConnectionProfile profile = requested.validated(false);
        LaunchRequest request;
        request.arguments = profile.trelkArguments();
        checkKeyFiles(profile);
        SSHCertificatePair::validate(profile, services_.helperDirectory() / quorletName);
        // Everything that can still refuse is asked before the session log is opened, so an
        // answer of "Overwrite" never empties an old log for a session that does not start.
        if (restarting && !isListed(restarting))
            return false;
        request.path = (services_.helperDirectory() / connectionHelperName).string();
        request.title = profile.displayName();
        request.storageDirectory = storageDirectory();
        request.flags = connectionFlags(profile.kind);
        request.transportOverrides = profile.connectionOptions().transportOverrides(profile.kind);
        if (profile.kind == kit::ConnectionKind::ssh)
            request.sshServerIdentity = kit::formatServerEndpoint(profile.host, profile.port);
        request.agentSocket = agentSocket(profile, true);
        TerminalSession::checkLaunchable(request);

        const QPointer<TerminalWindowController> target = restarting;
        auto session = std::make_unique<TerminalSession>(profile.terminalOptions());
        session->configureLogging(profile.loggingOptions(), profile.host,
                                  static_cast<int>(profile.port), &askAboutExistingLogFile);
        if (restarting && !target)
            return false; // closed while the existing-log question was open
        session->launch(request);
        TerminalSession &launched = *session;
        replace(std::move(session), restarting);
        if (SessionWorkspace *workspace = currentWorkspace()) {
            workspace->profile = profile;
            workspace->wasLocal = false;
        }
        setConnectionError(std::nullopt);
        launched.onExit = [model = QPointer<AppModel>(this),
                           session = QPointer<TerminalSession>(&launched),
                           policy = profile.closeOnExit](int status) {
            if (model && session)
                closeOnExit(*model, *session, policy, status);
        };
        return true;
    } catch (const std::exception &error) {
        reportLaunchFailure(error, restarting);
        return false;
    }
}

void AppModel::localTerminal(std::optional<kit::TerminalOptions> options,
                             std::optional<kit::LoggingOptions> logging,
                             TerminalWindowController *restarting)
{
    try {
        const kit::TerminalOptions terminal = options ? *options : draft().terminalOptions();
        terminal.validate();
        const kit::LoggingOptions log = logging ? *logging : draft().loggingOptions();
        log.validate();
        // As for connect(): every refusal comes before the log is opened.
        if (restarting && !isListed(restarting))
            return;
        const LocalShell shell = localShell(isTest());
        LaunchRequest request;
        request.path = shell.path;
        request.arguments = shell.arguments;
        request.title = "Local Terminal";
        request.storageDirectory = storageDirectory();
        TerminalSession::checkLaunchable(request);

        const QPointer<TerminalWindowController> target = restarting;
        auto session = std::make_unique<TerminalSession>(terminal);
        session->configureLogging(log, "localhost", 0, &askAboutExistingLogFile);
        if (restarting && !target)
            return;
        session->launch(request);
        replace(std::move(session), restarting);
        if (SessionWorkspace *workspace = currentWorkspace()) {
            workspace->wasLocal = true;
            workspace->localOptions = terminal;
            workspace->localLogging = log;
            workspace->profile.reset();
        }
        setConnectionError(std::nullopt);
    } catch (const std::exception &error) {
        reportLaunchFailure(error, restarting);
    }
}

void AppModel::reportLaunchFailure(const std::exception &error,
                                   TerminalWindowController *restarting)
{
    const std::string sentence = errorDescription(error);
    if (!restarting) {
        setConnectionError(sentence);
        showConfiguration(false);
    } else if (isListed(restarting)) {
        restarting->workspace().session().reportRestartFailure(sentence);
    }
    // A restart aimed at a window closed meanwhile is dropped.
}

} // namespace app
