/*
 * HeldOutput: how much of the child's output the engine keeps unparsed. The engine holds output
 * without limit while a selection is dragged (or a window request waits), so the session's tick
 * stops reading the child while more than `limit` bytes are held, and reads again once the
 * engine has taken them. Wraps kx_terminal_feed for the tick.
 */
#pragma once

#include <cstddef>

struct kx_terminal;

namespace app {

class HeldOutput {
public:
    static constexpr std::size_t limit = 1'048'576;

    // Feeds the bytes and notes what the engine still holds afterwards.
    void feed(kx_terminal *engine, const char *bytes, std::size_t length);
    // True while more than `limit` bytes are held; asks the engine again when it was.
    bool pastLimit(kx_terminal *engine);
    // A new child starts with nothing held.
    void reset() { held_ = 0; }

private:
    std::size_t held_ = 0;
};

} // namespace app
