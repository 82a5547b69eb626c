/*
 * The ground-state run path: at top level with nothing pending that watches single bytes (a
 * partial UTF-8 sequence, the printer, the session log, a selection, insert mode, VT52) and
 * ASCII shown as itself, a run of printable ASCII and of complete zero- to two-column UTF-8
 * characters is written a row segment at a time, leaving the cells, cursor and wrap state that
 * term_display_graphic_char leaves one character at a time. Plain ASCII goes in one fill; other
 * characters are written as they are decoded, one width lookup each, and ASCII letters with
 * two-byte marks after them a letter and its marks at a time, with the right boundary repaired
 * once the segment's end is known. The row is fetched once for all the segments a run puts on
 * it, and pen changes between them (SGR without a marker, as coloured words and editor redraws
 * send) go to the CSI path without ending the run. So do cursor addressing and line erases,
 * after which the row is fetched again; a run may start with any of these. The display event
 * comes once at its end, for the text and the cursor moves alike, before a complete sequence of
 * another kind that ends the run acts. A combining character joins a cell the segment wrote;
 * one that would join an earlier cell, margins a wide character does not fit and anything else
 * go that way. The gate is worked out when one of its inputs changes, not per run, and kept in
 * run_path_open.
 */
#include "terminal/parser.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "base/memory.h"
#include "base/ring.h"
#include "charset/line_charset.h"
#include "terminal/display_events.h"
#include "terminal/edit.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"
#include "text/wcwidth.h"

namespace {

/* Printable ASCII that the line character set (its control table) does not take as a control. */
bool is_run_byte(const uint8_t *control, uint8_t b)
{
    return b >= 0x20 && b < 0x7F && control[b] == 0xFF;
}

/* Whether the translator gives ASCII bytes back as CHARSET_ASCII tags. */
bool ascii_as_itself(const Terminal *term)
{
    const uint32_t slot = term->charset_slots[term->active_slot];
    if (term_in_utf8(term))
        return !(term->utf8_linedraw && slot == CHARSET_LINE_DRAWING);
    return term->sco_charset_mode == SCO_CHARSET_OFF && slot == CHARSET_ASCII;
}

/* What the run path needs of the terminal for each character, read once per segment. */
struct run_setting {
    const uint8_t *control;
    bool utf8, cjk_ambig_wide;
    bool ascii_plain; /* no printable ASCII byte is a control of the line character set */
};

/* A character the run may take: its cell value, columns and bytes; len 0 when it may not. */
struct run_char {
    uint32_t chr;
    int width;
    size_t len;
};

/* A complete UTF-8 sequence of two to four bytes at p that the decoder would hand on as the
 * character it encodes (not overlong, a surrogate, a non-character, the swallowed byte-order
 * mark, a line or paragraph separator, or below U+00A0); 0 otherwise. */
uint32_t plain_utf8(const uint8_t *p, size_t left, size_t *len)
{
    auto continues = [&](size_t i) { return (p[i] & 0xC0) == 0x80; };
    const uint8_t lead = p[0];
    uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !continues(1))
            return 0;
        cp = uint32_t(lead & 0x1F) << 6 | (p[1] & 0x3F);
        if (cp < 0xA0)
            return 0;
        *len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !continues(1) || !continues(2))
            return 0;
        cp = uint32_t(lead & 0x0F) << 12 | uint32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF || cp >= 0xFFFE ||
            cp == 0x2028 || cp == 0x2029)
            return 0;
        *len = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !continues(1) || !continues(2) || !continues(3))
            return 0;
        cp = uint32_t(lead & 0x07) << 18 | uint32_t(p[1] & 0x3F) << 12 |
             uint32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
        *len = 4;
    } else {
        return 0;
    }
    return cp;
}

/* A character at p, which starts with a byte above ASCII, that the run may take; len 0 when it
 * may not. */
run_char utf8_run_char(const run_setting &rs, const width_table &table, const uint8_t *p,
                       size_t left)
{
    size_t len = 0;
    if (!rs.utf8)
        return {0, 0, 0};
    const uint32_t cp = plain_utf8(p, left, &len);
    if (!cp)
        return {0, 0, 0};
    const int width = table.width(cp);
    if (width < 0)
        return {0, 0, 0};
    return {cp, width, len};
}

