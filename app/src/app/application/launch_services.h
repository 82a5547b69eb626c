/*
 * LaunchServices: what a launcher of helper sessions asks of the application: where the helpers
 * are, the agent socket a helper is pointed at, and a window for the launched session. The
 * session launcher and the transfer launcher are given the same.
 */
#pragma once

#include "kit/connection_profile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace app {

class TerminalSession;
class TerminalWindowController;

struct LaunchServices {
    // The folder of the helpers and the key generator.
    std::function<std::filesystem::path()> helperDirectory;
    // The agent socket an SSH helper is pointed at, or none; throws the sentence of an agent
    // that is not running.
    std::function<std::optional<std::filesystem::path>(const kit::ConnectionProfile &, bool allowForwarding)>
        agentSocket;
    // Puts a launched session into `window` (a new one when null); it becomes current.
    std::function<void(std::unique_ptr<TerminalSession>, TerminalWindowController *window)> place;
};

} // namespace app
