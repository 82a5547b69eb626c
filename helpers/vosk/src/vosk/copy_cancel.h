/*
 * What a copy stopped by the user says, on the terminal and in the Event Log: vosk's copy ended
 * by Ctrl-C, SIGTERM or a hang-up, and a console command ended by the same or, in the console,
 * cancelled by Ctrl-C. What was partly downloaded is gone by then (CreatedFile); a kept partial
 * and an upload's remote partial stay.
 */
#pragma once

#include "helper/event_client.h"

#include <string_view>

namespace vosk {

inline constexpr std::string_view copyCancelled = "The copy was cancelled.";

// The sentence in the Event Log and on a line of its own, also after a progress line it cut short.
void tellCancelled(helper::EventClient &events, std::string_view sentence);

} // namespace vosk
