/*
 * The paint pass (paint.h): each row's cells as they should look (colours, charset
 * translation, selection, reverse video, blink, cursor) are compared with the display copy;
 * runs that hold changed cells go to the window's draw_text slot (term_window.h). Rows come
 * through screen_lines.h, in display order from bidi_line.h.
 */
#include "terminal/paint.h"

#include "base/memory.h"
#include "terminal/bidi_line.h"
#include "terminal/display_events.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "terminal/term_window.h"
#include "terminal/terminal.h"

#include <algorithm>

namespace {

constexpr uint32_t CURSOR_ATTRS = ATTR_PAINT_ACTIVE_CURSOR | ATTR_PAINT_PASSIVE_CURSOR;

bool is_regional_indicator(uint64_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

uint64_t with_default_colour(uint64_t attr, uint32_t mask, uint32_t shift, uint32_t dflt)
{
    const uint32_t index = uint32_t((attr & mask) >> shift);
    if (index >= 16 && index < 256)
        attr = (attr & ~uint64_t(mask)) | (uint64_t(dflt) << shift);
    return attr;
}

/* Which colours the configuration allows. */
struct colour_rules {
    bool ansi, xterm_256;
};

/* Colours the configuration does not allow become the defaults. */
uint64_t allowed_colours(colour_rules rules, uint64_t attr)
{
    if (!rules.ansi)
        return (attr & ~uint64_t(ATTR_COLOURS)) | ATTR_DEFAULT_COLOURS;
    if (!rules.xterm_256) {
        attr = with_default_colour(attr, ATTR_FG_MASK, ATTR_FG_SHIFT, COLOUR_DEFAULT_FG);
        attr = with_default_colour(attr, ATTR_BG_MASK, ATTR_BG_SHIFT, COLOUR_DEFAULT_BG);
    }
    return attr;
}

bool selection_shown(const Terminal *term)
{
    return term->selection_state == SELECTION_DRAGGING ||
           term->selection_state == SELECTION_SELECTED;
}

/* Whether row y lies within the shown selection's first and last rows, so a cell of it may be
 * selected. */
bool row_may_be_selected(const Terminal *term, int y)
{
    return selection_shown(term) && term->selstart.y <= y && y <= term->selend.y;
}

bool in_selection(const Terminal *term, term_pos p)
{
    if (!selection_shown(term))
        return false;
    if (term->selection_shape == SELECTION_SHAPE_RECTANGULAR)
        return term->selstart.y <= p.y && p.y <= term->selend.y && term->selstart.x <= p.x &&
               p.x < term->selend.x;
    return posle(term->selstart, p) && poslt(p, term->selend);
}

/* What the window shows at a display-copy cell is what cell `want` (from `source`, for its
 * combining characters) asks for. In a plain row (see row_shape) neither has a chain. */
template <bool plain>
bool same_as_shown(const term_cell &shown, const term_cell &want, const term_cell *source)
{
    if (shown.chr != want.chr || (shown.attr & ~uint64_t(ATTR_SHOWN_RUN_START)) != want.attr ||
        !truecolour_equal(shown.tc, want.tc))
        return false;
    if (plain)
        return true;
    const term_cell *a = next_cc(&shown), *b = next_cc(source);
    for (; a && b; a = next_cc(a), b = next_cc(b))
        if (a->chr != b->chr)
            return false;
    return !a && !b;
}

/* The cursor's attribute bits and display position; x is -1 when it is not on the view. */
struct cursor_paint {
    int x, y;
    uint32_t attrs;
};

/* The cursor's attribute bits, read from the terminal's state alone. */
uint32_t cursor_attrs(const Terminal *term)
{
    uint32_t attrs = 0;
    if (term->cursor_shown) {
        if (!term->window_focused)
            attrs = ATTR_PAINT_PASSIVE_CURSOR;
        else if (term->cursor_blink_phase == 1 || !term->blink_cur)
            attrs = ATTR_PAINT_ACTIVE_CURSOR;
        if (term->wrap_due)
            attrs |= ATTR_PAINT_CURSOR_PAST_END;
    }
    return attrs;
}

cursor_paint locate_cursor(Terminal *term)
{
    cursor_paint c{-1, term->curs.y - term->view_offset, cursor_attrs(term)};
    if (c.y < 0 || c.y >= term->rows)
        return c;
    term_line *line = lineptr(term, term->curs.y);
    c.x = std::min(term->curs.x, term->cols - 1);
    const term_line *shown = line;
    if (const term_line *bidi = term_bidi_line(term, line, c.y)) {
        c.x = term->bidi_cache[c.y].forward[c.x];
        shown = bidi;
    }
    if (c.x > 0 && shown->chars[c.x].chr == UCSWIDE)
        c.x--;
    kx_assert(shown->chars[c.x].chr != UCSWIDE);
    unlineptr(line);
    return c;
}

/* What the run pass needs to know of a built row. */
struct row_shape {
    /* No cell with a combining character in the row or its display copy, no regional
     * indicator and no wide character: every cell is drawn as one character of its run. */
    bool plain;
    bool wide_changed; /* a cell became wide or stopped being wide */
};

/* A run the window drew in one piece is redrawn whole: from the first changed cell, the rest
 * of its run and everything up to the next run start is invalid, and so is what came before
 * it in the run. Told each cell of a row in turn, as the row is built. */
class broken_runs {
public:
    explicit broken_runs(term_cell *shown) : shown_(shown) {}

    /* Cell j should show ch with attr. */
    void see(int j, uint32_t ch, uint64_t attr)
    {
        if (shown_[j].attr & ATTR_SHOWN_RUN_START) {
            run_start_ = j;
            invalid_ = false;
        }
        if (!invalid_ &&
            (shown_[j].chr != ch || (shown_[j].attr & ~uint64_t(ATTR_SHOWN_RUN_START)) != attr)) {
            for (int k = run_start_; k < j; k++)
                shown_[k].attr |= ATTR_FORCE_REDRAW;
            invalid_ = true;
        }
        if (invalid_)
            shown_[j].attr |= ATTR_FORCE_REDRAW;
    }

private:
    term_cell *shown_;
    int run_start_ = 0;
    bool invalid_ = false;
};

/* Whether the window draws a character over two cells, asked once per row for each character
 * below 0x80: a row of text repeats few of them, and the answer is a call through the window. */
class drawn_widths {
public:
    explicit drawn_widths(TermWin *win) : win_(win) { std::fill_n(ascii_, 0x80, int8_t(-1)); }

    bool draws_two(uint32_t ch)
    {
        if (ch >= 0x80)
            return asks_two(ch);
        int8_t &known = ascii_[ch];
        if (known < 0)
            known = int8_t(asks_two(ch));
        return known != 0;
    }

private:
    bool asks_two(uint32_t ch) const { return win_->vt->char_width(win_, int(ch)) == 2; }

    TermWin *win_;
    int8_t ascii_[0x80];
};

/* Row i as it should look, into term->paint_cells, with each cell's source, marking the
 * display copy's broken runs. What every cell asks of the terminal is read once: the stores
 * below would otherwise make it be read again. */
row_shape build_row(Terminal *term, int i, const term_line *cells, const int *backward,
                    term_line *disp, const cursor_paint &cursor, uint32_t reverse)
{
    const int cols = term->cols;
    const term_cell *src = cells->chars;
    term_cell *shown = disp->chars;
    term_cell *out = term->paint_cells;
    const term_cell **sources = term->paint_sources;
    const line_charset_tables *tables = term->ucsdata;
    const colour_rules rules{term->ansi_colour, term->xterm_256_colour};
    const int y = term->view_offset + i;
    const bool selected_row = row_may_be_selected(term, y);
    const bool text_blinks = term->text_blinks;
    const bool blink_hides = term->window_focused && term->text_blink_phase == 0;
    const bool true_colour = term->true_colour;
    const int cursor_x = i == cursor.y ? cursor.x : -1;
    drawn_widths widths(term->win);
    broken_runs broken(shown);
    bool special = disp->size != disp->cols;
    uint64_t attr_diff = 0;
    for (int j = 0; j < cols; j++) {
        const term_cell *c = &src[j];
        uint64_t attr = allowed_colours(rules, c->attr);
        uint32_t ch = display_char(tables, c->chr);
        if (j + 1 < cols && src[j + 1].chr == UCSWIDE)
            attr |= ATTR_WIDE;
        if (selected_row && in_selection(term, term_pos{y, backward ? backward[j] : j}))
            attr ^= ATTR_REVERSE;
        attr ^= reverse;
        if (text_blinks && (attr & ATTR_BLINK)) {
            attr &= ~uint64_t(ATTR_BLINK);
            if (blink_hides)
                ch = ' ';
        }
        if (shown[j].chr != ch) {
            if (!(attr & ATTR_WIDE) && widths.draws_two(ch))
                attr |= ATTR_NARROW;
        } else {
            attr |= shown[j].attr & ATTR_NARROW;
        }
        if (j == cursor_x)
            attr |= cursor.attrs;
        out[j] = term_cell{ch, attr, true_colour ? c->tc : truecolour_none, 0};
        sources[j] = c;
        special |= c->combining_next != 0 || is_regional_indicator(ch) || (attr & ATTR_WIDE);
        attr_diff |= shown[j].attr ^ attr;
        broken.see(j, ch, attr);
    }
    return row_shape{!special, (attr_diff & ATTR_WIDE) != 0};
}

/* Gathers one row's runs and draws those holding a change. The row's buffers are held here
 * for the row, so the stores into them do not make the terminal's fields be read again. */
template <bool plain>
class run_writer {
public:
    run_writer(Terminal *term, int y, term_line *disp, int line_attrs, bool dirty_line)
        : term_(term), y_(y), disp_(disp), line_attrs_(line_attrs), dirty_line_(dirty_line),
          want_(term->paint_cells), sources_(term->paint_sources), chars_(term->paint_chars),
          chars_size_(term->paint_chars_size)
    {
        // A plain row sends at most one character per cell, so its room is made once.
        if (plain)
            sgrowarrayn(chars_, chars_size_, 0, size_t(term->cols));
    }
    run_writer(const run_writer &) = delete;
    run_writer &operator=(const run_writer &) = delete;
    ~run_writer()
    {
        term_->paint_chars = chars_;
        term_->paint_chars_size = chars_size_;
    }

    void start(int x)
    {
        flush();
        start_ = x;
        count_ = 0;
        attrs_ = uint32_t(want_[x].attr);
        tc_ = want_[x].tc;
        tag_ = charset_tag(want_[x].chr);
        dirty_ = dirty_line_;
    }

    /* Whether cell x (already_shown: as the window shows it) may join the current run. */
    bool continues(int x, bool already_shown) const
    {
        const term_cell &want = want_[x];
        if (want.attr != attrs_ || !truecolour_equal(want.tc, tc_) ||
            charset_tag(want.chr) != tag_)
            return false;
        if (dirty_line_)
            return true;
        if (already_shown)
            return false;
        return !(count_ == 1 && !dirty_);
    }

    void add(uint32_t ch)
    {
        if (!plain)
            sgrowarray(chars_, chars_size_, size_t(count_));
        chars_[count_++] = ch;
    }
    void add_attrs(uint32_t attrs) { attrs_ |= attrs; }
    void mark_dirty() { dirty_ = true; }

    /* Whether the window shows cell x as it should look. */
    bool already_shown(int x) const
    {
        return same_as_shown<plain>(disp_->chars[x], want_[x], sources_[x]);
    }

    /* Cell x into the display copy when it changed (already_shown(x) is shown). */
    void copy_cell(int x, bool shown_as_is)
    {
        if (shown_as_is)
            return;
        const term_cell &want = want_[x];
        const term_cell *source = sources_[x];
        dirty_ = true;
        // The chain comes along; adding it may move the cells, so the cell is found after.
        if (!plain && (source->combining_next || disp_->chars[x].combining_next))
            copy_termchar(disp_, x, source);
        term_cell &shown = disp_->chars[x];
        shown.chr = want.chr;
        shown.attr = want.attr | (x == start_ ? ATTR_SHOWN_RUN_START : 0);
        shown.tc = want.tc;
    }

    void flush()
    {
        if (!dirty_ || count_ == 0)
            return;
        TermWin *win = term_->win;
        win->vt->draw_text(win, start_, y_, chars_, count_, attrs_, line_attrs_, tc_);
        if (attrs_ & CURSOR_ATTRS)
            win->vt->draw_cursor(win, start_, y_, chars_, count_, attrs_, line_attrs_, tc_);
        count_ = 0;
    }

private:
    Terminal *term_;
    int y_;
    term_line *disp_;
    int line_attrs_;
    bool dirty_line_;
    const term_cell *want_;
    const term_cell *const *sources_;
    uint32_t *chars_;
    size_t chars_size_;
    int start_ = 0, count_ = 0;
    uint32_t attrs_ = 0;
    truecolour tc_ = truecolour_none;
    uint32_t tag_ = 0;
    bool dirty_ = false;
};

/* The display copy shows a regional-indicator pair at x. */
bool shown_as_pair(const term_line *disp, int x)
{
    return (disp->chars[x].attr & ATTR_SHOWN_RUN_START) &&
           is_regional_indicator(disp->chars[x].chr) && x + 1 < disp->cols &&
           is_regional_indicator(disp->chars[x + 1].chr);
}

template <bool plain>
void draw_row_runs(Terminal *term, int y, term_line *disp, int line_attrs, bool wide_changed)
{
    const int cols = term->cols;
    const term_cell *want = term->paint_cells;
    const bool dirty_line = disp->line_attrs != line_attrs || wide_changed;
    disp->line_attrs = uint16_t(line_attrs);

    run_writer<plain> run(term, y, disp, line_attrs, dirty_line);
    bool alone_before = true; /* the previous cell ends its run */
    const term_cell *const *sources = term->paint_sources;
    for (int j = 0; j < cols; j++) {
        const bool has_cc = !plain && sources[j]->combining_next != 0;
        const bool indicator = !plain && is_regional_indicator(want[j].chr);
        const bool shown = run.already_shown(j);
        if (alone_before || has_cc || indicator || !run.continues(j, shown))
            run.start(j);
        alone_before = has_cc || indicator;

        if (indicator) {
            const bool pair = j + 1 < cols && is_regional_indicator(want[j + 1].chr);
            if (pair != shown_as_pair(disp, j))
                run.mark_dirty();
            run.add(want[j].chr);
            run.copy_cell(j, shown);
            if (pair) {
                run.add(want[j + 1].chr);
                run.add_attrs(ATTR_WIDE | ATTR_PAINT_COMBINING);
                ++j;
                run.copy_cell(j, run.already_shown(j));
            }
            continue;
        }
        run.add(want[j].chr);
        if (has_cc) {
            for (const term_cell *cc = next_cc(sources[j]); cc; cc = next_cc(cc))
                run.add(display_char(term->ucsdata, cc->chr));
            run.add_attrs(ATTR_PAINT_COMBINING);
        }
        run.copy_cell(j, shown);
        if (!plain && (want[j].attr & ATTR_WIDE) && j + 1 < cols) {
            ++j; /* the continuation cell is not sent */
            run.copy_cell(j, run.already_shown(j));
        }
    }
    run.flush();
}

term_paint_inputs paint_inputs(const Terminal *term, uint32_t reverse)
{
    return term_paint_inputs{term->rows,
                             term->cols,
                             term->view_offset,
                             reverse,
                             term->selection_state,
                             term->selection_shape,
                             {term->selstart.y, term->selstart.x, term->selend.y, term->selend.x},
                             term->text_blinks,
                             term->window_focused,
                             term->text_blink_phase,
                             term->ansi_colour,
                             term->xterm_256_colour,
                             term->true_colour,
                             term->ucsdata};
}

term_pass_inputs pass_inputs(const Terminal *term, uint32_t reverse)
{
    return term_pass_inputs{paint_inputs(term, reverse), term->curs.y, term->curs.x,
                            cursor_attrs(term)};
}

/* Whether row i may be left as the window has it: the same line as at the last pass (its bidi
 * slot drawn from and not refreshed since), no cell marked for redrawing, the cursor on
 * neither this pass's nor the last one's row, and nothing else the pass reads changed. */
bool row_unchanged(const Terminal *term, int i, const term_line *line, const term_line *disp,
                   bool same_inputs, int cursor_row)
{
    if (!same_inputs || i == cursor_row || i == term->painted_cursor_row ||
        size_t(i) >= term->bidi_cache_size || !term->bidi_cache[i].painted ||
        disp->line_attrs != line->line_attrs)
        return false;
    for (int j = 0; j < term->cols; j++)
        if ((disp->chars[j].attr & ATTR_FORCE_REDRAW) == ATTR_FORCE_REDRAW)
            return false;
    return true;
}

/* Every cell of the display row marked for redrawing. */
void invalidate_shown_row(term_line *disp)
{
    for (int j = 0; j < disp->cols; j++)
        disp->chars[j].attr |= ATTR_FORCE_REDRAW;
}

/* Queues move, merged into the last move of the same rows: a row that survives both lands where
 * the summed move puts it. Any move is sound, made alike on the window and the display copy. */
void queue_row_move(Terminal *term, const row_move &move)
{
    if (term->pending_move_count > 0) {
        row_move &last = term->pending_moves[term->pending_move_count - 1];
        if (last.top == move.top && last.bot == move.bot) {
            last.lines = std::clamp(last.lines + move.lines, -move.height(), move.height());
            return;
        }
    }
    // Past the queue's room a move is left to the compare, as for a window that cannot move
    // rows: neither the window nor the display copy has moved yet.
    if (term->pending_move_count < MAX_PENDING_ROW_MOVES)
        term->pending_moves[term->pending_move_count++] = move;
}

/* The queued moves made: each moves the display copy, its bidi slots and the row the cursor was
 * drawn on as it moves what the window shows, so they keep describing it. */
void make_row_moves(Terminal *term)
{
    for (int k = 0; k < term->pending_move_count; k++) {
        const row_move &move = term->pending_moves[k];
        move.rotate(term->shown_lines + move.top);
        for (int r = 0; r < move.incoming(); r++)
            invalidate_shown_row(term->shown_lines[move.first_incoming() + r]);
        bidi_cache_move_rows(term, move);
        term->painted_cursor_row = move.moved(term->painted_cursor_row);
        term->win->vt->move_rows(term->win, move.top, move.bot, move.lines);
    }
    term->pending_move_count = 0;
}

void grow_paint_buffers(Terminal *term)
{
    sgrowarrayn(term->paint_cells, term->paint_cells_size, 0, size_t(term->cols));
    sgrowarrayn(term->paint_sources, term->paint_sources_size, 0, size_t(term->cols));
}

}  // namespace

void do_paint(Terminal *term)
{
    if (!term->shown_lines)
        return;
    const uint32_t reverse = term->reverse_screen != term->visual_bell_on ? ATTR_REVERSE : 0;
    const term_pass_inputs inputs = pass_inputs(term, reverse);
    // Nothing the pass reads changed since the last one, so it would draw nothing: no row is
    // looked at.
    if (term->painted_rows && inputs == term->painted_with && !term->lines_touched &&
        term->pending_move_count == 0)
        return;
    const bool same_inputs = term->painted_rows && inputs.rows == term->painted_with.rows;
    make_row_moves(term);
    grow_paint_buffers(term);
    const cursor_paint cursor = locate_cursor(term);

    for (int i = 0; i < term->rows; i++) {
        term_line *line = lineptr(term, term->view_offset + i);
        const term_line *cells = line;
        const int *backward = nullptr;
        if (const term_line *bidi = term_bidi_line(term, line, i)) {
            cells = bidi;
            backward = term->bidi_cache[i].backward;
        }
        term_line *disp = term->shown_lines[i];
        if (!row_unchanged(term, i, line, disp, same_inputs, cursor.y)) {
            const row_shape shape = build_row(term, i, cells, backward, disp, cursor, reverse);
            if (shape.plain)
                draw_row_runs<true>(term, i, disp, line->line_attrs, shape.wide_changed);
            else
                draw_row_runs<false>(term, i, disp, line->line_attrs, shape.wide_changed);
            if (size_t(i) < term->bidi_cache_size && term->bidi_cache[i].input)
                term->bidi_cache[i].painted = true;
        }
        unlineptr(line);
    }
    term->painted_with = inputs;
    term->painted_rows = true;
    term->lines_touched = false; /* the pass's own fetches included */
    term->painted_cursor_row = cursor.y;
}

void term_paint(Terminal *term, int left, int top, int right, int bottom, bool immediately)
{
    term->lines_touched = true;
    if (term->shown_lines) {
        top = std::max(top, 0);
        bottom = std::min(bottom, term->rows - 1);
        for (int i = top; i <= bottom; i++) {
            term_line *disp = term->shown_lines[i];
            int from = left, to = right;
            if ((disp->line_attrs & LINE_SIZE_MASK) != LINE_NORMAL) {
                from = left / 2;
                to = right / 2 + 1;
            }
            from = std::max(from, 0);
            to = std::min(to, term->cols - 1);
            for (int j = from; j <= to; j++)
                disp->chars[j].attr |= ATTR_FORCE_REDRAW;
        }
    }
    if (immediately)
        do_paint(term);
    else
        term_schedule_update(term);
}

void term_move_shown_rows(Terminal *term, int top, int bot, int lines)
{
    // Display row i shows screen row i only with the view at the bottom.
    if (!term->shown_lines || term->view_offset != 0 || !win_can_move_rows(term->win))
        return;
    queue_row_move(term, row_move{top, bot, lines});
}

void free_shown_lines(Terminal *term)
{
    term->pending_move_count = 0;
    if (!term->shown_lines)
        return;
    for (int i = 0; i < term->rows; i++)
        freeline(term->shown_lines[i]);
    sfree(term->shown_lines);
    term->shown_lines = nullptr;
}

void term_remake_shown_lines(Terminal *term)
{
    kx_assert(!term->shown_lines);
    term->painted_rows = false;
    term->pending_move_count = 0;
    term_cell invalid = blank_cell;
    invalid.attr |= ATTR_FORCE_REDRAW;
    term->shown_lines = snewn(size_t(term->rows), term_line *);
    for (int i = 0; i < term->rows; i++)
        term->shown_lines[i] = newline(term->cols, invalid);
}
