/*
 * The reply channel: everything the terminal answers the child (device attributes, reports,
 * the answerback, colour queries) goes to the ldisc_send function the terminal was given,
 * which is the bridge's output queue; without one, replies are dropped.
 */
#include "terminal/parser.h"

#include <cstdarg>
#include <cstring>

#include "base/memory.h"
#include "base/strutils.h"

void term_send(Terminal *term, const void *data, size_t len)
{
    if (term->ldisc_send && len > 0)
        term->ldisc_send(term->ldisc, data, int(len), false);
}

void term_sendf(Terminal *term, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char *text = dupvprintf(fmt, ap);
    va_end(ap);
    term_send(term, text, strlen(text));
    sfree(text);
}
