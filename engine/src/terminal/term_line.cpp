/*
 * Lines and their combining-character chains. A chain starts at its base cell and runs through
 * overflow cells past `cols` by relative offsets, so moving the whole overflow area when the
 * column count changes only shifts the offsets that leave the base cells.
 */
#include "terminal/term_line.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "base/memory.h"

void find_bidi_chars(term_line *line)
{
    bool found = false;
    for (int i = 0; i < line->cols; i++)
        found |= char_may_need_bidi(line->chars[i].chr);
    line->may_need_bidi = found;
}

term_line *newline(int cols, const term_cell &fill)
{
    kx_assert(cols >= 0 && fill.combining_next == 0);
    term_line *line = snew(term_line);
    line->line_attrs = LINE_NORMAL;
    line->cols = line->size = cols;
    line->temporary = false;
    line->combining_free = 0;
    line->combining_fresh = cols;
    line->chars = snewn(size_t(cols), term_cell);
    std::fill_n(line->chars, cols, fill);
    line->trusted = false;
    line->may_need_bidi = char_may_need_bidi(fill.chr);
    return line;
}

void freeline(term_line *line)
{
    if (!line)
        return;
    sfree(line->chars);
    sfree(line);
}

void resizeline(term_line *line, int cols)
{
    kx_assert(cols >= 0);
    const int oldcols = line->cols;
    if (cols == oldcols)
        return;
    for (int i = cols; i < oldcols; i++)
        clear_cc(line, i);

    const int delta = cols - oldcols;
    const int overflow = line->size - oldcols;
    kx_assert(delta <= INT_MAX - line->size);
    const int newsize = line->size + delta;
    if (delta > 0)
        line->chars = sresize(line->chars, size_t(newsize), term_cell);
    memmove(line->chars + cols, line->chars + oldcols, size_t(overflow) * sizeof(term_cell));
    if (delta < 0)
        line->chars = sresize(line->chars, size_t(newsize), term_cell);
    line->size = newsize;

    // The overflow area moved by delta: so did every chain's first link out of a base cell.
    for (int i = 0; i < std::min(cols, oldcols); i++)
        if (line->chars[i].combining_next)
            line->chars[i].combining_next += delta;
    if (line->combining_free)
        line->combining_free += delta;
    line->combining_fresh += delta;
    for (int i = oldcols; i < cols; i++)
        line->chars[i] = blank_cell;
    line->cols = cols;
}

namespace {

/* Adds overflow cells to the line, free and in order (no cell may be free before). */
void grow_overflow(term_line *line)
{
    kx_assert(overflow_full(line));
    size_t capacity = size_t(line->size);
    const size_t oldsize = capacity;
    line->chars = static_cast<term_cell *>(
        safegrowarray(line->chars, &capacity, sizeof(term_cell), oldsize, 1, false));
    kx_assert(capacity <= size_t(INT_MAX));
    const int newsize = int(capacity);
    std::fill(line->chars + oldsize, line->chars + newsize, term_cell{0, 0, truecolour_none, 0});
    line->size = newsize;
}

/* Cells from..to-1 become copies of fill, a cell in two 16-byte stores (a copy by fields takes
 * four): blanking recycled rows is a fill of whole lines. */
void fill_plain(term_cell *chars, int from, int to, const term_cell &fill)
{
    const cell_bytes16 lo = cell_bytes16_at(fill, 0), hi = cell_bytes16_at(fill, sizeof lo);
    char *c = reinterpret_cast<char *>(chars + from);
    for (char *end = reinterpret_cast<char *>(chars + to); c != end; c += sizeof(term_cell)) {
        memcpy(c, &lo, sizeof lo);
        memcpy(c + sizeof lo, &hi, sizeof hi);
    }
}

/* Frees the whole overflow area, in order, as grow_overflow leaves it. */
void free_all_overflow(term_line *line)
{
    line->combining_free = 0;
    line->combining_fresh = line->cols;
}

}  // namespace

void add_cc(term_line *line, int col, uint64_t chr)
{
    kx_assert(col >= 0 && col < line->cols);
    cc_tail tail{col, col, 0};
    while (line->chars[tail.last].combining_next) {
        tail.last += line->chars[tail.last].combining_next;
        tail.length++;
    }
    add_cc_at(line, tail, chr);
}

bool make_room_for_cc(term_line *line, cc_tail &tail)
{
    // U+FFFD is where an overlong chain ends up, and it stays that way.
    if (line->chars[tail.col].chr == UCS_REPLACEMENT)
        return false;
    if (tail.length >= MAX_COMBINING) {
        clear_cc(line, tail.col);
        line->chars[tail.col].chr = UCS_REPLACEMENT;
        tail = {tail.col, tail.col, 0};
        return false;
    }
    if (overflow_full(line))
        grow_overflow(line); /* moves the cells, not their offsets: the tail still holds */
    return true;
}