/* Whether the ASCII byte b is one the run takes as itself. Where no printable byte is a
 * control, the range alone decides, without the table. */
bool takes_ascii(const run_setting &rs, uint8_t b)
{
    return rs.ascii_plain ? unsigned(b - 0x20) < 0x5F : is_run_byte(rs.control, b);
}

/* The widths the run gives U+0000-U+07FF, the code points of two-byte sequences, -1 for those
 * it does not take (below U+00A0, or no width): one load where the width table takes two. */
struct two_byte_widths {
    int8_t of[0x800];

    explicit two_byte_widths(const width_table &table)
    {
        for (uint32_t cp = 0; cp < 0x800; cp++)
            of[cp] = int8_t(cp < 0xA0 ? -1 : table.width(cp));
    }
};

const two_byte_widths &two_byte_width_table(bool cjk_ambig_wide)
{
    // Each built at its first use, as the width table it copies.
    if (cjk_ambig_wide) {
        static const two_byte_widths wide(wcwidth_table(true));
        return wide;
    }
    static const two_byte_widths narrow(wcwidth_table(false));
    return narrow;
}

/* The character at p[0..left), which starts with a byte above ASCII, that the run may take;
 * len 0 when it may not. A two-byte sequence, as marks on Latin letters and most alphabets
 * send, is read by the short table. */
run_char high_run_char(const run_setting &rs, const width_table &table,
                       const two_byte_widths &two, const uint8_t *p, size_t left)
{
    if (rs.utf8 && unsigned(p[0] - 0xC2) < 0x1E && left >= 2 && (p[1] & 0xC0) == 0x80) {
        const uint32_t cp = uint32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
        const int width = two.of[cp];
        return width < 0 ? run_char{0, 0, 0} : run_char{cp, width, 2};
    }
    return utf8_run_char(rs, table, p, left);
}

/* The zero-width two-byte characters right after an ASCII letter, up to two, as accented text
 * sends: how many there are is random there, so it is worked out without a branch. */
struct marked_ascii {
    uint32_t mark[2];
    int marks;
    uint32_t last; /* the group's last character */
};

/* Reads the marks in p[1..5) after the letter p[0]. A lead byte C0 or C1 passes the pattern
 * test but gives a code point the table refuses. */
inline marked_ascii read_marked_ascii(const two_byte_widths &two, const uint8_t *p)
{
    uint32_t word;
    memcpy(&word, p + 1, sizeof word);
    const uint32_t cp0 = (word & 0x1F) << 6 | (word >> 8 & 0x3F);
    const uint32_t cp1 = (word >> 16 & 0x1F) << 6 | (word >> 24 & 0x3F);
    const uint32_t first = uint32_t((word & 0xC0E0) == 0x80C0) & uint32_t(two.of[cp0] == 0);
    const uint32_t both =
        first & uint32_t((word & 0xC0E00000) == 0x80C00000) & uint32_t(two.of[cp1] == 0);
    const uint32_t base = CHARSET_ASCII | p[0];
    uint32_t last = base ^ ((base ^ cp0) & -first);
    last ^= (last ^ cp1) & -both;
    return {{cp0, cp1}, int(first + both), last};
}

/* Where a run of marked letters leaves off: the next byte and column, and what the last
 * letter left (its chain's tail, the group's last character, the colours it overwrote). */
struct marked_run {
    const uint8_t *p;
    int col;
    cc_tail tail;
    uint32_t written;
    term_cell overwritten;
};

/*
 * Writes letters the run takes as themselves, each with the marks read_marked_ascii finds
 * after it, from run.col on while each starts before stop and col_end, in the pen: one set of
 * stores a letter, both mark cells stored whether or not they are used (a fresh cell's
 * contents mean nothing). Stops at a letter whose cell has a chain to free, or when the
 * overflow area has no room for two more marks, so that the marks take fresh cells in order
 * as add_cc_at would hand them out; the free list must be empty.
 */
