/*
 * The mouse preset routing check: a byte-echo fixture under the options' button preset proves
 * the SGR reports of physical clicks, the Shift override, extend, the context-menu policy and
 * the guarded, filtered bracketed pastes from an injected clipboard, byte for byte.
 */
#pragma once

#include "kit/records/terminal_choices.h"
#include "kit/records/terminal_options.h"

#include <string>

namespace app::verification {

// The preset mouse_is_xterm selects: 0 Compromise, 1 xterm, anything else Windows.
kit::MouseButtonPreset routedPreset(const kit::TerminalOptions &options);
// The eight SGR reports, two bracketed pastes of "AB\r€" unless the preset is Windows, and "Q".
std::string routedBytes(kit::MouseButtonPreset preset);

// mousePresetRouting itself, which other families call, is declared in core/suite_entries.h.

} // namespace app::verification
