/*
 * The filters for text that arrives from a helper program or the remote side before it is shown
 * or logged: the display filter of prompts and dialog items (TAB and LF survive), the test that
 * refuses host and algorithm names outright, and the single-line form of event-log messages.
 * Built on the control class of unicode_text.h; used by the helper messages and the event log.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// U+202A-U+202E and U+2066-U+2069: bidirectional embeddings, overrides and isolates.
constexpr bool isBidirectionalControl(char32_t c)
{
    return (c >= U'\u202A' && c <= U'\u202E') || (c >= U'\u2066' && c <= U'\u2069');
}

// Category Cc or Cf, TAB and LF included, or a bidirectional control.
bool isUnsafeDisplayScalar(char32_t c);
bool containsUnsafeDisplayScalar(std::string_view utf8);

// The text without its unsafe scalars, except that TAB and LF stay. Nothing else changes.
std::string safeSSHDisplayText(std::string_view utf8);

// The text without any unsafe scalar (so on one line), cut after `maximumScalars` scalars.
std::string singleLineDisplayText(std::string_view utf8, std::size_t maximumScalars);

} // namespace kit
