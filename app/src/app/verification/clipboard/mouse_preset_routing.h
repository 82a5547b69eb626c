/*
 * The mouse preset routing check: a byte-echo fixture under the options' button preset proves
 * the SGR reports of physical clicks, the Shift override, extend, the context-menu policy and
 * the guarded, filtered bracketed pastes from an injected clipboard, byte for byte.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/terminal_choices.h"
#include "kit/records/terminal_options.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The preset mouse_is_xterm selects: 0 Compromise, 1 xterm, anything else Windows.
kit::MouseButtonPreset routedPreset(const kit::TerminalOptions &options);
// The eight SGR reports, two bracketed pastes of "AB\r€" unless the preset is Windows, and "Q".
std::string routedBytes(kit::MouseButtonPreset preset);

// The 23 steps on a copy of the options; prints its PASS line. Throws ProfileError with the
// failed step's sentence, or a launch, reconfiguration or wait error unchanged.
Task<> mousePresetRouting(AppModel &model, kit::TerminalOptions options);

} // namespace verification
} // namespace app