inline void place_marked_ascii(const run_setting &rs, const two_byte_widths &two,
                               term_line *line, const term_cell &pen, const uint8_t *stop,
                               int col_end, marked_run &run)
{
    term_cell *const cells = line->chars;
    const int fresh_end = line->size - 2;
    const uint8_t *p = run.p;
    int col = run.col, fresh = line->combining_fresh, marks = 0;
    uint32_t written = 0;
    do {
        term_cell &cell = cells[col];
        run.overwritten.attr = cell.attr;
        run.overwritten.tc = cell.tc;
        const marked_ascii m = read_marked_ascii(two, p);
        cell = pen;
        cell.chr = CHARSET_ASCII | p[0];
        cell.combining_next = m.marks ? fresh - col : 0;
        cells[fresh] = term_cell{m.mark[0], 0, truecolour_none, m.marks >> 1};
        cells[fresh + 1] = term_cell{m.mark[1], 0, truecolour_none, 0};
        fresh += m.marks;
        marks = m.marks;
        written = m.last;
        p += 1 + 2 * m.marks;
        col++;
    } while (p < stop && col < col_end && takes_ascii(rs, p[0]) && !cells[col].combining_next &&
             fresh <= fresh_end);
    line->combining_fresh = fresh;
    run.tail = {col - 1, marks ? fresh - 1 : col - 1, marks};
    run.p = p;
    run.col = col;
    run.written = written;
}

/* Whether writing anywhere on the screen could clear the selection: not when it ends at the
 * top left, as a removed one does, since every cell lies at or after that. */
bool selection_may_clear(const Terminal *term) { return poslt(term_pos{0, 0}, term->selend); }

/* The cursor row the run writes into, kept across its segments until a wrap leaves it, with the
 * columns left and the boundary the last segment checked. */
struct segment_row {
    term_line *line;
    int y, x, usable_cols;
    int checked; /* the column the last segment's right boundary repair left sound; -1 none */
};

/* The columns a segment has: from the cursor, or from the next row's start when a wrap is
 * pending, to the margin of a row that takes the terminal's trust before it is written. */
int segment_room(const Terminal *term)
{
    const int usable_cols = term->trusted ? term->cols - TRUST_SIGIL_WIDTH : term->cols;
    return usable_cols - (term->wrap_due && term->wrap ? 0 : term->curs.x);
}

/* Screen row y brought to the terminal's trust; a row that needs neither widening nor clearing,
 * as after a cursor move, without the calls. */
inline term_line *run_row(Terminal *term, int y)
{
    auto *line = static_cast<term_line *>(ring_index(term->screen, y));
    if (line && line->cols >= term->cols && line->trusted == term->trusted) {
        term->lines_touched = true; /* as scrlineptr leaves it */
        return line;
    }
    line = scrlineptr(term, y);
    line_sync_trust(term, line);
    return line;
}

/* Makes row the cursor row the next segment goes into: after a pending wrap, or for the run's
 * first segment, fetched and brought to the terminal's trust; otherwise the row the run is on. */
inline void open_segment_row(Terminal *term, segment_row &row)
{
    if (term->wrap_due && term->wrap) {
        scrlineptr(term, term->curs.y)->line_attrs |= LINE_WRAPPED;
        wrap_to_next_row(term);
        row.line = nullptr;
    }
    if (!row.line) {
        term_line *ldata = run_row(term, term->curs.y);
        row = {ldata, term->curs.y, 0, ldata->trusted ? term->cols - TRUST_SIGIL_WIDTH : term->cols,
               -1};
    }
    row.x = term->curs.x;
}

/* The cursor after a segment that ends at column end: held at the margin, with a wrap due
 * when wrapping is on. */
void advance_cursor(Terminal *term, const segment_row &row, int end)
{
    term->curs.x = end;
    if (end >= row.usable_cols) {
        term->curs.x = std::max(row.usable_cols - 1, 0);
        if (term->wrap)
            term->wrap_due = true;
    }
}

/* Repairs a double-width character split at the segment's left edge, unless the segment before
 * on the row ended there and left it sound. */
