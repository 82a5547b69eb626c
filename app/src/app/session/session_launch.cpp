/*
 * Launching a TerminalSession's child: a program on a new pseudo-terminal of the session's size
 * (PtyChild), after which the session is running and its pending queue writes to the master.
 */
#include "app/session/terminal_session.h"

#include <cstring>

namespace app {

std::optional<std::string> TerminalSession::launch(const std::string &path,
                                                   const std::vector<std::string> &arguments,
                                                   const std::vector<std::string> &environment,
                                                   const std::string &title)
{
    if (isRunning_ || child_.pid() >= 0)
        return std::string("The session is still running.");
    const int error = child_.start(path, arguments, environment, columns_, rows_);
    if (error != 0)
        return std::string("Unable to start the session: ") + std::strerror(error) + ".";
    pending_.clear();
    pending_.setDescriptor(child_.master());
    eof_ = false;
    exitStatus_.reset();
    requestedDisconnect_ = false;
    setTitle(options_.windowTitle.empty() ? title : options_.windowTitle);
    setRunning(true);
    setState("Session open");
    appendEvent("Session started");
    return std::nullopt;
}

} // namespace app
