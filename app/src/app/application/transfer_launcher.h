/*
 * TransferLauncher: runs one FileTransferRequest through the copy helper in a transfer terminal.
 * It checks the request, its key files and upload sources, prepares the download's private stage
 * and the resume record of a keep-partial transfer (reusing the window's on a restart of the same
 * request), launches the helper with the request's arguments (the resume file's switch among them),
 * shows the session through the WindowRegistry and records the request in that window's
 * SessionWorkspace. The session's one-shot completion turns the helper's exit into the result
 * line and publishes, merges, keeps or deletes the stage.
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
#include <string>

namespace app {

class ConfigurationState;
class TerminalSession;
class TerminalWindowController;
class WindowRegistry;

class TransferLauncher {
public:
    struct Services {
        LaunchServices launch;
        // The File Transfer window's part, empty while there is none: it follows a started
        // transfer's session, and shows a start failure (no session) or the result of the
        // transfer it follows.
        std::function<void(TerminalSession &)> track = {};
        std::function<void(const TerminalSession *, const std::string &message)> showMessage = {};
    };

    // The start failure of a restart while the window's helper still runs.
    static constexpr char restartWhileRunningSentence[] =
        "The transfer is still running. Wait for it to end, then restart it.";

    TransferLauncher(ConfigurationState &configuration, WindowRegistry &windows, Services services);

    // Runs the request in a new window, or in `restarting` in place of its ended session. True
    // when the helper was started and shown; false after a reported failure, and false without
    // a report when `restarting` is no longer a listed window. A restart while the window's
    // helper still runs is refused (reported as restartWhileRunningSentence).
    bool startTransfer(const kit::FileTransferRequest &request,
                       TerminalWindowController *restarting = nullptr);

private:
    void checkRestartable(TerminalWindowController *restarting) const;
    bool launch(const kit::FileTransferRequest &request, TerminalWindowController *restarting);
    void reportStartFailure(const std::exception &error, TerminalWindowController *restarting);

    ConfigurationState &configuration_;
    WindowRegistry &windows_;
    Services services_;
};

} // namespace app
