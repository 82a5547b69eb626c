/*
 * SessionLauncher: turns a description into a launched TerminalSession: a profile through the
 * connection helper, or the local shell; it builds the LaunchRequest, hands the session to the
 * WindowRegistry and records in that window's SessionWorkspace how it was made, so "Restart
 * Session" and "Duplicate Session" can replay it. Failures before the child starts go to the
 * configuration state's connection error, or for a restart to that window's ended session.
 */
#pragma once

#include "app/application/launch_services.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace app {

class ConfigurationState;
class TerminalSession;
class TerminalWindowController;
class WindowRegistry;

class SessionLauncher {
public:
    struct Services {
        LaunchServices launch;
        // Shows the configuration window, whose connection error holds a failure.
        std::function<void()> showConfiguration;
        // Runs a transfer in `window` (a new one when null); true when it started.
        std::function<bool(const kit::FileTransferRequest &, TerminalWindowController *window)>
            startTransfer = {};
    };

    SessionLauncher(ConfigurationState &configuration, WindowRegistry &windows, Services services);

    // The configuration window's Open: the draft under its saved name ("Default Settings" as
    // no name).
    void openDraft();
    // Opens the profile in a new window, or in `restarting` in place of its ended session.
    // True when the helper was started; false after a reported failure, and false without a
    // report when `restarting` is no longer a listed window.
    bool connect(const kit::ConnectionProfile &profile, TerminalWindowController *restarting = nullptr);
    // A local login shell with the given options (absent: the draft's).
    void localTerminal(std::optional<kit::TerminalOptions> options = std::nullopt,
                       std::optional<kit::LoggingOptions> logging = std::nullopt,
                       TerminalWindowController *restarting = nullptr);
    // An interactive SFTP console of an SSH profile through the SFTP helper, in a new window
    // or in `restarting` in place of its ended session (sftp_console_launch.cpp). True when
    // the helper was started; false after a reported failure, and false without a report when
    // `restarting` is no longer a listed window.
    bool openSFTPConsole(const kit::ConnectionProfile &profile,
                         TerminalWindowController *restarting = nullptr);
    // One sentence: to the connection error with the configuration window shown, to the ended
    // session of a listed `restarting` window, or nowhere for a window closed meanwhile.
    void reportLaunchFailure(const std::exception &error, TerminalWindowController *restarting);

    // The current window's workspace can start its ended session again.
    bool canReconnect() const;
    // "Restart Session": replays the current window's record into that window.
    void reconnect();
    bool canDuplicateSession() const;
    // "Duplicate Session": the current window's record in a new window; true when one opened.
    bool duplicateSession();

private:
    ConfigurationState &configuration_;
    WindowRegistry &windows_;
    Services services_;
};

} // namespace app
