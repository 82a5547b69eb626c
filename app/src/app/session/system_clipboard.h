/*
 * The system clipboard as sessions use it by default: plain text only. A session's
 * clipboardReader and clipboardWriter start as these and can be replaced (verification runs
 * catch copies that way).
 */
#pragma once

#include <optional>
#include <string>

namespace app {

// Clears the clipboard and puts the UTF-8 text on it as plain text.
void writeSystemClipboard(const std::string &text);
// The clipboard's plain text, or nothing when it holds none.
std::optional<std::string> readSystemClipboard();

} // namespace app