inline void mend_left_boundary(Terminal *term, const segment_row &row)
{
    if (row.x != row.checked && !line_boundary_sound(row.line, row.x, term->cols, term->trusted))
        check_line_boundary(term, row.line, row.x);
}

/* Clears the selection if it overlaps the cells of row y from column from to column to
 * (inclusive); the callers test selection_may_clear first. */
void clear_selection_over(Terminal *term, int y, int from, int to)
{
    term_pos end{y, to};
    incpos(end, term->cols);
    check_selection(term, term_pos{y, from}, end);
}

/* Puts n printable ASCII bytes at the cursor, with the selection, the boundary repairs and the
 * cursor and wrap state around: any chains freed first (a line with no overflow area has
 * none), then one fill. */
void place_ascii(Terminal *term, segment_row &row, const uint8_t *s, size_t n)
{
    const int x = row.x, width = int(n);
    term_line *line = row.line;
    if (selection_may_clear(term))
        clear_selection_over(term, row.y, x, x + width - 1);
    // Both boundaries in one test where the row fits the terminal and splits no double-width
    // character at either, as a word put inside a row finds it.
    const int end = x + width, cols = term->cols;
    if (x <= 0 || end >= cols || line->cols != cols || line->trusted != term->trusted ||
        line->chars[x].chr == UCSWIDE || line->chars[end].chr == UCSWIDE) {
        mend_left_boundary(term, row);
        if (!line_boundary_sound(line, end, cols, term->trusted))
            check_line_boundary(term, line, end);
    }
    row.checked = end;
    term_cell *cells = line->chars + x; /* freeing a chain moves no cell */
    if (line->size != line->cols)
        for (size_t j = 0; j < n; j++)
            if (cells[j].combining_next)
                clear_cc(line, x + int(j));
    const uint64_t attr = term->pen_attrs;
    const truecolour tc = term->pen_truecolour;
    for (size_t j = 0; j < n; j++)
        cells[j] = term_cell{uint64_t(CHARSET_ASCII) | s[j], attr, tc, 0};
    advance_cursor(term, row, end);
}

/* Where in the eight bytes of word the first one outside 0x20-0x7E is, as its lowest flagged
 * bit: the borrow and carry tricks flag the first such byte exactly, and only bytes above it
 * falsely. */
uint64_t non_run_bytes(uint64_t word)
{
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const uint64_t below_space = (word - ones * 0x20) & ~word;
    const uint64_t del_or_above = word + ones;
    return (below_space | del_or_above | word) & highs;
}

/* How many of s[0..n) are run bytes; eight at a time where no byte of ASCII is a control. */
size_t ascii_span(const run_setting &rs, const uint8_t *s, size_t n)
{
    size_t end = 0;
    if (rs.ascii_plain)
        for (; end + 8 <= n; end += 8) {
            uint64_t word;
            memcpy(&word, s + end, sizeof(word));
            if (const uint64_t stops = non_run_bytes(word))
                return end + size_t(std::countr_zero(stops) / 8);
        }
    while (end < n && is_run_byte(rs.control, s[end]))
        end++;
    return end;
}

/* Opens the row for a segment of decoded characters: the left boundary repaired unless the
 * segment before ended there, and the row fitted to the terminal as the right boundary's check
 * would before any write. */
void open_decoded_row(Terminal *term, segment_row &row, int room)
{
    open_segment_row(term, row);
    kx_assert(row.usable_cols - row.x == room);
    mend_left_boundary(term, row);
    if (row.line->cols != term->cols)
        line_fit_width(term, row.line);
}

/*
 * Writes the characters at the start of s[0..n) that the run may take and that fit in room
 * columns, each as it is decoded: a base, then the marks that follow it at the tail of its
 * chain, which writing the base emptied. The row is opened for the first, which must take
 * columns. What the right boundary repair needs of the cell the last base overwrote is kept as
 * it is written, so the repair can come once the segment's end is known. Returns the bytes
 * taken. The state lives in locals, so that the cell stores need not reload it.
 */
