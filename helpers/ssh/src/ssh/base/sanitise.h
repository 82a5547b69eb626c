/*
 * Text from the peer (version lines, disconnect reasons, debug messages, banners, prompts,
 * channel types and failure reasons) made safe for a log, the terminal or the event channel:
 * the library's form of the shared peer-text filter (common/text/peer_text.h). Control and
 * formatting characters, the bidirectional controls and invalid UTF-8 become '?', and the text
 * is cut at a byte limit on a character boundary.
 */
#pragma once

#include <string>
#include <string_view>

namespace ssh {

// multiline keeps line feeds and tabs (banners, instructions) and drops carriage returns.
std::string sanitisePeerText(std::string_view text, size_t max_bytes = 1024, bool multiline = false);

} // namespace ssh
