/*
 * Mouse input from the application: each event goes to the emulator (terminal/mouse.h) with
 * its raw button, for reports to the remote side, and its local meaning (select or extend the
 * selection). Events the interface does not define are ignored.
 */
#include "bridge/kx_terminal.h"

#include "conf/conf.h"
#include "terminal/mouse.h"
#include "terminal/paste.h"
#include "terminal/terminal.h"

namespace {

constexpr unsigned ACTION_MOVE = 5, LAST_BUTTON = 7;

/* The interface's actions 0-5 in the emulator's terms. */
constexpr mouse_action emulator_actions[] = {MA_CLICK, MA_DRAG, MA_RELEASE,
                                             MA_2CLK,  MA_3CLK, MA_MOVE};

mouse_button local_meaning(kx_terminal *t, mouse_button raw)
{
    if (raw == MBT_LEFT)
        return MBT_SELECT;
    mouse_button extend = conf_get_int(t->conf, CONF_MouseIsXterm) == 1 ? MBT_RIGHT : MBT_MIDDLE;
    return raw == extend ? MBT_EXTEND : MBT_NOTHING;
}

} // namespace

void kx_terminal_mouse_button(kx_terminal *t, int action, int button, int column, int row,
                              int shift, int alt, int ctrl)
{
    unsigned a = unsigned(action), b = unsigned(button);
    if (a > ACTION_MOVE || b > LAST_BUTTON)
        return;
    /* a move carries no button, and everything else needs one */
    if ((a == ACTION_MOVE) != (b == MBT_NOTHING))
        return;
    mouse_button raw = mouse_button(b);
    term_mouse(t->term, raw, local_meaning(t, raw), emulator_actions[a], column, row, shift != 0,
               ctrl != 0, alt != 0);
}

void kx_terminal_mouse(kx_terminal *t, int action, int column, int row, int shift, int alt,
                       int ctrl)
{
    if (unsigned(action) >= ACTION_MOVE)
        return;
    kx_terminal_mouse_button(t, action, MBT_LEFT, column, row, shift, alt, ctrl);
}

int kx_terminal_mouse_mode(kx_terminal *t)
{
    return t->input_finished ? 0 : t->term->mouse_tracking;
}

void kx_terminal_finish_input(kx_terminal *t)
{
    term_nopaste(t->term);
    t->input_finished = true;
}