size_t place_decoded(Terminal *term, const run_setting &rs, segment_row &row, int room,
                     const uint8_t *s, size_t n, uint32_t *last)
{
    const width_table &table = wcwidth_table(rs.cjk_ambig_wide);
    const two_byte_widths &two = two_byte_width_table(rs.cjk_ambig_wide);
    // The width written before a mark may join: a base of this segment's, and never while a
    // wrap is due (once any wrap is done).
    const int marks_from = term->wrap_due && !term->wrap ? INT_MAX : 1;
    const term_cell pen{0, term->pen_attrs, term->pen_truecolour, 0};
    term_cell overwritten{CHARSET_ASCII | ' ', 0, truecolour_none, 0}; /* as the repair leaves it */
    term_line *line = nullptr;
    cc_tail tail{-1, -1, 0};
    int x = 0, base = -1;
    bool may_need_bidi = false;
    bool may_clear = selection_may_clear(term); /* only clearing it changes it here */
    auto put = [&](int col, uint32_t chr) {
        term_cell &cell = line->chars[col];
        overwritten.attr = cell.attr;
        overwritten.tc = cell.tc;
        if (cell.combining_next)
            clear_cc(line, col);
        cell = pen;
        cell.chr = chr;
    };

    const uint8_t *p = s, *const end_of_bytes = s + n;
    int width = 0;
    uint32_t written = 0;
    // Where a letter and the marks after it may go in one write: once the row is open, with
    // four bytes after the letter, a mark able to join it and no selection to clear.
    const bool marks_may_join = rs.utf8 && marks_from == 1 && !may_clear;
    const uint8_t *marked_end = s;
    const int marked_room = room - 1;
    while (p < end_of_bytes && width < room) {
        // ASCII goes straight to the base's write, so that only a character above it asks
        // whether it is a mark.
        run_char rc{CHARSET_ASCII | *p, 1, 1};
        if (*p >= 0x80) {
            rc = high_run_char(rs, table, two, p, size_t(end_of_bytes - p));
            if (!rc.len)
                break;
            if (!rc.width) {
                if (width < marks_from)
                    break;
                // Joins the last base (the left half of a double-width one), with the cursor
                // after it; the chain may move the line's cells.
                if (may_clear) {
                    clear_selection_over(term, row.y, x + width, x + width);
                    may_clear = selection_may_clear(term);
                }
                if (tail.col != base)
                    tail = {base, base, 0};
                add_cc_at(line, tail, rc.chr);
                p += rc.len;
                written = rc.chr;
                continue;
            }
            if (width + rc.width > room)
                break;
            may_need_bidi |= char_may_need_bidi(rc.chr); /* never so for ASCII */
        } else if (!takes_ascii(rs, *p)) {
            break;
        } else if (p < marked_end && width < marked_room && unsigned(p[1] - 0xC2) < 0x1E &&
                   !line->combining_free && !line->chars[x + width].combining_next &&
                   line->size - line->combining_fresh >= 2) {
            marked_run run{p, x + width, tail, written, overwritten};
            place_marked_ascii(rs, two, line, pen, marked_end, x + marked_room, run);
            p = run.p;
            width = run.col - x;
            base = run.col - 1;
            tail = run.tail;
            written = run.written;
            overwritten = run.overwritten;
            continue;
        }
        if (p == s) {
            open_decoded_row(term, row, room);
            line = row.line;
            x = row.x;
            if (marks_may_join && n >= 5)
                marked_end = end_of_bytes - 4;
        }
        base = x + width;
        put(base, rc.chr);
        if (rc.width == 2)
            put(base + 1, UCSWIDE);
        width += rc.width;
        p += rc.len;
        written = rc.chr;
    }
    if (!width)
        return 0;

    // At the terminal's width the row no longer ends in padding; a double-width character
    // split at the end becomes two spaces in the colours of the half the segment overwrote, as
    // check_line_boundary leaves it.
    const int end = x + width;
    if (end == term->cols) {
        line->line_attrs &= ~LINE_WRAPPED_PADDED;
    } else if (line->chars[end].chr == UCSWIDE) {
        clear_cc(line, end);
        line->chars[end] = overwritten;
    }
    line->may_need_bidi |= may_need_bidi; /* once: a store per cell would chain their writes */
    if (may_clear)
        clear_selection_over(term, row.y, x, end - 1);
    row.checked = end;
    advance_cursor(term, row, end);
    *last = written;
    return size_t(p - s);
}

