/*
 * The limits on what a session sends its child, and the sentences of each refusal. The session
 * checks admission here before handing bytes to the engine; PtyWriteQueue holds the pending
 * bytes within pendingLimit and writes at most writeBudget per flush.
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace app {

struct InputLimits {
    static constexpr std::size_t inputQueue = 8'388'608; // pending + engine queue + new bytes
    static constexpr std::size_t paste = 4'194'304; // UTF-8 bytes; exactly this is allowed
    static constexpr std::size_t selection = 4'194'304;
    static constexpr std::size_t keyReserve = 64;
    static constexpr std::size_t drainChunk = 16'384;
    static constexpr int drainTakes = 32;
    static constexpr std::size_t pendingLimit = 1'048'576;
    static constexpr std::size_t writeBudget = 65'536;

    // Whether count more bytes fit beside pending and engineQueued.
    static constexpr bool fitsInputQueue(std::size_t pending, std::size_t engineQueued, std::size_t count)
    {
        const std::size_t used = pending + engineQueued;
        return used <= inputQueue && count <= inputQueue - used;
    }
    static constexpr bool pasteFits(std::size_t utf8Bytes) { return utf8Bytes <= paste; }
};

enum class InputRefusal {
    queueFull,
    pasteTooLarge,
    previousInputQueued,
    selectionTooLarge,
    repliesOverflowed,
    resetWhileQueued,
};

// The sentence published and logged for a refusal.
std::string_view refusalSentence(InputRefusal refusal);

} // namespace app
