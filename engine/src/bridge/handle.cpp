/*
 * Creating, sizing and freeing a terminal handle: its configuration with the engine's overrides
 * of the built-in defaults, the line character set, the emulator (terminal/lifecycle.h) that
 * draws on the handle and replies through its output queue, the cell grid and the owned texts.
 */
#include "bridge/kx_terminal.h"

#include "base/memory.h"
#include "base/strutils.h"
#include "conf/conf.h"
#include "settings/settings.h"
#include "terminal/lifecycle.h"
#include "terminal/paint.h"
#include "terminal/parser.h"
#include "terminal/terminal.h"

#include <algorithm>

namespace {

/* Where a new terminal differs from the built-in defaults. */
void apply_engine_overrides(Conf *conf)
{
    conf_set_str(conf, CONF_LineCodePage, "UTF-8");
    conf_set_bool(conf, CONF_UTF8Override, false);
    conf_set_int(conf, CONF_ScrollbackLines, 10000);
    conf_set_int(conf, CONF_MouseIsXterm, 2);
    conf_set_bool(conf, CONF_BlinkCur, false);
    conf_set_bool(conf, CONF_MouseAutocopy, false);
    conf_set_bool(conf, CONF_NoRemoteResize, true);
    conf_set_int(conf, CONF_RemoteQTitleAction, 1);
    conf_set_int(conf, CONF_LinuxFunctionKeys, 6);
    conf_set_int(conf, CONF_ShiftedArrowKeys, 1);
    /* the terminal type sessions announce, xterm-256color, draws borders through the
     * line-drawing set in UTF-8 as well */
    conf_set_bool(conf, CONF_UTF8linedraw, true);
}

/* The clamped size; a new zeroed grid when it differs from the current one. True when the grid
 * was remade. */
bool remake_cell_grid(kx_terminal *t, int cols, int rows)
{
    cols = std::clamp(cols, KX_MIN_COLS, KX_MAX_COLS);
    rows = std::clamp(rows, KX_MIN_ROWS, KX_MAX_ROWS);
    if (t->cells && cols == t->cols && rows == t->rows)
        return false;
    sfree(t->cells);
    sfree(t->grid_rows);
    size_t n = size_t(cols) * size_t(rows);
    t->cells = snewn(n, kx_cell);
    std::fill(t->cells, t->cells + n, kx_cell{});
    t->grid_rows = snewn(size_t(rows), kx_cell *);
    for (int y = 0; y < rows; y++)
        t->grid_rows[y] = t->cells + size_t(y) * size_t(cols);
    t->cols = cols;
    t->rows = rows;
    return true;
}

} // namespace

void replace_owned_text(char **slot, char *text)
{
    sfree(*slot);
    *slot = text;
}

kx_terminal *kx_terminal_new(int cols, int rows)
{
    kx_terminal *t = snew(kx_terminal);
    *t = kx_terminal{};
    t->win.vt = &kx_window_vtable;
    t->conf = conf_new();
    load_open_settings(nullptr, t->conf);
    apply_engine_overrides(t->conf);
    init_ucs_generic(t->conf, &t->ucsdata);
    bufchain_init(&t->output);
    t->copy_text = dupstr("");
    t->title = dupstr("");
    t->term = term_init(t->conf, &t->ucsdata, &t->win);
    t->term->ldisc_send = kx_ldisc_send;
    t->term->ldisc = t;
    term_set_trust_status(t->term, false); /* everything it shows comes from the remote side */
    kx_terminal_resize(t, cols, rows);
    term_set_focus(t->term, true);
    return t;
}

void kx_terminal_free(kx_terminal *t)
{
    if (!t)
        return;
    kx_terminal_close_log(t);
    sfree(t->last_log_error);
    term_free(t->term);
    conf_free(t->conf);
    bufchain_clear(&t->output);
    sfree(t->cells);
    sfree(t->grid_rows);
    sfree(t->copy_text);
    sfree(t->autocopy_text);
    sfree(t->title);
    sfree(t);
}

void kx_terminal_resize(kx_terminal *t, int cols, int rows)
{
    if (remake_cell_grid(t, cols, rows))
        term_size(t->term, t->rows, t->cols, conf_get_int(t->conf, CONF_ScrollbackLines));
}

size_t kx_terminal_feed(kx_terminal *t, const void *bytes, size_t length)
{
    return term_data(t->term, bytes, length);
}

void kx_terminal_render(kx_terminal *t)
{
    if (!t->win.vt->draw_start(&t->win))
        return;
    // The grid keeps every cell it was given, so only what changed since is drawn again.
    do_paint(t->term);
    t->win.vt->draw_end(&t->win);
}

const kx_cell *kx_terminal_cell(kx_terminal *t, int x, int y)
{
    if (x < 0 || y < 0 || x >= t->cols || y >= t->rows)
        return nullptr;
    return t->grid_rows[y] + x;
}

uint64_t kx_terminal_paint_revision(kx_terminal *t)
{
    return t->paint_revision;
}