/*
 * Writes the characters at the start of s[0..n) that the run may take and that fit whole in the
 * cursor row, first wrapping a pending wrap; returns the bytes taken, 0 when the next character
 * is not the run's or (a wide one at the margin) only the byte-at-a-time path places it.
 */
size_t print_segment(Terminal *term, const run_setting &rs, segment_row &row, const uint8_t *s,
                     size_t n, uint32_t *last)
{
    // Nothing is written or wrapped before the segment is known to take a character.
    const int room = segment_room(term);
    if (room <= 0)
        return 0;

    // Plain ASCII up to the margin, a control or the end of the bytes: one span.
    const size_t ascii = ascii_span(rs, s, std::min(n, size_t(room)));
    if (ascii && (ascii == n || ascii == size_t(room) || s[ascii] < 0x80)) {
        open_segment_row(term, row);
        place_ascii(term, row, s, ascii);
        *last = CHARSET_ASCII | s[ascii - 1];
        return ascii;
    }

    return place_decoded(term, rs, row, room, s, n, last);
}

/* A control or DEL, which ends a run. */
bool is_control(uint8_t b) { return b < 0x20 || b == 0x7F; }

/* Complete sequences without a marker that a run acts on and goes on after, as they leave the
 * gate, the parser state and what the run reads once as they were: cursor addressing, whose
 * display event the run's end stands for, and the line erase. */
bool places_cursor(uint8_t final) { return final == 'H' || final == 'f'; }
bool erases_in_line(uint8_t final) { return final == 'K'; }

}  // namespace

bool term_run_path_gate(const Terminal *term)
{
    return term->fast_runs && term->utf8_decoder.chars_left == 0 && !term->printing &&
           !term->logctx && term->selection_state == SELECTION_NONE && !term->insert_mode &&
           !term->vt52_active && ascii_as_itself(term);
}

void term_update_run_path(Terminal *term) { term->run_path_open = term_run_path_gate(term); }

size_t term_print_run(Terminal *term, const uint8_t *bytes, size_t len)
{
    if ((is_control(bytes[0]) && bytes[0] != 0x1B) || !term->run_path_open)
        return 0;
    const run_setting rs{term->ucsdata->control, term_in_utf8(term), term->cjk_ambig_wide,
                         term->ucsdata->ascii_plain};
    segment_row row{};
    size_t done = 0;
    uint32_t last = 0, after = 0; /* after: the final byte of a sequence collected, acted on last */
    bool moved = false;           /* a cursor placed, whose display event is the run's */
    while (done < len) {
        if (is_control(bytes[done])) {
            // A pen change is run here and keeps the row. A cursor move or line erase acts here
            // too, and the row is fetched again; it reads nothing the run settles, and the run's
            // display event at its end stands for the move's. A complete sequence of
            // another kind ends the run and acts once the run is settled; anything else, or a
            // sequence that closes the gate, ends the run.
            const size_t seq = term_csi_read(term, bytes + done, len - done);
            if (!seq)
                break;
            done += seq;
            const uint8_t final = bytes[done - 1];
            if (term->param_marker == 0 && final == 'm') {
                term_sgr(term);
            } else if (term->param_marker == 0 && places_cursor(final)) {
                row.line = nullptr;
                term_place_cursor_at_params(term);
                moved = true;
            } else if (term->param_marker == 0 && erases_in_line(final)) {
                row.line = nullptr;
                do_csi(term, final);
            } else {
                after = final;
                break;
            }
            if (!term->run_path_open)
                break;
            continue;
        }
        const size_t taken = print_segment(term, rs, row, bytes + done, len - done, &last);
        if (!taken)
            break;
        done += taken;
    }
    if (last)
        term->last_printed = last;
    if (last || moved)
        seen_disp_event(term);
    if (after)
        do_csi(term, after);
    return done;
}
