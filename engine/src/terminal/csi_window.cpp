/*
 * Window operations (CSI t) and the window requests they start. A resize, or a position or
 * pixel-size report, becomes a request that the paint pass hands to the window and the
 * application completes; until then the parser holds all input (term_out.cpp). Reports and
 * title queries are answered on the reply channel.
 */
#include "terminal/parser.h"

#include "base/memory.h"
#include "base/strbuf.h"
#include "charset/line_charset.h"
#include "runtime/callback.h"
#include "terminal/display_events.h"
#include "terminal/selection.h"
#include "terminal/term_window.h"
#include "text/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int DECSLPP_ROWS = 24;

bool given(const Terminal *term, int i) { return term->params_given & (1u << i); }

void start_request(Terminal *term, int kind, int w, int h)
{
    term->win_resize_pending = WIN_RESIZE_NEED_SEND;
    term->request_kind = kind;
    term->request_w = w;
    term->request_h = h;
    term_schedule_update(term);
}

/* A flag the paint pass delivers at the next update. */
void pending_op(Terminal *term, bool &pending, bool *value = nullptr, bool v = false)
{
    pending = true;
    if (value)
        *value = v;
    term_schedule_update(term);
}

/* Parameters 1 and 2 both below 2^31: a larger value is no size or position, not the largest one. */
bool fits_int(const Terminal *term) { return arg(term, 1) <= INT32_MAX && arg(term, 2) <= INT32_MAX; }

/* CSI 3 ; x ; y t: a coordinate of 2^31 or more voids the move. */
void window_move(Terminal *term)
{
    if (term->param_count < 3 || term->no_remote_resize || !fits_int(term))
        return;
    term->move_x = int(arg(term, 1));
    term->move_y = int(arg(term, 2));
    pending_op(term, term->move_pending);
}

/* CSI 4 ; h ; w t: an omitted size is kept (-1); a size of 2^31 or more voids the request. */
void pixel_resize(Terminal *term)
{
    if (term->no_remote_resize || term->param_count > 3 || !term->win ||
        !win_has_pixel_resize(term->win) || !(given(term, 1) || given(term, 2)) || !fits_int(term))
        return;
    int h = given(term, 1) ? int(arg(term, 1)) : -1;
    int w = given(term, 2) ? int(arg(term, 2)) : -1;
    start_request(term, WIN_REQUEST_RESIZE_PIXELS, w, h);
}

void char_resize(Terminal *term)
{
    if (term->param_count < 3 || term->no_remote_resize)
        return;
    int h = arg(term, 1) ? arg_int(term, 1) : term->term_height;
    int w = arg(term, 2) ? arg_int(term, 2) : term->term_width;
    term_request_resize(term, w, h);
}

void geometry_report(Terminal *term, bool pixels)
{
    if (!term->win || !win_async_reports(term->win))
        term_report_window_geometry(term, pixels);
    else if (term->param_count == 1 && !term->no_remote_resize)
        start_request(term, pixels ? WIN_REQUEST_REPORT_PIXELS : WIN_REQUEST_REPORT_POS, 0, 0);
}

/*
 * A title as it may go back into the session's input: no C0 or C1 controls and no DEL, which
 * would let the remote side type at its own prompt. In UTF-8 malformed bytes go too.
 */
void put_clean_title(strbuf *out, const char *title, int codepage)
{
    auto is_control = [](uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    if (codepage != CP_UTF8) {
        for (const char *p = title; *p; p++)
            if (!is_control(uint8_t(*p)))
                put_byte(out, uint8_t(*p));
        return;
    }
    BinarySource src[1];
    BinarySource_init(src, title, strlen(title));
    while (get_avail(src) > 0) {
        size_t start = src->pos;
        decode_utf8_failure failure;
        uint32_t c = decode_utf8(src, &failure);
        if (failure == DUTF8_SUCCESS && !is_control(c))
            put_data(out, title + start, src->pos - start);
    }
}

void title_query(Terminal *term, bool window)
{
    if (term->remote_qtitle_action == 0)
        return;
    strbuf *reply = strbuf_new();
    put_data(reply, window ? "\x1b]l" : "\x1b]L", 3);
    if (term->remote_qtitle_action == 2)
        put_clean_title(reply, window ? term->window_title : term->icon_title,
                        window ? term->window_title_codepage : term->icon_title_codepage);
    put_data(reply, "\x1b\\", 2);
    term_send(term, reply->text, reply->len);
    strbuf_free(reply);
}

void window_op(Terminal *term, uint32_t n)
{
    switch (n) {
    case 1:
    case 2: pending_op(term, term->minimise_pending, &term->minimise_value, n == 2); break;
    case 3: window_move(term); break;
    case 4: pixel_resize(term); break;
    case 5:
    case 6: pending_op(term, term->zorder_pending, &term->zorder_value, n == 5); break;
    case 7: pending_op(term, term->refresh_pending); break;
    case 8: char_resize(term); break;
    case 9:
        if (term->param_count >= 2)
            pending_op(term, term->maximise_pending, &term->maximise_value, arg(term, 1) != 0);
        break;
    case 11: term_sendf(term, term->minimised ? "\x1b[2t" : "\x1b[1t"); break;
    case 13:
    case 14: geometry_report(term, n == 14); break;
    case 18: term_sendf(term, "\x1b[8;%d;%dt", term->rows, term->cols); break;
    case 20:
    case 21: title_query(term, n == 21); break;
    default: break;
    }
}

}  // namespace

void term_window_op(Terminal *term)
{
    const uint32_t n = arg(term, 0);
    if (term->param_count <= 1 && (n == 0 || n >= DECSLPP_ROWS)) {
        if (compat(term, COMPAT_VT340TEXT)) {
            if (!term->no_remote_resize)
                term_request_resize(term, term->cols, DECSLPP_ROWS);
            selection_clear(term);
        }
        return;
    }
    if (n >= 1 && n < DECSLPP_ROWS && compat(term, COMPAT_OTHER))
        window_op(term, n);
}

void term_request_resize(Terminal *term, int cols, int rows)
{
    if (cols == term->cols && rows == term->rows)
        return;
    start_request(term, WIN_REQUEST_RESIZE_CHARS, cols, rows);
}

void term_notify_window_pos(Terminal *term, int x, int y)
{
    term->window_x = x;
    term->window_y = y;
}

void term_notify_window_size_pixels(Terminal *term, int w, int h)
{
    term->window_pixel_w = w;
    term->window_pixel_h = h;
}

void term_report_window_geometry(Terminal *term, bool pixels)
{
    char buf[64];
    if (pixels)
        snprintf(buf, sizeof buf, "\x1b[4;%u;%ut", unsigned(term->window_pixel_h),
                 unsigned(term->window_pixel_w));
    else
        snprintf(buf, sizeof buf, "\x1b[3;%u;%ut", unsigned(term->window_x),
                 unsigned(term->window_y));
    term_send(term, buf, strlen(buf));
}

void term_resize_request_completed(Terminal *term)
{
    // Only a request handed to the application can be completed; anything else is ignored.
    if (term->win_resize_pending != WIN_RESIZE_AWAIT_REPLY)
        return;
    term->win_resize_pending = WIN_RESIZE_NO;
    queue_toplevel_callback(term_out_cb, term);
}
