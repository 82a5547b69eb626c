/*
 * What vosk and lurne show on the terminal and send on the event channel: text that may hold
 * what the server named (listed names, the paths built from them, the folders it resolves),
 * passed through the SSH library's one sanitiser for server text. Our own words pass unchanged.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vosk {

// Control characters (C0, DEL, C1) and invalid UTF-8 become '?'; cut past 16 KiB.
std::string shownText(std::string_view text);

// Runs body; a FatalError leaves it with its sentence made safe to show.
int withShownFailures(const std::function<int()> &body);

} // namespace vosk
