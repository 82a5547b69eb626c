/*
 * The refusal sentences, one row per InputRefusal.
 */
#include "app/session/input_limits.h"

#include <array>
#include <utility>

namespace app {

namespace {

constexpr std::array<std::pair<InputRefusal, std::string_view>, 6> sentences{{
    {InputRefusal::queueFull, "Input queue is full. Wait for the connection to read, then try again."},
    {InputRefusal::pasteTooLarge,
     "Paste is larger than 4 MiB. Nothing was sent; paste a smaller part or transfer a file."},
    {InputRefusal::previousInputQueued,
     "Previous input is still queued. Wait before pasting again; nothing new was sent."},
    {InputRefusal::selectionTooLarge,
     "Selected text is larger than 4 MiB. Nothing was copied or pasted; select a smaller part."},
    {InputRefusal::repliesOverflowed,
     "Connection stopped because terminal replies exceeded the 8 MiB input limit."},
    {InputRefusal::resetWhileQueued,
     "Wait for queued input or paste to finish before resetting the terminal."},
}};

} // namespace

std::string_view refusalSentence(InputRefusal refusal)
{
    for (const auto &[key, sentence] : sentences)
        if (key == refusal)
            return sentence;
    return {};
}

} // namespace app
