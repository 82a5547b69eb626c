/*
 * The configuration window's pages for one draft, each captured in the light and then the dark
 * appearance: what the option suites show of the settings they set.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include "kit/records/connection_profile.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>

namespace app {
class AppModel;
}

namespace app::verification {

struct PageCapture {
    const char *category;
    const char *stem;
    // Set on the draft first when present; the host, options and the rest stay.
    std::optional<kit::ConnectionKind> kind;
    std::chrono::milliseconds settle;
};

// The folder made; then for each appearance: the configuration window shown afresh with `draft`,
// and for each page in order its category, its settle and its capture, focus required, as
// directory/<stem>-<appearance>.png. Every pause goes through `sleep` (default: sleepFor).
Task<> captureConfigurationPages(AppModel &model, std::string directory, kit::ConnectionProfile draft,
                                 std::span<const PageCapture> pages, WaitSleep sleep = {});

} // namespace app::verification
