/*
 * kx_terminal_tick: the application's periodic call that runs every terminal's timers and
 * queued callbacks (runtime/tick.h).
 */
#include "runtime/tick.h"

#include <tidewell/kx.h>

int kx_terminal_tick(void)
{
    return run_engine_tick() ? 1 : 0;
}
