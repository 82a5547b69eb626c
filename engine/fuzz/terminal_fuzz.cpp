/*
 * The terminal's byte parser as the application drives it: output of the child fed through
 * kx_terminal_feed in chunks, each followed by a tick, the window requests the remote side makes
 * served, the replies taken and a paint pass, on one terminal reset between inputs. The first
 * byte sizes the grid, the second picks options and the line code page, the third's low bit
 * whether the remote side may resize and move the window (terminals start with that off, and
 * without it most window requests are never made); then each chunk is a length byte and its
 * bytes. Besides the sanitizers' findings, the grid must stay within its size: every cell of it
 * and none beyond, each row a distinct row of the grid's block, each cell's text terminated, and
 * the cursor on the grid.
 */
#include "bridge/kx_terminal.h"
#include "tidewell/kx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// Remote resizes are obeyed, but within this size: the limits of 1000 x 500 would make every
// execution a slow one without reaching more of the parser.
constexpr int largestCols = 132, largestRows = 60;

void configure(kx_terminal *t, std::uint8_t choice, std::uint8_t window)
{
    kx_terminal_set_option(t, "no_remote_resize", !(window & 1));
    kx_terminal_set_option(t, "cjk_ambig_wide", choice & 1);
    kx_terminal_set_option(t, "no_bidi", (choice >> 1) & 1);
    kx_terminal_set_option(t, "lfhascr", (choice >> 2) & 1);
    kx_terminal_set_option(t, "savelines", (choice >> 3) & 1 ? 0 : 40);
    int pages = 0;
    while (kx_terminal_encoding_name(pages))
        ++pages;
    // The high half spreads over every page; 0 is the first, UTF-8.
    if (pages > 0)
        kx_terminal_set_string(t, "line_codepage", kx_terminal_encoding_name((choice >> 4) * pages / 16));
    kx_terminal_apply_options(t, 1);
}

// The application's part of a window request: a resize, a geometry answer, then completion.
void serveWindowRequest(kx_terminal *t)
{
    int a = 0, b = 0;
    switch (kx_terminal_get_window_request(t, &a, &b)) {
    case 0: return;
    case 1: kx_terminal_resize(t, std::min(a, largestCols), std::min(b, largestRows)); break;
    case 3: kx_terminal_report_window_geometry(t, 10, 20); break;
    case 4: kx_terminal_report_window_geometry(t, 800, 600); break;
    default: break;
    }
    kx_terminal_complete_window_request(t);
    kx_terminal_tick();
}

void drainReplies(kx_terminal *t)
{
    char buffer[4096];
    while (kx_terminal_take_output(t, buffer, sizeof buffer) > 0) {
    }
    if (kx_terminal_output_overflow(t))
        kx_terminal_discard_input(t);
}

void checkGrid(kx_terminal *t)
{
    const int cols = t->cols, rows = t->rows;
    require(!kx_terminal_cell(t, -1, 0) && !kx_terminal_cell(t, 0, -1) && !kx_terminal_cell(t, cols, 0) &&
            !kx_terminal_cell(t, 0, rows));
    std::set<const kx_cell *> starts;
    for (int y = 0; y < rows; ++y) {
        const kx_cell *row = kx_terminal_cell(t, 0, y);
        const std::ptrdiff_t offset = row - t->cells;
        require(offset >= 0 && offset % cols == 0 && offset / cols < rows && starts.insert(row).second);
        for (int x = 0; x < cols; ++x) {
            const kx_cell *cell = kx_terminal_cell(t, x, y);
            require(cell == row + x);
            require(std::memchr(cell->text, '\0', sizeof cell->text) != nullptr);
            require(cell->width >= 0 && cell->width <= 4);
        }
    }
    const int cx = kx_terminal_cursor_x(t), cy = kx_terminal_cursor_y(t);
    require(cx >= 0 && cx < cols && cy >= 0 && cy < rows);
}

// The application's part after each chunk: a tick, the window requests, the replies, a paint.
void settle(kx_terminal *t)
{
    kx_terminal_tick();
    for (int served = 0; served < 4 && kx_terminal_window_request_pending(t); ++served)
        serveWindowRequest(t);
    drainReplies(t);
    kx_terminal_render(t);
}

// One terminal for the run, reset before each input, with its options applied again only when
// they change: making a terminal and applying options cost more than parsing most inputs.
kx_terminal *terminalFor(int cols, int rows, std::uint8_t choice, std::uint8_t window)
{
    static kx_terminal *t = nullptr;
    static int configured = -1;
    if (!t)
        t = kx_terminal_new(cols, rows);
    kx_terminal_resize(t, cols, rows);
    if (const int options = choice | (window & 1) << 8; configured != options) {
        configure(t, choice, window);
        configured = options;
    } else {
        kx_terminal_reset(t);
    }
    kx_terminal_clear_scrollback(t);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size < 3)
        return 0;
    kx_terminal *t = terminalFor(2 + bytes[0] % 79, 2 + bytes[0] / 79 * 8, bytes[1], bytes[2]);
    for (std::size_t at = 3; at < size;) {
        const std::size_t length = std::min<std::size_t>(1 + bytes[at] % 128, size - at - 1);
        ++at;
        kx_terminal_feed(t, bytes + at, length);
        at += length;
        settle(t);
        checkGrid(t);
    }
    // Nothing of this input is left for the next: every request served, every byte parsed.
    for (int rounds = 0; rounds < 16 && kx_terminal_window_request_pending(t); ++rounds)
        settle(t);
    kx_terminal_discard_input(t);
    return 0;
}