void clear_cc(term_line *line, int col)
{
    kx_assert(col >= 0 && col < line->cols);
    term_cell *base = &line->chars[col];
    if (!base->combining_next)
        return;
    const int first = col + base->combining_next;
    int last = first;
    while (line->chars[last].combining_next)
        last += line->chars[last].combining_next;
    // Splice the whole chain in front of the free list.
    line->chars[last].combining_next = line->combining_free ? line->combining_free - last : 0;
    line->combining_free = first;
    base->combining_next = 0;
}

void fill_cells(term_line *line, int from, int to, const term_cell &fill)
{
    kx_assert(from >= 0 && from <= to && to <= line->cols && fill.combining_next == 0);
    if (from == to)
        return;
    // A whole line frees its chains at once; a line with no overflow area has none to free.
    if (from == 0 && to == line->cols) {
        fill_line(line, to, fill);
        return;
    }
    term_cell *chars = line->chars;
    if (line->size != line->cols)
        for (int i = from; i < to; i++)
            if (chars[i].combining_next)
                clear_cc(line, i);
    fill_plain(chars, from, to, fill);
    line->may_need_bidi |= char_may_need_bidi(fill.chr);
}

bool same_plain_cell(const term_cell &a, const term_cell &b)
{
    uint64_t atc, btc;
    memcpy(&atc, &a.tc, sizeof atc);
    memcpy(&btc, &b.tc, sizeof btc);
    // Bitwise, so that a cell costs one branch in a scan.
    return ((a.chr ^ b.chr) | (a.attr ^ b.attr) | (atc ^ btc) |
            uint32_t(a.combining_next | b.combining_next)) == 0;
}

int blank_tail(const term_line *line)
{
    const term_cell *chars = line->chars;
    const int cols = line->cols;
    if (cols == 0 || chars[cols - 1].combining_next)
        return cols;
    const term_cell &last = chars[cols - 1];
    // Four cells a step, each compared with the last as two 16-byte halves. Every byte is a
    // field but the padding after combining_next, which the mask drops; as the last cell has
    // no chain, equal bytes mean none in the other cell either.
    static_assert(offsetof(term_cell, combining_next) + sizeof(int32_t) == 28);
    const auto half_of = [](const term_cell &cell, int i) { return cell_bytes16_at(cell, i * 16); };
    const cell_bytes16 lo = half_of(last, 0), hi = half_of(last, 1);
    const cell_bytes16 fields = {~uint64_t(0), 0xFFFFFFFF};
    int from = cols - 1;
    for (; from >= 4; from -= 4) {
        cell_bytes16 dlo{0, 0}, dhi{0, 0};
#pragma GCC unroll 4
        for (int i = 1; i <= 4; i++) {
            dlo |= half_of(chars[from - i], 0) ^ lo;
            dhi |= half_of(chars[from - i], 1) ^ hi;
        }
        const cell_bytes16 d = dlo | (dhi & fields);
        if ((d[0] | d[1]) != 0) {
            // The tail starts after the step's first cell from the top that differs (one
            // does), counted without a branch a cell.
            const bool e1 = same_plain_cell(chars[from - 1], last),
                       e2 = same_plain_cell(chars[from - 2], last),
                       e3 = same_plain_cell(chars[from - 3], last);
            return from - (int(e1) + int(e1 & e2) + int(e1 & e2 & e3));
        }
    }
    while (from > 0 && same_plain_cell(chars[from - 1], last))
        from--;
    return from;
}

void fill_line(term_line *line, int blank_from, const term_cell &fill)
{
    kx_assert(blank_from >= 0 && blank_from <= line->cols);
    if (line->size != line->cols)
        free_all_overflow(line);
    fill_plain(line->chars, 0, blank_from, fill);
    line->may_need_bidi |= char_may_need_bidi(fill.chr);
}

void copy_termchar(term_line *line, int col, const term_cell *src)
{
    kx_assert(col >= 0 && col < line->cols);
    // Read everything out of src first: it may be this very cell, and add_cc may move the array.
    term_cell base = *src;
    uint64_t ccs[MAX_COMBINING];
    int n = 0;
    for (const term_cell *c = next_cc(src); c && n < MAX_COMBINING; c = next_cc(c))
        ccs[n++] = c->chr;

    clear_cc(line, col);
    base.combining_next = 0;
    line->chars[col] = base;
    line->may_need_bidi |= char_may_need_bidi(base.chr);
    for (int i = 0; i < n; i++)
        add_cc(line, col, ccs[i]);
}

void move_termchar(term_line *line, int to, int from)
{
    kx_assert(to >= 0 && to < line->cols && from >= 0 && from < line->cols);
    if (to == from)
        return;
    clear_cc(line, to);
    term_cell *src = &line->chars[from];
    term_cell *dest = &line->chars[to];
    *dest = *src;
    if (src->combining_next)
        dest->combining_next = src->combining_next + (from - to);
    src->combining_next = 0;
}

bool term_cells_equal(const term_cell *a, const term_cell *b, uint64_t attr_mask)
{
    if (a->chr != b->chr || ((a->attr ^ b->attr) & attr_mask) || !truecolour_equal(a->tc, b->tc))
        return false;
    for (a = next_cc(a), b = next_cc(b); a && b; a = next_cc(a), b = next_cc(b))
        if (a->chr != b->chr)
            return false;
    return !a && !b;
}
