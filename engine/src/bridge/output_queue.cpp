/*
 * The output queue: everything the emulator sends to the child arrives through its reply
 * channel (Terminal::ldisc_send, installed by the lifecycle) and waits here, capped at 8 MiB, until the application takes it for the
 * pseudo-terminal. A refused write sets a sticky overflow flag that only discarding clears.
 */
#include "bridge/kx_terminal.h"


#include "terminal/paste.h"

#include <cstring>

namespace {

constexpr size_t OUTPUT_QUEUE_CAP = 8 * 1024 * 1024;

} // namespace

void kx_ldisc_send(void *ldisc, const void *data, int len, bool /*interactive*/)
{
    kx_terminal *t = static_cast<kx_terminal *>(ldisc);
    size_t n = len < 0 ? strlen(static_cast<const char *>(data)) : size_t(len);
    if (t->output_overflow)
        return;
    if (n > OUTPUT_QUEUE_CAP - bufchain_size(&t->output)) {
        t->output_overflow = true; /* never split a write: a half sequence is worse than none */
        return;
    }
    bufchain_add(&t->output, data, n);
}

size_t kx_terminal_take_output(kx_terminal *t, void *buffer, size_t capacity)
{
    return bufchain_fetch_consume_up_to(&t->output, buffer, capacity);
}

size_t kx_terminal_pending_output(kx_terminal *t)
{
    return bufchain_size(&t->output);
}

int kx_terminal_output_overflow(kx_terminal *t)
{
    return t->output_overflow ? 1 : 0;
}

void discard_output_queue(kx_terminal *t)
{
    bufchain_clear(&t->output);
    t->output_overflow = false;
}

void kx_terminal_discard_input(kx_terminal *t)
{
    term_nopaste(t->term);
    discard_output_queue(t);
}
