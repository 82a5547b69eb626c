/*
 * HeldOutput (held_output.h) over kx_terminal_feed, which answers what stays unparsed.
 */
#include "app/session/held_output.h"

#include <tidewell/kx.h>

namespace app {

void HeldOutput::feed(kx_terminal *engine, const char *bytes, std::size_t length)
{
    held_ = kx_terminal_feed(engine, bytes, length);
}

bool HeldOutput::pastLimit(kx_terminal *engine)
{
    if (held_ > limit) {
        // Feeding nothing lets the engine parse what it may take now and says what it holds.
        static const char nothing = 0;
        feed(engine, &nothing, 0);
    }
    return held_ > limit;
}

} // namespace app
