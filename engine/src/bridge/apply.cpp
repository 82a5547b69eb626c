/*
 * Putting staged options into effect (kx_terminal_apply_options) and the power-on reset the
 * application asks for: the handle's configuration goes to the line character set and the
 * emulator (terminal/lifecycle.h), and the whole display is repainted.
 */
#include "bridge/kx_terminal.h"

#include "conf/conf.h"
#include "terminal/display_events.h"
#include "terminal/lifecycle.h"
#include "terminal/selection.h"
#include "terminal/terminal.h"

void kx_terminal_apply_options(kx_terminal *t, int power_on)
{
    if (conf_get_bool(t->conf, CONF_NoRemoteResize)) {
        t->term->move_pending = false;
        t->move_pending = false;
    }
    init_ucs_generic(t->conf, &t->ucsdata);
    term_reconfig(t->term, t->conf);
    const int clipboards[] = {KX_CLIPBOARD_LOCAL, KX_CLIPBOARD_AUTOCOPY};
    term_set_selection_clipboards(t->term, clipboards,
                                  conf_get_bool(t->conf, CONF_MouseAutocopy) ? 2 : 1);
    term_size(t->term, t->rows, t->cols, conf_get_int(t->conf, CONF_ScrollbackLines));
    if (power_on)
        term_pwron(t->term, true);
    term_invalidate(t->term);
}

void kx_terminal_reset(kx_terminal *t)
{
    t->bell_event = false;
    term_pwron(t->term, true);
    t->autocopy_pending = false;
    replace_owned_text(&t->autocopy_text, nullptr);
    term_invalidate(t->term);
}
