/*
 * The ground-state run path: at top level with nothing pending that watches single bytes (a
 * partial UTF-8 sequence, the printer, the session log, a selection, insert mode, VT52) and
 * ASCII shown as itself, a run of printable ASCII and of complete zero- to two-column UTF-8
 * characters is written a row segment at a time: one width lookup a character, the boundary
 * repairs at the segment's ends and the cursor, leaving the cells, cursor and wrap state that
 * term_display_graphic_char leaves one character at a time. The row is fetched once for all
 * the segments a run puts on it, and pen changes between them (SGR without a marker, as
 * coloured words and editor redraws send) go to the CSI path without ending the run; the
 * display event comes once at its end, before a complete sequence of another kind that ends
 * the run acts. A combining character joins a cell the segment wrote; one that would join an
 * earlier cell, margins a wide character does not fit and anything else go that way. The gate
 * is worked out when one of its inputs changes, not per run, and kept in run_path_open.
 */
#include "terminal/parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

#include "base/memory.h"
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

/* Characters one segment takes at most; a row with more (combining ones) takes more segments. */
constexpr size_t MAX_SEGMENT = 256;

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

/* A character other than ASCII at p that the run may take; len 0 when it may not. */
run_char utf8_run_char(const run_setting &rs, const width_table &table, const uint8_t *p,
                       size_t left)
{
    size_t len = 0;
    if (p[0] < 0x80 || !rs.utf8)
        return {0, 0, 0};
    const uint32_t cp = plain_utf8(p, left, &len);
    if (!cp)
        return {0, 0, 0};
    const int width = table.width(cp);
    if (width < 0)
        return {0, 0, 0};
    return {cp, width, len};
}

