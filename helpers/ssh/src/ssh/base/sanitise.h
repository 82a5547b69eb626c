/*
 * The one place text from the peer (version lines, disconnect reasons, debug messages, and later
 * banners and prompts) is made safe for a log or the event channel: control characters and
 * invalid UTF-8 become '?', and the text is cut at a byte limit on a character boundary.
 */
#pragma once

#include <string>
#include <string_view>

namespace ssh {

// multiline keeps line feeds and tabs (banners, instructions) and drops carriage returns.
std::string sanitisePeerText(std::string_view text, size_t max_bytes = 1024, bool multiline = false);

} // namespace ssh
