/*
 * Print-controller mode: while printing, every received byte is copied to a buffer that goes
 * to the printer interface (platform/printing.h) as it fills; in print-only mode the bytes are
 * not parsed at all until the end-of-print sequence, CSI 4 i, shows up in them.
 */
#include "terminal/parser.h"

#include "conf/conf.h"
#include "platform/printing.h"

#include <cstring>

namespace {

/* Bytes kept back: they may be the start of an end-of-print sequence. */
constexpr size_t PRINT_HOLDBACK = 5;

void send_to_printer(Terminal *term, size_t len)
{
    while (len > 0) {
        ptrlen data = bufchain_prefix(&term->printer_buf);
        size_t n = data.len < len ? data.len : len;
        printer_job_data(term->print_job, data.ptr, n);
        bufchain_consume(&term->printer_buf, n);
        len -= n;
    }
}

/* Length of the end-of-print sequence at the end of tail, if it is there. */
size_t end_sequence_length(const char *tail, size_t len)
{
    static const char *const forms[] = {"\x1b[4i", "\x9b" "4i"};
    for (const char *form : forms) {
        size_t n = strlen(form);
        if (len >= n && memcmp(tail + len - n, form, n) == 0)
            return n;
    }
    return 0;
}

}  // namespace

void term_print_setup(Terminal *term, bool only)
{
    bufchain_clear(&term->printer_buf);
    term->print_job = printer_start_job(conf_get_str(term->conf, CONF_Printer));
    term->printing = true;
    term->print_only = only;
    term->print_end_state = 0;
    term_update_run_path(term);
}

bool term_print_byte(Terminal *term, uint8_t c)
{
    bufchain_add(&term->printer_buf, &c, 1);
    if (!term->print_only)
        return false;

    // ESC [ 4 i or 0x9B 4 i: states 1 and 2 are after ESC and after the CSI.
    int &state = term->print_end_state;
    if (c == 0x1B)
        state = 1;
    else if (c == 0x9B || (c == '[' && state == 1))
        state = 2;
    else if (c == '4' && state == 2)
        state = 3;
    else if (c == 'i' && state == 3)
        state = 4;
    else
        state = 0;
    if (state == 4)
        term_print_finish(term);
    return true;
}

void term_print_flush(Terminal *term)
{
    size_t size = bufchain_size(&term->printer_buf);
    if (term->printing && size > PRINT_HOLDBACK)
        send_to_printer(term, size - PRINT_HOLDBACK);
}

void term_print_finish(Terminal *term)
{
    if (!term->printing)
        return;
    term_print_flush(term);
    char tail[PRINT_HOLDBACK];
    size_t len = bufchain_size(&term->printer_buf);
    bufchain_fetch(&term->printer_buf, tail, len);
    send_to_printer(term, len - end_sequence_length(tail, len));
    bufchain_clear(&term->printer_buf);
    printer_finish_job(term->print_job);
    term->print_job = nullptr;
    term->printing = term->print_only = false;
    term_update_run_path(term);
}