/* The character at p[0..left) that the run may take; len 0 when it may not. */
run_char next_run_char(const run_setting &rs, const width_table &table, const uint8_t *p,
                       size_t left)
{
    if (is_run_byte(rs.control, p[0]))
        return {CHARSET_ASCII | p[0], 1, 1};
    return utf8_run_char(rs, table, p, left);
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

/* Makes row the cursor row the next segment goes into: after a pending wrap, or for the run's
 * first segment, fetched and brought to the terminal's trust; otherwise the row the run is on. */
void open_segment_row(Terminal *term, segment_row &row)
{
    if (term->wrap_due && term->wrap) {
        scrlineptr(term, term->curs.y)->line_attrs |= LINE_WRAPPED;
        wrap_to_next_row(term);
        row.line = nullptr;
    }
    if (!row.line) {
        term_line *ldata = scrlineptr(term, term->curs.y);
        line_sync_trust(term, ldata);
        row = {ldata, term->curs.y, 0, ldata->trusted ? term->cols - TRUST_SIGIL_WIDTH : term->cols,
               -1};
    }
    row.x = term->curs.x;
}

/* Writes a segment's cells, counted in columns from the cursor. */
class cell_writer {
public:
    cell_writer(Terminal *term, const segment_row &row)
        : term_(term), row_(row), pen_{0, term->pen_attrs, term->pen_truecolour, 0}
    {
    }

    void put(int col, uint32_t chr)
    {
        term_cell &cell = row_.line->chars[row_.x + col];
        if (cell.combining_next)
            clear_cc(row_.line, row_.x + col);
        cell = pen_;
        cell.chr = chr;
    }
    /* A character decoded from UTF-8, which unlike an ASCII byte may need the bidirectional
     * pass. */
    void put_decoded(int col, uint32_t chr)
    {
        put(col, chr);
        may_need_bidi_ |= char_may_need_bidi(chr);
    }

    /* The bytes s[0..n) as ASCII cells from the first column on: any chains freed first (a
     * line with no overflow area has none), then one fill. */
    void put_ascii(const uint8_t *s, size_t n)
    {
        term_line *line = row_.line;
        term_cell *cells = line->chars + row_.x; /* freeing a chain moves no cell */
        if (line->size != line->cols)
            for (size_t j = 0; j < n; j++)
                if (cells[j].combining_next)
                    clear_cc(line, row_.x + int(j));
        for (size_t j = 0; j < n; j++) {
            cells[j] = pen_;
            cells[j].chr = CHARSET_ASCII | s[j];
        }
    }

    /* A combining character, arriving with the cursor at column at, joins the character at
     * column base, which put_decoded wrote (the left half of a double-width one); its chain
     * may move the line's cells. */
    void join(int base, int at, uint32_t chr)
    {
        if (selection_may_clear(term_)) {
            term_pos from{row_.y, row_.x + at}, next = from;
            incpos(next, term_->cols);
            check_selection(term_, from, next);
        }
        if (tail_.col != row_.x + base)
            tail_ = {row_.x + base, row_.x + base, 0};
        add_cc_at(row_.line, tail_, chr);
    }

    /* Whether a decoded character may need the bidirectional pass: kept here and given to the
     * line once, since a store into the line for every cell would chain the cells' writes. */
    bool may_need_bidi() const { return may_need_bidi_; }

private:
    Terminal *term_;
    const segment_row &row_;
    term_cell pen_;
    cc_tail tail_{-1, -1, 0}; /* the chain marks join; put emptied it */
    bool may_need_bidi_ = false;
};

/* Puts width columns at the cursor, written by fill(cell_writer &), with the selection, the
 * boundary repairs and the cursor and wrap state around. The left boundary is sound already
 * where the segment before on the row ended. */
template <class Fill>
void place_cells(Terminal *term, segment_row &row, int width, Fill fill)
{
    const int y = row.y, x = row.x;
    term_line *ldata = row.line;
    if (selection_may_clear(term)) {
        term_pos end{y, x + width - 1};
        incpos(end, term->cols);
        check_selection(term, term_pos{y, x}, end);
    }
    if (x != row.checked && !line_boundary_sound(ldata, x, term->cols, term->trusted))
        check_line_boundary(term, ldata, x);
    if (!line_boundary_sound(ldata, x + width, term->cols, term->trusted))
        check_line_boundary(term, ldata, x + width);
    row.checked = x + width;
    cell_writer writer(term, row);
    fill(writer);
    ldata->may_need_bidi |= writer.may_need_bidi();

    term->curs.x = x + width;
    if (term->curs.x >= row.usable_cols) {
        term->curs.x = std::max(row.usable_cols - 1, 0);
        if (term->wrap)
            term->wrap_due = true;
    }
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

/* A segment's characters: those that take columns, at their first column, and those that join
 * one of them (a combining character), in the order they came. */
struct segment_chars {
    uint32_t base[MAX_SEGMENT], mark[MAX_SEGMENT];
    uint16_t base_col[MAX_SEGMENT], mark_base[MAX_SEGMENT];
    uint8_t base_width[MAX_SEGMENT];
    size_t bases = 0, marks = 0;

    /* rc at column col; one of width 0 must follow one of the others. Both lists are written
     * and the right one counted. */
    void add(const run_char &rc, int col)
    {
        base[bases] = rc.chr;
        base_col[bases] = uint16_t(col);
        base_width[bases] = uint8_t(rc.width);
        mark[marks] = rc.chr;
        mark_base[marks] = uint16_t(bases - 1);
        const bool joins = rc.width == 0;
        bases += !joins;
        marks += joins;
    }
};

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
        place_cells(term, row, int(ascii), [&](cell_writer &cells) { cells.put_ascii(s, ascii); });
        *last = CHARSET_ASCII | s[ascii - 1];
        return ascii;
    }

    // The characters that fit, decoded once, the ones that take columns apart from the ones
    // that join the character before, without a branch on which each is.
    segment_chars chars;
    const bool wrap_due = term->wrap_due && !term->wrap; /* once any wrap is done */
    const width_table &table = wcwidth_table(rs.cjk_ambig_wide);
    size_t used = 0;
    int width = 0;
    while (chars.bases + chars.marks < MAX_SEGMENT && used < n && width < room) {
        const run_char rc = next_run_char(rs, table, s + used, n - used);
        if (!rc.len || width + rc.width > room || (!rc.width && (!width || wrap_due)))
            break;
        chars.add(rc, width);
        width += rc.width;
        used += rc.len;
        *last = rc.chr;
    }
    if (!width)
        return 0;

    open_segment_row(term, row);
    kx_assert(row.usable_cols - row.x == room);
    place_cells(term, row, width, [&](cell_writer &cells) {
        for (size_t i = 0; i < chars.bases; i++) {
            cells.put_decoded(chars.base_col[i], chars.base[i]);
            if (chars.base_width[i] == 2)
                cells.put(chars.base_col[i] + 1, UCSWIDE);
        }
        for (size_t i = 0; i < chars.marks; i++) {
            const size_t b = chars.mark_base[i];
            cells.join(chars.base_col[b], chars.base_col[b] + chars.base_width[b], chars.mark[i]);
        }
    });
    return used;
}

/* A control or DEL, which ends a run. */
bool is_control(uint8_t b) { return b < 0x20 || b == 0x7F; }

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
    if (is_control(bytes[0]) || !term->run_path_open)
        return 0;
    const run_setting rs{term->ucsdata->control, term_in_utf8(term), term->cjk_ambig_wide,
                         term->ucsdata->ascii_plain};
    segment_row row{};
    size_t done = 0;
    uint32_t last = 0, after = 0; /* after: the final byte of a sequence collected, acted on last */
    while (done < len) {
        if (is_control(bytes[done])) {
            // A pen change between runs is run here and keeps the row; a complete sequence of
            // another kind ends the run and acts once the run is settled, and anything else (or
            // a pen change that closes the gate) ends the run.
            const size_t seq = term_csi_read(term, bytes + done, len - done);
            if (!seq)
                break;
            done += seq;
            if (bytes[done - 1] != 'm' || term->param_marker) {
                after = bytes[done - 1];
                break;
            }
            do_csi(term, 'm');
            if (!term->run_path_open)
                break;
            continue;
        }
        const size_t taken = print_segment(term, rs, row, bytes + done, len - done, &last);
        if (!taken)
            break;
        done += taken;
    }
    if (last) {
        term->last_printed = last;
        seen_disp_event(term);
    }
    if (after)
        do_csi(term, after);
    return done;
}
