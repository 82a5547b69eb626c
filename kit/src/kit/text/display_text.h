/*
 * The filters for text that arrives from a helper program or the remote side before it is shown
 * or logged: the display filter of prompts and dialog items (TAB and LF survive) and the
 * single-line form of event-log messages. Forms of the one peer-text filter under kit and the
 * helpers (common/text/peer_text.h), whose unsafe-scalar test refuses host and algorithm names
 * outright; used by the helper messages and the event log.
 */
#pragma once

#include "text/peer_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// The text without its unsafe scalars, except that TAB and LF stay. Nothing else changes.
std::string safeSSHDisplayText(std::string_view utf8);

// The text without any unsafe scalar (so on one line), cut after `maximumScalars` scalars.
std::string singleLineDisplayText(std::string_view utf8, std::size_t maximumScalars);

} // namespace kit
